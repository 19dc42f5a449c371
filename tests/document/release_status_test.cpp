/*
 * Checks which release records validateReleaseStatus accepts and which sentence it gives for the
 * rest. The fixture fixes the clock and holds one valid record; a test changes the record or the
 * clock and then looks at the resulting sentence, which is empty when the record passes.
 */
#include <string>

#include <gtest/gtest.h>

#include "document/release_status.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

class ReleaseStatusTest : public ::testing::Test {
protected:
    FixedClock clock{samples::kNow, 3600};
    // Takes the clock above, so it has to be declared after it: members are built in this order
    // and destroyed in reverse.
    ScopedClock scoped{clock};
    Json release = parseJson(R"({"status": "released", "reviewer": "A. Prüfer", "reviewedAt": "2026-03-15",
      "documentVersion": "Rev. 3", "reason": "", "revision": 4, "fingerprint": "ab12"})");

    std::string sentence() { return sentenceOf([&] { validateReleaseStatus(release); }); }
};

TEST_F(ReleaseStatusTest, ReleasedToday) { EXPECT_EQ(sentence(), ""); }

TEST_F(ReleaseStatusTest, TodayIsTheLocalDate) {
    // 23:30 UTC on the 15th is already the 16th at UTC+1.
    clock.set(samples::instant(2026, 3, 15, 23, 30));
    // Passes only because the clock was moved: at the fixture's starting time the table below
    // refuses the same date as lying in the future.
    release["reviewedAt"] = "2026-03-16";
    EXPECT_EQ(sentence(), "");
}

TEST_F(ReleaseStatusTest, BrokenRecords) {
    // The overlong texts are one character past their limits of 1,500 and 100,000. Blanks and a
    // tab count as no reviewer.
    const struct {
        const char* key;
        Json value;  // null erases the key
        const char* sentence;
    } cases[] = {
        {"status", "frei", "Freigabestatus ungültig."},
        {"status", nullptr, "Freigabestatus ungültig."},
        {"reviewer", std::string(1501, 'x'), "Prüfer der Freigabe: Text mit höchstens 1.500 Zeichen erforderlich."},
        {"reviewedAt", 20260315, "Freigabedatum: Text erforderlich."},
        {"reason", false, "Begründung der Freigabe: Text erforderlich."},
        {"revision", 0, "Produktrevision: gültige Zahl von 1 bis 1.000.000.000 erforderlich."},
        {"revision", 1.5, "Produktrevision: gültige Zahl von 1 bis 1.000.000.000 erforderlich."},
        {"revision", nullptr, "Produktrevision: gültige Zahl von 1 bis 1.000.000.000 erforderlich."},
        {"reviewer", " \t ", "Prüfer fehlt."},
        {"reviewer", nullptr, "Prüfer fehlt."},
        {"documentVersion", "", "Datenblattstand fehlt."},
        {"reviewedAt", "", "Freigabedatum: gültiges Datum erforderlich."},
        {"reviewedAt", "2026-02-30", "Freigabedatum: gültiges Datum erforderlich."},
        {"reviewedAt", "2026-03-16", "Freigabe liegt in der Zukunft."},
        {"fingerprint", nullptr, "Prüfumfang: Text mit höchstens 100.000 Zeichen erforderlich."},
        {"fingerprint", std::string(100001, 'a'), "Prüfumfang: Text mit höchstens 100.000 Zeichen erforderlich."},
    };
    const Json original = release;
    for (const auto& c : cases) {
        // Starts each case from the valid record, so faults do not pile up.
        release = original;
        if (c.value.is_null()) {
            release.erase(c.key);
        } else {
            release[c.key] = c.value;
        }
        EXPECT_EQ(sentence(), c.sentence) << c.key;
    }
}

TEST_F(ReleaseStatusTest, UnreleasedRecordsNeedNoEvidence) {
    for (const char* status : {"draft", "blocked"}) {
        // Replaces the whole record: reviewer, document version and fingerprint are gone and the
        // review date lies in the future, yet neither status is refused for it.
        release = {{"status", status}, {"revision", 1}, {"reviewedAt", "2030-01-01"}};
        EXPECT_EQ(sentence(), "") << status;
    }
}

TEST_F(ReleaseStatusTest, LabelledFormAgrees) {
    release["reviewer"] = "";
    // The label does not enter this sentence; a missing reviewer reads the same in both forms.
    EXPECT_EQ(sentenceOf([&] { validateReleaseStatus(release, "Freigabe"); }), "Prüfer fehlt.");
}

}  // namespace
}  // namespace vantero
