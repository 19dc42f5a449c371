#pragma once
// What the two login forms read from the login answers and the CRM state:
// the second factor asked for, the pending process, the password-change
// flag, and the link between a project taken over from the CRM and the
// CRM's project folders. The exchanges themselves are JsonApiClient's.
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kCrmLoginNotCompleted = "CRM-Anmeldung nicht abgeschlossen.";
inline constexpr const char* kCrmSignInFirst = "Bitte zuerst am CRM anmelden.";
inline constexpr const char* kCrmSecondFactorSetup =
    "Zuerst den zweiten Faktor in der CRM-Webanwendung einrichten, dann hier erneut anmelden.";
inline constexpr const char* kQuotaraSecondFactorSetup = "Den zweiten Faktor zuerst in Quotara einrichten.";
inline constexpr const char* kQuotaraLoginIncomplete = "Anmeldung zuerst in Quotara abschließen.";
inline constexpr const char* kCrmProjectNotFromThisCrm = "Dieses Projekt zuerst aus derselben CRM-Projektmappe übernehmen.";
inline constexpr const char* kCrmLinkedProjectMissing =
    "Verknüpfte Projektmappe nicht gefunden oder Kundenzuordnung geändert.";

// `zweiterFaktor` of a login answer: "code" asks for the code now,
// "einrichten" for setting one up first; anything else asks for nothing.
enum class SecondFactor { None, Code, Setup };
SecondFactor secondFactorOf(const Json& loginAnswer);
// The answer's `vorgang` when it is text.
std::optional<std::string> pendingProcessOf(const Json& loginAnswer);
// True when the answer's `user` says the password must be changed first.
bool passwordChangeRequired(const Json& loginAnswer);

// The hand-over's check after the CRM sign-in: the project's `crm` record
// must name addressText as its `baseUrl`, and the CRM state must hold the
// linked folder with the record's customer. linkedProject becomes the first
// state project with the record's `projectId` (null when none) before the
// customer is compared, so it stays known when only the customer differs.
void checkCrmHandoverLink(const Json& project, std::string_view addressText, const Json& crmState,
                          Json& linkedProject);

}  // namespace vantero
