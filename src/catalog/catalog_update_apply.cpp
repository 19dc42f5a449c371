/*
 * Writes a verified catalog update into the store and builds the rows that announce it. Both entry
 * points work on a deep copy of the payload and first call requireNewerCatalogUpdate, which ends
 * them by an exception when the release is refused. Applying then runs through articles, revoked
 * articles, rules and release settings inside one write transaction; later steps read what earlier
 * ones wrote, so their order matters. The preview compares the payload with a loaded catalog
 * snapshot and writes nothing itself.
 */
#include "catalog/catalog_update_apply.hpp"

#include <string>
#include <unordered_map>
#include <vector>

#include "catalog/catalog_store.hpp"
#include "design/product_checks.hpp"
#include "document/trim_text.hpp"
#include "workspace/catalog_snapshot.hpp"
#include "workspace/sqlite_statement.hpp"
#include "document/figure_text.hpp"

namespace vantero {

namespace {

// Gives nothing when the id has no row. Stored content passes the same JSON check as an imported
// file before it is used, so a damaged row throws and ends the update.
std::optional<Json> storedArticle(sqlite3* db, const std::string& id) {
    Statement st(db, "SELECT content FROM products WHERE id=?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    Json article = parseJson(st.text(0));
    checkImportedJson(article);
    return article;
}

// Returns a reference, not a copy, so the record has to outlive its use.
const std::string& idOf(const Json& record) { return jsonAt(record, "id").get_ref<const std::string&>(); }

// Takes the approvals back but leaves the article in the catalog. The two flags are changed just
// where their section exists, while `release` is created if it is missing or no object. The
// revision is carried over: a release with revision 3 becomes blocked with revision 3, one without
// a revision gets 1.
void blockRevoked(Json& article) {
    if (isPresent(article, "electrical")) article["electrical"]["reviewed"] = false;
    if (isPresent(article, "registry")) article["registry"]["eligible"] = false;
    Json release = isPresent(article, "release") && article["release"].is_object() ? article["release"] : Json::object();
    const Json revision = isPresent(release, "revision") ? release["revision"] : Json(1);
    release["status"] = "blocked";
    release["reason"] = kPublisherRevokedReason;
    release["revision"] = revision;
    article["release"] = std::move(release);
}

// The catalog's rules with the update's merged in by id, in index order.
Json mergedRules(const ProjectStore& store, const Json& payload) {
    // A catalog without this setting starts from an empty list.
    const std::optional<std::string> storedText = readSetting(store, "compatibilityRules");
    Json rules = parseJson(storedText ? *storedText : "[]");
    checkImportedJson(rules);
    requireCondition(rules.is_array(), "Kompatibilitätsbestand ungültig.");
    std::unordered_map<std::string, std::size_t> index;
    index.reserve(rules.size() + payload["compatibilityRules"].size());
    // The key is the id's JSON text, so the number 7 and the string "7" remain different ids.
    // `emplace` keeps the first position if a stored id occurs twice.
    for (std::size_t k = 0; k < rules.size(); ++k) index.emplace(writeJson(jsonAt(rules[k], "id")), k);
    for (const Json& rule : payload["compatibilityRules"]) {
        const std::string key = writeJson(rule["id"]);
        const auto found = index.find(key);
        if (found != index.end()) {
            // Replacing in place keeps the order. Stored rules A, B and an update with B', C give
            // A, B', C.
            rules[found->second] = rule;
        } else {
            // The new position is indexed too, so a second rule with this id in the same update
            // replaces the first one instead of being appended again.
            index.emplace(key, rules.size());
            rules.push_back(rule);
        }
    }
    // Runs after the merge, so a rule that is both delivered and revoked ends up blocked. Revoked
    // rules stay in the list, and unknown ids are passed over.
    for (const Json& revoked : payload["revokedRuleIds"]) {
        const auto found = index.find(writeJson(revoked));
        if (found == index.end()) continue;
        rules[found->second]["status"] = "blocked";
        rules[found->second]["reason"] = kPublisherRevokedReason;
    }
    return rules;
}

// Takes the action before the name, although the row is described as name, action, detail. All
// three are strings, so the compiler won't notice a swap.
Json previewRow(std::string action, std::string name, std::string detail) {
    Json row = Json::object();
    row["name"] = std::move(name);
    row["action"] = std::move(action);
    row["detail"] = std::move(detail);
    return row;
}

// Two values count as equal when canonicalJson gives the same text for both.
bool sameCanonical(const Json& a, const Json& b) { return canonicalJson(a) == canonicalJson(b); }

}  // namespace

void applySignedCatalogUpdate(const ProjectStore& store, const VerifiedCatalogUpdate& update, bool allowSameRelease) {
    const Json payload = deepCopyJson(update.payload);
    sqlite3* db = store.connection();
    WriteTransaction transaction(db);
    // Checked after the transaction has been opened, so the check and the writes belong to the
    // same state of the database. An exception from here on skips the commit.
    requireNewerCatalogUpdate(store, payload, allowSameRelease);
    for (const Json& article : payload["products"]) {
        Json row = article;
        if (const std::optional<Json> existing = storedArticle(db, idOf(article))) {
            // For an article already stored, the delivered price is dropped: stored 100 and
            // delivered 120 leaves 100, and a stored article without a price gets null. A new
            // article is taken over as delivered.
            row["price"] = isPresent(*existing, "price") ? (*existing)["price"] : Json(nullptr);
            // Anything other than a literal true, a missing flag included, is stored as false.
            row["pricePending"] = jsonAt(*existing, "pricePending") == Json(true);
            if (existing->contains("notes")) {
                row["notes"] = (*existing)["notes"];
            } else {
                // Without stored notes the delivered ones are removed as well, so an update can't
                // bring notes into an existing article.
                row.erase("notes");
            }
        }
        upsertCatalogArticle(store, row);
    }
    // Comes after the products, so an article that is delivered and revoked in one update is read
    // back in its new form and then blocked. Ids without a row are skipped, not created.
    for (const Json& id : payload["revokedIds"]) {
        std::optional<Json> existing = storedArticle(db, id.get_ref<const std::string&>());
        if (!existing) continue;
        blockRevoked(*existing);
        upsertCatalogArticle(store, *existing);
    }
    writeSetting(store, "compatibilityRules", writeJson(mergedRules(store, payload)));
    const std::string& releasedAt = payload["releasedAt"].get_ref<const std::string&>();
    writeSetting(store, "signedCatalogReleasedAt", releasedAt);
    writeSetting(store, "signedCatalogReleaseId", payload["releaseId"].get_ref<const std::string&>());
    writeSetting(store, "signedCatalogEnvelope", update.envelopeText);
    writeSetting(store, "equipmentReleasedAt", releasedAt);
    transaction.commit();
}

// Throws for a refused release before reading the catalog. Apply repeats that check for itself, as
// the store may change between the preview and the confirmation.
Json buildCatalogUpdatePreview(const ProjectStore& store, const VerifiedCatalogUpdate& update,
                               const std::string& companyName) {
    const Json payload = deepCopyJson(update.payload);
    requireNewerCatalogUpdate(store, payload);
    const Json catalog = loadCatalogSnapshot(store, companyName);
    std::unordered_map<std::string, const Json*> byId;
    byId.reserve(catalog["products"].size());
    // The map holds pointers into `catalog`, which must therefore stay alive and unchanged until
    // the rows are finished.
    for (const Json& article : catalog["products"]) byId.emplace(idOf(article), &article);
    const auto nameOf = [&](const std::string& id) {
        const auto found = byId.find(id);
        // Falls back to the id. That also happens for an article that arrives with this very
        // update, as the map knows just the stored catalog.
        return found == byId.end() ? id : valueText(jsonAt(*found->second, "name"));
    };

    Json rows = Json::array();
    for (const Json& article : payload["products"]) {
        const auto found = byId.find(idOf(article));
        if (found == byId.end()) {
            rows.push_back(previewRow("Neu", valueText(article["name"]), "Kundenpreis bleibt erhalten"));
            continue;
        }
        const Json& current = *found->second;
        // Compares the fingerprint fields, the release and the registry. An article that is the
        // same in all three gets no row, though apply will still write it.
        const bool unchanged = sameCanonical(productFingerprintFields(article), productFingerprintFields(current)) &&
                               sameCanonical(jsonAt(article, "release"), jsonAt(current, "release")) &&
                               sameCanonical(jsonAt(article, "registry"), jsonAt(current, "registry"));
        if (!unchanged) {
            rows.push_back(previewRow("Technische Daten / Freigabe geändert", valueText(article["name"]),
                                      "Kundenpreis bleibt erhalten"));
        }
    }
    for (const Json& id : payload["revokedIds"]) {
        const auto found = byId.find(id.get_ref<const std::string&>());
        if (found == byId.end()) continue;
        rows.push_back(
            previewRow("Gesperrt", valueText(jsonAt(*found->second, "name")), "Für neue Vorschläge nicht freigegeben"));
    }
    // Delivered rules are listed without a comparison with the stored ones, so an identical rule
    // appears too.
    for (const Json& rule : payload["compatibilityRules"]) {
        rows.push_back(previewRow("Kompatibilitätsregel",
                                  nameOf(rule["inverterId"].get<std::string>()) + " + " +
                                      nameOf(rule["batteryId"].get<std::string>()),
                                  "Revision " + (jsonAt(rule, "revision").is_number() ? figureText(jsonAt(rule, "revision"), Figure::Count)
                                                                                   : valueText(jsonAt(rule, "revision")))));
    }
    // The raw id is shown, and no lookup is made, so the row appears even if the catalog doesn't
    // hold that rule.
    for (const Json& id : payload["revokedRuleIds"]) {
        rows.push_back(previewRow("Kompatibilität zurückgenommen", id.get<std::string>(), ""));
    }
    return rows;
}

}  // namespace vantero
