#pragma once
// The per-interval proof of a dispatch result: PV side, load side and
// storage must each close within 1e-8 of the interval's throughput.
#include <cstddef>

#include "document/json.hpp"
#include "engine/energy/series_map.hpp"

namespace vantero {

// Stored with the year's energy record under `balance`.
struct EnergyBalanceRecord {
    std::size_t intervals = 0;           // intervals checked (length of pv)
    double maxEnergyResidualKwh = 0.0;   // kWh, largest PV-side or load-side residual
    double maxStorageResidualKwh = 0.0;  // kWh, largest storage residual
    bool passed = true;                  // always true: a failing year throws
};

// Checks every interval of a dispatch result (kWh per interval; absent
// series read as 0). groundPark judges the park's PV side instead of the
// rooftop's and not the load side. Throws FormatError "Energiebilanz im
// Intervall <n> schließt nicht. Ergebnis nicht freigegeben." for the first
// failing interval (1-based); std::invalid_argument without a pv series.
EnergyBalanceRecord checkIntervalEnergyBalance(const SeriesMap& dispatch, bool groundPark);
// The record with intervals (integer), the two residuals and passed, in that order.
Json energyBalanceRecordJson(const EnergyBalanceRecord& record);

}  // namespace vantero
