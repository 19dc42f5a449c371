/*
 * Runs the layout of a planner section from validation to the ready flag. Old results are cleared
 * first, then the section, its polygons and the roofs' overlaps are checked, so layoutRoof starts
 * only on a section that passed. Power limit and terrain heights follow once the roofs have
 * results.
 */
#include "layout/planner_layout.hpp"

#include "document/planner_validation.hpp"
#include "layout/power_limit.hpp"
#include "layout/roof_layout.hpp"
#include "layout/roof_validation.hpp"
#include "layout/terrain_grid.hpp"

namespace vantero {

namespace {

const Json& listAt(const Json& object, std::string_view key) {
    // Static, so the returned reference stays valid when the key holds no array.
    static const Json empty = Json::array();
    const Json& value = jsonAt(object, key);
    return value.is_array() ? value : empty;
}

}  // namespace

void invalidateLayout(Json& planner) {
    if (!planner.is_object()) return;
    planner["layoutReady"] = false;
    const auto roofs = planner.find("roofs");
    if (roofs == planner.end() || !roofs->is_array()) return;
    for (Json& roof : *roofs) {
        if (roof.is_object()) roof.erase("result");
    }
}

Json recomputePlannerLayout(Json planner) {
    invalidateLayout(planner);
    validatePlannerSection(planner);
    for (const Json& roof : listAt(planner, "roofs")) validateRoofPolygon(jsonAt(roof, "polygon"));
    for (const Json& obstacle : listAt(planner, "obstacles")) validateRoofPolygon(jsonAt(obstacle, "polygon"));
    checkRoofsDoNotOverlap(planner);

    const std::size_t roofCount = listAt(planner, "roofs").size();
    for (std::size_t i = 0; i < roofCount; ++i) {
        // The result is finished before it is stored, since layoutRoof reads the same planner that
        // the assignment changes.
        Json result = layoutRoof(planner["roofs"][i], planner);
        planner["roofs"][i]["result"] = std::move(result);
    }
    applyPowerLimit(planner);
    if (isPresent(planner, "terrain")) {
        const TerrainGrid grid(jsonAt(planner, "terrain"));
        computeTerrainTableHeights(grid, planner);
    }
    // Set last: a step that throws never yields a section marked ready.
    planner["layoutReady"] = true;
    return planner;
}

bool hasManualLayout(const Json& project) {
    for (const Json& roof : listAt(jsonAt(project, "planner"), "roofs")) {
        if (isPresent(roof, "manualLayout")) return true;
    }
    return false;
}

}  // namespace vantero
