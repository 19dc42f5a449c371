#include "handover/quote_roundtrip.hpp"

#include <algorithm>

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

bool isNonTechnical(std::string_view key) {
    return std::find(std::begin(kNonTechnicalKeys), std::end(kNonTechnicalKeys), key) != std::end(kNonTechnicalKeys);
}

void eraseKeys(Json& object, std::initializer_list<const char*> keys) {
    if (!object.is_object()) return;
    for (const char* key : keys) object.erase(key);
}

}  // namespace

Json defaultQuoteRoundtrip() {
    return Json::object({{"version", 1}, {"exports", Json::array()}, {"history", Json::array()}});
}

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
    requireCondition(exports.is_array() && exports.size() <= 30 && history.is_array() && history.size() <= 10,
                     "Angebotsverlauf ist ungültig.");
    for (const Json& record : exports) {
        Json reference = Json::object();
        for (const char* key : {"application", "projectId", "variantId", "revisionId", "edition", "exportId"}) {
            reference[key] = jsonAt(record, key);
        }
        validatePlanningReference(reference);
        requireSha256Text(jsonAt(record, "technicalSha256"), "Technischer Planungsstand");
    }
    const Json& deliveries = jsonAt(section, "deliveries");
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
    if (active.is_null()) return;
    requireExchangeObject(active, "Aktives Angebot");
    validateExchangeEnvelope(jsonAt(active, "quote"), kQuoteReturnKind);
    requireExchangeWholeNumber(jsonAt(active, "additionalCents"), "Weitere Anlagenkosten");
    requireSha256Text(jsonAt(active, "technicalSha256"), "technicalSha256");
    requireSha256Text(jsonAt(active, "costSha256"), "costSha256");
}

bool isActiveQuoteCurrent(const Json& project) {
    const Json& active = jsonAt(readQuoteRoundtrip(project), "active");
    if (!active.is_object()) return false;
    if (!textIs(jsonAt(active, "technicalSha256"), computeTechnicalFingerprint(project))) return false;
    if (!textIs(jsonAt(active, "costSha256"), computeCostFingerprint(project))) return false;
    return arePricesConfirmed(project);
}

std::string computeTechnicalFingerprint(const Json& project) {
    // Built from the technical keys alone, so embedded files and other large
    // bookkeeping are never copied.
    Json technical = Json::object();
    if (project.is_object()) {
        auto& members = objectEntries(technical);
        members.reserve(project.size());
        // Appended in place: the keys of one object are distinct.
        for (const auto& entry : objectEntries(project)) {
            if (isNonTechnical(entry.first)) continue;
            if (entry.first == "catalogDraft" && entry.second.is_null()) continue;
            members.push_back(entry);
        }
    }
    const Json& economics = jsonAt(project, "economics");
    technical["economics"] =
        Json::object({{"fullFeedIn", jsonAt(economics, "fullFeedIn")}, {"unpaidExport", jsonAt(economics, "unpaidExport")}});
    if (technical.contains("phaseComparison")) {
        eraseKeys(technical["phaseComparison"], {"singlePhaseInvest", "threePhaseInvest"});
    }
    if (technical.contains("system") && technical["system"].is_object() &&
        technical["system"].contains("electricalYield") && technical["system"]["electricalYield"].is_object() &&
        technical["system"]["electricalYield"].contains("optimizer")) {
        eraseKeys(technical["system"]["electricalYield"]["optimizer"], {"unitCost", "accessoryCost", "priceSource"});
    }
    if (technical.contains("groundPark") && technical["groundPark"].is_object()) {
        Json& park = technical["groundPark"];
        park.erase("costs");
        if (park.contains("market") && park["market"].is_object() && park["market"].contains("storage")) {
            eraseKeys(park["market"]["storage"], {"invest"});
        }
    }
    if (technical.contains("ggv")) {
        eraseKeys(technical["ggv"],
                  {"setupCost", "localPriceCt", "meterCostYear", "price", "annualAdminCost", "annualMeterCost"});
    }
    return payloadDigest(technical);
}

const Json* findExportRecord(const Json& section, std::string_view exportId) {
    const Json& exports = jsonAt(section, "exports");
    if (!exports.is_array()) return nullptr;
    for (const Json& record : exports) {
        if (textIs(jsonAt(record, "exportId"), exportId)) return &record;
    }
    return nullptr;
}

}  // namespace vantero
