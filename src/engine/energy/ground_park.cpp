/*
 * Answers from the project's switches whether a plant sells all it generates and whether it does
 * so without storage.
 */
#include "engine/energy/ground_park.hpp"

#include "engine/energy/price_status.hpp"

namespace vantero {

bool isGroundParkProject(const Json& project) {
    const Json& enabled = jsonAt(jsonAt(project, "groundPark"), "enabled");
    return enabled.is_boolean() && enabled.get<bool>();
}

bool feedsAllGeneration(const Json& project) {
    return isGroundParkProject(project) || jsonAt(jsonAt(project, "economics"), "fullFeedIn") == Json(true);
}

bool feedsAllWithoutStorage(const Json& project) {
    if (!feedsAllGeneration(project)) return false;
    if (jsonAt(jsonAt(project, "battery"), "enabled") == Json(true)) return false;
    const Json& park = jsonAt(project, "groundPark");
    const bool market = isGroundParkMarketContract(project);
    // The park's own storage counts only under a market contract; without one, its switch is
    // ignored and the plant passes as storage-free.
    return !market || jsonAt(jsonAt(jsonAt(park, "market"), "storage"), "enabled") != Json(true);
}

}  // namespace vantero
