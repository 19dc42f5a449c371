#pragma once
// The download of official 3D building models: the regional service by
// position, the Baden-Württemberg tile index, the archive or tile file
// with retries, time-outs and a size cap, then the background parse. The
// requests block on worker threads; everything else, the retry waits
// included, runs on the main thread through the dispatcher and the
// scheduler.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "document/json.hpp"
#include "workspace/background_job.hpp"
#include "workspace/http_client.hpp"
#include "workspace/main_thread_dispatcher.hpp"
#include "workspace/scheduler.hpp"

namespace vantero {

class ProjectStore;

inline constexpr const char* kLod2NotAvailable =
    "Für diesen Ausschnitt sind beim gewählten Dienst keine 3D-Daten verfügbar. CityGML-Datei importieren oder "
    "Flächen zeichnen.";
inline constexpr const char* kLod2DownloadTooLarge = "3D-Ausschnitt zu groß.";

inline constexpr const char* kSettingLod2BwServiceHost = "lod2BwServiceHost";
inline constexpr const char* kSettingLod2BwWebHost = "lod2BwWebHost";
inline constexpr const char* kSettingLod2NrwServiceHost = "lod2NrwServiceHost";

// The open geodata services (scheme and host, no trailing "/") and the web
// host named in the Baden-Württemberg source label.
struct BuildingModelHosts {
    std::string bwService = "https://opengeodata.lgl-bw.de";
    std::string bwWeb = "www.lgl-bw.de";
    std::string nrwService = "https://www.opengeodata.nrw.de";
};
BuildingModelHosts readBuildingModelHosts(const ProjectStore& store);

// The planner screen's HTTP client and the main thread's dispatcher and
// scheduler; cancel ends running requests and the parse.
struct BuildingModelClient {
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<MainThreadDispatcher> dispatcher;
    Scheduler* scheduler = nullptr;
    BuildingModelHosts hosts;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

// Source labels carried into every roof face's dataSource.
std::string bwSourceLabel(const BuildingModelHosts& hosts, const std::string& address);
std::string nrwSourceLabel(const std::string& address);
// "CityGML · <base name>", split at "/" and "\".
std::string fileSourceLabel(const std::string& path);

// One plain GET (blocking): status 200 within 25 s, at most 96 MiB,
// streamed with at most 25 s between pieces.
std::string downloadBuildingModelBytes(HttpClient& http, const std::string& address,
                                       std::shared_ptr<const std::atomic<bool>> cancel = nullptr);

using BytesAnswer = std::function<void(std::string bytes)>;
using BuildingsAnswer = std::function<void(Json buildings)>;
using LoadFailure = std::function<void(std::exception_ptr error)>;

// Up to three tries on a worker; only transport errors are tried again,
// after 250 ms and then 500 ms on the scheduler. Exactly one callback runs,
// on the main thread.
void getWithRetry(const BuildingModelClient& client, const std::string& address, BytesAnswer onBytes,
                  LoadFailure onFailure);

// Region choice, lookup, download and background parse for a position.
void fetchBuildingModelsAt(const BuildingModelClient& client, double lat, double lng, BuildingsAnswer onBuildings,
                           LoadFailure onFailure);

}  // namespace vantero
