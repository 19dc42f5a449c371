/*
 * Turns the text of a signed update into a checked payload and decides whether its release may
 * follow the one already applied. Reading goes from the envelope to the decoded bytes, then to the
 * signature, and only after that is the payload parsed and its content validated. Validation
 * collects the articles first, because rules and revocation lists are checked against them. The
 * freshness test is separate: it needs the store, while reading needs only the text and the key.
 */
#include "catalog/catalog_update.hpp"

#include <sodium.h>

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "catalog/product_release.hpp"
#include "catalog/zoned_timestamp.hpp"
#include "design/battery_compatibility.hpp"
#include "design/product_checks.hpp"
#include "document/trim_text.hpp"
#include "document/base64.hpp"
#include "document/catalog_file.hpp"
#include "document/clock.hpp"
#include "document/ed25519.hpp"
#include "document/utf8_text.hpp"

namespace vantero {

namespace {

// 300 seconds in microseconds: a release may be dated up to five minutes ahead of the local clock.
constexpr std::int64_t kFutureToleranceMicros = 300LL * 1000000LL;
constexpr std::size_t kMaxRules = 10000;
constexpr std::size_t kMaxRevocations = 30000;

std::string decodeUpdateBase64(const std::string& text) {
    const std::optional<std::string> bytes = decodeBase64EitherAlphabet(text);
    requireCondition(bytes.has_value(), "Text ist nicht gültig Base64-kodiert.");
    return *bytes;
}

// get_ref does not convert, so the value must already be known to be a string.
const std::string& textAt(const Json& object, const char* key) {
    return jsonAt(object, key).get_ref<const std::string&>();
}

// Checks one revocation list against the ids it must not name.
void checkRevocations(const Json& list, const std::unordered_set<std::string>& shipped) {
    requireCondition(list.is_array() && list.size() <= kMaxRevocations, "Rücknahmeliste fehlt oder ist zu groß.");
    std::unordered_set<std::string> seen;
    seen.reserve(list.size());
    for (const Json& id : list) {
        // The type is tested first because get_ref needs a string. The limit counts UTF-16 units:
        // 200 pass, 201 do not.
        const bool valid = id.is_string() && !id.get_ref<const std::string&>().empty() &&
                           utf16Length(id.get_ref<const std::string&>()) <= 200;
        // An id may not be shipped and revoked in the same update, nor be listed twice: in ["a",
        // "a"] the second insert fails. The valid flag stands first, so a value of another type
        // never reaches get_ref.
        requireCondition(valid && !shipped.contains(id.get_ref<const std::string&>()) &&
                             seen.insert(id.get_ref<const std::string&>()).second,
                         "Widersprüchliche Rücknahmeliste.");
    }
}

}  // namespace

VerifiedCatalogUpdate readSignedCatalogUpdate(const std::string& text, const std::string& publisherKey) {
    requireCondition(utf16Length(text) <= kCatalogUpdateMaxChars, "Katalogupdate ist zu groß.");
    const Json envelope = parseJson(text);
    checkImportedJson(envelope);
    requireCondition(envelope.is_object() && textIs(jsonAt(envelope, "format"), kCatalogUpdateFormat) &&
                         numberIs(jsonAt(envelope, "version"), 1),
                     "Signiertes Vantero-Katalogupdate erwartet.");
    requireCondition(jsonAt(envelope, "payload").is_string() && jsonAt(envelope, "signature").is_string(),
                     "Signatur oder Inhalt fehlt.");
    // The signature covers these decoded bytes, not the Base64 text or the envelope around it.
    // They must reach the verification unchanged, without being parsed and written again.
    const std::string payloadBytes = decodeUpdateBase64(textAt(envelope, "payload"));
    const std::string signature = decodeUpdateBase64(textAt(envelope, "signature"));
    const std::string key = decodeUpdateBase64(publisherKey);
    // 32 bytes for the key and 64 for the signature, checked before either is handed to the
    // verification.
    requireCondition(key.size() == crypto_sign_PUBLICKEYBYTES && signature.size() == crypto_sign_BYTES,
                     "Schlüssel oder Signatur ungültig.");
    requireCondition(verifyEd25519(payloadBytes, signature, key),
                     "Katalogsignatur ungültig. Datei verändert oder falscher Herausgeber.");

    requireCondition(isValidUtf8(payloadBytes), "Katalogupdate-Inhalt ist kein gültiger UTF-8-Text.");
    // Parsed only once the signature has matched. The purpose read from it is itself signed, so
    // content signed with the same key for another use is refused here.
    const Json payload = parseJson(payloadBytes);
    checkImportedJson(payload);
    requireCondition(payload.is_object() && textIs(jsonAt(payload, "purpose"), kCatalogUpdatePurpose),
                     "Signatur gehört nicht zu einem Katalogupdate.");
    // The text is kept as it came in, not rebuilt from the parsed envelope: receipts are named by
    // its digest and compared with it character by character.
    return VerifiedCatalogUpdate{text, validateCatalogUpdatePayload(payload)};
}

Json validateCatalogUpdatePayload(const Json& payload) {
    Json update = validateCatalogFile(payload);
    requireCondition(jsonAt(update, "publisherUpdate") == Json(true) && jsonAt(update, "technicalUpdate") == Json(true),
                     "Kein Publisher-Katalogupdate.");
    requireTextMaxLength(jsonAt(update, "releaseId"), "Aktualisierungskennung", 100);
    requireCondition(!textAt(update, "releaseId").empty(), "Aktualisierungskennung fehlt.");
    const std::int64_t releasedAt = parseZonedTimestamp(jsonAt(update, "releasedAt"), "Katalogfreigabe");
    requireCondition(releasedAt <= activeClock().nowMicros() + kFutureToleranceMicros,
                     "Katalogfreigabe liegt in der Zukunft.");

    const Json& products = update["products"];
    std::unordered_set<std::string> articleIds;
    // The pointers lead into update, so its products must not be changed while this map is in use.
    std::unordered_map<std::string, const Json*> articles;
    articleIds.reserve(products.size());
    articles.reserve(products.size());
    for (const Json& article : products) {
        const Json& category = jsonAt(article, "category");
        requireCondition(textIs(category, "module") || textIs(category, "inverter") || textIs(category, "battery"),
                         "Unerwartete technische Produktkategorie.");
        // An article passes only with its price left open: pricePending exactly true and no price
        // value.
        requireCondition(jsonAt(article, "pricePending") == Json(true) && jsonAt(article, "price").is_null(),
                         "Publisher verteilt keine Kundenpreise.");
        // A returned value is the reason for refusal. The first article that fails rejects the
        // whole update, and its name goes in front of the message.
        if (const auto reason = checkProductRelease(article, true, false)) {
            throw FormatError(valueText(jsonAt(article, "name")) + ": " + *reason);
        }
        const std::string& id = textAt(article, "id");
        articleIds.insert(id);
        articles.emplace(id, &article);
    }

    const Json& rules = jsonAt(update, "compatibilityRules");
    requireCondition(rules.is_array() && rules.size() <= kMaxRules, "Kompatibilitätsbestand fehlt oder ist zu groß.");
    std::unordered_set<std::string> ruleIds;
    std::unordered_set<std::string> pairs;
    ruleIds.reserve(rules.size());
    pairs.reserve(rules.size());
    for (const Json& rule : rules) {
        requireCondition(rule.is_object(), "Kompatibilitätsregel ungültig.");
        validateCompatibilityRule(rule);
        requireCondition(textIs(jsonAt(rule, "status"), "released"), "Doppelte oder ungeprüfte Regel.");
        const std::string& inverterId = textAt(rule, "inverterId");
        const std::string& batteryId = textAt(rule, "batteryId");
        // The line break keeps the two ids apart in the key: "ab" with "c" and "a" with "bc" would
        // otherwise both give "abc".
        requireCondition(pairs.insert(inverterId + "\n" + batteryId).second, "Mehrere Regeln für dieselbe Kombination.");
        // Both ids must belong to articles of this same update, which also guarantees that the
        // at() lookups further down find them.
        requireCondition(articleIds.contains(inverterId) && articleIds.contains(batteryId),
                         "Regel verweist auf nicht freigegebene Produkte.");
        ruleIds.insert(textAt(rule, "id"));
    }

    // Both id sets have to be complete by now, since an id missing from them would pass as not
    // shipped.
    checkRevocations(jsonAt(update, "revokedIds"), articleIds);
    checkRevocations(jsonAt(update, "revokedRuleIds"), ruleIds);

    // Each rule is the only one of its pair, so it is evaluated directly
    // against its two articles; each article's stamp is computed once.
    std::unordered_map<std::string, std::string> stamps;
    // Returning a reference is sound although the map grows: unordered_map keeps references to its
    // elements through a rehash. The two calls in one argument list below depend on that.
    const auto stampOf = [&](const std::string& id) -> const std::string& {
        auto it = stamps.find(id);
        if (it == stamps.end()) it = stamps.emplace(id, fingerprintProduct(*articles.at(id))).first;
        return it->second;
    };
    for (const Json& rule : rules) {
        const std::string& inverterId = textAt(rule, "inverterId");
        const std::string& batteryId = textAt(rule, "batteryId");
        const Json result = evaluateCompatibilityRule(*articles.at(inverterId), *articles.at(batteryId), rule,
                                                      stampOf(inverterId), stampOf(batteryId), 1, Json(), false);
        // "conditional" is the one accepted outcome. With any other status the update is refused
        // and the evaluation's reason is shown.
        requireCondition(textIs(jsonAt(result, "status"), "conditional"),
                         "Kompatibilitätsregel passt nicht zu den Produktdaten: " + valueText(jsonAt(result, "reason")));
    }
    return update;
}

bool isNewerCatalogUpdate(const ProjectStore& store, const Json& payload, bool allowSameRelease) {
    std::optional<std::string> applied = readSetting(store, "signedCatalogReleasedAt");
    // The second setting is read only when the first is absent. With neither present nothing has
    // been applied, and every release counts as newer.
    if (!applied) applied = readSetting(store, "equipmentReleasedAt");
    if (!applied) return true;
    const std::int64_t update = parseZonedTimestamp(jsonAt(payload, "releasedAt"), "Updatezeit");
    const std::int64_t current = parseZonedTimestamp(Json(*applied), "Vorhandener Stand");
    // The parsed times are compared, not their texts, so two spellings of one moment count as
    // equal.
    if (update > current) return true;
    // From here on the times are equal and repeats are allowed. The release ids decide: the same
    // id passes, while a different id or none in the store does not.
    if (!allowSameRelease || update != current) return false;
    const std::optional<std::string> releaseId = readSetting(store, "signedCatalogReleaseId");
    return releaseId && textIs(jsonAt(payload, "releaseId"), *releaseId);
}

void requireNewerCatalogUpdate(const ProjectStore& store, const Json& payload, bool allowSameRelease) {
    // The throwing form of the test above, for callers that must stop on a stale update.
    requireCondition(isNewerCatalogUpdate(store, payload, allowSameRelease), kCatalogUpdateStale);
}

}  // namespace vantero
