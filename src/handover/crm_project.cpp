/*
 * Turns the CRM's answer for a project folder into a new planning project. loadCrmProject fetches
 * the folder by its checked id, findCrmCustomer picks the matching customer from the CRM state,
 * and buildProjectFromCrm combines both into a default rooftop document that the document service
 * then opens. The remaining functions read single list entries for filtering and display. Nothing
 * is kept between calls.
 */
#include "handover/crm_project.hpp"

#include "document/format_error.hpp"
#include "document/project_document.hpp"
#include "handover/json_api_client.hpp"
#include "workspace/text_search.hpp"

namespace vantero {

namespace {

// CRM values that the project reads as text: anything that is not text
// counts as missing, so no foreign value reaches a text field.
std::string crmText(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

// The length is tested first, so text of another size is refused without looking at its
// characters. Upper-case digits fail too: one A among the 24 characters is enough for a refusal.
void checkCrmProjectId(const Json& id) {
    bool valid = id.is_string() && id.get_ref<const std::string&>().size() == 24;
    if (valid) {
        for (const char c : id.get_ref<const std::string&>()) {
            valid = valid && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        }
    }
    requireCondition(valid, kCrmProjectIdRefused);
}

Json loadCrmProject(JsonApiClient& client, const Json& projectId) {
    checkCrmProjectId(projectId);
    Json body = Json::object();
    body["projectId"] = projectId;
    return client.requestJson("/api/projects/load", body);
}

// Returns a reference into crmState, so that document must stay alive and unchanged while the
// customer is used.
const Json& findCrmCustomer(const Json& crmState, const Json& loadAnswer) {
    const Json& customerId = jsonAt(jsonAt(loadAnswer, "project"), "customerId");
    const Json& customers = jsonAt(crmState, "customers");
    // A null customerId skips the search, as it could otherwise equal a customer entry whose id is
    // null as well.
    if (customers.is_array() && !customerId.is_null()) {
        for (const Json& customer : customers) {
            if (jsonEquals(jsonAt(customer, "id"), customerId)) return customer;
        }
    }
    throw FormatError(kCrmCustomerUnavailable);
}

Json buildProjectFromCrm(const ProjectDocumentService& documents, std::string_view addressText,
                         const Json& loadAnswer, const Json& customer) {
    const Json& project = jsonAt(loadAnswer, "project");
    requireCondition(project.is_object(), kCrmProjectIdRefused);
    // The answer's own id is checked here because it is this one, not the requested id, that goes
    // into the crm record.
    checkCrmProjectId(jsonAt(project, "id"));
    requireCondition(jsonEquals(jsonAt(project, "customerId"), jsonAt(customer, "id")), kCrmCustomerMismatch);
    // The name is taken over unchanged; the project check would refuse a
    // missing one only by its field key.
    requireCondition(jsonAt(customer, "name").is_string(), kCrmCustomerNameMissing);
    const Json& answerSite = jsonAt(loadAnswer, "site");
    // The site replaces the customer's address as a whole: a site without a street leaves the
    // street empty and does not fall back to the customer's.
    const Json& site = answerSite.is_object() ? answerSite : customer;

    Json document = documents.createProjectDocument("rooftop");
    Json& meta = document["meta"];
    meta["customerName"] = jsonAt(customer, "name");
    meta["customerStreet"] = crmText(jsonAt(site, "street"));
    std::string city = crmText(jsonAt(site, "zip"));
    const std::string place = crmText(jsonAt(site, "city"));
    // The blank goes in only between two non-empty parts: 12345 and Musterstadt give "12345
    // Musterstadt", a missing zip gives "Musterstadt".
    if (!city.empty() && !place.empty()) city += ' ';
    city += place;
    meta["customerCity"] = city;
    meta["projectNo"] = crmText(jsonAt(project, "number"));
    meta["title"] = crmText(jsonAt(project, "title"));

    Json record = Json::object();
    record["baseUrl"] = std::string(addressText);
    record["projectId"] = jsonAt(project, "id");
    record["customerId"] = jsonAt(customer, "id");
    record["number"] = crmText(jsonAt(project, "number"));
    document["crm"] = std::move(record);
    return documents.openProjectDocument(document);
}

bool crmProjectListed(const Json& entry, std::string_view searchText) {
    const std::string search = lowerCaseUnicode(searchText);
    if (search.empty()) return true;
    // Joining the fields lets a search span two of them: number 17 and title Dach are found by "17
    // dach".
    const std::string joined = crmText(jsonAt(entry, "number")) + " " + crmText(jsonAt(entry, "title")) + " " +
                               crmText(jsonAt(entry, "customerName"));
    return lowerCaseUnicode(joined).find(search) != std::string::npos;
}

std::string crmProjectHeading(const Json& entry) {
    return crmText(jsonAt(entry, "number")) + " · " + crmText(jsonAt(entry, "title"));
}

std::string crmCustomerName(const Json& entry) { return crmText(jsonAt(entry, "customerName")); }

}  // namespace vantero
