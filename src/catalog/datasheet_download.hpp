#pragma once
// Download and cache of manufacturer data sheets. Every request is held to
// public HTTPS: the address rule before each request, every address of the
// host public, the connection pinned to a tested address, no proxy, our own
// redirect loop. Cached files are named by their SHA-256 and shared by all
// projects of the company.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/datasheet_policy.hpp"
#include "workspace/http_client.hpp"

namespace vantero {

struct ResolvedAddress {
    int family = 0;  // AF_INET or AF_INET6
    std::vector<std::uint8_t> bytes;
};

// Name resolution: every IPv4 and IPv6 address of a host, or a
// DatasheetTimeout once the time-out passed.
class HostResolver {
public:
    virtual ~HostResolver() = default;
    virtual std::vector<ResolvedAddress> resolve(const std::string& host, std::chrono::milliseconds timeout) = 0;
};
// getaddrinfo on a worker thread of its own; a late answer is dropped.
std::shared_ptr<HostResolver> systemHostResolver();

// What a connection may reach. The defaults are the program's; tests put a
// loopback resolver, policy, port and trust in place.
struct PublicConnectionPolicy {
    std::shared_ptr<HostResolver> resolver = systemHostResolver();
    std::function<bool(const std::vector<std::uint8_t>&)> isPublic = isPublicInternetAddress;
    std::function<int(int port)> mapPort = [](int port) { return port; };
    std::string caInfoFile;
};

// The tested address one connection is pinned to.
struct PublicConnection {
    std::string host;
    int port = 443;
    std::string address;  // numeric, IPv6 in brackets
    int connectPort = 443;
    // The CURLOPT_CONNECT_TO entry.
    std::string connectTo() const;
};

// Address rule, resolution (at most `resolveTimeout`), every address
// public; the first IPv4 address, else the first one.
PublicConnection openPublicConnection(const PublicConnectionPolicy& policy, const std::string& url,
                                      std::chrono::milliseconds resolveTimeout = std::chrono::seconds(10));

// The client of one download: every request goes to a tested address, no
// proxy, https only, 10 s to connect, no redirect followed by curl.
class DatasheetHttpClient {
public:
    explicit DatasheetHttpClient(PublicConnectionPolicy policy, std::shared_ptr<HttpClient> http = nullptr);
    // `remaining` bounds resolution and exchange together.
    HttpResponse send(HttpRequest request, std::chrono::milliseconds remaining);

private:
    PublicConnectionPolicy policy_;
    std::shared_ptr<HttpClient> http_;
};
using DatasheetClientFactory = std::function<std::unique_ptr<DatasheetHttpClient>()>;
std::unique_ptr<DatasheetHttpClient> createDatasheetHttpClient();

struct DatasheetSource {
    std::string url;
    std::string sha256;
    std::string revision;
};

struct FetchedDatasheet {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
};

struct DatasheetDownloader {
    std::filesystem::path cacheFolder;
    DatasheetClientFactory clientFactory = createDatasheetHttpClient;
    std::chrono::milliseconds deadline = std::chrono::seconds(25);
};

// The verified PDF bytes: at most four requests under one deadline.
std::string downloadDatasheet(const DatasheetDownloader& downloader, const DatasheetSource& source);
// From the cache when the file there passes the PDF test, else downloaded
// and moved into place.
FetchedDatasheet fetchCachedDatasheet(const DatasheetDownloader& downloader, const DatasheetSource& source);

}  // namespace vantero
