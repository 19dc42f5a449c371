/*
 * Turns typed text into a normalised HTTPS base address and carries out single JSON exchanges
 * below it. An address is split by curl's URL parser and rebuilt from the accepted parts only. A
 * request then runs through one function that builds it, adds the bearer token if there is one,
 * sends it, and checks the answer in a fixed order: redirect, readability, login state, status.
 * Request and answer buffers that may hold secrets are wiped when that function is left, by return
 * or by exception.
 */
#include "handover/json_api_client.hpp"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "document/trim_text.hpp"
#include "document/utf8_text.hpp"
#include "workspace/http_client.hpp"

namespace vantero {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// The part, or nullopt when the address has none.
std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
    // curl allocates this text; it is copied and then released with curl_free, not with delete or
    // free.
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

// Refuses every control character and blank: curl would read some of them
// as the end of the address.
bool printableAscii(std::string_view text) {
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters. With it they pass on to curl.
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7f) return false;
    }
    return true;
}

// A service's error text as the user reads it: a text as is, any other
// value as its JSON.
std::string errorValueText(const Json& value) {
    return value.is_string() ? value.get<std::string>() : writeJson(value);
}

}  // namespace

ApiBaseAddress parseApiBaseAddress(std::string_view input) {
    const std::string text(trimWhitespace(input));
    // A "?" or "#" starts a query or fragment even when nothing follows it.
    if (text.empty() || !printableAscii(text) || text.find_first_of("?#") != std::string::npos) {
        throw FormatError(kApiAddressRefused);
    }
    // curl reads "https:/h" and "https:///h" as "https://h"; an address
    // with an empty authority is no address here.
    const std::size_t colon = text.find(':');
    // The first colon must belong to "://", so a bare host with a port is refused here. The length
    // test stands before the look at the next character, which must not be another "/".
    if (colon == std::string::npos || text.compare(colon, 3, "://") != 0 || text.size() == colon + 3 ||
        text[colon + 3] == '/') {
        throw FormatError(kApiAddressRefused);
    }
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) throw std::bad_alloc();
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) throw FormatError(kApiAddressRefused);
    const std::optional<std::string> scheme = urlPart(url.get(), CURLUPART_SCHEME);
    const std::optional<std::string> host = urlPart(url.get(), CURLUPART_HOST);
    const bool credentials = urlPart(url.get(), CURLUPART_USER) || urlPart(url.get(), CURLUPART_PASSWORD) ||
                             urlPart(url.get(), CURLUPART_OPTIONS);
    if (scheme != "https" || !host || host->empty() || credentials || urlPart(url.get(), CURLUPART_QUERY) ||
        urlPart(url.get(), CURLUPART_FRAGMENT)) {
        throw FormatError(kApiAddressRefused);
    }
    std::string normalised = "https://" + *host;
    // curl reports a port only if the address names one, since no default is requested.
    if (const std::optional<std::string> port = urlPart(url.get(), CURLUPART_PORT)) normalised += ":" + *port;
    // Trailing slashes go because request paths begin with one: "/base//" becomes "/base", and
    // "/api/state" then gives "/base/api/state". A lone "/" becomes empty.
    std::string path = urlPart(url.get(), CURLUPART_PATH).value_or("");
    while (!path.empty() && path.back() == '/') path.pop_back();
    normalised += path;
    return ApiBaseAddress(std::move(normalised));
}

JsonApiClient::JsonApiClient(ApiBaseAddress address, std::unique_ptr<HttpClient> http, JsonApiTransport transport)
    : address_(std::move(address)),
      http_(std::move(http)),
      transport_(std::move(transport)),
      cancel_(std::make_shared<std::atomic<bool>>(false)) {
    if (!http_) throw std::invalid_argument("JsonApiClient: no HTTP client");
}

JsonApiClient::~JsonApiClient() { disconnectJsonClient(); }

// May run twice, as the destructor calls it again after an explicit call. A later request throws a
// logic_error because the HTTP client is gone.
void JsonApiClient::disconnectJsonClient() {
    token_.clear();
    hasToken_ = false;
    http_.reset();
}

// The presence of a body selects the method: an empty object still makes a POST. A body that is no
// object is a caller's error and is refused before anything is sent.
Json JsonApiClient::requestJson(std::string_view path, const std::optional<Json>& body) {
    if (!body) return exchange(path, nullptr);
    if (!body->is_object()) throw std::invalid_argument("requestJson: the body must be an object");
    const std::string text = writeJson(*body);
    return exchange(path, &text);
}

Json JsonApiClient::exchange(std::string_view path, const std::string* bodyText) {
    if (path.rfind("/api/", 0) != 0) throw FormatError(kApiPathRefused);
    if (!http_) throw std::logic_error("JsonApiClient: used after disconnectJsonClient");

    HttpRequest request;
    request.method = bodyText ? "POST" : "GET";
    request.url = address_.text();
    request.url += path;
    request.headers.emplace_back("Content-Type",
                                 bodyText ? "application/json; charset=utf-8" : "application/json");
    if (hasToken_) {
        std::string value;
        // Room for "Bearer " (7 characters), the token and some spare, so that appending does not
        // reallocate and leave a part of the token behind in freed memory.
        value.reserve(7 + token_.reveal().size() + 16);
        value += "Bearer ";
        value += token_.reveal();
        request.headers.emplace_back("Authorization", std::move(value));
    }
    if (bodyText) request.body = *bodyText;
    request.httpsOnly = true;
    request.followRedirects = false;
    // Connecting gets the same limit as the answer's head.
    request.connectTimeout = transport_.answerTimeout;
    request.answerTimeout = transport_.answerTimeout;
    request.readTimeout = transport_.readTimeout;
    request.maxBodyBytes = kApiMaxAnswerBytes;
    request.caInfoFile = transport_.caInfoFile;
    request.cancel = cancel_;

    // The request's copies of the token and the body are wiped however the
    // exchange ends.
    struct WipeRequest {
        // Holds a reference and is declared after the request, so it is destroyed first and wipes
        // strings that still exist.
        HttpRequest& request;
        ~WipeRequest() {
            wipeString(request.body);
            for (auto& header : request.headers) wipeString(header.second);
        }
    } wipeRequest{request};

    HttpResponse response;
    try {
        response = http_->send(request);
    } catch (const HttpError& error) {
        // Only the size limit gets its own sentence; other transport errors reach the caller
        // unchanged, so it can still tell their kinds apart.
        if (error.kind() == HttpError::Kind::TooLarge) throw FormatError(kApiAnswerTooLarge);
        throw;
    }
    // The raw answer of a login holds the token.
    struct WipeBody {
        std::string& body;
        ~WipeBody() { wipeString(body); }
    } wipeBody{response.body};

    // Comes before parsing, because a redirect often has an HTML or empty body and would otherwise
    // be reported as unreadable.
    if (response.status >= 300 && response.status <= 399) throw FormatError(kApiRedirectRefused);
    Json answer;
    try {
        // This throw is caught just below together with those of the parser and the import check,
        // so the caller sees one sentence for each of these failures.
        if (!isValidUtf8(response.body)) throw FormatError(kApiUnreadableAnswer);
        answer = parseJson(response.body, 64);
        checkImportedJson(answer);
    } catch (const FormatError&) {
        throw FormatError(kApiUnreadableAnswer);
    }
    if (!answer.is_object()) throw FormatError(kApiUnreadableAnswer);
    // Must precede the status check, which throws for a 401 and would leave the rejected token in
    // place.
    if (response.status == 401) {
        token_.clear();
        hasToken_ = false;
    }
    if (response.status < 200 || response.status > 299) {
        const Json& error = jsonAt(answer, "error");
        // The service's own error text wins over the general sentence with the status number,
        // which is used when "error" is missing or null.
        if (!error.is_null()) throw FormatError(errorValueText(error));
        throw FormatError("CRM-Anfrage fehlgeschlagen (" + std::to_string(response.status) + ").");
    }
    return answer;
}

}  // namespace vantero
