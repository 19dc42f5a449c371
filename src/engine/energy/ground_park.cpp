#include "engine/energy/ground_park.hpp"

namespace vantero {

bool isGroundParkProject(const Json& project) {
    const Json& enabled = jsonAt(jsonAt(project, "groundPark"), "enabled");
    return enabled.is_boolean() && enabled.get<bool>();
}

bool feedsAllGeneration(const Json& project) {
    return isGroundParkProject(project) || jsonAt(jsonAt(project, "economics"), "fullFeedIn") == Json(true);
}

}  // namespace vantero
