/*
 * Looks up the optimizer record inside a project and tells whether it is switched on.
 */
#include "engine/energy/yield_optimizer_settings.hpp"

namespace vantero {

const Json* readYieldOptimizerSettings(const Json& project) {
    const Json& optimizer = jsonAt(jsonAt(jsonAt(project, "system"), "electricalYield"), "optimizer");
    return optimizer.is_object() ? &optimizer : nullptr;
}

bool isYieldOptimizerEnabled(const Json& project) {
    const Json* optimizer = readYieldOptimizerSettings(project);
    // Compares with a JSON boolean, so a number 1 or the text "true" does not count as enabled.
    return optimizer != nullptr && jsonAt(*optimizer, "enabled") == Json(true);
}

}  // namespace vantero
