/*
 * Manages the attachments in a project's hand-off section: it lists the products a data sheet can
 * be bound to, builds a validated record from the chosen values, and changes the stored list.
 * Confirming an assignment only returns a record; nothing is stored until that record is passed to
 * one of the store functions. Those, like the removal, read the section anew from the host, change
 * its list and save the whole section.
 */
#include "exports/attachment_assignment.hpp"

#include <cmath>

#include "catalog/product_datasheets.hpp"
#include "document/figure_text.hpp"
#include "document/trim_text.hpp"
#include "exports/handoff_section.hpp"

namespace vantero {
namespace {

// A missing or non-array value yields a shared empty list, so callers can loop without a check.
// Otherwise the reference points into object, which must outlive it.
const Json& listAt(const Json& object, const char* key) {
    static const Json none = Json::array();
    const Json& list = jsonAt(object, key);
    return list.is_array() ? list : none;
}

}  // namespace

Json listBindableProducts(const Json& project, const Json& catalog) {
    Json rows = Json::array();
    const Json products = listDatasheetProducts(project, catalog);
    if (!products.is_array()) return rows;
    for (const Json& product : products) {
        for (const Json& binding : listAt(product, "bindings")) {
            rows.push_back(Json{{"positionId", jsonAt(binding, "positionId")},
                                {"productKey", jsonAt(binding, "productKey")},
                                {"name", jsonAt(product, "name")},
                                {"selected", jsonAt(product, "selected") == Json(true)}});
        }
    }
    return rows;
}

AttachmentBindings attachmentBindingsOf(const Json& record) {
    AttachmentBindings bindings;
    for (const Json& binding : listAt(record, "productBindings")) {
        const Json& position = jsonAt(binding, "positionId");
        const Json& key = jsonAt(binding, "productKey");
        // Incomplete bindings are skipped; when a position occurs twice, the last one wins.
        if (position.is_string() && key.is_string()) bindings[position.get<std::string>()] = key.get<std::string>();
    }
    return bindings;
}

std::string attachmentCategoryOf(const Json& record) {
    const Json& category = jsonAt(record, "category");
    return category.is_string() ? category.get<std::string>() : "other";
}

Json confirmAttachmentAssignment(const Json& record, const std::string& category, const AttachmentBindings& bindings,
                                 const Json& bindableRows, const std::string& notes) {
    Json next = deepCopyJson(record);
    next["category"] = category;
    Json kept = Json::array();
    if (category == "datasheet" && bindableRows.is_array()) {
        for (const Json& row : bindableRows) {
            const Json& position = jsonAt(row, "positionId");
            const Json& key = jsonAt(row, "productKey");
            if (jsonAt(row, "selected") != Json(true) || !position.is_string() || !key.is_string()) continue;
            const auto bound = bindings.find(position.get<std::string>());
            // The key must still match, not just the position. If the map binds P1 to K1 and the
            // row for P1 now carries K2, the binding is dropped.
            if (bound != bindings.end() && bound->second == key.get_ref<const std::string&>()) {
                kept.push_back(Json{{"positionId", position}, {"productKey", key}});
            }
        }
    }
    next["productBindings"] = std::move(kept);
    next["notes"] = std::string(trimWhitespace(notes));
    Json section = defaultHandoffSection();
    // The record is validated as the sole attachment of a default section, so the hand-off rules
    // apply to it before anything is stored.
    section["attachments"] = Json::array({next});
    validateHandoffSection(section);
    return next;
}

void storeReassignedAttachment(HandoffSectionHost& host, const Json& record) {
    Json section = readHandoffSection(host.currentProject());
    bool found = false;
    for (Json& attachment : section["attachments"]) {
        if (jsonAt(attachment, "id") == jsonAt(record, "id")) {
            attachment = record;
            found = true;
            break;
        }
    }
    // Checked before saving, so a record whose id is gone leaves the stored section unchanged.
    requireCondition(found, kAttachmentNotFound);
    saveHandoffSection(host, std::move(section));
}

void storeNewAttachment(HandoffSectionHost& host, const Json& record) {
    Json section = readHandoffSection(host.currentProject());
    section["attachments"].push_back(record);
    saveHandoffSection(host, std::move(section));
}

void removeAttachment(HandoffSectionHost& host, const std::string& attachmentId) {
    Json section = readHandoffSection(host.currentProject());
    Json kept = Json::array();
    for (const Json& attachment : section["attachments"]) {
        // Drops every attachment with this id. An unknown id is no error; the section is then
        // saved with the same attachments.
        if (!textIs(jsonAt(attachment, "id"), attachmentId)) kept.push_back(attachment);
    }
    section["attachments"] = std::move(kept);
    saveHandoffSection(host, std::move(section));
}

std::string formatAttachmentSize(const Json& bytes) {
    // Negative, NaN and infinite sizes become 0 before the cast, since converting them to an
    // unsigned integer is undefined. Fractions are cut: 850.9 counts as 850.
    const double size = bytes.is_number() ? readNumber(bytes) : 0.0;
    return fileSizeText(std::isfinite(size) && size > 0.0 ? static_cast<std::uint64_t>(size) : 0);
}

}  // namespace vantero
