#pragma once
// The online requests of one planner screen (address search, building
// outlines): the screen's HTTP client, the service hosts, and the rule
// that only the newest request writes the screen's state. The exchange and
// the reading of the answer run in a background job; what they give is
// applied on the main thread while the screen is shown and the request is
// still the newest (`geodataRequestGeneration`).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "workspace/background_job.hpp"
#include "workspace/http_client.hpp"

namespace vantero {

class PlannerScreenState;
class ProjectStore;

struct GeodataHosts {
    std::string geocoder;
    std::string buildingOutlines;
};
// The built-in hosts, each replaced by its setting when that holds an
// http(s) address.
GeodataHosts readGeodataHosts(const ProjectStore& store);

// One exchange: the request (with its deadline and byte cap) and the
// reader of its response.
struct GeodataExchange {
    HttpRequest request;
    // Runs on the worker with the response; returns what onAnswer gets.
    std::function<Json(const HttpResponse& response)> read;
};

// An exchange that takes only a 200 answer, whole within the deadline and
// at most maxBodyBytes long, no redirects; the body's text (decoded by its
// charset) goes to readText. A refused status fails with statusSentence,
// an undecodable body with unreadable.
GeodataExchange textExchange(HttpRequest request, std::chrono::milliseconds deadline, std::size_t maxBodyBytes,
                             const char* statusSentence, const char* unreadable,
                             std::function<Json(std::string_view text)> readText);

class PlannerGeodataRequests {
public:
    PlannerGeodataRequests(PlannerScreenState& state, std::shared_ptr<HttpClient> http, GeodataHosts hosts);
    // Running exchanges are cancelled; their answers reach nothing.
    ~PlannerGeodataRequests();
    PlannerGeodataRequests(const PlannerGeodataRequests&) = delete;
    PlannerGeodataRequests& operator=(const PlannerGeodataRequests&) = delete;

    PlannerScreenState& state() { return state_; }
    const GeodataHosts& hosts() const { return hosts_; }
    // Exchanges whose outcome has not been handled yet, dropped ones included.
    std::size_t running() const;

    // Starts the exchange for request number `generation`. On the main
    // thread, while the screen is shown and the generation is current:
    // onAnswer with the read answer, or onFailure on any failure (transport,
    // time-out, status, size, unreadable answer, or onAnswer throwing); then
    // geodataBusy is cleared and the screen redrawn.
    void start(std::int64_t generation, GeodataExchange exchange, std::function<void(PlannerScreenState&, Json)> onAnswer,
               std::function<void(PlannerScreenState&)> onFailure);

private:
    PlannerScreenState& state_;
    std::shared_ptr<HttpClient> http_;
    GeodataHosts hosts_;
    struct Running {
        BackgroundJob job;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    std::vector<Running> running_;
};

}  // namespace vantero
