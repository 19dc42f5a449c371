#pragma once
// The loads the balance couples to the PV: the heat pump with its buffer
// tank, vehicles charged on the quarter-hour timeline and the flexible
// daily loads of the operating rules.
#include <optional>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// One run of the buffer heat pump over a quarter-hour year.
struct HeatPumpBufferRun {
    std::vector<double> load;     // kWh per quarter hour drawn by the heat pump
    std::vector<double> bufferC;  // °C of the buffer at the end of each quarter hour
    double endC = 0.0;            // °C, start of the next operating year
    Json summary;                 // the result record without load and bufferC
};

// thermal: consumption.timeline.thermal; airTemperatureC: 8,760 hourly
// values; load and pv: 35,040 values in kWh; startC: the last year's endC,
// none for the first year.
HeatPumpBufferRun simulateHeatPumpBuffer(const Json& thermal, const std::vector<double>& airTemperatureC,
                                         const std::vector<double>& load, const std::vector<double>& pv,
                                         std::optional<double> startC);

// The vehicles of one quarter-hour year.
struct VehicleChargingRun {
    std::vector<double> load;  // kWh per quarter hour of all vehicles
    Json states;               // vehicle id → battery energy at the end (kWh)
    Json vehicles;             // one result record per vehicle, in input order
};

// vehicles: consumption.timeline.vehicles; load, pv, prices: 35,040 values;
// states: the last year's states (an empty object at first).
VehicleChargingRun simulateVehicleCharging(const Json& vehicles, const std::vector<double>& load,
                                           const std::vector<double>& pv, const std::vector<double>& prices,
                                           const Json& states);

// The load with the rules' flexible daily loads moved inside their windows
// (8,760 or 35,040 values); without flexible loads a copy of the load.
std::vector<double> shiftFlexibleLoads(const std::vector<double>& load, const std::vector<double>& pv,
                                       const std::vector<double>& prices, const Json& rules);

}  // namespace vantero
