/*
 * Checks the quote section stored in a project: the default used when it is absent, the sentence
 * that refuses each damaged value, the lookup of export records, and whether the active quote
 * still matches the planning. The validation cases start from one complete project assembled by
 * small builders, and each case damages a new copy at a single path. The fingerprint tests use a
 * separate planning document and compare digests before and after an edit. The last two tests join
 * both by placing the quote section in the planning document and overwriting its stored digests.
 */
#include <gtest/gtest.h>

#include "engine/energy/price_status.hpp"
#include "exchange_fixtures.hpp"
#include "handover/exchange_envelope.hpp"
#include "handover/quote_roundtrip.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Builds on the shared planning reference and adds the two fields an export record needs beyond
// it. The digest only has to be well formed, so the hash of a short word is enough.
Json exportRecord(const std::string& exportId) {
    Json record = exchange_fixtures::planningReference();
    record["exportId"] = exportId;
    record["technicalSha256"] = sha256Hex("technik");
    return record;
}

// Each digest comes from a different letter, so they are all well formed and distinct. The cases
// below damage one field at a time; a null receipt number is accepted even with the mode "direct".
Json delivery() {
    return Json::object({{"quoteSha256", sha256Hex("q")},
                         {"calculationSha256", sha256Hex("c")},
                         {"reportSha256", sha256Hex("r")},
                         {"pdfSha256", sha256Hex("p")},
                         {"mode", "direct"},
                         {"at", "2025-03-05T10:00:00.000Z"},
                         {"receiptId", "rc-1"}});
}

// Every list holds at least one entry, so paths such as quoteRoundtrip.exports.0 lead to an
// existing record that a case can damage.
Json project() {
    Json section = defaultQuoteRoundtrip();
    section["exports"].push_back(exportRecord("exp-1"));
    section["history"].push_back(Json::object({{"economics", Json::object()}, {"active", nullptr}}));
    section["deliveries"] = Json::array({delivery()});
    // These two digests have nothing to do with the surrounding project. Validation still accepts
    // them, because it checks their form; comparing them with the planning is the task of
    // isActiveQuoteCurrent.
    section["active"] = Json::object(
        {{"quote", exchange_fixtures::envelope(exchange_fixtures::quotePayload(), kQuoteReturnKind)},
         {"additionalCents", 25000},
         {"technicalSha256", sha256Hex("t")},
         {"costSha256", sha256Hex("k")}});
    return Json::object({{"schemaVersion", 28}, {"quoteRoundtrip", section}});
}

// Gives the sentence of the refusal, or an empty text when validation passes.
std::string check(const Json& p) {
    return sentenceOf([&] { validateQuoteRoundtrip(p); });
}

TEST(QuoteRoundtrip, DefaultAndReading) {
    // Version 20 is below the required 28 but passes, because the version rule applies only to a
    // project that has a quote section.
    const Json bare = Json::object({{"schemaVersion", 20}});
    EXPECT_EQ(writeJson(readQuoteRoundtrip(bare)), R"({"version":1,"exports":[],"history":[]})");
    EXPECT_FALSE(bare.contains("quoteRoundtrip"));
    EXPECT_EQ(check(bare), "");
    const Json p = project();
    // Comparing addresses shows that a stored section is returned by reference and not as a copy.
    // The default above is returned without being inserted into the project.
    EXPECT_EQ(&readQuoteRoundtrip(p), &p["quoteRoundtrip"]);
    EXPECT_EQ(check(p), "");
}

TEST(QuoteRoundtrip, RulesInOrder) {
    // The three lists hold more entries than allowed. In the delivery list every entry is valid in
    // itself, so only the count can be the reason for the refusal.
    Json exports31 = Json::array();
    for (int k = 0; k < 31; ++k) exports31.push_back(exportRecord(std::string("exp-").append(std::to_string(k))));
    Json history11 = Json::array();
    for (int k = 0; k < 11; ++k) history11.push_back(Json::object());
    Json deliveries31 = Json::array();
    for (int k = 0; k < 31; ++k) deliveries31.push_back(delivery());
    Json noEdition = exportRecord("exp-2");
    noEdition.erase("edition");
    Json noExportId = exportRecord("exp-2");
    noExportId.erase("exportId");
    // An additional aerialSource does not make a record invalid, unlike the missing edition or
    // export number above.
    Json withAerial = exportRecord("exp-2");
    withAerial["aerialSource"] = Json::object({{"id", "dop"}});

    // The path uses dots, with numbers as list positions. The value replaces what stands there,
    // and an empty sentence means that the project must still be accepted.
    struct Case {
        const char* path;
        Json value;
        const char* sentence;
    };
    // Several values sit right beside a rule: the text "29" is no number, 1000000001 is one cent
    // above one billion, and 64 times G has the length of a digest but no hex digits. Setting
    // payload.confirmed to false leaves the envelope digest as it was, so the case is reported as
    // a damaged file and not as a wrong field.
    const Case cases[] = {
        {"schemaVersion", 27, "Angebotsrückweg benötigt Projektformat 28."},
        {"schemaVersion", "29", "Angebotsrückweg benötigt Projektformat 28."},
        {"quoteRoundtrip.version", 2, "Angebotsrückweg benötigt Projektformat 28."},
        {"quoteRoundtrip.history", nullptr, "Angebotsverlauf ist ungültig."},
        {"quoteRoundtrip.history", history11, "Angebotsverlauf ist ungültig."},
        {"quoteRoundtrip.exports", exports31, "Angebotsverlauf ist ungültig."},
        {"quoteRoundtrip.exports.0", noEdition, "Unzulässige Ausgabe."},
        {"quoteRoundtrip.exports.0", noExportId, "Exportkennung fehlt oder ist ungültig."},
        {"quoteRoundtrip.exports.0", withAerial, ""},
        {"quoteRoundtrip.exports.0.technicalSha256", "", "Technischer Planungsstand: Prüfsumme ungültig."},
        {"quoteRoundtrip.deliveries", deliveries31, "Berichtsverlauf ist ungültig."},
        {"quoteRoundtrip.deliveries", Json::object(), "Berichtsverlauf ist ungültig."},
        {"quoteRoundtrip.deliveries.0.reportSha256", 1, "Bericht: Prüfsumme ungültig."},
        {"quoteRoundtrip.deliveries.0.mode", "mail", "Berichtsweg ist ungültig."},
        {"quoteRoundtrip.deliveries.0.at", "2025-03-05T10:00:00+01:00", "UTC-Zeitpunkt erforderlich."},
        {"quoteRoundtrip.deliveries.0.receiptId", nullptr, ""},
        {"quoteRoundtrip.active", "ret-5", "Aktives Angebot: Objekt erwartet."},
        {"quoteRoundtrip.active.quote.version", 2, "Unbekanntes Austauschformat oder nicht unterstützte Version."},
        {"quoteRoundtrip.active.quote.payload.confirmed", false,
         "Die Austauschdatei wurde verändert oder ist beschädigt."},
        {"quoteRoundtrip.active.additionalCents", 1000000001, "Weitere Anlagenkosten: gültige ganze Zahl erforderlich."},
        {"quoteRoundtrip.active.technicalSha256", nullptr, "Technischer Planungsstand: Prüfsumme ungültig."},
        {"quoteRoundtrip.active.costSha256", std::string(64, 'G'), "Kostenstand: Prüfsumme ungültig."},
        {"quoteRoundtrip.active", nullptr, ""},
    };
    for (const Case& c : cases) {
        // A new project for each case keeps one damaged value from hiding the next.
        Json p = project();
        setValueAtPath(p, c.path, c.value);
        EXPECT_EQ(check(p), c.sentence) << c.path;
    }
    // The delivery list may be absent, whereas an object in its place is refused above.
    Json noDeliveries = project();
    noDeliveries["quoteRoundtrip"].erase("deliveries");
    EXPECT_EQ(check(noDeliveries), "");
}

TEST(QuoteRoundtrip, FindsExportRecords) {
    Json section = project()["quoteRoundtrip"];
    section["exports"].push_back(exportRecord("exp-2"));
    // Two records share the number exp-2 and only the later one gets another variant. Finding
    // "p-17" therefore proves that the first match wins.
    section["exports"].push_back(exportRecord("exp-2"));
    section["exports"][2]["variantId"] = "v-zweit";
    const Json* found = findExportRecord(section, "exp-2");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((*found)["variantId"], "p-17");
    EXPECT_EQ(findExportRecord(section, "exp-9"), nullptr);
}

// Costs and technical values stand side by side in the same objects, for example usableKwh next to
// invest-like fields elsewhere, so the fingerprint has to drop single fields and not just whole
// sections.
Json technicalProject() {
    return parseJson(R"({
      "schemaVersion": 29, "meta": {"title": "Haus Berg"},
      "system": {"moduleCount": 20, "electricalYield": {"optimizer": {"enabled": true, "unitCost": 45, "accessoryCost": 100,
                 "priceSource": "Liste 2025", "moduleKeys": ["a"]}}},
      "battery": {"usableKwh": 10},
      "economics": {"invest": 18000, "fullFeedIn": false, "electricityPrice": 38},
      "offerItems": [{"name": "Montage"}], "installer": {"name": "Solar Berg", "street": "Hauptstr. 1"},
      "groundPark": {"enabled": false, "costs": {"connectionInvest": 50000}, "market": {"storage": {"invest": 9, "kwh": 500}}},
      "ggv": {"enabled": true, "setupCost": 900, "localPriceCt": 27, "units": []},
      "phaseComparison": {"singlePhaseInvest": 1, "threePhaseInvest": 2, "chosen": "three"},
      "embeddedFiles": {}, "handoff": {}, "siteSurveys": [], "revisionInfo": {"id": 3}
    })");
}

TEST(TechnicalFingerprint, LeavesOutCostsAndBookkeeping) {
    const Json base = technicalProject();
    const std::string print = computeTechnicalFingerprint(base);
    EXPECT_EQ(print.size(), 64u);
    // The expected digest is taken from the planning written out as it should remain. Whole
    // sections such as offerItems and installer are gone, optimizer keeps only enabled and
    // moduleKeys, and unpaidExport appears as null although the project does not have it.
    EXPECT_EQ(print, payloadDigest(parseJson(R"({
      "meta": {"title": "Haus Berg"},
      "system": {"moduleCount": 20, "electricalYield": {"optimizer": {"enabled": true, "moduleKeys": ["a"]}}},
      "battery": {"usableKwh": 10},
      "economics": {"fullFeedIn": false, "unpaidExport": null},
      "groundPark": {"enabled": false, "market": {"storage": {"kwh": 500}}},
      "ggv": {"enabled": true, "units": []},
      "phaseComparison": {"chosen": "three"}})")));

    const char* unchanged[] = {"economics.invest",         "economics.electricityPrice",
                               "offerItems.0.name",        "installer.street",
                               "groundPark.costs.connectionInvest", "system.electricalYield.optimizer.unitCost",
                               "ggv.localPriceCt",         "revisionInfo.id",
                               "phaseComparison.singlePhaseInvest", "groundPark.market.storage.invest"};
    for (const char* path : unchanged) {
        Json p = base;
        setValueAtPath(p, path, 12345);
        EXPECT_EQ(computeTechnicalFingerprint(p), print) << path;
    }
    const char* changed[] = {"system.moduleCount", "battery.usableKwh", "economics.fullFeedIn", "ggv.enabled",
                             "groundPark.market.storage.kwh"};
    for (const char* path : changed) {
        Json p = base;
        // The number also replaces booleans such as ggv.enabled. That is enough here, since any
        // other value at a kept path has to give another digest.
        setValueAtPath(p, path, 12345);
        EXPECT_NE(computeTechnicalFingerprint(p), print) << path;
    }
    Json unpaid = base;
    unpaid["economics"]["unpaidExport"] = true;
    EXPECT_NE(computeTechnicalFingerprint(unpaid), print);
    // A null draft counts the same as no draft, while a draft with content changes the digest.
    Json nullDraft = base;
    nullDraft["catalogDraft"] = nullptr;
    EXPECT_EQ(computeTechnicalFingerprint(nullDraft), print);
    Json draft = base;
    draft["catalogDraft"] = Json::object({{"moduleId", "art-2"}});
    EXPECT_NE(computeTechnicalFingerprint(draft), print);
    EXPECT_EQ(base, technicalProject());  // the project itself is not changed
}

TEST(QuoteRoundtrip, ActiveQuoteIsStaleOnceTheTechnicsChange) {
    Json p = technicalProject();
    // Without a quote section there is no active quote, so the answer is false and not an error.
    EXPECT_FALSE(isActiveQuoteCurrent(p));
    p["quoteRoundtrip"] = project()["quoteRoundtrip"];
    p["quoteRoundtrip"]["active"]["technicalSha256"] = sha256Hex("anders");
    EXPECT_FALSE(isActiveQuoteCurrent(p));
}

// Needs the cost fingerprint and the price review of the economics inputs.
TEST(QuoteRoundtrip, ActiveQuoteIsCurrentOnlyWithConfirmedPrices) {
    Json p = technicalProject();
    p["quoteRoundtrip"] = project()["quoteRoundtrip"];
    // Both digests are taken from the project itself, so the price review is the only condition
    // left open.
    p["quoteRoundtrip"]["active"]["technicalSha256"] = computeTechnicalFingerprint(p);
    p["quoteRoundtrip"]["active"]["costSha256"] = computeCostFingerprint(p);
    p["economics"]["priceReview"] = "";
    EXPECT_FALSE(isActiveQuoteCurrent(p));
    // The review stores the cost digest it was given for, which ties the confirmation to exactly
    // these costs.
    p["economics"]["priceReview"] = computeCostFingerprint(p);
    EXPECT_EQ(isActiveQuoteCurrent(p), arePricesConfirmed(p));
    // The investment is not part of the technical fingerprint, so this edit makes the quote
    // outdated through the costs alone.
    p["economics"]["invest"] = 19000;
    EXPECT_FALSE(isActiveQuoteCurrent(p));
}

}  // namespace
}  // namespace vantero
