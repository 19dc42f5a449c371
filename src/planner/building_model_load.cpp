/*
 * Loads 3D building models, either from the configured hosts at the map centre or from a chosen
 * file, and puts them into the planner screen as candidates. Both ways end in the same pair of
 * callbacks, which mark the load as ended and then apply the buildings or show the error. A
 * LoadTicket taken at the start decides whether the result may still touch the screen, since it
 * can arrive after the screen has gone or another request has begun.
 */
#include "planner/building_model_load.hpp"

#include <filesystem>

#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "geodata/building_model_file.hpp"
#include "planner/planner_screen_state.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_actions.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// The screen is still shown and no newer request (or undo) came in.
class LoadTicket {
public:
    // Taking a ticket outdates the earlier ones: if the generation goes from 4 to 5, a ticket
    // holding 4 gets null from current().
    explicit LoadTicket(PlannerScreenState& state)
        : state_(&state), alive_(state.aliveToken()), generation_(++state.geodataRequestGeneration) {}

    PlannerScreenState* current() const {
        // The expiry test must stand first, because state_ is a raw pointer and may dangle once
        // the token is gone.
        if (alive_.expired() || !state_->view().stillShown()) return nullptr;
        return state_->geodataRequestGeneration == generation_ ? state_ : nullptr;
    }

private:
    PlannerScreenState* state_;
    std::weak_ptr<PlannerScreenState*> alive_;
    std::int64_t generation_;
};

// An outdated ticket leaves geodataBusy alone, as the flag then belongs to the newer request.
void finish(const LoadTicket& ticket) {
    if (PlannerScreenState* state = ticket.current()) {
        state->geodataBusy = false;
        state->view().redraw();
    }
}

void fail(const LoadTicket& ticket, const std::exception_ptr& error) {
    if (PlannerScreenState* state = ticket.current()) state->plannerMessage = errorSentence(error);
    finish(ticket);
}

// Refusals are thrown and caught on the spot, so they take the same way through fail as loading
// errors. The limit on the number of buildings applies to files only.
void applyBuildings(const LoadTicket& ticket, const Json& buildings, bool fromFile,
                    const BuildingModelLoadContext& context) {
    try {
        if (fromFile) requireCondition(buildings.size() <= kBuildingModelMaxBuildings, kImportTooManyBuildings);
        requireCondition(buildings.is_array() && !buildings.empty(), kNoRoofFacesFound);
    } catch (...) {
        fail(ticket, std::current_exception());
        return;
    }
    PlannerScreenState* state = ticket.current();
    if (!state) return;
    state->buildingCandidates = buildings;
    // A single building is selected at once; with several, an earlier selection is dropped because
    // it may not be among the new candidates.
    if (buildings.size() == 1) {
        state->selectedBuilding = buildings[0];
    } else {
        state->selectedBuilding.reset();
    }
    state->plannerMessage = std::to_string(buildings.size()) +
                            " Gebäude mit 3D-Dachflächen. Gebäude auswählen und Dachflächen übernehmen.";
    if (fromFile && context.fitCamera) {
        std::vector<LatLng> points;
        for (const Json& building : buildings) {
            for (const Json& corner : jsonAt(building, "polygon")) {
                points.push_back(LatLng{readNumber(corner[0]), readNumber(corner[1])});
            }
        }
        context.fitCamera(points, kImportFitMarginPx, kImportFitMaxZoom);
    }
    finish(ticket);
}

std::string readModelFile(const std::filesystem::path& file) {
    // Checked before reading, so that an oversized file is not loaded into memory. The size is
    // checked again on the bytes read, as the file can grow in between.
    requireCondition(std::filesystem::file_size(file) <= kBuildingModelMaxBytes, kBuildingFileTooLarge);
    std::string bytes = readTextFile(file);
    requireCondition(bytes.size() <= kBuildingModelMaxBytes, kBuildingFileTooLarge);
    return bytes;
}

}  // namespace

std::shared_ptr<BuildingModelLoad> loadBuildingModels(PlannerScreenState& state, bool fromFile,
                                                      const BuildingModelLoadContext& context) {
    const LoadTicket ticket(state);
    state.geodataBusy = true;
    state.plannerMessage = kBuildingModelsLoading;
    state.view().redraw();

    WorkspaceController& controller = state.controller();
    BuildingModelClient client;
    client.http = context.http ? context.http : std::make_shared<HttpClient>();
    client.dispatcher = controller.dispatcher();
    client.scheduler = &controller.scheduler();
    client.hosts = readBuildingModelHosts(controller.store());
    auto load = std::make_shared<BuildingModelLoad>(client.cancel);

    // The callbacks hold the load weakly, so they do not keep it alive; if the caller has released
    // it, marking it as ended is skipped.
    const std::weak_ptr<BuildingModelLoad> handle = load;
    const auto ended = [handle] {
        if (auto running = handle.lock()) running->markEnded();
    };
    const auto onFailure = [ticket, ended](std::exception_ptr error) {
        ended();
        fail(ticket, error);
    };
    const auto onBuildings = [ticket, fromFile, context, ended](Json buildings) {
        ended();
        applyBuildings(ticket, buildings, fromFile, context);
    };
    if (!fromFile) {
        fetchBuildingModelsAt(client, context.mapCentre.lat, context.mapCentre.lng, onBuildings, onFailure);
        return load;
    }
    std::string bytes;
    std::string label;
    try {
        if (!context.fileDialog) throw std::logic_error("loadBuildingModels: no file dialog");
        const auto file = context.fileDialog->chooseFile(kBuildingModelFileType, {"gml", "xml", "zip"});
        if (!file) {
            // Closing the dialog without a file is no error: the loading message is cleared and
            // the busy state ends. The ticket is asked again because the screen may have changed
            // while the dialog was open.
            if (PlannerScreenState* current = ticket.current()) current->plannerMessage.clear();
            load->markEnded();
            finish(ticket);
            return load;
        }
        bytes = readModelFile(*file);
        label = fileSourceLabel(file->string());
    } catch (...) {
        onFailure(std::current_exception());
        return load;
    }
    // Both callbacks capture the job, which keeps it alive after this function returns, for as
    // long as either callback exists.
    auto job = std::make_shared<BackgroundJob>();
    parseBuildingModelsInBackground(
        *job, client.dispatcher, std::move(bytes), std::move(label), std::nullopt,
        [job, onBuildings](Json buildings) { onBuildings(std::move(buildings)); },
        [job, onFailure](std::exception_ptr error) { onFailure(std::move(error)); }, client.cancel);
    return load;
}

}  // namespace vantero
