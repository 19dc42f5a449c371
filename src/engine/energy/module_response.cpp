/*
 * Picks the response block for each surface, and the plant-wide check goes through that same
 * choice. A surface's own block therefore replaces the system's entirely, even when it is
 * disabled.
 */
#include "engine/energy/module_response.hpp"

namespace vantero {

const Json& effectiveModuleResponse(const Json& system, const Json& surface) {
    const Json& own = jsonAt(surface, "pvResponse");
    if (!own.is_null()) return own;
    return jsonAt(system, "pvResponse");
}

bool hasModuleResponseProfile(const Json& system) {
    const Json& surfaces = jsonAt(system, "surfaces");
    // Without a surface list the answer is false, even if the system's own block is enabled.
    if (!surfaces.is_array()) return false;
    for (const Json& surface : surfaces) {
        const Json& enabled = jsonAt(effectiveModuleResponse(system, surface), "enabled");
        if (enabled.is_boolean() && enabled.get<bool>()) return true;
    }
    return false;
}

}  // namespace vantero
