/*
 * Defines the device-level dispatch with a body that only invokes the pending macro; a program can
 * link one definition of this function, not two.
 */
#include "document/pending.hpp"
#include "engine/energy/device_dispatch.hpp"

namespace vantero {

SeriesMap simulateDeviceStorageDispatch(const Json&, const Json&, const std::vector<double>&,
                                        const std::optional<DispatchStorage>&, const std::optional<DispatchRules>&,
                                        bool, double, double, double, const std::vector<double>&) {
    VANTERO_PENDING("simulateDeviceStorageDispatch");
}

}  // namespace vantero
