/*
 * Keeps the project's record of quote exchanges in order and decides whether the active quote
 * still fits the planning. A project without the section is read through a shared default, so
 * callers can follow the lookups without testing for it first. Validation covers exports,
 * deliveries and the active quote, while the currency check recomputes two fingerprints from the
 * project and compares them with the ones stored beside the quote. The technical fingerprint drops
 * the price keys, so entering costs under those keys leaves it unchanged.
 */
#include "handover/quote_roundtrip.hpp"

#include <algorithm>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "document/json_fingerprint.hpp"
#include "engine/energy/price_status.hpp"
#include "handover/exchange_envelope.hpp"

namespace vantero {
namespace {

// Commercial and bookkeeping keys outside the technical fingerprint.
constexpr std::string_view kNonTechnicalKeys[] = {
    "schemaVersion",  "economics",     "offerItems",      "installer",        "revisionInfo",     "compatibilityStatus",
    "quoteRoundtrip", "handoff",       "embeddedFiles",   "planningJournal",  "analysisWorkspace", "planningWorkflow",
    "browserWorkflow", "browserCatalog", "browserSettings", "siteSurveys",
};

// Applied to the top-level keys of the project. A key missing from the list enters the
// fingerprint, so a new bookkeeping section has to be listed, or a change to it would make the
// active quote count as outdated.
bool isNonTechnical(std::string_view key) {
    return std::find(std::begin(kNonTechnicalKeys), std::end(kNonTechnicalKeys), key) != std::end(kNonTechnicalKeys);
}

// Erasing by key throws on a value that is not an object, hence the early return; keys that are
// absent are simply passed over.
void eraseKeys(Json& object, std::initializer_list<const char*> keys) {
    if (!object.is_object()) return;
    for (const char* key : keys) object.erase(key);
}

}  // namespace

Json defaultQuoteRoundtrip() {
    return Json::object({{"version", 1}, {"exports", Json::array()}, {"history", Json::array()}});
}

// The static default lives until the program ends, so the returned reference outlasts the call in
// both cases. A reference into the project holds only until its section is replaced, so copy it
// before editing.
const Json& readQuoteRoundtrip(const Json& project) {
    static const Json fallback = defaultQuoteRoundtrip();
    const Json& section = jsonAt(project, "quoteRoundtrip");
    return section.is_null() ? fallback : section;
}

void validateQuoteRoundtrip(const Json& project) {
    const Json& section = jsonAt(project, "quoteRoundtrip");
    if (section.is_null()) return;
    requireCondition(readNumber(jsonAt(project, "schemaVersion")) >= 28 && numberIs(jsonAt(section, "version"), 1),
                     "Angebotsrückweg benötigt Projektformat 28.");
    const Json& exports = jsonAt(section, "exports");
    const Json& history = jsonAt(section, "history");
    // Both lists must be present as arrays, even if empty: 30 exports pass, 31 are refused.
    requireCondition(exports.is_array() && exports.size() <= 30 && history.is_array() && history.size() <= 10,
                     "Angebotsverlauf ist ungültig.");
    for (const Json& record : exports) {
        // A record carries more than the planning reference, such as technicalSha256, so the six
        // reference keys are copied out and checked on their own.
        Json reference = Json::object();
        for (const char* key : {"application", "projectId", "variantId", "revisionId", "edition", "exportId"}) {
            reference[key] = jsonAt(record, key);
        }
        validatePlanningReference(reference);
        requireSha256Text(jsonAt(record, "technicalSha256"), "Technischer Planungsstand");
    }
    const Json& deliveries = jsonAt(section, "deliveries");
    // Deliveries may be absent, because the default section is created without them and the list
    // is first written when a report delivery is recorded.
    requireCondition(deliveries.is_null() || (deliveries.is_array() && deliveries.size() <= 30),
                     "Berichtsverlauf ist ungültig.");
    if (deliveries.is_array()) {
        for (const Json& delivery : deliveries) {
            for (const char* key : {"quoteSha256", "calculationSha256", "reportSha256", "pdfSha256"}) {
                requireSha256Text(jsonAt(delivery, key), key);
            }
            const Json& mode = jsonAt(delivery, "mode");
            requireCondition(textIs(mode, "file") || textIs(mode, "direct"), "Berichtsweg ist ungültig.");
            requireUtcInstant(jsonAt(delivery, "at"));
        }
    }
    const Json& active = jsonAt(section, "active");
    // A section without an active quote is complete at this point; the remaining checks all read
    // from that quote.
    if (active.is_null()) return;
    requireExchangeObject(active, "Aktives Angebot");
    validateExchangeEnvelope(jsonAt(active, "quote"), kQuoteReturnKind);
    requireExchangeWholeNumber(jsonAt(active, "additionalCents"), "Weitere Anlagenkosten");
    requireSha256Text(jsonAt(active, "technicalSha256"), "technicalSha256");
    requireSha256Text(jsonAt(active, "costSha256"), "costSha256");
}

bool isActiveQuoteCurrent(const Json& project) {
    const Json& active = jsonAt(readQuoteRoundtrip(project), "active");
    // The default section has no active entry, so a project that was never tied to a quote ends
    // here with false.
    if (!active.is_object()) return false;
    if (!textIs(jsonAt(active, "technicalSha256"), computeTechnicalFingerprint(project))) return false;
    if (!textIs(jsonAt(active, "costSha256"), computeCostFingerprint(project))) return false;
    return arePricesConfirmed(project);
}

std::string computeTechnicalFingerprint(const Json& project) {
    // Digested where the values lie: only the few sections that lose a
    // cost key are copied, so large technical data is never copied.
    std::vector<std::pair<std::string_view, const Json*>> entries;
    // A deque leaves its elements in place when it grows at the end, which keeps the addresses
    // stored in entries valid. A vector could move them and leave those pointers dangling. It must
    // also live until the digest is taken.
    std::deque<Json> edited;
    auto keep = [&](std::string_view key, Json value) {
        edited.push_back(std::move(value));
        entries.emplace_back(key, &edited.back());
    };
    if (project.is_object()) {
        // One place more than the project has keys, for the reduced economics entry added after
        // the loop.
        entries.reserve(project.size() + 1);
        for (const auto& [key, value] : objectEntries(project)) {
            if (isNonTechnical(key)) continue;
            // A null draft gives the same digest as a project without that key.
            if (key == "catalogDraft" && value.is_null()) continue;
            if (key == "phaseComparison" && value.is_object()) {
                Json copy = value;
                eraseKeys(copy, {"singlePhaseInvest", "threePhaseInvest"});
                keep(key, std::move(copy));
            } else if (key == "system" && value.is_object() && jsonAt(value, "electricalYield").is_object() &&
                       value["electricalYield"].contains("optimizer")) {
                Json copy = value;
                eraseKeys(copy["electricalYield"]["optimizer"], {"unitCost", "accessoryCost", "priceSource"});
                keep(key, std::move(copy));
            } else if (key == "groundPark" && value.is_object()) {
                Json copy = value;
                // All of costs goes, but of the storage just its invest value. The contains tests
                // matter because the subscript on a missing key would insert a null and so change
                // the digest.
                copy.erase("costs");
                if (copy.contains("market") && copy["market"].is_object() && copy["market"].contains("storage")) {
                    eraseKeys(copy["market"]["storage"], {"invest"});
                }
                keep(key, std::move(copy));
            } else if (key == "ggv" && value.is_object()) {
                Json copy = value;
                eraseKeys(copy, {"setupCost", "localPriceCt", "meterCostYear", "price", "annualAdminCost",
                                 "annualMeterCost"});
                keep(key, std::move(copy));
            } else {
                // Passed by address without a copy, so the project must not change before the
                // digest is computed.
                entries.emplace_back(key, &value);
            }
        }
    }
    // The loop skips economics as a whole, and this puts back two of its values. Switching
    // fullFeedIn therefore changes the digest, while switching priceBasis does not.
    const Json& economics = jsonAt(project, "economics");
    keep("economics", Json::object({{"fullFeedIn", jsonAt(economics, "fullFeedIn")},
                                    {"unpaidExport", jsonAt(economics, "unpaidExport")}}));
    return fingerprintJsonObject(std::move(entries));
}

// The result points into the given section and is valid only as long as that section lives and its
// exports are not changed.
const Json* findExportRecord(const Json& section, std::string_view exportId) {
    const Json& exports = jsonAt(section, "exports");
    if (!exports.is_array()) return nullptr;
    for (const Json& record : exports) {
        if (textIs(jsonAt(record, "exportId"), exportId)) return &record;
    }
    return nullptr;
}

}  // namespace vantero
