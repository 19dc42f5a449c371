#pragma once
// Taking a CRM project folder over as a new planning project: the id rule
// of the CRM's project folders, the load request, the search filter of the
// folder list and the new project with its `crm` record.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

class JsonApiClient;
class ProjectDocumentService;

inline constexpr const char* kCrmProjectIdRefused = "Ungültige CRM-Projektkennung.";
inline constexpr const char* kCrmCustomerUnavailable = "Kundendaten nicht verfügbar. CRM-Zugriffsrechte prüfen.";
inline constexpr const char* kCrmCustomerMismatch = "CRM-Kunde und Projektmappe stimmen nicht überein.";
inline constexpr const char* kCrmCustomerNameMissing =
    "Der CRM-Kunde hat keinen Namen. Namen im HAVIK-CRM ergänzen.";

// Throws kCrmProjectIdRefused unless id is text of exactly 24 lower-case
// hexadecimal digits; every id passes here before it goes into a request.
void checkCrmProjectId(const Json& id);

// POST "/api/projects/load" {projectId} after the id check (nothing is sent
// for a refused id). Blocks: run it where the client's calls run.
Json loadCrmProject(JsonApiClient& client, const Json& projectId);

// The first customer of the CRM state with the answer project's
// `customerId`; throws kCrmCustomerUnavailable when there is none.
const Json& findCrmCustomer(const Json& crmState, const Json& loadAnswer);

// The new project: defaults, the CRM's customer, site and project data in
// `meta`, the `crm` record {baseUrl, projectId, customerId, number}, then
// opened (migrated, completed, validated) by the document service. A
// customer whose `name` is no text is refused with kCrmCustomerNameMissing.
Json buildProjectFromCrm(const ProjectDocumentService& documents, std::string_view addressText,
                         const Json& loadAnswer, const Json& customer);

// The folder list's filter: lower case of "<number> <title> <customerName>"
// contains the lower-cased search text; an empty search lists every entry.
bool crmProjectListed(const Json& entry, std::string_view searchText);

// "<number> · <title>" of a project entry (missing parts as empty text).
std::string crmProjectHeading(const Json& entry);
// The entry's `customerName`, empty when missing.
std::string crmCustomerName(const Json& entry);

}  // namespace vantero
