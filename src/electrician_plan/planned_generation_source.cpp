/*
 * Answers whether a project has its planned generation switched on; a value that is not a boolean
 * counts as off.
 */
#include "electrician_plan/planned_generation_source.hpp"

namespace vantero {

bool isPlannedGenerationOn(const Json& project) {
    const Json& enabled =
        jsonAt(jsonAt(jsonAt(jsonAt(project, "electricalDesign"), "singleLine"), "plannedGeneration"), "enabled");
    return enabled.is_boolean() && enabled.get<bool>();
}

std::optional<Json> currentPlannedGeneration(const Json&) { return std::nullopt; }

}  // namespace vantero
