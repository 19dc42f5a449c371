/*
 * Puts a terrain record into the planner section, takes it out again, and prepares the table
 * heights for display. The two editing functions change state.planner and then call
 * commitPlannerEdit, in that order, so the commit works on the finished section. The remaining
 * functions only read planner JSON. The heights shown are those stored in each roof's result;
 * nothing is computed from the terrain here.
 */
#include "planner/planner_terrain.hpp"

#include <cmath>

#include "document/german_number.hpp"
#include "document/planner_validation.hpp"
#include "document/schema_version.hpp"
#include "planner/planner_screen_state.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Two decimals in German notation; a missing or non-finite value is "–".
std::string heightText(const Json& value) {
    if (!value.is_number() || !std::isfinite(readNumber(value))) return "–";
    return formatGermanNumber(readNumber(value), 2);
}

std::string rangeText(const Json& record, const char* low, const char* high) {
    std::string text = heightText(jsonAt(record, low));
    text += "–";
    text += heightText(jsonAt(record, high));
    return text;
}

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

void adoptTerrainAnswer(PlannerScreenState& state, const Json& terrain, std::int64_t revision) {
    // The answer belongs to the project as it was when the dialog opened. Any edit since then
    // changes the revision, and the answer is refused before anything is touched.
    requireCondition(state.controller().editRevision() == revision, kTerrainOutdated);
    // All changes go into a copy, so a validation that throws leaves state.planner as it was.
    Json copy = deepCopyJson(state.planner);
    copy["terrain"] = terrain;
    // The shading fields are set before the comparison below, so the same terrain still counts as
    // an edit when 3D shading was off or another model was chosen.
    copy["shadingModel"] = "scene3d";
    copy["shadingEnabled"] = true;
    // The terrain taken over as it stood: its placement and results hold.
    if (jsonEquals(copy, state.planner)) return;
    validatePlannerSection(copy);
    state.planner = std::move(copy);
    state.plannerMessage = kTerrainAdopted;
    commitPlannerEdit(state);
}

void removeTerrain(PlannerScreenState& state) {
    // Only an object can lose a key; erasing by key on another JSON type throws. The shading
    // fields set on adoption stay as they are, and the commit runs even when there was no terrain.
    if (state.planner.is_object()) state.planner.erase("terrain");
    commitPlannerEdit(state);
}

bool allAreasHaveTables(const Json& planner) {
    const Json& roofs = jsonAt(planner, "roofs");
    // A missing roofs list counts as true, just as an empty one does, so callers that need at
    // least one area must check that themselves.
    if (!roofs.is_array()) return true;
    for (const Json& roof : roofs)
        if (!roofHasTable(roof)) return false;
    return true;
}

TableHeightsContent tableHeightsContent(const Json& planner) {
    TableHeightsContent content;
    content.intro = "Alle Höhen in m · ";
    content.intro += textOf(jsonAt(jsonAt(planner, "terrain"), "datum"));
    content.intro +=
        ". T1 ff. entsprechen dem Flächenplan. Die Bodenfreiheit enthält bereits die vertikale Unsicherheit und "
        "Zusatzanhebung.";
    const Json& roofs = jsonAt(planner, "roofs");
    if (roofs.is_array()) {
        for (const Json& roof : roofs) {
            TableHeightsSection section;
            section.name = textOf(jsonAt(roof, "name"));
            const Json& heights = jsonAt(jsonAt(roof, "result"), "tableHeights");
            // A roof without heights still gets its section, with the name and no rows.
            if (heights.is_array()) {
                for (std::size_t k = 0; k < heights.size(); ++k) {
                    const Json& h = heights[k];
                    std::string table = "T";
                    table += std::to_string(k + 1);
                    // The four cells must keep the order of kTableHeightsHeader, since rows hold
                    // plain strings without column names. Tables are numbered from 1, so index 0
                    // becomes "T1".
                    section.rows.push_back({std::move(table), rangeText(h, "groundMinM", "groundMaxM"),
                                            heightText(jsonAt(h, "lowerEdgeElevationM")),
                                            rangeText(h, "clearanceMinM", "clearanceMaxM")});
                }
            }
            content.sections.push_back(std::move(section));
        }
    }
    content.closing =
        "Abstandsband bezieht sich auf die horizontale Unterkantenhöhe; die geneigten Modulflächen liegen darüber. "
        "Pfostenlängen und Fundamenttiefen sind gesondert zu bemessen.";
    return content;
}

}  // namespace vantero
