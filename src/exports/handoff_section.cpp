/*
 * Reads, checks and rewrites a project's `handoff` object. Reading lays the stored parts over
 * complete defaults and then validates the result; writing validates first and then returns a
 * changed copy, so the project passed in stays as it was. Checks run in a fixed order and the
 * first broken rule throws. The set of known attachment ids and the running size total live only
 * for one validation pass.
 */
#include "exports/handoff_section.hpp"

#include <unordered_set>

#include "document/blank_text.hpp"
#include "document/iso_date_time.hpp"
#include "exports/csv_profile.hpp"
#include "exports/material_list.hpp"

namespace vantero {
namespace {

// Non-texts yield a shared empty string, so callers can test for emptiness without a type check.
// The reference points into value and is good only as long as value lives.
const std::string& textOf(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

// Lets a null optional text pass the length check as "". Other types go through unchanged and are
// judged there.
const Json& orEmptyText(const Json& value) {
    static const Json empty = "";
    return value.is_null() ? empty : value;
}

bool hasKey(const Json& object, const char* key) { return object.is_object() && object.contains(key); }

// Sets each key of both label tables. The checks must exist because validateSiteRecord accepts a
// null text but no null check.
Json defaultSiteRecord() {
    Json site = Json::object();
    for (const HandoffLabel& detail : kSiteDetails) site[detail.key] = "";
    for (const HandoffLabel& check : kSiteChecks) site[check.key] = false;
    return site;
}

void validateProductBindings(const Json& bindings) {
    requireCondition(bindings.is_array() && bindings.size() <= 1000, "Produktzuordnungen der Unterlage ungültig.");
    std::unordered_set<std::string> positions;
    for (const Json& binding : bindings) {
        requireCondition(binding.is_object(), "Produktzuordnung ungültig.");
        const Json& positionId = jsonAt(binding, "positionId");
        const Json& productKey = jsonAt(binding, "productKey");
        requireTextMaxLength(positionId, "Produktposition", 180);
        requireTextMaxLength(productKey, "Produktstand", 64);
        // insert().second is false for a position already seen, so a second binding for it fails.
        // The same product key may serve several positions.
        requireCondition(!textOf(positionId).empty() && positions.insert(textOf(positionId)).second &&
                             isSha256Hex(productKey),
                         "Produktzuordnung benötigt eine eindeutige Position und einen gültigen Produktstand.");
    }
}

void validateManagedSheet(const Json& attachment) {
    // An attachment marked as managed must also be filed as a data sheet; one mark without the
    // other is refused.
    requireCondition(textIs(jsonAt(attachment, "managedBy"), "product-datasheets-v1") &&
                         textIs(jsonAt(attachment, "category"), "datasheet"),
                     "Automatische Unterlage ungültig.");
    requireTextMaxLength(jsonAt(attachment, "sourceUrl"), "Datenblattquelle", 2000);
    requireTextMaxLength(jsonAt(attachment, "documentRevision"), "Datenblattversion", 1500);
    const Json& keys = jsonAt(attachment, "catalogProductKeys");
    // An empty list passes. The size is tested first, so the loop below walks at most 1000 keys.
    bool valid = keys.is_array() && keys.size() <= 1000;
    if (valid) {
        for (const Json& key : keys) valid = valid && isSha256Hex(key);
    }
    requireCondition(valid, "Katalogzuordnungen der Unterlage ungültig.");
}

// Returns the attachment's size.
double validateAttachment(const Json& attachment, std::unordered_set<std::string>& ids) {
    requireCondition(attachment.is_object(), "Projektunterlage ungültig.");
    // This pass limits length only; id, category, checksum and time get their own format checks
    // further down.
    for (const char* key : {"id", "name", "path", "category", "sha256", "addedAt"}) {
        const std::size_t limit = std::string_view(key) == "path" ? 2000 : 180;
        requireTextMaxLength(jsonAt(attachment, key), std::string("Projektunterlage ") + key, limit);
    }
    requireTextMaxLength(orEmptyText(jsonAt(attachment, "notes")), "Projektunterlage Hinweis", 1000);
    const std::string& id = textOf(jsonAt(attachment, "id"));
    // The set is shared by the attachments of one section, so an id used by an earlier attachment
    // fails here.
    requireCondition(!id.empty() && ids.insert(id).second, "Projektunterlagen benötigen eindeutige Kennungen.");
    bool knownCategory = false;
    for (const HandoffLabel& category : kAttachmentCategories) {
        knownCategory = knownCategory || textIs(jsonAt(attachment, "category"), category.key);
    }
    requireCondition(knownCategory, "Art der Projektunterlage ungültig.");
    requireCondition(isSha256Hex(jsonAt(attachment, "sha256")), "Prüfsumme der Projektunterlage ungültig.");
    // An empty file is out of range: the size must lie between 1 and 26214400 bytes.
    requireNumberInRange(jsonAt(attachment, "size"), "Größe der Projektunterlage", Json(1.0),
                         Json(kMaxAttachmentBytes), true);
    // The presence of the key decides, not its value: a `productBindings` of null is still checked
    // and fails because it is no array.
    if (hasKey(attachment, "productBindings")) validateProductBindings(jsonAt(attachment, "productBindings"));
    if (hasKey(attachment, "managedBy")) validateManagedSheet(attachment);
    requireCondition(isIsoDateTime(textOf(jsonAt(attachment, "addedAt"))), "Zeitpunkt der Projektunterlage ungültig.");
    return readNumber(jsonAt(attachment, "size"));
}

void validateReferenceList(const Json& list) {
    requireCondition(list.is_array() && list.size() <= 1000, "Datenblattverweise ungültig.");
    // Checks form only: entries are not looked up among the attachments, and an empty list passes.
    for (const Json& entry : list) requireTextMaxLength(entry, "Datenblattverweis", 180);
}

void validateDatasheetStatus(const Json& status) {
    requireCondition(status.is_object(), "Datenblattstatus ungültig.");
    const Json& selectionKey = jsonAt(status, "selectionKey");
    requireTextMaxLength(selectionKey, "Datenblattauswahl", 64);
    requireCondition(isSha256Hex(selectionKey), "Datenblattauswahl ungültig.");
    const Json& checkedAt = jsonAt(status, "checkedAt");
    requireTextMaxLength(checkedAt, "Datenblatt-Prüfzeitpunkt", 40);
    // textOf turns a non-text into "", so this line needs no type check of its own.
    requireCondition(isIsoDateTime(textOf(checkedAt)), "Datenblatt-Prüfzeitpunkt ungültig.");
    const Json& products = jsonAt(status, "products");
    requireCondition(products.is_array() && products.size() <= 1000, "Datenblattliste zu groß.");
    for (const Json& product : products) {
        const Json& state = jsonAt(product, "status");
        requireCondition(product.is_object() && (textIs(state, "attached") || textIs(state, "missing")),
                         "Produkt-Datenblattstatus ungültig.");
        // Length limits by key; the key also completes the error text, for example "Datenblatt
        // reason".
        const std::pair<const char*, std::size_t> texts[] = {
            {"productKey", 64}, {"name", 500}, {"productId", 500}, {"reason", 1500}};
        for (const auto& [key, limit] : texts) {
            requireTextMaxLength(jsonAt(product, key), std::string("Datenblatt ") + key, limit);
        }
        validateReferenceList(jsonAt(product, "attachmentIds"));
        validateReferenceList(jsonAt(product, "positionIds"));
    }
}

void validateSiteRecord(const Json& site) {
    requireCondition(site.is_object(), "Baustellenangaben ungültig.");
    for (const HandoffLabel& detail : kSiteDetails) {
        requireTextMaxLength(orEmptyText(jsonAt(site, detail.key)), std::string("Baustellenangabe ") + detail.label,
                             1500);
    }
    for (const HandoffLabel& check : kSiteChecks) {
        // No null is tolerated here, unlike the texts above: a check must be a real true or false.
        requireCondition(jsonAt(site, check.key).is_boolean(),
                         std::string("Baustellenprüfung „") + check.label + "“ ungültig.");
    }
}

}  // namespace

bool isSha256Hex(const Json& value) { return isLowerHex64(value); }

Json defaultHandoffSection() {
    return Json::object({{"csv", defaultCsvProfile()}, {"attachments", Json::array()}, {"site", defaultSiteRecord()}});
}

// A stored part of the wrong type is skipped and its default stays; a part of the right type is
// taken over and must then pass validation. The CSV profile and the attachments replace their
// defaults whole.
Json readHandoffSection(const Json& project) {
    Json section = defaultHandoffSection();
    const Json& stored = jsonAt(project, "handoff");
    if (stored.is_object()) {
        if (const Json& csv = jsonAt(stored, "csv"); csv.is_object()) section["csv"] = csv;
        if (const Json& attachments = jsonAt(stored, "attachments"); attachments.is_array()) {
            section["attachments"] = attachments;
        }
        if (const Json& site = jsonAt(stored, "site"); site.is_object()) {
            // Merged key by key, so a partial record keeps the defaults for the rest: a stored
            // site with only `phone` still ends up with all 16 texts and 5 checks.
            assignEntries(section["site"], site);
        }
        // These two have no default. They stay absent unless stored as objects, and
        // validateHandoffSection skips them when null.
        for (const char* key : {"lastTransfer", "datasheets"}) {
            if (const Json& value = jsonAt(stored, key); value.is_object()) section[key] = value;
        }
    }
    validateHandoffSection(section);
    return section;
}

void validateHandoffSection(const Json& section) {
    requireCondition(section.is_object(), "Projektübergabe ungültig.");
    const Json& csv = jsonAt(section, "csv");
    // A null profile is accepted by checking the default in its place; the section itself is not
    // filled in.
    validateCsvProfile(csv.is_null() ? defaultCsvProfile() : csv);
    const Json& attachments = jsonAt(section, "attachments");
    requireCondition(attachments.is_array() && attachments.size() <= 50, "Höchstens 50 Projektunterlagen zuordnen.");
    std::unordered_set<std::string> ids;
    double total = 0;
    for (const Json& attachment : attachments) total += validateAttachment(attachment, ids);
    // The limit is inclusive: four attachments of 26214400 bytes make exactly 104857600 and pass,
    // while a fifth of even one byte fails.
    requireCondition(total <= kMaxAttachmentsTotalBytes, "Projektunterlagen dürfen zusammen höchstens 100 MB umfassen.");
    if (const Json& datasheets = jsonAt(section, "datasheets"); !datasheets.is_null()) {
        validateDatasheetStatus(datasheets);
    }
    // Unlike the CSV profile, the site record is required: null fails as no object.
    validateSiteRecord(jsonAt(section, "site"));
    if (const Json& baseline = jsonAt(section, "lastTransfer"); !baseline.is_null()) validateMaterialList(baseline);
}

// Reads the stored value directly, without defaults or validation. An empty result means that no
// earlier hand-over is recorded.
std::optional<Json> readHandoverBaseline(const Json& project) {
    const Json& baseline = jsonAt(jsonAt(project, "handoff"), "lastTransfer");
    if (!baseline.is_object()) return std::nullopt;
    return baseline;
}

Json withHandoffSection(const Json& project, const Json& section) {
    // Checked before the copy is made, so a bad section throws and no changed project comes into
    // being.
    validateHandoffSection(section);
    Json copy = project;
    copy["handoff"] = section;
    return copy;
}

Json recordHandoverBaseline(const Json& project, const Json& materialList) {
    validateMaterialList(materialList);
    // Starting from the full section keeps attachments, site and CSV profile. Parts the project
    // lacked are written back with their defaults.
    Json section = readHandoffSection(project);
    section["lastTransfer"] = materialList;
    return withHandoffSection(project, section);
}

}  // namespace vantero
