/*
 * Turns the typed address into geocoder hits, and one chosen hit into the project's site. The
 * search sets the screen busy and leaves the hits or a message to callbacks that run when the
 * answer is in. A chosen hit passes a question, if something is drawn, and the edit runner before
 * it is adopted. Search and adoption raise the same request generation, so a request started
 * earlier carries an older number.
 */
#include "geodata/address_search.hpp"

#include <chrono>

#include "document/planning_workflow.hpp"
#include "document/planner_validation.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "geodata/geocoder_answers.hpp"
#include "geodata/planner_geodata_requests.hpp"
#include "geodata/reference_irradiation.hpp"
#include "planner/planner_screen_state.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

constexpr std::chrono::seconds kGeocoderDeadline{20};

std::string trimmedText(std::string_view text) { return std::string(trimWhitespace(text)); }

}  // namespace

void searchAddress(PlannerScreenState& state, PlannerGeodataRequests& requests) {
    const std::string text = trimmedText(state.addressText);
    // Counted after trimming and before any state changes: " ab " has two units and is refused,
    // "Ulm" has three and goes out.
    if (utf16Length(text) < 3) {
        state.view().showError(kAddressTooShort);
        return;
    }
    const std::int64_t generation = ++state.geodataRequestGeneration;
    state.geodataBusy = true;
    state.plannerMessage = kAddressSearching;
    // Busy flag and message are set before this call, so the redraw shows them while the request
    // is still under way.
    state.view().redraw();

    HttpRequest request;
    request.url = geocoderSearchUrl(requests.hosts().geocoder, text);
    GeodataExchange exchange = textExchange(std::move(request), kGeocoderDeadline, kGeocoderAnswerMaxBytes,
                                            kAddressSearchFailed, kAddressSearchFailed, readGeocoderHits);
    requests.start(
        generation, std::move(exchange),
        [](PlannerScreenState& screen, Json hits) {
            // The message has to be chosen before the next line moves the hits away.
            screen.plannerMessage = hits.empty() ? kAddressNoHitInGermany : kAddressPickHit;
            screen.addressHits = std::move(hits);
        },
        [](PlannerScreenState& screen) { screen.plannerMessage = kAddressSearchFailed; });
}

void confirmSiteChangeForAddressHit(PlannerScreenState& state, const Json& feature, const ConfirmAction& confirm) {
    const Json& roofs = jsonAt(state.planner, "roofs");
    const Json& obstacles = jsonAt(state.planner, "obstacles");
    // Only a filled array counts as drawn; an empty one, or a value of another type, brings up no
    // question.
    const bool drawn = (roofs.is_array() && !roofs.empty()) || (obstacles.is_array() && !obstacles.empty());
    // The feature may live in addressHits, which the adoption empties.
    const Json hit = feature;
    if (drawn && !confirm(kConfirmSiteChange)) return;
    // The screen may have gone while the question was open, so this is asked after the answer and
    // before the edit touches the state.
    if (!state.view().stillShown()) return;
    runPlannerEdit(state, [&state, &hit] { adoptAddressHit(state, hit); });
}

void adoptAddressHit(PlannerScreenState& state, const Json& feature) {
    const Json address = addressFromGeocoderHit(feature);
    const double lat = address["lat"].get<double>();
    const double lng = address["lng"].get<double>();
    Json planner = defaultPlannerSection();
    planner["center"] = Json{{"lat", lat}, {"lng", lng}};
    planner["address"] = address;
    const std::string street = address["street"].get<std::string>();
    const std::string city = address["city"].get<std::string>();
    // "89073" and "Ulm" give "89073 Ulm"; trimming drops the space that is left when one of the
    // two is empty.
    const std::string customerCity = trimmedText(address["postcode"].get<std::string>() + " " + city);
    // An answer the planner or the customer fields would refuse changes
    // nothing; the stored project must stay valid.
    validatePlannerSection(planner);
    requireTextMaxLength(Json(customerCity), "Adresse", 500);

    WorkspaceController& controller = state.controller();
    Json& project = controller.project();
    // The first write to the stored project. Whatever can refuse the hit has to stay above this
    // line.
    setProjectLocation(project, controller.referenceData(), city, lat, lng);
    Json& meta = project["meta"];
    // A meta that is missing or no object is replaced, so that the two customer fields can be
    // written by key.
    if (!meta.is_object()) meta = Json::object();
    meta["customerStreet"] = street;
    meta["customerCity"] = customerCity;

    state.planner = std::move(planner);
    ++state.geodataRequestGeneration;
    state.geodataBusy = false;
    // When feature is an element of this list it ends here, so nothing below may read it.
    state.addressHits = Json::array();
    state.buildingCandidates = Json::array();
    state.selectedBuilding.reset();
    state.selected = 0;
    state.point.reset();
    state.drawing.reset();
    state.draft = Json::array();
    state.cameraCenterRequest = LatLng{lat, lng};
    state.cameraZoomRequest = kAddressMapZoom;
    state.plannerMessage = isGroundProject(project) ? kAddressAdoptedGround : kAddressAdoptedRoof;
    // Comes last, so that the commit finds project, planner and selection in their final state.
    commitPlannerEdit(state);
}

}  // namespace vantero
