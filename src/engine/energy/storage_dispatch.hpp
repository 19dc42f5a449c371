#pragma once
// Interval dispatch of one operating year: PV to the load, the storage, the
// grid or curtailment, storage discharge under the operating rules, grid
// charging and import. Energies are kWh per interval, powers kW, prices
// ct/kWh; the axis is 8760 hours (step 1.0) or 35,040 quarter hours (0.25).
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/series_map.hpp"

namespace vantero {

// The storage of one operating year, read once from the prepared `battery`
// section. usableKwh already carries this year's ageing.
struct DispatchStorage {
    double usableKwh = 0.0;     // kWh; the storage takes part only above 0
    double powerKw = 0.0;       // kW; 0 means half the usable capacity per hour
    double roundTripEff = 1.0;  // cycle efficiency, fraction; clamped into 0.5 … 1
};

// The enabled operating rules (`consumption.management`).
struct DispatchRules {
    double peakTargetKw = 0.0;        // kW grid import target; 0 means none
    double reserveKwh = 0.0;          // kWh kept back for peak shaving
    double dischargeAboveCt = 0.0;    // ct/kWh at or above which the storage serves the load normally
    bool gridCharging = false;        // true enables charging from the grid
    double gridChargeBelowCt = 0.0;   // ct/kWh at or below which grid charging is allowed
    double gridTargetFraction = 0.0;  // fraction of usableKwh to reach by grid charging
};

// Reads usableKwh, powerKw and roundTripEff; absent or non-numeric values count as 0.
DispatchStorage readDispatchStorage(const Json& battery);
// Reads the six rule settings; absent or non-numeric numbers count as 0,
// gridCharging only as the boolean true.
DispatchRules readDispatchRules(const Json& management);

// The dispatch result (kWh per interval) with the series pv, acClipping,
// load, direct, charge, discharge, feed, imp, curtail, soc, storageLoss,
// storageChange, gridCharge, gridDischarge, gridSoc in that order.
// pv, load: kWh per interval, equal length; storage, rules: absent for none;
// exportLimitKw, acLimitKw: kW, 0 for none (acLimitKw only for a DC-coupled
// storage); previousGridSocKwh, previousSocKwh: kWh carried from the last
// year; stepHours: 1.0 or 0.25; prices: ct/kWh per interval, read only with rules.
// Throws FormatError "Intervallraster ungültig." or
// "Anfangsladung oder Netzstromanteil ungültig.".
SeriesMap simulateStorageDispatch(const std::vector<double>& pv, const std::vector<double>& load,
                                  const std::optional<DispatchStorage>& storage,
                                  const std::optional<DispatchRules>& rules, bool replacementYear,
                                  double exportLimitKw, double previousGridSocKwh, double previousSocKwh,
                                  double stepHours, double acLimitKw, const std::vector<double>& prices);

}  // namespace vantero
