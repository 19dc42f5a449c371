/*
 * Checks the stored exchange with a mounting supplier: first the record itself, then its texts and
 * checksums, then the list of evidence documents. It looks at form only; whether the checksums
 * still fit the plan is not compared here.
 */
#include "document/mounting_exchange.hpp"

#include <string>
#include <unordered_set>

#include "document/blank_text.hpp"

namespace vantero {

void validateMountingExchange(const Json& project) {
    if (!isPresent(project, "mountingExchange")) return;
    const Json& record = jsonAt(project, "mountingExchange");
    // Fields are read before is_object is tested, here and for the documents below, which relies
    // on jsonAt accepting a value of another kind.
    const Json& reviewed = jsonAt(record, "reviewed");
    requireCondition(readNumber(jsonAt(project, "schemaVersion")) >= 25 && record.is_object() &&
                         numberIs(jsonAt(record, "version"), 1) && reviewed.is_boolean(),
                     "Montageaustausch benötigt Projektformat 25.");
    for (const char* key : {"provider", "source", "receivedAt"}) {
        requireTextMaxLength(jsonAt(record, key), std::string("Montage ") + key, 1000);
    }
    for (const char* key : {"baseFingerprint", "appliedFingerprint", "responseSha256"}) {
        requireCondition(isLowerHex64(jsonAt(record, key)), "Montage-Prüfsumme fehlt.");
    }
    const Json& documents = jsonAt(record, "documents");
    requireCondition(documents.is_array() && documents.size() <= 50, "Montagenachweise ungültig.");
    // Shared by the whole list, because an attachment id may back one document only.
    std::unordered_set<std::string> attachmentIds;
    for (const Json& document : documents) {
        const Json& kind = jsonAt(document, "kind");
        requireCondition(document.is_object() && (textIs(kind, "statics") || textIs(kind, "layout") ||
                                                  textIs(kind, "parts") || textIs(kind, "other")),
                         "Art des Montagenachweises ungültig.");
        const Json& attachmentId = jsonAt(document, "attachmentId");
        // The id is taken by reference as a string two lines further down, so its text check has
        // to come before that.
        requireTextMaxLength(attachmentId, "Montagenachweis-Kennung", 180);
        requireTextMaxLength(jsonAt(document, "name"), "Montagenachweis-Name", 300);
        const std::string& id = attachmentId.get_ref<const std::string&>();
        // An empty id is refused before the insert. With ids "a", "b", "a" the third insert
        // returns false and the record is rejected.
        requireCondition(!id.empty() && attachmentIds.insert(id).second && isLowerHex64(jsonAt(document, "sha256")),
                         "Montagenachweis benötigt eine eindeutige Kennung und SHA-256-Prüfsumme.");
    }
}

}  // namespace vantero
