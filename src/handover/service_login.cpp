// The login exchange of both services and the CRM's state request.
#include "handover/service_login.hpp"

#include "document/trim_text.hpp"
#include "handover/json_api_client.hpp"

namespace vantero {

namespace {

// A header value may not hold control characters; a token with one could
// not be sent, so the login answer carrying it is unreadable.
bool usableAsHeader(std::string_view token) {
    for (const char c : token) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) return false;
    }
    return true;
}

// Appends "key":value text without a temporary that would keep a copy.
void appendMember(std::string& out, std::string_view key, std::string_view value) {
    appendJsonText(out, key);
    out += ':';
    appendJsonText(out, value);
}

// A login body in a buffer large enough for any escaping, so it is never
// moved (and left behind unwiped) while it grows.
std::string loginBody(std::string_view key1, std::string_view value1, std::string_view key2, std::string_view value2) {
    std::string body;
    body.reserve(32 + 6 * (key1.size() + value1.size() + key2.size() + value2.size()));
    body += '{';
    appendMember(body, key1, value1);
    body += ',';
    appendMember(body, key2, value2);
    body += '}';
    return body;
}

// A list of objects under key, empty when the key is missing or null.
Json objectList(const Json& answer, std::string_view key) {
    const Json& value = jsonAt(answer, key);
    if (value.is_null()) return Json::array();
    requireCondition(value.is_array(), kApiUnreadableAnswer);
    for (const Json& entry : value) requireCondition(entry.is_object(), kApiUnreadableAnswer);
    return value;
}

}  // namespace

bool JsonApiClient::takeToken(Json& answer) {
    token_.clear();
    hasToken_ = false;
    const auto found = answer.find("token");
    if (found == answer.end()) return true;
    if (found->is_null()) {
        answer.erase(found);
        return true;
    }
    if (!found->is_string()) return false;
    std::string& text = found->get_ref<std::string&>();
    const bool usable = usableAsHeader(text);
    if (usable) {
        token_.assign(text);
        hasToken_ = true;
    }
    wipeString(text);
    answer.erase(found);
    return usable;
}

Json JsonApiClient::loginWithPassword(std::string_view email, const SecretText& password) {
    std::string body = loginBody("email", trimWhitespace(email), "password", password.reveal());
    struct Wipe {
        std::string& text;
        ~Wipe() { wipeString(text); }
    } wipe{body};
    Json answer = exchange("/api/login", &body);
    requireCondition(takeToken(answer), kApiUnreadableAnswer);
    return answer;
}

void JsonApiClient::confirmSecondFactor(std::string_view process, const SecretText& code) {
    std::string body = loginBody("vorgang", process, "code", trimWhitespace(code.reveal()));
    struct Wipe {
        std::string& text;
        ~Wipe() { wipeString(text); }
    } wipe{body};
    Json answer = exchange("/api/login", &body);
    const bool textToken = jsonAt(answer, "token").is_string();
    // A missing token leaves none; one that cannot be sent is unreadable.
    if (!takeToken(answer)) throw FormatError(textToken ? kApiUnreadableAnswer : kCrmLoginNotCompleted);
    requireCondition(hasToken_, kCrmLoginNotCompleted);
}

Json JsonApiClient::loadCrmState() {
    requireCondition(hasToken_, kCrmSignInFirst);
    const Json answer = requestJson("/api/state");
    Json state = Json::object();
    state["projects"] = objectList(answer, "projects");
    state["customers"] = objectList(answer, "customers");
    return state;
}

SecondFactor secondFactorOf(const Json& loginAnswer) {
    const Json& value = jsonAt(loginAnswer, "zweiterFaktor");
    if (textIs(value, "code")) return SecondFactor::Code;
    if (textIs(value, "einrichten")) return SecondFactor::Setup;
    return SecondFactor::None;
}

std::optional<std::string> pendingProcessOf(const Json& loginAnswer) {
    const Json& value = jsonAt(loginAnswer, "vorgang");
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

bool passwordChangeRequired(const Json& loginAnswer) {
    const Json& user = jsonAt(loginAnswer, "user");
    const Json& flag = jsonAt(user, "passwordChangeRequired");
    return flag.is_boolean() && flag.get<bool>();
}

void checkCrmHandoverLink(const Json& project, std::string_view addressText, const Json& crmState,
                          Json& linkedProject) {
    const Json& record = jsonAt(project, "crm");
    requireCondition(record.is_object() && textIs(jsonAt(record, "baseUrl"), addressText), kCrmProjectNotFromThisCrm);
    const Json& projectId = jsonAt(record, "projectId");
    linkedProject = Json();
    if (!projectId.is_null()) {
        for (const Json& entry : jsonAt(crmState, "projects")) {
            if (jsonEquals(jsonAt(entry, "id"), projectId)) {
                linkedProject = entry;
                break;
            }
        }
    }
    const Json& customerId = jsonAt(record, "customerId");
    requireCondition(!linkedProject.is_null() && !customerId.is_null() &&
                         jsonEquals(jsonAt(linkedProject, "customerId"), customerId),
                     kCrmLinkedProjectMissing);
}

}  // namespace vantero
