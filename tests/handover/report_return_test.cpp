// The report return: calculation fingerprint, envelope and delivery record.
#include "handover/report_return.hpp"

#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "engine/energy/price_status.hpp"
#include "handover/exchange_envelope.hpp"
#include "handover/quote_costs.hpp"
#include "handover/quote_fixtures.hpp"
#include "handover/quote_roundtrip.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// The exact bytes matter, since the envelope records both their number and their digest.
const std::string kPdf = "%PDF-1.7\nBericht\n%%EOF\n";

// A project with a taken-over, confirmed quote.
Json pricedProject() {
    Json p = parseJson(R"({"schemaVersion": 28, "meta": {"projectNo": "P 7", "date": "2026-03-15"},
      "variant": {"name": "Süd"}, "system": {"moduleCount": 20}, "battery": {"enabled": false},
      "installer": {"name": "Alt"},
      "economics": {"invest": 1, "investBattery": 0, "investOther": 0, "opexFixed": 100, "priceBasis": "net"}})");
    test::QuoteSample sample;
    // Each line gives the net and the gross amount in cents, here with 19 percent between them:
    // 1000000 becomes 1190000 and 20000 becomes 23800. The price basis "net" selects the first
    // one.
    sample.lines = {{"pv", 1000000, 1190000}, {"other", 20000, 23800}};
    p = applyQuoteCosts(p, "p-17", test::quoteEnvelope(sample), Json(5000), "net");
    // Must come after the quote costs are applied, because a confirmation holds only for the costs
    // present at that moment.
    confirmPriceReview(p);
    return p;
}

class ReportReturn : public ::testing::Test {
protected:
    // Microseconds since 1970, equal to 2026-03-15 12:00 UTC and so to the instant given to the
    // envelope below. The members are set up in this order: the clock is in place before the
    // project is built, and the envelope needs the finished project.
    FixedClock clock{1773576000000000LL};
    ScopedClock scoped{clock};
    Json project = pricedProject();
    Json envelope = buildReportReturnEnvelope(project, kPdf, "2026-03-15T12:00:00.000Z");

    // The receipt that fits the envelope. Its reportSha256 is the digest of the whole envelope,
    // not that of the PDF.
    Json receipt() const {
        const Json& payload = envelope["payload"];
        return Json::object({{"id", "rc-1"},
                             {"quoteId", payload["quoteId"]},
                             {"offerId", payload["offerId"]},
                             {"offerRevision", payload["offerRevision"]},
                             {"reportSha256", envelope["sha256"]}});
    }
    // The lookup is const and cannot create the list, so a delivery has to be recorded before this
    // is called.
    const Json& deliveries() const { return project["quoteRoundtrip"]["deliveries"]; }
};

TEST_F(ReportReturn, EnvelopeCarriesTheQuoteAndTheReport) {
    // Validation returns the payload, so the values below come from an envelope whose kind and
    // digest were accepted.
    const Json& payload = validateExchangeEnvelope(envelope, kReportReturnKind);
    const Json& quote = project["quoteRoundtrip"]["active"]["quote"];
    EXPECT_EQ(payload["quoteId"], "ret-1");
    EXPECT_EQ(payload["quoteSha256"], quote["sha256"]);
    EXPECT_EQ(payload["source"], quote["payload"]["source"]);
    EXPECT_EQ(payload["offerId"], "off-1");
    EXPECT_EQ(payload["offerRevision"], 2);
    EXPECT_EQ(payload["instanceId"], "inst-1");
    EXPECT_EQ(payload["calculationSha256"], computeCalculationFingerprint(project));
    EXPECT_EQ(payload["priceBasis"], "net");
    // 10,000 € PV + (200 € other + 50 € further).
    EXPECT_EQ(payload["investmentCents"], 1025000);
    // The further costs are listed separately and are also contained in the total: 1000000 + 20000
    // + 5000 gives 1025000 cents.
    EXPECT_EQ(payload["additionalCents"], 5000);
    EXPECT_EQ(payload["pdf"]["name"], "Kundenbericht.pdf");
    EXPECT_EQ(payload["pdf"]["size"], static_cast<std::int64_t>(kPdf.size()));
    EXPECT_EQ(payload["pdf"]["sha256"], sha256Hex(kPdf));
    // The space in "P 7" becomes a hyphen, while the umlaut in the variant name stays.
    EXPECT_EQ(reportReturnFileName(project), "Vantero-Wirtschaftlichkeit-P-7-Süd-2026-03-15.vtreport.json");
}

TEST_F(ReportReturn, CalculationFingerprintSkipsBookkeepingOnly) {
    const std::string base = computeCalculationFingerprint(project);
    struct Case {
        const char* path;
        Json value;
        bool changes;
    };
    // The keys that do not count are bookkeeping, the quote section among them. An added handoff
    // does count here, although the technical fingerprint leaves it out.
    const Case cases[] = {
        {"installer", Json::object({{"name", "Neu GmbH"}}), false},
        {"revisionInfo", Json::object({{"id", 9}}), false},
        {"quoteRoundtrip", Json::object({{"version", 1}}), false},
        {"browserSettings", Json::object({{"a", 1}}), false},
        {"browserCatalog", Json::array(), false},
        {"economics", Json::object({{"invest", 2}}), true},
        {"meta", Json::object({{"projectNo", "P 8"}}), true},
        {"handoff", Json::object(), true},
    };
    for (const Case& c : cases) {
        Json changed = project;
        changed[c.path] = c.value;
        EXPECT_EQ(computeCalculationFingerprint(changed) != base, c.changes) << c.path;
    }
}

TEST_F(ReportReturn, DeliveriesOnePerReportAndWay) {
    recordReportDelivery(project, envelope);
    // The same report sent the same way adds no second entry. Recording changes only the quote
    // section, which the calculation fingerprint skips, so the envelope still fits the project.
    recordReportDelivery(project, envelope);
    ASSERT_EQ(deliveries().size(), 1u);
    EXPECT_EQ(deliveries()[0]["mode"], "file");
    EXPECT_FALSE(deliveries()[0].contains("receiptId"));
    EXPECT_EQ(deliveries()[0]["at"], "2026-03-15T12:00:00.000Z");
    EXPECT_EQ(deliveries()[0]["pdfSha256"], sha256Hex(kPdf));
    const Json r = receipt();
    // A receipt turns the way from "file" into "direct". The same report therefore gets a second
    // entry.
    recordReportDelivery(project, envelope, &r);
    ASSERT_EQ(deliveries().size(), 2u);
    EXPECT_EQ(deliveries()[1]["mode"], "direct");
    EXPECT_EQ(deliveries()[1]["receiptId"], "rc-1");
    EXPECT_EQ(deliveries()[1]["reportSha256"], envelope["sha256"]);
    validateQuoteRoundtrip(project);

    // Thirty others later the first is gone.
    for (int k = 0; k < 29; ++k) {
        // One millisecond is enough to change the instant in the envelope and with it the digest.
        // Without this step the reports would be equal and would not be added.
        clock.advanceMicros(1000);
        const Json other = buildReportReturnEnvelope(project, kPdf, formatUtcInstant(clock.nowMicros()));
        recordReportDelivery(project, other);
    }
    // Two entries and 29 more make 31, and the oldest is dropped to keep 30. The direct delivery
    // moves from position 1 to 0.
    ASSERT_EQ(deliveries().size(), 30u);
    EXPECT_EQ(deliveries()[0]["mode"], "direct");
    validateQuoteRoundtrip(project);
}

TEST_F(ReportReturn, RefusedDeliveriesRecordNothing) {
    // The change may alter the project, the receipt or both. Without withReceipt no receipt is
    // passed, so the call records a file delivery.
    struct Case {
        const char* name;
        std::function<void(Json& project, Json& receipt)> change;
        bool withReceipt;
        const char* sentence;
    };
    // Another quote digest has to be noticed separately, because the calculation fingerprint skips
    // the quote section and would stay the same. Changed bookkeeping alone is no reason to refuse.
    const Case cases[] = {
        {"another report digest", [](Json&, Json& r) { r["reportSha256"] = sha256Hex("x"); }, true,
         kReportReceiptMismatch},
        {"another offer revision", [](Json&, Json& r) { r["offerRevision"] = 3; }, true, kReportReceiptMismatch},
        {"no receipt object", [](Json&, Json& r) { r = Json::array(); }, true, kReportReceiptMismatch},
        {"planning changed", [](Json& p, Json&) { p["system"]["moduleCount"] = 21; }, false, kReportPlanningChanged},
        {"another quote active",
         [](Json& p, Json&) { p["quoteRoundtrip"]["active"]["quote"]["sha256"] = sha256Hex("q"); }, false,
         kReportPlanningChanged},
        {"only bookkeeping changed",
         [](Json& p, Json&) {
             p["installer"] = Json::object({{"name", "Neu"}});
             p["revisionInfo"] = Json::object({{"id", 4}});
         },
         false, ""},
    };
    for (const Case& c : cases) {
        Json p = project;
        Json r = receipt();
        c.change(p, r);
        // Read after the change and before the call, so a difference could only come from the
        // refused call. At this point the project has no delivery list yet, which jsonAt has to
        // cope with.
        const Json before = jsonAt(p["quoteRoundtrip"], "deliveries");
        EXPECT_EQ(sentenceOf([&] { recordReportDelivery(p, envelope, c.withReceipt ? &r : nullptr); }), c.sentence)
            << c.name;
        if (*c.sentence != '\0') {
            EXPECT_EQ(jsonAt(p["quoteRoundtrip"], "deliveries"), before) << c.name;
        }
    }
}

}  // namespace
}  // namespace vantero
