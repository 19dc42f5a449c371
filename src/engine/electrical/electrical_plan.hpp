#pragma once
// The adopted electrical design read once for the annual yield: the typed
// network, the module ordinals behind the module keys, and the device
// records of the result.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"
#include "engine/electrical/electrical_network.hpp"

namespace vantero {

struct ElectricalPlan {
    NetworkPlan network;
    // Module ordinal by (roof number, module index) of its module key.
    std::map<std::pair<long long, long long>, std::size_t> ordinals;
    std::vector<std::size_t> surfaceOf;  // per ordinal: index into system.surfaces
    std::vector<char> optimized;         // per ordinal: listed in the optimizer's moduleKeys
    std::size_t optimizerModules = 0;    // distinct moduleKeys
    // Per device: the records the result carries.
    std::vector<const Json*> inverters;
    std::vector<const Json*> profiles;
    std::vector<const Json*> blockIds;  // null without device groups
};

// FormatError in German for a string, device, tracker or surface index that
// names nothing.
ElectricalPlan readElectricalPlan(const Json& project);

}  // namespace vantero
