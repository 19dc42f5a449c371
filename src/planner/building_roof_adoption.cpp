/*
 * Moves chosen roof faces of a loaded building, with the openings that belong to them, into the
 * planner and brings the heights of what is already there onto a shared datum. The chooser runs
 * first on a snapshot of the selected building, and its answer reaches the adoption through
 * runPlannerEdit. The adoption edits a deep copy and assigns it to the state only after the last
 * check, so a refusal leaves state.planner as it was.
 */
#include "planner/building_roof_adoption.hpp"

#include <algorithm>

#include "document/count_text.hpp"
#include "document/format_error.hpp"
#include "layout/roof_validation.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/roof_face_selection.hpp"

namespace vantero {

namespace {

void ensureList(Json& object, const char* key) {
    // operator[] creates a missing key as null, so a missing list and a value of another type both
    // end up as an empty array.
    if (!object[key].is_array()) object[key] = Json::array();
}

std::string joinedWarnings(const Json& building) {
    std::string text;
    for (const Json& warning : jsonAt(building, "warnings")) {
        if (!warning.is_string()) continue;
        if (!text.empty()) text += ' ';
        text += warning.get<std::string>();
    }
    return text;
}

}  // namespace

void adoptBuildingRoofFaces(PlannerScreenState& state, const Json& building, const std::vector<std::int64_t>& indices) {
    Json planner = deepCopyJson(state.planner);
    const Json& faces = jsonAt(building, "roofs");
    std::vector<std::int64_t> chosen = indices;
    // The binary search further down needs ascending order, and a duplicate would append the same
    // face twice: {3, 1, 3} becomes {1, 3}.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    Json adopted = Json::array();
    for (const std::int64_t i : chosen) {
        requireCondition(faces.is_array() && i >= 0 && static_cast<std::size_t>(i) < faces.size(),
                         "Dachauswahl ist veraltet.");
        adopted.push_back(deepCopyJson(faces[static_cast<std::size_t>(i)]));
    }

    const double reference = readNumber(jsonAt(building, "referenceElevationM"), 0.0);
    // Without a stored datum the building's reference stands in for it, which makes the shift of
    // the existing items zero.
    const double oldDatum = readNumber(jsonAt(planner, "heightDatumM"), reference);
    const double datum = std::min(oldDatum, reference);
    ensureList(planner, "roofs");
    ensureList(planner, "obstacles");
    planner["heightDatumM"] = datum;
    // Looked up after the inserts: a reference into an ordered object
    // dangles when a sibling key is added.
    Json& roofs = planner["roofs"];
    Json& obstacles = planner["obstacles"];
    for (Json* list : {&roofs, &obstacles}) {
        for (Json& item : *list) {
            const Json& base = jsonAt(item, "baseHeightM");
            // Absolute heights stay put while the datum drops. With an old datum of 120 and a
            // reference of 115, a base of 2 becomes 7, and both mean 122. The datum is never above
            // the old one, so the shift is not negative.
            item["baseHeightM"] = (base.is_number() ? readNumber(base) : 0.0) + oldDatum - datum;
        }
    }
    for (Json& face : adopted) {
        const Json& elevation = jsonAt(face, "elevationM");
        face["baseHeightM"] = (elevation.is_number() ? readNumber(elevation) : 0.0) - datum;
    }
    Json openings = Json::array();
    // roofModelIndex counts in the building's own face list, so it is compared with the chosen
    // indices and not with planner positions. Openings of faces left behind are skipped.
    for (const Json& opening : jsonAt(building, "obstacles")) {
        const Json& index = jsonAt(opening, "roofModelIndex");
        if (!index.is_number_integer()) continue;
        if (std::binary_search(chosen.begin(), chosen.end(), index.get<std::int64_t>())) {
            openings.push_back(deepCopyJson(opening));
        }
    }
    // Existing and new entries count together: 95 plus 5 passes, 95 plus 6 throws.
    requireCondition(static_cast<std::int64_t>(obstacles.size() + openings.size()) <= kPlannerMaxObstacles,
                     kTooManyObstacles);
    const std::size_t added = adopted.size();
    for (Json& face : adopted) roofs.push_back(std::move(face));
    for (Json& opening : openings) obstacles.push_back(std::move(opening));
    // Needs the merged list so that new faces are also tested against the old ones.
    checkRoofsDoNotOverlap(planner);

    const std::int64_t roofCount = static_cast<std::int64_t>(planner["roofs"].size());
    state.planner = std::move(planner);
    // Selects the first adopted face: 4 old roofs plus 3 new ones give 7 - 3 = 4.
    state.selected = roofCount - static_cast<std::int64_t>(added);
    state.obstacle = false;
    state.plannerMessage = countText(added, "Dachfläche", "Dachflächen") +
                           " aus 3D-Daten übernommen. Ausrichtung und Neigung je Fläche prüfen. " +
                           joinedWarnings(building);
    // Comes after the last read of building, which a caller may have passed as a reference to this
    // very field.
    state.selectedBuilding.reset();
    state.buildingCandidates = Json::array();
    commitPlannerEdit(state);
}

void chooseRoofFacesFromBuilding(PlannerScreenState& state, RoofFaceChooser& chooser) {
    if (!state.selectedBuilding) return;
    // A copy, because the selection can change or vanish while the dialog is open.
    const Json building = *state.selectedBuilding;
    const Json& faces = jsonAt(building, "roofs");
    const Json& roofs = jsonAt(state.planner, "roofs");
    const auto roofsInPlanner = static_cast<std::int64_t>(roofs.is_array() ? roofs.size() : 0);
    const auto alive = state.aliveToken();
    const std::optional<std::vector<std::int64_t>> choice =
        chooser.chooseRoofFaces(faces, roofFacePreselection(faces, roofsInPlanner), roofsInPlanner);
    // The token is tested before state.view(), since the state may no longer exist once the dialog
    // returns.
    if (!choice || alive.expired() || !state.view().stillShown()) return;
    // Compared by content, so selecting an equal building again still counts as the same one.
    if (!state.selectedBuilding || *state.selectedBuilding != building) return;
    runPlannerEdit(state, [&state, &building, &choice] { adoptBuildingRoofFaces(state, building, *choice); });
}

}  // namespace vantero
