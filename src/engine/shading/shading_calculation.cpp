/*
 * Routes a project to the approximate or the 3D shading model; both forms of computeShading share
 * one test, so they choose alike.
 */
#include "engine/shading/shading_calculation.hpp"

#include "design/electrical_selection.hpp"
#include "document/schema_version.hpp"
#include "engine/shading/approx_shading.hpp"
#include "engine/shading/scene3d_shading.hpp"

namespace vantero {

bool usesScene3dShading(const Json& project) {
    if (isElectricalYieldEnabled(project)) return true;
    const Json& planner = jsonAt(project, "planner");
    if (textIs(jsonAt(planner, "shadingModel"), "scene3d")) return true;
    if (usesModuleTables(project)) return true;
    // Reached only when no earlier test held. A planner that is not an object gives false, and
    // with it the approximate model.
    return planner.is_object() && isPresent(planner, "terrain");
}

Json computeShading(const Json& project, const std::vector<DayRecord>& days) {
    return usesScene3dShading(project) ? computeScene3dShading(project, days) : computeApproxShading(project, days);
}

Json computeShading(const Json& project, const CalculationEngine&, const std::vector<DayRecord>& days) {
    return computeShading(project, days);
}

}  // namespace vantero
