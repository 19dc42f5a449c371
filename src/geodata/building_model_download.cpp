/*
 * Fetches the 3D building model for a position and hands on the parsed buildings. The region
 * decides the path: either the tile's address follows directly from the position, or an index is
 * downloaded first to find the archive; both paths end in a background parse. Each download blocks
 * inside a background job, whose failure callback waits on the scheduler and tries again or passes
 * the error on. The callbacks copy the client and so share its cancel flag, but the scheduler is a
 * bare pointer and must outlive them.
 */
#include "geodata/building_model_download.hpp"

#include <charconv>
#include <limits>

#include "document/format_error.hpp"
#include "geodata/building_model_file.hpp"
#include "geodata/building_model_tile_index.hpp"
#include "workspace/service_host_setting.hpp"

namespace vantero {

namespace {

constexpr auto kHeadTimeout = std::chrono::seconds(25);
constexpr auto kPieceTimeout = std::chrono::seconds(25);

void requireOkStatus(long status) {
    // Redirects are switched off for the download, so a 301 also ends here, as a service that
    // cannot be reached, with its number in the message.
    if (status == 200) return;
    if (status == 404) throw FormatError(kLod2NotAvailable);
    throw FormatError("3D-Gebäudedienst nicht erreichbar (" + std::to_string(status) + ").");
}

// A declared length that is no whole number counts as none.
std::uint64_t declaredLength(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers) {
        // The comparison is exact, so the header names have to arrive in lower case. The first
        // match decides.
        if (name != "content-length") continue;
        std::uint64_t length = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        // A number too large for 64 bits becomes the largest value, so that the size check refuses
        // it instead of taking it for undeclared.
        if (ec == std::errc::result_out_of_range) return std::numeric_limits<std::uint64_t>::max();
        // "12x" yields 12 but stops before the end of the text, so it counts as 0, the same as no
        // declaration.
        return ec == std::errc() && end == value.data() + value.size() ? length : 0;
    }
    return 0;
}

// Rethrowing is how the type behind an exception_ptr can be read. Whatever is no HttpError of
// these two kinds counts as final and is not tried again.
bool isTransportError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        return http.kind() == HttpError::Kind::Connect || http.kind() == HttpError::Kind::Other;
    } catch (...) {
        return false;
    }
}

void tryDownload(const BuildingModelClient& client, const std::string& address, int attempt, BytesAnswer onBytes,
                 LoadFailure onFailure) {
    auto job = std::make_shared<BackgroundJob>();
    // The task runs on a worker after this function may have returned, so it holds its own copies
    // of the client pointer, the address and the cancel flag.
    JobTask task = [http = client.http, address, cancel = client.cancel](const Json&, const JobProgress&,
                                                                          const CancellationToken&) -> std::any {
        return downloadBuildingModelBytes(*http, address, cancel);
    };
    // The job holds itself through its callbacks until it delivered.
    auto retry = [job, client, address, attempt, onBytes, onFailure](std::exception_ptr error) {
        // Attempts count from 1: a failure of the first waits 250 ms, of the second 500 ms, and
        // that of the third is reported. A set cancel flag reports the error at once.
        if (attempt >= 3 || !isTransportError(error) || client.cancel->load()) {
            onFailure(std::move(error));
            return;
        }
        const auto wait = std::chrono::milliseconds(attempt == 1 ? 250 : 500);
        client.scheduler->startOneShot(wait, [client, address, attempt, onBytes, onFailure] {
            // The flag may have been set during the wait. The caller still gets its one callback,
            // here with a cancellation.
            if (client.cancel->load()) {
                onFailure(std::make_exception_ptr(BackgroundJobCancelled()));
                return;
            }
            tryDownload(client, address, attempt + 1, onBytes, onFailure);
        });
    };
    // The any_cast must name the type the task returns; if one changes without the other, it
    // throws std::bad_any_cast.
    runBackgroundJob(*job, client.dispatcher, std::move(task), Json(), nullptr,
                     [job, onBytes](std::any bytes) { onBytes(std::any_cast<std::string>(std::move(bytes))); },
                     std::move(retry));
}

void parseDownloaded(const BuildingModelClient& client, std::string bytes, std::string label, double lat, double lng,
                     BuildingsAnswer onBuildings, LoadFailure onFailure) {
    // Both callbacks hold the job, which would otherwise end with this function while the parse is
    // still running.
    auto job = std::make_shared<BackgroundJob>();
    parseBuildingModelsInBackground(
        *job, client.dispatcher, std::move(bytes), std::move(label), std::array<double, 2>{lat, lng},
        [job, onBuildings](Json buildings) { onBuildings(std::move(buildings)); },
        [job, onFailure](std::exception_ptr error) { onFailure(std::move(error)); }, client.cancel);
}

}  // namespace

BuildingModelHosts readBuildingModelHosts(const ProjectStore& store) {
    BuildingModelHosts hosts;
    hosts.bwService = readServiceHost(store, kSettingLod2BwServiceHost, hosts.bwService);
    hosts.bwWeb = readServiceHost(store, kSettingLod2BwWebHost, hosts.bwWeb);
    hosts.nrwService = readServiceHost(store, kSettingLod2NrwServiceHost, hosts.nrwService);
    return hosts;
}

std::string bwSourceLabel(const BuildingModelHosts& hosts, const std::string& address) {
    // Names the web host, while the requests themselves go to bwService.
    return "LGL BW · " + hosts.bwWeb + " · dl-de/by-2-0 · bearbeitet · " + address;
}

std::string nrwSourceLabel(const std::string& address) { return "Geobasis NRW · LoD2 · dl-de/zero-2-0 · " + address; }

std::string fileSourceLabel(const std::string& path) {
    // "C:\daten\haus.gml" gives "haus.gml"; a path without a separator is kept whole.
    const std::size_t cut = path.find_last_of("/\\");
    return "CityGML · " + (cut == std::string::npos ? path : path.substr(cut + 1));
}

std::string downloadBuildingModelBytes(HttpClient& http, const std::string& address,
                                       std::shared_ptr<const std::atomic<bool>> cancel) {
    HttpRequest request;
    request.url = address;
    request.answerTimeout = kHeadTimeout;
    request.readTimeout = kPieceTimeout;
    // The client's own limit is lifted because the size is watched in the two callbacks below,
    // which refuse with this module's message.
    request.maxBodyBytes = std::numeric_limits<std::size_t>::max();
    request.followRedirects = false;
    request.cancel = std::move(cancel);
    bool headSeen = false;
    std::string body;
    // Throwing here ends the transfer at the head, before an error page or an oversized body is
    // collected. The callbacks may refer to locals because send blocks until the answer is
    // complete.
    request.onHead = [&headSeen](long status, const HttpHeaders& headers) {
        headSeen = true;
        requireOkStatus(status);
        if (declaredLength(headers) > kBuildingModelMaxBytes) throw FormatError(kLod2DownloadTooLarge);
    };
    request.onBodyPiece = [&body](std::string_view piece) {
        // The declared length can be missing or wrong, so the pieces are counted as well. The
        // check comes before the append, which keeps body within the cap.
        if (body.size() + piece.size() > kBuildingModelMaxBytes) throw FormatError(kLod2DownloadTooLarge);
        body.append(piece);
    };
    const HttpResponse response = http.send(request);
    // An answer without a body never reached onHead.
    if (!headSeen) {
        requireOkStatus(response.status);
        if (declaredLength(response.headers) > kBuildingModelMaxBytes) throw FormatError(kLod2DownloadTooLarge);
    }
    return body;
}

void getWithRetry(const BuildingModelClient& client, const std::string& address, BytesAnswer onBytes,
                  LoadFailure onFailure) {
    tryDownload(client, address, 1, std::move(onBytes), std::move(onFailure));
}

void fetchBuildingModelsAt(const BuildingModelClient& client, double lat, double lng, BuildingsAnswer onBuildings,
                           LoadFailure onFailure) {
    Lod2Region region;
    try {
        region = lod2RegionAt(lat, lng);
    } catch (...) {
        // An error in the choice of region goes the same way as later ones, but this callback runs
        // before the function returns.
        onFailure(std::current_exception());
        return;
    }
    if (region == Lod2Region::NorthRhineWestphalia) {
        const std::string address = client.hosts.nrwService + nrwLod2Path(lat, lng);
        getWithRetry(client, address,
                     [client, address, lat, lng, onBuildings, onFailure](std::string bytes) {
                         parseDownloaded(client, std::move(bytes), nrwSourceLabel(address), lat, lng, onBuildings,
                                         onFailure);
                     },
                     onFailure);
        return;
    }
    // Every other region value takes the path over the tile index: first the index, then the
    // archive it names. Each of the two downloads has its own three tries.
    getWithRetry(
        client, client.hosts.bwService + bwTileIndexPath(lat, lng),
        [client, lat, lng, onBuildings, onFailure](std::string index) {
            std::string archive;
            try {
                // This runs inside a callback, where the caller of fetchBuildingModelsAt can no
                // longer catch anything, so a failed lookup is handed to onFailure.
                archive = findBwLod2Download(index, lat, lng, client.hosts.bwService);
            } catch (...) {
                onFailure(std::current_exception());
                return;
            }
            getWithRetry(client, archive,
                         [client, archive, lat, lng, onBuildings, onFailure](std::string bytes) {
                             // The label carries the archive's address, not that of the index.
                             parseDownloaded(client, std::move(bytes), bwSourceLabel(client.hosts, archive), lat, lng,
                                             onBuildings, onFailure);
                         },
                         onFailure);
        },
        onFailure);
}

}  // namespace vantero
