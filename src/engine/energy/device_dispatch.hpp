#pragma once
// The dispatch of a DC-coupled storage at device level: each inverter's DC
// series, the storage on the DC side and the inverter curve on the way to AC.
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/series_map.hpp"
#include "engine/energy/storage_dispatch.hpp"

namespace vantero {

// The dispatch result (kWh per hour) with acClipping, conversionLoss and
// inverterAux beside the series of simulateStorageDispatch. yieldSettings:
// system.electricalYield; yieldFactor scales the devices' DC series.
SeriesMap simulateDeviceStorageDispatch(const Json& electricalResult, const Json& yieldSettings,
                                        const std::vector<double>& load, const std::optional<DispatchStorage>& storage,
                                        const std::optional<DispatchRules>& rules, bool replacementYear,
                                        double yieldFactor, double exportLimitKw, double previousSocKwh,
                                        const std::vector<double>& prices);

}  // namespace vantero
