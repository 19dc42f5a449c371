/*
 * Runs the planner's online requests in background jobs and brings their outcome back to the
 * screen. textExchange packs a request with the reader of its answer, start() sends and reads it
 * on a worker, and the callbacks then write the state. Before writing, they check that the screen
 * still exists, is shown and has not moved on to a newer request. The caller raises
 * geodataRequestGeneration and sets geodataBusy before start(); the callbacks clear the latter.
 */
#include "geodata/planner_geodata_requests.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

#include "geodata/answer_text.hpp"
#include "geodata/building_outlines.hpp"
#include "geodata/geocoder_answers.hpp"
#include "planner/planner_screen_state.hpp"
#include "workspace/service_host_setting.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

GeodataHosts readGeodataHosts(const ProjectStore& store) {
    return GeodataHosts{readServiceHost(store, kSettingGeocoderHost, kDefaultGeocoderHost),
                        readServiceHost(store, kSettingBuildingOutlineHost, kDefaultBuildingOutlineHost)};
}

// Both sentences are captured as bare pointers, so they must live until the exchange is over, as
// string literals do.
GeodataExchange textExchange(HttpRequest request, std::chrono::milliseconds deadline, std::size_t maxBodyBytes,
                             const char* statusSentence, const char* unreadable,
                             std::function<Json(std::string_view text)> readText) {
    // One deadline for the whole exchange, connection and head included.
    request.connectTimeout = deadline;
    request.answerTimeout = deadline;
    request.readTimeout = deadline;
    request.totalTimeout = deadline;
    request.maxBodyBytes = maxBodyBytes;
    // A redirect therefore arrives as its own status and fails the check for 200.
    request.followRedirects = false;
    // A refused status ends the exchange before its body is read.
    request.onHead = [statusSentence](long status, const HttpHeaders&) {
        requireCondition(status == 200, statusSentence);
    };
    GeodataExchange exchange;
    exchange.request = std::move(request);
    exchange.read = [statusSentence, unreadable, readText = std::move(readText)](const HttpResponse& response) {
        // Checked again so that the reader does not depend on onHead having run.
        requireCondition(response.status == 200, statusSentence);
        return readText(decodeAnswerText(response.body, response.header("content-type"), unreadable));
    };
    return exchange;
}

PlannerGeodataRequests::PlannerGeodataRequests(PlannerScreenState& state, std::shared_ptr<HttpClient> http,
                                               GeodataHosts hosts)
    : state_(state), http_(std::move(http)), hosts_(std::move(hosts)) {}

PlannerGeodataRequests::~PlannerGeodataRequests() {
    // The flag is shared with the request, so the worker can still read it after running_ is gone.
    for (Running& r : running_) {
        // The worker's exchange ends soon; closed, the job calls nobody back.
        r.cancel->store(true);
        closeBackgroundJob(r.job);
    }
}

std::size_t PlannerGeodataRequests::running() const {
    // Closed jobs stay in the list until the next start() clears them out, so they are left out of
    // the count.
    return static_cast<std::size_t>(
        std::count_if(running_.begin(), running_.end(), [](const Running& r) { return !r.job.closed(); }));
}

void PlannerGeodataRequests::start(std::int64_t generation, GeodataExchange exchange,
                                   std::function<void(PlannerScreenState&, Json)> onAnswer,
                                   std::function<void(PlannerScreenState&)> onFailure) {
    std::erase_if(running_, [](const Running& r) { return r.job.closed(); });
    // run refers into the vector and holds only until the next start() changes it.
    Running& run = running_.emplace_back(Running{BackgroundJob(), std::make_shared<std::atomic<bool>>(false)});
    // The request shares this flag with the list entry, which is how the destructor reaches the
    // exchange. It must be set before the exchange is moved into the task.
    exchange.request.cancel = run.cancel;

    // The callbacks capture this token instead of `this` or state_: once the screen is gone,
    // lock() gives null and nothing of it is touched.
    const std::weak_ptr<PlannerScreenState*> alive = state_.aliveToken();
    // The screen, while it is shown and this request is the newest.
    const auto current = [alive, generation]() -> PlannerScreenState* {
        const auto token = alive.lock();
        if (!token) return nullptr;
        PlannerScreenState* screen = *token;
        // If request 5 starts while 4 is running, the answer to 4 finds generation 5 and is
        // dropped. It leaves geodataBusy set, because that now belongs to 5.
        if (!screen->view().stillShown() || screen->geodataRequestGeneration != generation) return nullptr;
        return screen;
    };
    const auto finish = [](PlannerScreenState& screen) {
        screen.geodataBusy = false;
        screen.view().redraw();
    };
    // The task owns the exchange and a share of the client, so the worker needs nothing from this
    // object.
    auto task = [http = http_, exchange = std::move(exchange)](const Json&, const JobProgress&,
                                                               const CancellationToken&) -> std::any {
        const HttpResponse response = http->send(exchange.request);
        return exchange.read(response);
    };
    // onFailure is copied into the first callback, since the second needs it too.
    runBackgroundJob(
        run.job, state_.controller().dispatcher(), std::move(task), Json(), {},
        onJobResult<Json>([current, finish, onAnswer = std::move(onAnswer), onFailure](Json answer) {
            PlannerScreenState* screen = current();
            if (!screen) return;
            try {
                onAnswer(*screen, std::move(answer));
            } catch (const std::exception&) {
                // An answer that cannot be applied counts as a failed request. finish() still
                // follows, so the screen does not stay busy.
                onFailure(*screen);
            }
            finish(*screen);
        }),
        [current, finish, onFailure](std::exception_ptr) {
            PlannerScreenState* screen = current();
            if (!screen) return;
            onFailure(*screen);
            finish(*screen);
        });
}

}  // namespace vantero
