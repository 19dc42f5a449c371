/*
 * Sends one HTTP request over a libcurl easy handle and turns the outcome into a response or an
 * exception. send() sets the curl options and blocks in curl_easy_perform, while onHeader, onBody
 * and onProgress fill one shared Transfer. A callback that wants to stop notes the reason in
 * Transfer::abort before returning, because curl itself then reports only a general code.
 * failTransfer reads that reason first and interprets curl's code only when there is none. The
 * answer, read and total time-outs and the size cap are checked in the callbacks; the connection
 * time-out is left to curl.
 */
#include "workspace/http_client.hpp"

#include "workspace/http_failure_text.hpp"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

namespace vantero {

namespace {

using Clock = std::chrono::steady_clock;

std::string lowerCase(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, so the lambda takes unsigned char to keep bytes
    // above 127 in range.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Returns a view into the caller's text. Line ends are cut at the back, so a bare CR LF becomes
// empty, which is how onHeader finds the end of a head.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

enum class Abort { None, TooLarge, AnswerTimeout, ReadTimeout, TotalTimeout, Cancelled, Callback };

// Lives on send()'s stack and is reached through curl's user pointers, so it must outlast
// curl_easy_perform. request and curl are borrowed.
struct Transfer {
    const HttpRequest* request = nullptr;
    HttpResponse response;
    Clock::time_point started;
    Clock::time_point lastPiece;
    bool connected = false;
    Clock::time_point connectedAt;
    // Selects the limit in onProgress: answerTimeout while false, readTimeout once true.
    bool headDone = false;
    bool headReported = false;
    std::size_t bodyBytes = 0;
    Abort abort = Abort::None;
    // An exception must not unwind through curl's C frames, so it is parked here and rethrown by
    // failTransfer.
    std::exception_ptr callbackError;
    CURL* curl = nullptr;
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (trimmed(line).empty()) {
        // End of one head; a redirect or "100 Continue" starts another.
        t.headDone = true;
        // readTimeout counts from the end of the head until the first body piece arrives.
        t.lastPiece = Clock::now();
        return size * count;
    }
    // A new status line drops the headers of the redirect or interim answer before it, so the last
    // head's remain. Clearing headDone puts answerTimeout back in force, still counted from the
    // first connectedAt.
    if (line.rfind("HTTP/", 0) == 0) {
        t.response.headers.clear();
        t.headDone = false;
        return size * count;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        t.response.headers.emplace_back(lowerCase(trimmed(line.substr(0, colon))),
                                        std::string(trimmed(line.substr(colon + 1))));
    }
    return size * count;
}

// Returning a count other than n makes curl stop, so each early exit sets t.abort first and
// returns 0. onHead runs before the piece is counted or delivered, so it can refuse an answer by
// its status before any body is stored.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t.headDone = true;
    t.lastPiece = Clock::now();
    if (t.request->cancel && t.request->cancel->load(std::memory_order_relaxed)) {
        t.abort = Abort::Cancelled;
        return 0;
    }
    if (t.request->totalTimeout.count() > 0 && t.lastPiece - t.started > t.request->totalTimeout) {
        t.abort = Abort::TotalTimeout;
        return 0;
    }
    // Triggered by the first body piece, so an answer without a body does not call onHead.
    if (!t.headReported && t.request->onHead) {
        t.headReported = true;
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        try {
            t.request->onHead(status, t.response.headers);
        } catch (...) {
            t.callbackError = std::current_exception();
            t.abort = Abort::Callback;
            return 0;
        }
    }
    // Checked before the piece is kept: with a cap of 1000 and 900 bytes counted, 100 more pass
    // and 101 abort. Pieces for onBodyPiece count too.
    if (t.bodyBytes + n > t.request->maxBodyBytes) {
        t.abort = Abort::TooLarge;
        return 0;
    }
    t.bodyBytes += n;
    if (t.request->onBodyPiece) {
        try {
            t.request->onBodyPiece(std::string_view(data, n));
        } catch (...) {
            t.callbackError = std::current_exception();
            t.abort = Abort::Callback;
            return 0;
        }
    } else {
        t.response.body.append(data, n);
    }
    return n;
}

// curl calls this while no data arrives as well, so a silent server or a cancel is noticed here
// when onBody is not running. A nonzero return ends the transfer.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    const Clock::time_point now = Clock::now();
    if (t.request->cancel && t.request->cancel->load(std::memory_order_relaxed)) {
        t.abort = Abort::Cancelled;
        return 1;
    }
    if (t.request->totalTimeout.count() > 0 && now - t.started > t.request->totalTimeout) {
        t.abort = Abort::TotalTimeout;
        return 1;
    }
    if (!t.connected) {
        curl_off_t connectTime = 0;
        // curl reports zero until the connection stands. connectedAt is when this callback notices
        // it, so answerTimeout may start slightly late.
        if (curl_easy_getinfo(t.curl, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0) {
            t.connected = true;
            t.connectedAt = now;
        }
    }
    // With 15000 ms, a connection noticed at 2 s and still without a head is ended at the first
    // call after 17 s. Zero does not mean "no limit" here, unlike totalTimeout.
    if (!t.headDone && t.connected && now - t.connectedAt > t.request->answerTimeout) {
        t.abort = Abort::AnswerTimeout;
        return 1;
    }
    if (t.headDone && now - t.lastPiece > t.request->readTimeout) {
        t.abort = Abort::ReadTimeout;
        return 1;
    }
    return 0;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
// Header lines may carry a bearer token: wiped before they are freed.
struct ListDeleter {
    void operator()(curl_slist* l) const {
        for (curl_slist* node = l; node != nullptr; node = node->next) {
            // Unlike a plain memset before a free, sodium_memzero is not optimised away.
            if (node->data != nullptr) sodium_memzero(node->data, std::strlen(node->data));
        }
        curl_slist_free_all(l);
    }
};

// The host of an address, or "" when curl cannot read one.
std::string hostOf(const std::string& url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return std::string();
    std::string host;
    char* part = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl_free(part);
    }
    curl_url_cleanup(parsed);
    return host;
}

// Must run while the curl handle is alive, since it still asks it for the system's errno.
[[noreturn]] void failTransfer(const Transfer& t, CURLcode code, const char* detail) {
    switch (t.abort) {
        case Abort::TooLarge:
            throw HttpError(HttpError::Kind::TooLarge, kHttpTooLarge);
        case Abort::AnswerTimeout:
        case Abort::ReadTimeout:
        case Abort::TotalTimeout:
            throw HttpError(HttpError::Kind::Timeout, "Zeitüberschreitung: Der Server hat nicht rechtzeitig geantwortet.");
        case Abort::Cancelled:
            throw HttpError(HttpError::Kind::Cancelled, "Anfrage abgebrochen.");
        case Abort::Callback:
            // The callback's exception keeps its own type, so callers of send() can see more than
            // HttpError.
            std::rethrow_exception(t.callbackError);
        case Abort::None:
            break;
    }
    // The error buffer is more specific but may be empty; then the general text for the code
    // serves as detail().
    std::string text = detail[0] != '\0' ? detail : curl_easy_strerror(code);
    long osErrno = 0;
    curl_easy_getinfo(t.curl, CURLINFO_OS_ERRNO, &osErrno);
    const HttpFailureCause cause = httpFailureCause(code, osErrno, anyNetworkInterfaceUp());
    const std::string sentence = httpFailureSentence(cause, hostOf(t.request->url));
    switch (cause) {
        case HttpFailureCause::ConnectTimeout:
            throw HttpError(HttpError::Kind::Timeout, sentence, std::move(text));
        case HttpFailureCause::NoNetwork:
        case HttpFailureCause::HostNotFound:
        case HttpFailureCause::Refused:
        case HttpFailureCause::Unreachable:
        case HttpFailureCause::Certificate:
        case HttpFailureCause::SecureConnection:
            throw HttpError(HttpError::Kind::Connect, sentence, std::move(text));
        default:
            throw HttpError(HttpError::Kind::Other, sentence, std::move(text));
    }
}

}  // namespace

std::string HttpResponse::header(std::string_view name) const {
    // onHeader stores names in lower case, so only the wanted name is converted. A response built
    // elsewhere must keep to that.
    const std::string wanted = lowerCase(name);
    for (const auto& [key, value] : headers) {
        if (key == wanted) return value;
    }
    return std::string();
}

// A wrong method or malformed header throws std::invalid_argument, not HttpError. A status such as
// 404 returns normally.
HttpResponse HttpClient::send(const HttpRequest& request) {
    if (request.method != "GET" && request.method != "POST") throw std::invalid_argument("HttpClient: method");
    initCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw HttpError(HttpError::Kind::Other, "HTTP-Anfrage fehlgeschlagen: keine Verbindung möglich.");

    Transfer t;
    t.request = &request;
    t.curl = curl.get();
    char detail[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    const char* protocols = request.httpsOnly ? "https" : "http,https";
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    // Redirects have their own protocol list; with httpsOnly, a redirect from https to http fails.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    if (request.httpsOnly) {
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    }
    if (request.noProxy) {
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    }
    if (!request.caInfoFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.caInfoFile.c_str());
    // curl borrows this list, so it has to live until the transfer ends.
    std::unique_ptr<curl_slist, ListDeleter> connectTo;
    if (!request.connectTo.empty()) {
        connectTo.reset(curl_slist_append(nullptr, request.connectTo.c_str()));
        if (!connectTo) throw std::bad_alloc();
        curl_easy_setopt(c, CURLOPT_CONNECT_TO, connectTo.get());
    }
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for time-outs, which does not suit a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this onProgress would never run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // curl keeps the pointer and makes no copy, so the body must stay unchanged during the
        // transfer. The explicit size allows null bytes in it.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const auto& [name, value] : request.headers) {
        // A line break would start a header of its own.
        if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
            throw std::invalid_argument("HttpClient: header with a line break");
        }
        std::string line = name + ": " + value;
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        // curl_slist_append made its own copy. Wiping before the null check clears this one even
        // when the append failed.
        sodium_memzero(line.data(), line.size());
        if (grown == nullptr) throw std::bad_alloc();
        // Appending to a non-empty list returns the same head, so reset() without release() would
        // free the list just grown.
        headers.release();
        headers.reset(grown);
    }
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    if (request.cancel && request.cancel->load()) throw HttpError(HttpError::Kind::Cancelled, "Anfrage abgebrochen.");
    // Taken after the setup, so totalTimeout measures the exchange alone.
    t.started = Clock::now();
    t.lastPiece = t.started;
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) failTransfer(t, code, detail);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = status;
    return std::move(t.response);
}

// Goes through the virtual send(), so a subclass overriding it also serves get() and post().
HttpResponse HttpClient::get(const std::string& url, HttpHeaders headers) {
    HttpRequest request;
    request.url = url;
    request.headers = std::move(headers);
    return send(request);
}

HttpResponse HttpClient::post(const std::string& url, std::string body, HttpHeaders headers) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = std::move(body);
    request.headers = std::move(headers);
    return send(request);
}

}  // namespace vantero
