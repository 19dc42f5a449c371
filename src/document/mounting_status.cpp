/*
 * Decides whether a supplier's return still belongs to the present plan and words the result for
 * display. The plan is reduced to a fingerprint, compared with the one stored when the return was
 * applied, and then each evidence document is looked up among the handoff attachments. The status
 * text builds on that answer, so a stale return is reported as stale whatever its review flag
 * says.
 */
#include "document/mounting_status.hpp"

#include <cstddef>

#include "layout/planner_copy.hpp"

namespace vantero {

std::string mountingFingerprint(const Json& project) {
    const Json& planner = jsonAt(project, "planner");
    // Results are left out of the copy so that recalculating them does not make the return stale.
    // A missing planner is hashed as null instead of being copied.
    return fingerprint(Json::object({{"planner", planner.is_null() ? Json() : copyPlannerWithoutResults(planner)},
                                     {"module", jsonAt(jsonAt(project, "electrical"), "module")}}));
}

bool isMountingExchangeCurrent(const Json& project) {
    const Json& exchange = jsonAt(project, "mountingExchange");
    const Json& applied = jsonAt(exchange, "appliedFingerprint");
    // The is_string test guards get_ref: a return without an applied fingerprint counts as stale
    // and does not throw.
    if (!applied.is_string() || applied.get_ref<const std::string&>() != mountingFingerprint(project)) return false;
    const Json& documents = jsonAt(exchange, "documents");
    // Without a document list there is no evidence to match, so the fingerprint alone decides.
    if (!documents.is_array()) return true;
    const Json& attachments = jsonAt(jsonAt(project, "handoff"), "attachments");
    for (const Json& document : documents) {
        const Json& id = jsonAt(document, "attachmentId");
        const Json& sha = jsonAt(document, "sha256");
        // Stays 0 when the attachment list is missing or the file was replaced under the same id,
        // since id and checksum must both agree.
        std::size_t matches = 0;
        if (attachments.is_array()) {
            for (const Json& attachment : attachments) {
                if (jsonAt(attachment, "id") == id && jsonAt(attachment, "sha256") == sha) ++matches;
            }
        }
        // A duplicate leaves open which file the supplier's evidence is.
        if (matches != 1) return false;
    }
    return true;
}

std::string mountingExchangeStatusText(const Json& project) {
    if (!isMountingExchangeCurrent(project)) return "Planstand oder Nachweise geändert: erneut zuordnen und prüfen";
    if (jsonAt(jsonAt(project, "mountingExchange"), "reviewed") == Json(true)) {
        return "Montagebelegung, Stückliste und erforderliche Nachweise fachlich geprüft";
    }
    return "Montagebelegung, Stückliste und erforderliche Nachweise noch ungeprüft";
}

}  // namespace vantero
