#pragma once
// The one JSON-over-HTTPS transport to the quoting tool Quotara and to the
// CRM: one request under "/api/" to a checked HTTPS base address, the answer
// read with time-outs and a size cap, redirects refused, every failure a
// German sentence, and a bearer token held only in memory. The calls block:
// run them on a worker (handOverJsonClient) with the client handed over, so
// that only one thread ever uses a client at a time.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "handover/secret_text.hpp"

namespace vantero {

class HttpClient;

inline constexpr const char* kApiAddressRefused =
    "CRM-Adresse als HTTPS-Adresse ohne Zugangsdaten, Query oder Fragment eingeben.";
inline constexpr const char* kApiPathRefused = "Ungültiger CRM-Pfad.";
inline constexpr const char* kApiRedirectRefused =
    "CRM leitet auf eine andere Adresse um. Bitte die endgültige HTTPS-Adresse eintragen.";
inline constexpr const char* kApiUnreadableAnswer = "CRM liefert keine lesbare JSON-Antwort. Adresse und Zugang prüfen.";
inline constexpr const char* kApiAnswerTooLarge = "CRM-Antwort ist zu groß.";
// 24 MiB; an answer of exactly this size is still read.
inline constexpr std::size_t kApiMaxAnswerBytes = 25165824;

// An https address with a host, an optional port and a path without
// trailing "/"; no user information, query or fragment. Only
// parseApiBaseAddress makes one.
class ApiBaseAddress {
public:
    // What the program stores as the service's address (crm.url,
    // quotara.url, the project's crm.baseUrl).
    const std::string& text() const { return text_; }

private:
    friend ApiBaseAddress parseApiBaseAddress(std::string_view text);
    explicit ApiBaseAddress(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// Blanks around the text are ignored; every trailing "/" of the path is
// dropped. Anything else than such an address throws kApiAddressRefused.
ApiBaseAddress parseApiBaseAddress(std::string_view text);

// How the transport reaches the service beyond the address.
struct JsonApiTransport {
    // Trusted roots instead of the platform's; empty in the program, tests
    // name their own throw-away CA. Verification itself is never switched off.
    std::string caInfoFile;
    // For the answer's status and head, and between two body chunks.
    std::chrono::milliseconds answerTimeout{30000};
    std::chrono::milliseconds readTimeout{30000};
};

class JsonApiClient {
public:
    JsonApiClient(ApiBaseAddress address, std::unique_ptr<HttpClient> http, JsonApiTransport transport = {});
    // Wipes the token, as disconnectJsonClient does.
    virtual ~JsonApiClient();
    JsonApiClient(const JsonApiClient&) = delete;
    JsonApiClient& operator=(const JsonApiClient&) = delete;

    const ApiBaseAddress& address() const { return address_; }
    bool hasToken() const { return hasToken_; }
    bool connected() const { return http_ != nullptr; }

    // POST with body, GET without. Returns the answer object; throws a
    // FormatError with the sentence of the failure, or the HttpError of a
    // transport, time-out or certificate failure unchanged. A 401 answer
    // with a readable body clears the token.
    Json requestJson(std::string_view path, const std::optional<Json>& body = std::nullopt);

    // Clears the token and closes the HTTP client; the client is not used
    // afterwards.
    void disconnectJsonClient();

    // Set from any thread: the exchange under way ends soon with an error.
    std::shared_ptr<std::atomic<bool>> cancelFlag() const { return cancel_; }

    // ---- logins --------------------------------------------------------
    // POST "/api/login" {email trimmed, password as typed}. The token
    // becomes the answer's text `token`, none when it is absent or null;
    // any other `token` is refused and leaves no token. The answer comes
    // back without its `token`: the token lives only in this client.
    Json loginWithPassword(std::string_view email, const SecretText& password);
    // POST "/api/login" {vorgang, code trimmed}; the answer must carry a
    // text token ("CRM-Anmeldung nicht abgeschlossen." otherwise).
    void confirmSecondFactor(std::string_view process, const SecretText& code);
    // GET "/api/state" with a token ("Bitte zuerst am CRM anmelden." without
    // one, nothing sent): {projects, customers}, lists, empty when missing.
    Json loadCrmState();

private:
    Json exchange(std::string_view path, const std::string* bodyText);
    // Takes the login answer's token; false when it is neither text nor null.
    bool takeToken(Json& answer);

    ApiBaseAddress address_;
    std::unique_ptr<HttpClient> http_;
    JsonApiTransport transport_;
    SecretText token_;
    bool hasToken_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

// The client bound to Quotara; its quote operations come with their users.
class QuotaraConnection : public JsonApiClient {
public:
    using JsonApiClient::JsonApiClient;
};

}  // namespace vantero
