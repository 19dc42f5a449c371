/*
 * Loads building outlines for the map and turns the selected one into planner roofs. The two
 * actions meet in the screen state: loading fills the candidates when the answer arrives, and
 * adopting needs a selected outline, then clears both. Loading returns at once and leaves its
 * result to callbacks, while adopting finishes its work before it returns.
 */
#include "geodata/outline_roofs.hpp"

#include <chrono>
#include <string>

#include "document/count_text.hpp"
#include "document/json.hpp"
#include "geodata/building_outlines.hpp"
#include "geodata/planner_geodata_requests.hpp"
#include "geodata/roof_proposals.hpp"
#include "layout/roof_validation.hpp"
#include "planner/planner_screen_state.hpp"

namespace vantero {

namespace {

constexpr std::chrono::seconds kOutlineDeadline{25};

}  // namespace

void loadBuildingOutlines(PlannerScreenState& state, PlannerGeodataRequests& requests, LatLng mapCentre) {
    // Raising the number makes the answer of an older request stale, because it is compared again
    // when an answer arrives.
    const std::int64_t generation = ++state.geodataRequestGeneration;
    state.geodataBusy = true;
    state.plannerMessage = kOutlinesLoading;
    state.view().redraw();

    HttpRequest request;
    request.method = "POST";
    request.url = requests.hosts().buildingOutlines + kBuildingOutlinePath;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
    request.body = buildingOutlineRequestBody(mapCentre.lat, mapCentre.lng);
    // The cap stops reading at the 8,000,000th byte.
    GeodataExchange exchange =
        textExchange(std::move(request), kOutlineDeadline, kBuildingOutlineAnswerLimit - 1, kBuildingServiceUnreachable,
                     kBuildingAnswerUnreadable, readBuildingOutlines);
    requests.start(
        generation, std::move(exchange),
        [](PlannerScreenState& screen, Json outlines) {
            // The count has to be read before outlines is moved away below.
            screen.plannerMessage =
                countText(outlines.size(), "Umriss", "Umrisse") + ". Gebäude auf der Karte anklicken.";
            screen.buildingCandidates = std::move(outlines);
            // The selection belonged to the old candidates. After a failure both stay as they
            // were.
            screen.selectedBuilding.reset();
        },
        [](PlannerScreenState& screen) { screen.plannerMessage = kOutlinesFailed; });
}

void adoptOutlineRoofs(PlannerScreenState& state, bool asFlatRoof) {
    requireCondition(state.selectedBuilding.has_value(), "Kein Gebäudeumriss ausgewählt.");
    const Json& outline = *state.selectedBuilding;
    // A 3D model answer brings its own roofs.
    requireCondition(!isPresent(outline, "roofs"), "Kein Gebäudeumriss ausgewählt.");
    Json roofs = proposeRoofsFromOutline(jsonAt(outline, "polygon"), asFlatRoof, jsonAt(outline, "tags"));
    for (Json& roof : roofs) roof["dataSource"] = kOutlineDataSource;

    const Json& present = jsonAt(state.planner, "roofs");
    const std::size_t count = present.is_array() ? present.size() : 0;
    // Checked on the sum before anything is copied: 18 roofs and 2 new ones pass, 18 and 3 do not.
    requireCondition(count + roofs.size() <= kMaxPlannerRoofs, kAtMostTwentyRoofs);

    // The roofs are added to a copy, so a throw from the overlap check leaves the state untouched.
    Json planner = deepCopyJson(state.planner);
    Json& list = planner["roofs"];
    if (!list.is_array()) list = Json::array();
    for (Json& roof : roofs) list.push_back(std::move(roof));
    checkRoofsDoNotOverlap(planner);

    // Taken while list still belongs to planner, before the move. With 2 roofs present and 2 added
    // it is 3, so the last new roof ends up selected.
    const std::int64_t last = static_cast<std::int64_t>(list.size()) - 1;
    // From here on `present` and, after the reset, `outline` refer to replaced data and must not
    // be read.
    state.planner = std::move(planner);
    state.selectedBuilding.reset();
    state.buildingCandidates = Json::array();
    state.selected = last;
    state.obstacle = false;
    commitPlannerEdit(state);
}

}  // namespace vantero
