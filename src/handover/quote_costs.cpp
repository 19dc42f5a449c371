/*
 * Takes a returned quote over into a project's costs and turns its amounts into text and back. A
 * file is parsed and checked, its cost lines are summed per category in whole cents, and the sums
 * are written in euros into a copy of the project. Separate cost fields that the quoted total
 * replaces are set to zero, so the later sum of one-time costs does not count them twice. The
 * replaced values go into a short history, and the quote is stored with fingerprints of the
 * project as it then stands.
 */
#include "handover/quote_costs.hpp"

#include <charconv>
#include <cmath>

#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"
#include "engine/energy/ground_park.hpp"
#include "forms/cost_texts.hpp"
#include "forms/number_field_state.hpp"
#include "handover/exchange_envelope.hpp"
#include "handover/quote_roundtrip.hpp"

namespace vantero {
namespace {

constexpr std::size_t kHistoryKept = 10;

// Only a real JSON true counts; the text "true" or the number 1 does not.
bool isTrueValue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The object at key, created (or replacing a non-object) so that a write
// below it cannot fail.
Json& objectAt(Json& parent, const char* key) {
    // operator[] inserts a null for a missing key, which the next line then turns into an object.
    Json& child = parent[key];
    if (!child.is_object()) child = Json::object();
    return child;
}

const Json& sourceProjectId(const Json& payload) { return jsonAt(jsonAt(payload, "source"), "projectId"); }

// Sums of a payload that passed the envelope check.
Json sumPayloadCosts(const Json& payload, std::string_view priceBasis) {
    requireCondition(priceBasis == "net" || priceBasis == "gross", kQuotePriceBasisMissing);
    // "net" reads netCents and "gross" reads grossCents from each line; the check above keeps any
    // other word from forming a key.
    const std::string amountKey = std::string(priceBasis) + "Cents";
    std::int64_t sums[4] = {0, 0, 0, 0};
    constexpr const char* kCategories[4] = {"pv", "battery", "other", "excluded"};
    for (const Json& line : jsonAt(payload, "costs")) {
        const Json& category = jsonAt(line, "category");
        for (int k = 0; k < 4; ++k) {
            // Two "pv" lines of 1000000 and 250000 cents give 1250000. The typed read relies on
            // the envelope check having run, and a category outside the four adds nothing.
            if (textIs(category, kCategories[k])) sums[k] += jsonAt(line, amountKey).get<std::int64_t>();
        }
    }
    Json out = Json::object();
    for (int k = 0; k < 4; ++k) out[kCategories[k]] = sums[k];
    return out;
}

// Null when the project has no optimizer settings, which the history can tell apart from costs of
// zero.
Json optimizerCostsOf(const Json& project) {
    const Json* optimizer = readYieldOptimizerSettings(project);
    if (optimizer == nullptr) return nullptr;
    return Json::object({{"unitCost", jsonAt(*optimizer, "unitCost")},
                         {"accessoryCost", jsonAt(*optimizer, "accessoryCost")},
                         {"priceSource", jsonAt(*optimizer, "priceSource")}});
}

// Holds the cost values that applyQuoteCosts overwrites, along with the quote active until then. A
// further field overwritten there needs an entry here too, or its old value is lost.
Json historyEntry(const Json& project, const Json& section) {
    const Json& park = jsonAt(project, "groundPark");
    return Json::object({
        {"economics", jsonAt(project, "economics")},
        {"offerItems", jsonAt(project, "offerItems")},
        {"active", jsonAt(section, "active")},
        {"optimizerCosts", optimizerCostsOf(project)},
        {"connectionInvest", jsonAt(jsonAt(park, "costs"), "connectionInvest")},
        {"marketStorageInvest", jsonAt(jsonAt(jsonAt(park, "market"), "storage"), "invest")},
        {"ggvSetupCost", jsonAt(jsonAt(project, "ggv"), "setupCost")},
    });
}

}  // namespace

Json readQuoteReturnFile(std::string_view bytes) {
    // The size is tested on the raw bytes, so an oversized file is refused before any parsing.
    requireCondition(bytes.size() <= kQuoteReturnFileMaxBytes, kExchangeFileTooLarge);
    Json envelope = parseJson(bytes, 64);
    checkImportedJson(envelope);
    return envelope;
}

// Returns a reference and not a copy, so keep the envelope alive while the payload is in use.
const Json& checkQuoteReturn(const Json& envelope, std::string_view projectId) {
    checkImportedJson(envelope);
    const Json& payload = validateExchangeEnvelope(envelope, kQuoteReturnKind);
    requireCondition(textIs(sourceProjectId(payload), projectId), kQuoteOfOtherProject);
    return payload;
}

Json sumQuoteCostsByCategory(const Json& envelope, std::string_view priceBasis) {
    return sumPayloadCosts(validateExchangeEnvelope(envelope, kQuoteReturnKind), priceBasis);
}

// Works on a deep copy and throws before returning it, so a refused quote leaves the caller's
// project as it was. The envelope is validated again here, since callers need not have used
// checkQuoteReturn.
Json applyQuoteCosts(const Json& project, std::string_view projectId, const Json& envelope, const Json& furtherCents,
                     std::string_view priceBasis) {
    const Json& payload = validateExchangeEnvelope(envelope, kQuoteReturnKind);
    const Json sums = sumPayloadCosts(payload, priceBasis);
    // The take-over checks this first; here it keeps a foreign quote out of
    // any other caller too.
    requireCondition(textIs(sourceProjectId(payload), projectId), kQuoteOfOtherProject);
    const std::int64_t further =
        static_cast<std::int64_t>(requireExchangeWholeNumber(furtherCents, "Weitere Anlagenkosten"));

    Json copy = deepCopyJson(project);
    Json section = readQuoteRoundtrip(copy);
    requireCondition(!isTrueValue(jsonAt(jsonAt(copy, "phaseComparison"), "enabled")), kQuotePhaseComparison);
    const std::int64_t pv = sums["pv"].get<std::int64_t>();
    const std::int64_t battery = sums["battery"].get<std::int64_t>();
    const std::int64_t other = sums["other"].get<std::int64_t>();
    // A quote with storage costs needs a battery in the project to attach them to; a storage sum
    // of 0 passes without one.
    requireCondition(isBatteryCounted(copy) || battery == 0, kQuoteStorageWithoutBattery);
    const bool included = isTrueValue(jsonAt(payload, "storageIncluded")) || isPresent(copy, "integratedStorage");
    // Must be taken before the first write below, otherwise it would record the new costs as the
    // old ones.
    Json entry = historyEntry(copy, section);

    Json& economics = objectAt(copy, "economics");
    // With 1250000 cents for pv and 400000 for the battery, an included storage gives invest 16500
    // and investBattery 0; otherwise they are 12500 and 4000.
    economics["invest"] = static_cast<double>(included ? pv + battery : pv) / 100.0;
    economics["investBattery"] = included ? 0.0 : static_cast<double>(battery) / 100.0;
    economics["investOther"] = static_cast<double>(other + further) / 100.0;
    economics["priceBasis"] = std::string(priceBasis);
    economics["batteryIncludedInPvPrice"] = included;
    economics["priceReview"] = "";
    // The quoted total covers these parts. Left at their old values, they would be added on top by
    // sumOneTimeCosts.
    if (isYieldOptimizerEnabled(copy)) {
        Json& optimizer = copy["system"]["electricalYield"]["optimizer"];
        optimizer["unitCost"] = 0;
        optimizer["accessoryCost"] = 0;
        optimizer["priceSource"] = "Gesamtpreis aus Quotara · " + offerStandText(jsonAt(payload, "offer"));
    }
    if (isGroundParkProject(copy)) {
        Json& park = copy["groundPark"];
        objectAt(park, "costs")["connectionInvest"] = 0;
        const Json& storage = jsonAt(jsonAt(park, "market"), "storage");
        // Written only when the storage is enabled, so no market block is created in a project
        // that has none.
        if (isTrueValue(jsonAt(storage, "enabled"))) park["market"]["storage"]["invest"] = 0;
    }
    if (isTrueValue(jsonAt(jsonAt(copy, "ggv"), "enabled"))) copy["ggv"]["setupCost"] = 0;
    // The old items remain available in the history entry taken above.
    copy["offerItems"] = Json::array();

    const Json& active = jsonAt(section, "active");
    const Json& activeDigest = jsonAt(jsonAt(active, "quote"), "sha256");
    // Applying the same quote again, for instance with other further costs, replaces the active
    // entry but adds no history. On the first take-over there is no active digest, so the
    // project's original costs are kept.
    if (!jsonEquals(activeDigest, jsonAt(envelope, "sha256"))) {
        Json& history = section["history"];
        if (!history.is_array()) history = Json::array();
        history.push_back(std::move(entry));
        // Drops from the front, so the oldest entries go and the latest ten remain.
        if (history.size() > kHistoryKept) history.erase(history.begin(), history.end() - kHistoryKept);
    }
    // Fingerprints of the copy with its new costs but before the section
    // (neither fingerprint reads quoteRoundtrip).
    section["active"] = Json::object({{"quote", envelope},
                                      {"additionalCents", further},
                                      {"technicalSha256", computeTechnicalFingerprint(copy)},
                                      {"costSha256", computeCostFingerprint(copy)}});
    copy["quoteRoundtrip"] = std::move(section);
    raiseSchemaVersion(copy);
    return copy;
}

// Works in euros. The shared-supply setup and the optimizer count only while they are enabled, so
// values left over from a switched-off option do not enter the sum.
double sumOneTimeCosts(const Json& project) {
    const Json& economics = jsonAt(project, "economics");
    double total = readNumber(jsonAt(economics, "invest")) + readNumber(jsonAt(economics, "investBattery")) +
                   readNumber(jsonAt(economics, "investOther")) + sumGroundParkExtraInvestment(project);
    const Json& ggv = jsonAt(project, "ggv");
    if (isTrueValue(jsonAt(ggv, "enabled"))) total += readNumber(jsonAt(ggv, "setupCost"));
    if (isYieldOptimizerEnabled(project)) {
        if (const auto optimizer = optimizerTotalCost(*readYieldOptimizerSettings(project))) total += *optimizer;
    }
    return total;
}

std::int64_t parseFurtherCostsCents(std::string_view text) {
    std::string normalised(trimWhitespace(text));
    for (char& c : normalised) {
        // from_chars knows only the dot as decimal sign, so "1234,5" becomes 1234.5 and then
        // 123450 cents. "1.234,50" ends up with two dots and is refused.
        if (c == ',') c = '.';
    }
    double value = 0;
    const char* begin = normalised.data();
    const char* end = begin + normalised.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The stop position must be the end, so trailing text such as "12 EUR" is refused. The finite
    // test is needed because from_chars also accepts "inf" and "nan".
    requireCondition(!normalised.empty() && error == std::errc() && stop == end && std::isfinite(value) && value >= 0,
                     kFurtherCostsRefused);
    // Far above the range check of applyQuoteCosts, which then refuses it.
    const double cents = std::min(std::round(value * 100.0), 1e15);
    // The cap keeps the value within the integer's range; casting a larger double would be
    // undefined.
    return static_cast<std::int64_t>(cents);
}

std::string initialFurtherCostsText(const Json& project) {
    const Json& cents = jsonAt(jsonAt(readQuoteRoundtrip(project), "active"), "additionalCents");
    // Without an active quote, or with an amount that is not an integer, the field starts at zero.
    const std::int64_t whole = cents.is_number_integer() ? cents.get<std::int64_t>() : 0;
    // As a number field shows an amount a person would type: "1234,5", "0".
    return numberFieldDisplayText(Json(static_cast<double>(whole) / 100.0), true, 2);
}

// Number "A-17" with revision "2" reads "A-17 · Stand 2". A missing or empty number is shown as a
// draft, and a revision that is neither text nor number leaves the place after "Stand" empty.
std::string offerStandText(const Json& offer) {
    const Json& number = jsonAt(offer, "number");
    std::string text = number.is_string() && !number.get_ref<const std::string&>().empty()
                           ? number.get<std::string>()
                           : std::string("Angebotsentwurf");
    const Json& revision = jsonAt(offer, "revision");
    text += " · Stand ";
    text += revision.is_string() ? revision.get<std::string>() : revision.is_number() ? figureText(revision, Figure::Count) : "";
    return text;
}

std::string quoteOptionText(const Json& summary) {
    const Json& company = jsonAt(summary, "companyName");
    const Json& gross = jsonAt(summary, "grossCents");
    // A missing or non-finite amount is shown as 0, so one incomplete summary does not spoil the
    // list of choices.
    const double euros = gross.is_number() && std::isfinite(gross.get<double>()) ? gross.get<double>() / 100.0 : 0.0;
    return offerStandText(summary) + "\n" + (company.is_string() ? company.get<std::string>() : std::string()) +
           " · " + formatGermanNumber(euros, 0) + " € brutto";
}

}  // namespace vantero
