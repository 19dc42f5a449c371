#pragma once
// HTTP over libcurl for every client of the program: GET and POST with
// headers, a connection time-out, a time-out for the answer's head and one
// between two pieces of the body, a cap on the body's bytes, redirects only
// when asked, a deadline for the whole exchange and a cancel flag. Only
// http and https are spoken.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantero {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    HttpHeaders headers;
    std::string body;  // POST only
    std::chrono::milliseconds connectTimeout{10000};
    // From the connection until the answer's head has arrived.
    std::chrono::milliseconds answerTimeout{15000};
    // Between two pieces of the body.
    std::chrono::milliseconds readTimeout{15000};
    // From the start until the last byte of the body; zero means none.
    std::chrono::milliseconds totalTimeout{0};
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
    bool followRedirects = false;
    // Speak https only (also on redirects) with peer and host verification.
    bool httpsOnly = false;
    // Ignore every proxy, the environment's included.
    bool noProxy = false;
    // "host:port:address:port": open the connection to that address while
    // the name stays the one verified (CURLOPT_CONNECT_TO).
    std::string connectTo;
    // Trusted roots instead of the platform's (tests with their own CA).
    std::string caInfoFile;
    // Set from any thread to end the exchange soon with Kind::Cancelled.
    std::shared_ptr<const std::atomic<bool>> cancel;
    // When set, called once with the status and the head just before the
    // first piece of the body; it may throw to end the exchange.
    std::function<void(long status, const HttpHeaders& headers)> onHead;
    // When set, body pieces go here instead of into the response.
    std::function<void(std::string_view piece)> onBodyPiece;
};

struct HttpResponse {
    long status = 0;
    HttpHeaders headers;  // names in lower case
    std::string body;
    // The first header of that name (case-insensitive), or "".
    std::string header(std::string_view name) const;
};

// what() is the German sentence a user reads; detail() the transfer
// library's own text (English), for logs only.
class HttpError : public std::runtime_error {
public:
    enum class Kind { Connect, Timeout, TooLarge, Cancelled, Other };
    HttpError(Kind kind, const std::string& message, std::string detail = {})
        : std::runtime_error(message), kind_(kind), detail_(std::move(detail)) {}
    Kind kind() const noexcept { return kind_; }
    const std::string& detail() const noexcept { return detail_; }

private:
    Kind kind_;
    std::string detail_;
};

inline constexpr const char* kHttpTooLarge = "Antwort des Servers ist zu groß.";

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Any status counts as an answer; transport failures throw HttpError.
    virtual HttpResponse send(const HttpRequest& request);
    HttpResponse get(const std::string& url, HttpHeaders headers = {});
    HttpResponse post(const std::string& url, std::string body, HttpHeaders headers = {});
};

}  // namespace vantero
