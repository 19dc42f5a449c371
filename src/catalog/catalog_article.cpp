/*
 * Checks one article from its identity texts through category and price to the optional blocks,
 * and changes nothing in it. The order carries meaning: later steps read texts and the category
 * directly and count on the earlier checks having refused other types. Storage data, data-sheet
 * values and release are checked only when they are not null. The register record has its own
 * public function, which the article check calls last.
 */
#include "catalog/catalog_article.hpp"

#include <string>
#include <string_view>

#include "catalog/electrical_product_data.hpp"
#include "catalog/zoned_timestamp.hpp"
#include "document/field_labels.hpp"
#include "document/release_status.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned. A value that is no string answers false instead of throwing.
bool startsWith(const Json& value, std::string_view prefix) {
    return value.is_string() && value.get_ref<const std::string&>().rfind(prefix, 0) == 0;
}

bool isOneOf(const Json& value, std::initializer_list<std::string_view> options) {
    for (std::string_view option : options) {
        if (textIs(value, option)) return true;
    }
    return false;
}

// Takes the whole article besides the spec, because the category and the release status decide
// which rules hold.
void validateBatterySpec(const Json& spec, const Json& article) {
    requireCondition(textIs(jsonAt(article, "category"), "battery") && spec.is_object(),
                     "Speicherdaten passen nicht zur Kategorie.");
    const Json& status = jsonAt(jsonAt(article, "release"), "status");
    const bool unreleased = textIs(status, "draft") || textIs(status, "blocked");
    // Only a draft or blocked article may leave out the usable capacity. One without any release
    // counts as released here and must state it; a capacity that is present is range-checked in
    // every status.
    if (isPresent(spec, "usableKwh") || !unreleased) {
        requireNumberInRange(jsonAt(spec, "usableKwh"), "Nutzbare Speicherkapazität", Json(0.1),
                             Json(1000.0));
    }
    for (const char* key : {"nominalKwh", "minVoltage", "maxVoltage", "maxChargeKw", "maxDischargeKw"}) {
        if (!isPresent(spec, key)) continue;
        // The key's own name selects the upper limit: minVoltage and maxVoltage may reach 1500,
        // nominalKwh and the two power limits 1000. The search is case-sensitive, so a new voltage
        // key needs the capital V.
        const bool voltage = std::string_view(key).find("Voltage") != std::string_view::npos;
        requireNumberInRange(jsonAt(spec, key), key, Json(0.01), Json(voltage ? 1500.0 : 1000.0));
    }
    if (isPresent(spec, "moduleCount")) {
        requireNumberInRange(jsonAt(spec, "moduleCount"), "Batteriemodule", Json(1.0), Json(100.0), true);
    }
    // Runs after the loop, when both values have passed the range check. Equal voltages are
    // refused too, so 400 to 400 fails.
    if (isPresent(spec, "minVoltage") && isPresent(spec, "maxVoltage")) {
        requireCondition(readNumber(jsonAt(spec, "minVoltage")) < readNumber(jsonAt(spec, "maxVoltage")),
                         "Speicherspannungsbereich ungültig.");
    }
    requireTextMaxLength(jsonAt(spec, "source"), "Speicher-Datenquelle", 1500);
}

}  // namespace

void validateRegistryRecord(const Json& registry) {
    requireCondition(registry.is_object(), "ZEREZ-Nachweis fehlt oder ist beschädigt.");
    const Json& verified = jsonAt(registry, "verified");
    // The eligible flag must be given as a boolean, while verified may also be null or absent.
    requireCondition(jsonAt(registry, "eligible").is_boolean() && (verified.is_null() || verified.is_boolean()),
                     "ZEREZ-Prüfstatus ungültig.");
    for (const char* key : {"sourceUrl", "zerezId", "status", "model"}) {
        const Json& value = jsonAt(registry, key);
        // This has to precede the blank test, as get_ref demands a string.
        requireTextMaxLength(value, std::string("ZEREZ ") + key, 2000);
        requireCondition(!isBlankText(value.get_ref<const std::string&>()),
                         "ZEREZ " + refusalFieldName(key) + " fehlt.");
    }
    requireCondition(startsWith(jsonAt(registry, "zerezId"), "ZE-"), "ZEREZ-ID ungültig.");
    // The parsed time is discarded; the call is made for its refusal alone. The fetch time is
    // mandatory, the two validity dates below are not.
    parseZonedTimestamp(jsonAt(registry, "fetchedAt"), "ZEREZ-Datenstand");
    for (const char* key : {"validityStartDate", "validityEndDate"}) {
        if (isPresent(registry, key)) parseZonedTimestamp(jsonAt(registry, key), "ZEREZ-Zertifikatsdatum");
    }
    if (isPresent(registry, "maxActivePower")) {
        requireNumberInRange(jsonAt(registry, "maxActivePower"), "ZEREZ-Wirkleistung", Json(0.0),
                             Json(100000000.0));
    }
}

void validateCatalogArticle(const Json& article) {
    requireCondition(article.is_object(), "Artikel ungültig.");
    for (const char* key : {"id", "sku", "name", "unit", "notes"}) {
        const std::size_t limit = std::string_view(key) == "notes" ? 2000 : 200;
        requireTextMaxLength(jsonAt(article, key), key, limit);
    }
    // Articles from before the maker was asked for have none.
    if (!jsonAt(article, "manufacturer").is_null()) requireTextMaxLength(jsonAt(article, "manufacturer"), "manufacturer", 200);
    requireCondition(!jsonAt(article, "id").get_ref<const std::string&>().empty() &&
                         !isBlankText(jsonAt(article, "name").get_ref<const std::string&>()),
                     "Artikelname und ID fehlen.");
    const Json& category = jsonAt(article, "category");
    // Establishes that the category is one of five known texts, which the get_ref for the
    // electrical data further down depends on.
    requireCondition(isOneOf(category, {"pv", "module", "inverter", "battery", "other"}),
                     "Artikelkategorie ungültig.");
    const Json& pending = jsonAt(article, "pricePending");
    requireCondition(pending.is_null() || pending.is_boolean(), "Preisstatus ungültig.");
    // An open price and a number exclude each other. Without the flag, or with false, a price from
    // 0 to 10000000 is required, so zero is a valid price but null is not.
    if (pending == Json(true)) {
        requireCondition(jsonAt(article, "price").is_null(), "Offener Preis darf keinen Zahlenwert enthalten.");
    } else {
        requireNumberInRange(jsonAt(article, "price"), "Preis", Json(0.0), Json(10000000.0));
    }
    const Json& release = jsonAt(article, "release");
    if (!release.is_null()) {
        requireCondition(release.is_object(), "Produktfreigabe ungültig.");
        validateReleaseStatus(release);
    }
    const Json& spec = jsonAt(article, "batterySpec");
    if (!spec.is_null()) validateBatterySpec(spec, article);
    const Json& electrical = jsonAt(article, "electrical");
    if (!electrical.is_null()) {
        validateElectricalProductData(electrical, category.get_ref<const std::string&>(), false);
    }
    const Json& registry = jsonAt(article, "registry");
    // Either sign of a register device is enough to go on: a record, or an id beginning with
    // "zerez:". Such an id without a record therefore reaches validateRegistryRecord and is
    // refused there, so deleting the record does not turn the device into an ordinary article.
    if (registry.is_null() && !startsWith(jsonAt(article, "id"), "zerez:")) return;
    requireCondition(textIs(category, "inverter"), "ZEREZ-Gerät muss ein Wechselrichter bleiben.");
    validateRegistryRecord(registry);
}

}  // namespace vantero
