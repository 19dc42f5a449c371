#pragma once
// Year totals of a dispatch result and the condensation of a quarter-hour
// result into hourly series.
#include "document/json.hpp"
#include "engine/energy/series_map.hpp"

namespace vantero {

// The energy record of one operating year; kWh unless stated.
struct DispatchYearTotals {
    double pv = 0.0;
    double load = 0.0;
    double direct = 0.0;
    double charge = 0.0;
    double discharge = 0.0;
    double feed = 0.0;
    double imp = 0.0;
    double curtail = 0.0;
    double acClipping = 0.0;
    double gridCharge = 0.0;           // 0 without a gridCharge series
    double gridDischarge = 0.0;        // 0 without a gridDischarge series
    double selfUse = 0.0;              // direct + discharge − gridDischarge
    double selfUseGross = 0.0;         // direct + charge − gridCharge
    double selfConsumptionRate = 0.0;  // fraction selfUseGross / pv, 0 without PV
    double autarky = 0.0;              // fraction selfUse / load, 0 without load
    double storageEndKwh = 0.0;        // last soc
    double storageDeltaKwh = 0.0;      // sum of storageChange, else the last soc
    double storageStartKwh = 0.0;      // storageEndKwh − storageDeltaKwh
    double batteryLoss = 0.0;          // charge − discharge − storageDeltaKwh
};

// Totals of a dispatch result (kWh per interval). pv, load, direct, charge,
// discharge, feed, imp, curtail, acClipping and soc must be present
// (std::invalid_argument otherwise).
DispatchYearTotals summarizeDispatchYear(const SeriesMap& dispatch);
// The record with its 19 keys in the order of the struct, all reals.
Json dispatchYearTotalsJson(const DispatchYearTotals& totals);

// A quarter-hour result (every series 35,040 values) as 8760 hourly values
// per series, keys in the same order: soc and gridSoc take the fourth
// quarter (content at the end of the hour, kWh), parkPriceCt the first
// (ct/kWh), every other series the sum of the four quarters (kWh).
// Throws FormatError "Intervallraster ungültig." for another length.
SeriesMap condenseToHourlySeries(const SeriesMap& quarterHours);

}  // namespace vantero
