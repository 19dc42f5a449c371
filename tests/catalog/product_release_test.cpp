/*
 * Checks when a product release holds and when a ZEREZ certificate counts, by the exact German
 * sentence given as the reason. Most cases start from a sample that passes, change one thing and
 * read the reason back, where no value means no objection. Whether a change comes before or after
 * samples::released matters: a later one can break the fingerprint, an earlier one is part of the
 * released data. A fixed clock at noon UTC on 15 March 2026, one hour behind local time, makes the
 * date limits exact to the second.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "catalog/product_release.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::instant;

// Turns "no objection" into an empty string, so a failed comparison prints readable text and
// tables can use "" for a pass.
std::string reasonOf(const std::optional<std::string>& reason) { return reason.value_or(""); }

// Every test runs under the fixed clock, as release dates are judged against the current day. The
// clock is declared first because the scope is built from it.
class ProductReleaseTest : public ::testing::Test {
protected:
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
};

// The second argument of checkProductRelease demands a central release. Without it a missing
// record is no objection; with it a missing record and a null one give the same reason.
TEST_F(ProductReleaseTest, WithoutReleaseRecordOnlyCentralReleaseRefuses) {
    const Json module = samples::moduleArticle();
    EXPECT_EQ(checkProductRelease(module), std::nullopt);
    EXPECT_EQ(reasonOf(checkProductRelease(module, true)), "Zentrale Produktfreigabe fehlt.");
    Json nulled = module;
    nulled["release"] = nullptr;
    EXPECT_EQ(reasonOf(checkProductRelease(nulled, true)), "Zentrale Produktfreigabe fehlt.");
}

TEST_F(ProductReleaseTest, ReleaseStatesGiveTheirReasons) {
    Json article = samples::released(samples::moduleArticle());
    EXPECT_EQ(checkProductRelease(article, true), std::nullopt);

    Json blocked = article;
    blocked["release"]["status"] = "blocked";
    blocked["release"]["reason"] = "Rückruf des Herstellers";
    // The stored reason is appended for a blocked product, whereas the draft below gives a fixed
    // sentence and leaves its own reason out.
    EXPECT_EQ(reasonOf(checkProductRelease(blocked)), "Produkt gesperrt: Rückruf des Herstellers");

    Json draft = article;
    draft["release"]["status"] = "draft";
    draft["release"]["reason"] = "Datenblatt fehlt";
    EXPECT_EQ(reasonOf(checkProductRelease(draft)), "Produktprüfung offen.");

    Json broken = article;
    // An array in place of the record is reported as damaged, unlike null, which counts as no
    // record.
    broken["release"] = Json::array();
    EXPECT_EQ(reasonOf(checkProductRelease(broken)), "Produktfreigabe beschädigt.");

    Json noReviewer = article;
    // A reviewer made of blanks counts as missing.
    noReviewer["release"]["reviewer"] = "   ";
    EXPECT_EQ(reasonOf(checkProductRelease(noReviewer)), "Prüfer fehlt.");
}

TEST_F(ProductReleaseTest, OnlyFingerprintFieldsVoidTheRelease) {
    const Json article = samples::released(samples::moduleArticle());
    const struct {
        const char* field;
        Json value;
        // True where changing the field after the release must make the check ask for a new
        // review.
        bool voids;
    } changes[] = {
        {"price", 99.0, false},  {"pricePending", false, false}, {"notes", "Lager B", false},
        {"unit", "Paket", false}, {"name", "Sonnwerk 400 Pro", true}, {"manufacturer", "Andere", true},
    };
    for (const auto& c : changes) {
        // Each case starts again from the released article, so one change cannot hide behind
        // another.
        Json changed = article;
        changed[c.field] = c.value;
        EXPECT_EQ(reasonOf(checkProductRelease(changed)),
                  c.voids ? "Produktdaten seit der Freigabe verändert. Erneut prüfen." : "")
            << c.field;
    }
    Json electrical = article;
    // A value nested in the electrical block counts as well, not just top-level fields.
    electrical["electrical"]["voc"] = 48.5;
    EXPECT_EQ(reasonOf(checkProductRelease(electrical)), "Produktdaten seit der Freigabe verändert. Erneut prüfen.");
}

TEST_F(ProductReleaseTest, ReleasedDataMustBeCompleteAndReviewed) {
    Json noMaker = samples::moduleArticle();
    // Emptied before the release is made, so the fingerprint fits the data and the check gets as
    // far as completeness. Emptied afterwards, it would be reported as a change since the release.
    noMaker["manufacturer"] = "";
    EXPECT_EQ(reasonOf(checkProductRelease(samples::released(noMaker))), "Produktdaten sind unvollständig.");

    Json unreviewed = samples::moduleArticle();
    // Set before the release for the same reason: the refusal must come from the missing
    // confirmation.
    unreviewed["electrical"]["reviewed"] = false;
    EXPECT_EQ(reasonOf(checkProductRelease(samples::released(unreviewed))),
              "Datenblattwerte und Quelle zuerst prüfen und bestätigen.");
}

// The registry record goes in before the release is made, so the release covers the article as it
// is checked.
Json registeredInverter() {
    Json inverter = samples::inverterArticle();
    inverter["registry"] = samples::registryRecord("HX-10");
    return samples::released(inverter);
}

TEST_F(ProductReleaseTest, RegisterModelMustMatchSku) {
    Json inverter = samples::inverterArticle();
    // The trailing blank is the whole difference. Model and SKU are compared as written, without
    // trimming.
    inverter["registry"] = samples::registryRecord("HX-10 ");
    EXPECT_EQ(reasonOf(checkProductRelease(samples::released(inverter))),
              "Modellbezeichnung und ZEREZ-Nachweis widersprechen sich.");
    EXPECT_EQ(checkProductRelease(registeredInverter()), std::nullopt);
}

TEST_F(ProductReleaseTest, RegisterCheckOnlyWhenAsked) {
    Json inverter = samples::inverterArticle();
    inverter["registry"] = samples::registryRecord("HX-10");
    inverter["registry"]["eligible"] = false;
    inverter = samples::released(inverter);  // eligible is outside the fingerprint
    // The third argument switches the register check on. The same article passes without it and is
    // refused with it, so a caller that relies on the certificate must ask for the check.
    EXPECT_EQ(checkProductRelease(inverter, true, false), std::nullopt);
    EXPECT_EQ(reasonOf(checkProductRelease(inverter, true, true)), "ZEREZ-Nachweis nicht für Vorschläge freigegeben.");
}

TEST_F(ProductReleaseTest, ReleaseDatedTomorrowIsRefused) {
    Json article = samples::released(samples::moduleArticle());
    // One day after the fixed date. Although the date is altered after the release was made, the
    // reason given is the future date and not changed product data.
    article["release"]["reviewedAt"] = "2026-03-16";
    EXPECT_EQ(reasonOf(checkProductRelease(article)), "Freigabe liegt in der Zukunft.");
}

// A test changes the record or moves the clock and calls reason() again; the certificate is
// checked afresh on each call.
class ZerezCertificateTest : public ::testing::Test {
protected:
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
    Json record = samples::registryRecord("HX-10");

    std::string reason() { return reasonOf(checkZerezCertificate(record)); }
};

TEST_F(ZerezCertificateTest, ValidRecordPasses) { EXPECT_EQ(reason(), ""); }

// The status is compared exactly: a trailing blank is enough to refuse it, and the sentence quotes
// the text as stored, blank included.
TEST_F(ZerezCertificateTest, StatusMustBeExactlyValid) {
    record["status"] = "Valid / Ongoing ";
    EXPECT_EQ(reason(), "ZEREZ-Zertifikat ist nicht gültig: Valid / Ongoing ");
    record["status"] = "Withdrawn";
    EXPECT_EQ(reason(), "ZEREZ-Zertifikat ist nicht gültig: Withdrawn");
}

TEST_F(ZerezCertificateTest, BrokenRecordGivesItsSentence) {
    record["zerezId"] = "123";
    EXPECT_EQ(reason(), "ZEREZ-ID ungültig.");
    // A plain string instead of an object is reported as missing or damaged before any single
    // field is looked at.
    EXPECT_EQ(reasonOf(checkZerezCertificate(Json("ZE-1"))), "ZEREZ-Nachweis fehlt oder ist beschädigt.");
}

TEST_F(ZerezCertificateTest, FetchTimeWindow) {
    // One sentence serves both ends of the window, too old and too far ahead. The string must
    // outlive the table, which keeps pointers to its text.
    const std::string stale = "ZEREZ-Datenstand älter als 30 Tage oder ungültig; Datenbestand aktualisieren.";
    const struct {
        const char* fetchedAt;
        const char* reason;
    } cases[] = {
        {"2026-03-15T12:04:00Z", ""},           // 4 minutes ahead
        {"2026-03-15T12:05:00Z", ""},           // exactly 300 s ahead
        {"2026-03-15T12:06:00Z", stale.c_str()},  // 6 minutes ahead
        {"2026-02-13T12:00:00Z", ""},           // exactly 30 days old
        {"2026-02-13T11:59:59Z", stale.c_str()},  // 30 days and a second
        {"2026-02-13T13:00:00+01:00", ""},      // the same 30 days with an offset
    };
    for (const auto& c : cases) {
        // Both limits belong to the window: 300 seconds ahead and 30 days back still pass, while
        // 30 days and one second do not. Times with an offset are compared as instants, so
        // 13:00+01:00 equals 12:00Z.
        record["fetchedAt"] = c.fetchedAt;
        EXPECT_EQ(reason(), c.reason) << c.fetchedAt;
    }
}

TEST_F(ZerezCertificateTest, ValidityEndsAtLocalMidnightAfterItsDay) {
    record["validityEndDate"] = "2026-03-15T00:00:00Z";
    EXPECT_EQ(reason(), "");
    // Local time is UTC+1: the 16th begins locally at 2026-03-15T23:00Z.
    clock.set(instant(2026, 3, 15, 22, 59, 59));
    record["fetchedAt"] = "2026-03-15T08:00:00Z";
    EXPECT_EQ(reason(), "");
    // Exactly local midnight is already expired, so the end of validity is an exclusive limit.
    clock.set(instant(2026, 3, 15, 23));
    EXPECT_EQ(reason(), "ZEREZ-Zertifikatszeitraum ist abgelaufen.");
}

TEST_F(ZerezCertificateTest, ValidityStart) {
    record["validityStartDate"] = "2026-03-16T00:00:00Z";
    EXPECT_EQ(reason(), "ZEREZ-Zertifikatszeitraum beginnt erst in der Zukunft.");
    // One second before the fixed noon, so validity has just begun.
    record["validityStartDate"] = "2026-03-15T11:59:59Z";
    EXPECT_EQ(reason(), "");
}

TEST_F(ZerezCertificateTest, DatesUpTo1950CountAsNotGiven) {
    record["validityStartDate"] = "1900-01-01T00:00:00Z";
    // An end in 1950 would have expired long ago but is ignored, as null is below. One day later,
    // 1951-01-01, the date counts and the certificate has expired.
    record["validityEndDate"] = "1950-12-31T00:00:00Z";
    EXPECT_EQ(reason(), "");
    record["validityEndDate"] = "1951-01-01T00:00:00Z";
    EXPECT_EQ(reason(), "ZEREZ-Zertifikatszeitraum ist abgelaufen.");
    record["validityEndDate"] = nullptr;
    EXPECT_EQ(reason(), "");
}

}  // namespace
}  // namespace vantero
