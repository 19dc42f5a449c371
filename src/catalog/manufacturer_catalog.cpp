/*
 * Brings the catalog document supplied with the program into a project store without overwriting
 * what is there. Loading reads and validates the document; merging validates it again, because it
 * accepts a document from any caller, and then adds products and compatibility rules inside one
 * transaction. Each new article is first turned into an unreviewed draft, and its register
 * eligibility may be withdrawn depending on a timestamp in the store's settings.
 */
#include "catalog/manufacturer_catalog.hpp"

#include <optional>
#include <string>
#include <unordered_set>

#include "catalog/catalog_store.hpp"
#include "catalog/zoned_timestamp.hpp"
#include "document/catalog_file.hpp"
#include "workspace/files.hpp"
#include "workspace/sqlite_statement.hpp"

namespace vantero {

namespace {

bool productExists(sqlite3* db, const std::string& id) {
    Statement st(db, "SELECT id FROM products WHERE id=?");
    st.bind(1, id);
    return st.step();
}

// Gives nothing when the settings table has no row for the key, which the caller takes as no
// equipment release so far.
std::optional<std::string> settingText(sqlite3* db, const char* key) {
    Statement st(db, "SELECT value FROM settings WHERE key=?");
    st.bind(1, key);
    if (!st.step()) return std::nullopt;
    return st.optionalText(0);
}

// The shipped data are unreviewed: a contained release becomes a draft.
Json asDraft(const Json& article) {
    Json copy = article;
    if (isPresent(copy, "release")) {
        copy["release"]["status"] = "draft";
        copy["release"]["reason"] = kUnsignedFirstImportReason;
        if (isPresent(copy, "electrical")) copy["electrical"]["reviewed"] = false;
    }
    return copy;
}

// The shipped rules the store lacks, added by id as an update adds them; a
// rule the store holds (from a signed update, say) stays as it is.
void mergeShippedRules(const ProjectStore& store, const Json& document) {
    const Json& shipped = jsonAt(document, "compatibilityRules");
    if (!shipped.is_array() || shipped.empty()) return;
    const std::optional<std::string> storedText = readSetting(store, "compatibilityRules");
    Json rules = parseJson(storedText ? *storedText : "[]");
    checkImportedJson(rules);
    requireCondition(rules.is_array(), "Kompatibilitätsbestand ungültig.");
    std::unordered_set<std::string> ids;
    // Ids are compared in their written JSON form, so the text "7" and the number 7 count as
    // different ids.
    for (const Json& rule : rules) ids.insert(writeJson(jsonAt(rule, "id")));
    bool added = false;
    for (const Json& rule : shipped) {
        // The insert tests and records in one step, so a rule whose id occurs twice in the shipped
        // list is also added just once.
        if (!ids.insert(writeJson(jsonAt(rule, "id"))).second) continue;
        rules.push_back(rule);
        added = true;
    }
    if (added) writeSetting(store, "compatibilityRules", writeJson(rules));
}

}  // namespace

Json loadManufacturerCatalog(const std::filesystem::path& assetsFolder) {
    const Json document = parseJson(readTextFile(assetsFolder / kManufacturerCatalogFile));
    checkImportedJson(document);
    return validateCatalogFile(document);
}

int mergeManufacturerCatalog(const ProjectStore& store, const Json& catalogDocument) {
    const Json document = validateCatalogFile(catalogDocument);
    requireCondition(jsonAt(document, "manufacturerCatalog") == Json(true), "Kein Herstellerkatalog.");
    sqlite3* db = store.connection();
    // The transaction opens after the document checks and before the first lookup. An exception on
    // the way to commit leaves without committing, so no partial catalog is kept.
    WriteTransaction tx(db);
    int added = 0;
    for (const Json& article : document["products"]) {
        const Json& id = jsonAt(article, "id");
        // A known product is skipped before the price check, so the open-price demand applies just
        // to articles about to be inserted.
        if (productExists(db, id.get_ref<const std::string&>())) continue;
        requireCondition(jsonAt(article, "pricePending") == Json(true),
                         "Hersteller-Erstkatalog muss offene Kundenpreise verwenden.");
        Json copy = asDraft(article);
        const auto lastEquipmentRelease = settingText(db, "equipmentReleasedAt");
        if (lastEquipmentRelease && isPresent(copy, "registry")) {
            // An unreadable timestamp on either side raises an error and ends the merge. Equal
            // times keep the eligibility, since only an earlier fetch withdraws it.
            const std::int64_t fetched = parseZonedTimestamp(jsonAt(copy["registry"], "fetchedAt"), "Registerstand");
            const std::int64_t released =
                parseZonedTimestamp(Json(*lastEquipmentRelease), "Letzte Geräteaktualisierung");
            // Register data older than the last publisher release may be stale.
            if (fetched < released) copy["registry"]["eligible"] = false;
        }
        upsertCatalogArticle(store, copy);
        ++added;
    }
    // Runs before the commit so that articles and rules arrive together. The rules are not part of
    // the returned count.
    mergeShippedRules(store, document);
    tx.commit();
    return added;
}

}  // namespace vantero
