/*
 * Fetches manufacturer PDFs over pinned HTTPS connections and keeps them in a cache folder.
 * fetchCachedDatasheet checks the source, tries the cached file and otherwise calls
 * downloadDatasheet, which sends requests through DatasheetHttpClient and follows redirects
 * itself. For each request the client resolves the host, tests the answers and binds the
 * connection to one tested address. A single deadline runs through resolution, transfer and
 * redirects. Cached and downloaded bytes pass the same checkDatasheetPdf test before they are
 * used.
 */
#include "catalog/datasheet_download.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sodium.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "document/format_error.hpp"
#include "workspace/files.hpp"

namespace vantero {
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr const char* kResolveTimeout = "Namensauflösung hat zu lange gedauert.";

// Has no members; the state of a lookup belongs to the call, so one instance can serve several
// threads at once.
class SystemHostResolver final : public HostResolver {
public:
    std::vector<ResolvedAddress> resolve(const std::string& host, std::chrono::milliseconds timeout) override {
        // Owned jointly by the waiting caller and the worker through a shared_ptr. After a
        // time-out the caller leaves, and the worker can still write here without touching freed
        // memory.
        struct Shared {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            bool failed = false;
            std::vector<ResolvedAddress> addresses;
        };
        auto shared = std::make_shared<Shared>();
        // Detached: getaddrinfo cannot be interrupted, so a late answer
        // only fills the shared state nobody reads any more.
        std::thread([shared, host] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            // Restricting the socket type stops getaddrinfo from listing an address once per type;
            // the check for seen bytes below drops repeats that remain.
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* list = nullptr;
            const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
            std::vector<ResolvedAddress> found;
            if (rc == 0) {
                for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
                    ResolvedAddress r;
                    r.family = a->ai_family;
                    if (a->ai_family == AF_INET) {
                        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
                        // The address bytes are in network order, so the first one is the leading
                        // octet, as isPublicInternetAddress expects.
                        const auto* p = reinterpret_cast<const std::uint8_t*>(&in->sin_addr);
                        r.bytes.assign(p, p + 4);
                    } else if (a->ai_family == AF_INET6) {
                        const auto* in = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
                        const auto* p = reinterpret_cast<const std::uint8_t*>(&in->sin6_addr);
                        r.bytes.assign(p, p + 16);
                    } else {
                        continue;
                    }
                    const bool seen = std::any_of(found.begin(), found.end(),
                                                  [&](const ResolvedAddress& o) { return o.bytes == r.bytes; });
                    if (!seen) found.push_back(std::move(r));
                }
                freeaddrinfo(list);
            }
            // The list was built in a local variable; the lock is held just for handing over the
            // result and waking the caller.
            std::lock_guard lock(shared->mutex);
            shared->failed = rc != 0;
            shared->addresses = std::move(found);
            shared->finished = true;
            shared->done.notify_all();
        }).detach();
        std::unique_lock lock(shared->mutex);
        // The predicate covers spurious wake-ups and an answer that arrived before the wait began.
        if (!shared->done.wait_for(lock, timeout, [&] { return shared->finished; })) {
            throw DatasheetTimeout(kResolveTimeout);
        }
        if (shared->failed) throw HttpError(HttpError::Kind::Connect, "Name konnte nicht aufgelöst werden.");
        return shared->addresses;
    }
};

// Expects 4 or 16 bytes. IPv6 is put in brackets, as in "[::1]", because connectTo joins its parts
// with colons.
std::string addressText(const ResolvedAddress& address) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (address.bytes.size() == 4) {
        inet_ntop(AF_INET, address.bytes.data(), text, sizeof text);
        return text;
    }
    inet_ntop(AF_INET6, address.bytes.data(), text, sizeof text);
    return std::string("[") + text + "]";
}

std::chrono::milliseconds remainingUntil(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) throw DatasheetTimeout("Herstellerdownload hat zu lange gedauert.");
    return left;
}

// Ends the exchange at the head of an answer whose body is not wanted.
struct HeadOnly {
    long status;
    HttpHeaders headers;
};

// Other 3xx codes, such as 304, are no redirect here and end as a failed download.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string randomSuffix() {
    // sodium_init returns 1 when the library is already set up, so just a negative result is a
    // failure.
    if (sodium_init() < 0) throw DatasheetFileError("libsodium");
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    // 12 bytes give 24 hex digits plus the terminating zero.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// The cached file's bytes when it passes the PDF test; nothing when it is
// absent or fails the test. File system errors pass on.
std::optional<std::string> readCached(const fs::path& file, const std::string& sha256) {
    std::error_code error;
    const bool exists = fs::exists(file, error);
    if (error) throw DatasheetFileError(error.message());
    if (!exists) return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error) throw DatasheetFileError(error.message());
    try {
        // Tested before the buffer is allocated, so an oversized file is never read into memory.
        // The FormatError is caught below and turns into a cache miss.
        if (size > kMaxDatasheetBytes) throw FormatError(kInvalidCache);
        std::ifstream in(file, std::ios::binary);
        if (!in) throw DatasheetFileError("Datei nicht lesbar");
        std::string bytes(static_cast<std::size_t>(size), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // If the file shrank after its size was taken, the string is cut to what was read, and the
        // PDF test judges those bytes.
        if (in.gcount() != static_cast<std::streamsize>(bytes.size())) bytes.resize(static_cast<std::size_t>(in.gcount()));
        checkDatasheetPdf(bytes, sha256);
        return bytes;
    } catch (const FormatError&) {
        // A file that fails the test counts as absent; fetchCachedDatasheet then downloads it anew
        // and replaces it.
        return std::nullopt;
    }
}

void storeInCache(const fs::path& folder, const fs::path& file, const std::string& bytes) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw DatasheetFileError(error.message());
    // The temporary folder lies inside the cache folder, so the rename stays on one file system
    // and puts the whole document in place in one step. A reader never meets a half-written file
    // under the final name.
    const fs::path temp = folder / (".download-" + randomSuffix());
    try {
        if (!fs::create_directory(temp)) throw DatasheetFileError("temporary folder exists");
        writeTextFile(temp / "document.pdf", bytes);
        fs::rename(temp / "document.pdf", file);
    } catch (const fs::filesystem_error& e) {
        // Uses the overload with an error code, so a failing clean-up can't hide the original
        // exception.
        fs::remove_all(temp, error);
        throw DatasheetFileError(e.what());
    } catch (...) {
        fs::remove_all(temp, error);
        throw;
    }
    fs::remove_all(temp, error);
}

}  // namespace

std::shared_ptr<HostResolver> systemHostResolver() {
    static const auto resolver = std::make_shared<SystemHostResolver>();
    return resolver;
}

// Has the form host:port:address:port. For files.example pinned to ::1 it reads
// "files.example:443:[::1]:443". The URL keeps its host name, so curl still checks the certificate
// against the name, not the address.
std::string PublicConnection::connectTo() const {
    return host + ":" + std::to_string(port) + ":" + address + ":" + std::to_string(connectPort);
}

PublicConnection openPublicConnection(const PublicConnectionPolicy& policy, const std::string& url,
                                      std::chrono::milliseconds resolveTimeout) {
    const HttpsAddress address = requirePublicHttpsSource(url);
    const std::vector<ResolvedAddress> answers =
        policy.resolver->resolve(address.host, std::min<std::chrono::milliseconds>(resolveTimeout, std::chrono::seconds(10)));
    if (answers.empty()) throw FormatError(kNotPublicAddress);
    for (const ResolvedAddress& answer : answers) {
        // One address that is not public refuses the host, even if others would pass.
        if (!policy.isPublic(answer.bytes)) throw FormatError(kNotPublicAddress);
    }
    auto chosen = std::find_if(answers.begin(), answers.end(), [](const ResolvedAddress& a) { return a.bytes.size() == 4; });
    if (chosen == answers.end()) chosen = answers.begin();
    PublicConnection connection;
    connection.host = address.host;
    connection.port = address.port;
    connection.address = addressText(*chosen);
    connection.connectPort = policy.mapPort(address.port);
    return connection;
}

// Without a client passed in, it creates one of its own.
DatasheetHttpClient::DatasheetHttpClient(PublicConnectionPolicy policy, std::shared_ptr<HttpClient> http)
    : policy_(std::move(policy)), http_(http ? std::move(http) : std::make_shared<HttpClient>()) {}

HttpResponse DatasheetHttpClient::send(HttpRequest request, std::chrono::milliseconds remaining) {
    // Time spent on the lookup is taken off the exchange: of 25 s, a lookup of 3 s leaves 22 s in
    // total, 10 s of them for connecting.
    const auto deadline = SteadyClock::now() + remaining;
    const PublicConnection connection = openPublicConnection(policy_, request.url, remaining);
    const auto left = remainingUntil(deadline);
    // These fields overwrite what the caller put into the request.
    request.httpsOnly = true;
    request.noProxy = true;
    // A redirect followed by curl would reach a host whose addresses were not tested, so the
    // redirect goes back to the caller as an ordinary answer.
    request.followRedirects = false;
    request.connectTo = connection.connectTo();
    request.caInfoFile = policy_.caInfoFile;
    request.connectTimeout = std::min<std::chrono::milliseconds>(std::chrono::seconds(10), left);
    request.totalTimeout = left;
    return http_->send(request);
}

std::unique_ptr<DatasheetHttpClient> createDatasheetHttpClient() {
    return std::make_unique<DatasheetHttpClient>(PublicConnectionPolicy{});
}

// Returns bytes that passed the PDF and checksum test; any other outcome is an exception.
std::string downloadDatasheet(const DatasheetDownloader& downloader, const DatasheetSource& source) {
    const auto deadline = SteadyClock::now() + downloader.deadline;
    // Closed at the end of the download, whatever its outcome.
    std::unique_ptr<DatasheetHttpClient> client = downloader.clientFactory();
    std::string url = source.url;
    // Counts the redirects already followed. Answers seen at 0, 1 and 2 may redirect; a redirect
    // at 3, the fourth answer, is refused.
    for (int redirects = 0;; ++redirects) {
        // Redirect targets come through here too, so they must meet the same rule as the source
        // address.
        requirePublicHttpsSource(url);
        HttpRequest request;
        request.url = url;
        request.headers = {{"Accept", "application/pdf"}};
        request.maxBodyBytes = kMaxDatasheetBytes;
        request.onHead = [](long status, const HttpHeaders& headers) {
            // Throwing from the callback ends the transfer before the body; the catch below turns
            // status and headers back into a response.
            if (status != 200) throw HeadOnly{status, headers};
            for (const auto& [name, value] : headers) {
                if (name != "content-length") continue;
                try {
                    // A declared length above the limit is refused at once instead of after
                    // loading up to the cap.
                    if (std::stoull(value) > kMaxDatasheetBytes) throw FormatError(kDatasheetTooLarge);
                } catch (const std::logic_error&) {
                    // An unreadable length counts as none; the cap still holds.
                }
            }
        };
        HttpResponse response;
        try {
            response = client->send(request, remainingUntil(deadline));
        } catch (const HeadOnly& stopped) {
            response.status = stopped.status;
            response.headers = stopped.headers;
        } catch (const HttpError& e) {
            if (e.kind() == HttpError::Kind::TooLarge) throw FormatError(kDatasheetTooLarge);
            throw;
        }
        if (isRedirect(response.status)) {
            const std::string location = response.header("location");
            if (location.empty() || redirects >= 3) throw FormatError(kTooManyRedirects);
            // The target may be relative, so it is resolved against the address just requested,
            // not the original source.
            url = resolveRedirectLocation(url, location);
            continue;
        }
        if (response.status != 200) {
            throw FormatError("Herstellerdownload fehlgeschlagen (HTTP " + std::to_string(response.status) + ").");
        }
        checkDatasheetPdf(response.body, source.sha256);
        // The body is a member of a local object, which a plain return would copy; the move avoids
        // that.
        return std::move(response.body);
    }
}

FetchedDatasheet fetchCachedDatasheet(const DatasheetDownloader& downloader, const DatasheetSource& source) {
    requirePublicHttpsSource(source.url);
    // Must come before the path is built, because the checksum becomes the file name. 64
    // lower-case hex digits can't hold a separator or "..".
    if (!isLowerHexSha256(source.sha256)) throw FormatError(kMissingChecksum);
    const fs::path file = downloader.cacheFolder / (source.sha256 + ".pdf");
    std::optional<std::string> bytes = readCached(file, source.sha256);
    if (!bytes) {
        bytes = downloadDatasheet(downloader, source);
        // If storing fails, the call fails too, since the result names a file that has to exist.
        storeInCache(downloader.cacheFolder, file, *bytes);
    }
    FetchedDatasheet result;
    result.path = fs::absolute(file).string();
    result.size = bytes->size();
    result.sha256 = source.sha256;
    return result;
}

}  // namespace vantero
