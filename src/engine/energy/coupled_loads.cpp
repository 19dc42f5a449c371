/*
 * Holds the entry points for the buffer heat pump, vehicle charging and the shifting of flexible
 * loads. The first two go straight to the pending macro; shifting does so only when the rules list
 * flexible loads.
 */
#include "engine/energy/coupled_loads.hpp"

#include "document/pending.hpp"

namespace vantero {

HeatPumpBufferRun simulateHeatPumpBuffer(const Json&, const std::vector<double>&, const std::vector<double>&,
                                         const std::vector<double>&, std::optional<double>) {
    VANTERO_PENDING("simulateHeatPumpBuffer");
}

VehicleChargingRun simulateVehicleCharging(const Json&, const std::vector<double>&, const std::vector<double>&,
                                           const std::vector<double>&, const Json&) {
    VANTERO_PENDING("simulateVehicleCharging");
}

std::vector<double> shiftFlexibleLoads(const std::vector<double>& load, const std::vector<double>&,
                                       const std::vector<double>&, const Json& rules) {
    // A flexLoads entry that is no array is treated like an empty one.
    const Json& flexLoads = jsonAt(rules, "flexLoads");
    // Rules without flexible loads move nothing.
    if (!flexLoads.is_array() || flexLoads.empty()) return load;
    VANTERO_PENDING("shiftFlexibleLoads");
}

}  // namespace vantero
