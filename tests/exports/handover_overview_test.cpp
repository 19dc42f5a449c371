/*
 * Builds small project documents, runs them through deriveHandoverOverview and compares the German
 * sentences it returns. The tests take a fresh project, change it as plain JSON and derive again,
 * so an expectation belongs to the state of the project at that call. The handoff section is read
 * with readHandoffSection, edited as a copy and has an effect once it is stored back under
 * "handoff". The failure tests show that the bill of materials and the section fail separately: an
 * error in one leaves the sentence of the other intact.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document/clock.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handover_overview.hpp"
#include "handover/handover_positions.hpp"
#include "reports/adopted_layout_fixture.hpp"

namespace vantero {
namespace {

// Microseconds since the Unix epoch. The baseline's list and the overviews get this same instant,
// so time is no difference between them.
constexpr std::int64_t kNow = 1741600800000000LL;  // 2025-03-10T10:00:00Z

const Json& catalog() {
    static const Json c = Json::object({{"products", Json::array()}});
    return c;
}

Json extraRow(const std::string& id, double quantity) {
    return Json::object({{"id", id}, {"kind", "mounting"}, {"name", "Schiene"}, {"manufacturer", ""}, {"sku", "S-1"},
                         {"quantity", quantity}, {"unit", "Stück"}, {"notes", "je Reihe"}});
}

// Returns a new value on each call, so a test can change its copy freely. "materialExtras" is
// already an array for push_back, and there is no "handoff" key, which makes the section's
// defaults apply.
Json project() {
    return parseJson(R"({"meta": {"projectNo": "2025-041", "title": "PV Haus Berg", "customerName": "Familie Berg",
                                   "customerStreet": "Lindenweg 3", "customerCity": "Bonn"},
                         "materialExtras": []})");
}

TEST(HandoverOverview, SummarisesBaselineProfileAttachmentsAndChecks) {
    Json p = project();
    HandoverOverview overview = deriveHandoverOverview(p, catalog(), "p-17", kNow);
    EXPECT_EQ(overview.changesLine, "Noch keine Vergleichsbasis gespeichert");
    EXPECT_EQ(overview.profileLine, "CSV-Profil: Vollständig · 0 Unterlagen · 0/5 Baustellenprüfungen");
    EXPECT_TRUE(overview.positionsFailure.empty());
    // Positions exist although the catalog and the extra rows are empty, so the list also holds
    // rows derived from the plan itself.
    ASSERT_FALSE(overview.positions.empty());

    // A baseline of this plan, then one extra row: one change.
    p = recordHandoverBaseline(p, buildMaterialList(p, catalog(), kNow, "p-17"));
    // Must come after the baseline is recorded. Added earlier, the row would stand in both lists
    // and there would be no change to count.
    p["materialExtras"].push_back(extraRow("m-1", 4.0));
    // Read after recording the baseline, so that writing the section back below cannot drop
    // something the recording stored in it.
    Json section = readHandoffSection(p);
    section["csv"]["preset"] = "procurement";
    section["site"]["meterCabinetChecked"] = true;
    section["site"]["photosComplete"] = true;
    section["attachments"].push_back(Json::object({{"id", "a1"}, {"name", "Plan.pdf"}, {"path", "/x/Plan.pdf"},
                                                   {"category", "grid"}, {"sha256", sha256Hex("x")},
                                                   {"addedAt", "2025-03-02T08:30:00.000Z"}, {"size", 2560},
                                                   {"notes", ""}}));
    p["handoff"] = section;
    overview = deriveHandoverOverview(p, catalog(), "p-17", kNow);
    EXPECT_EQ(overview.changesLine, "1 Änderung seit der letzten Übergabe");
    EXPECT_EQ(overview.profileLine,
              "CSV-Profil: Einkauf / Warenwirtschaft · 1 Unterlage · 2/5 Baustellenprüfungen");
    // The size is rounded, not cut: 2560 bytes would otherwise read 2 KB. Of the digest, the first
    // 12 hex digits are shown.
    EXPECT_EQ(attachmentSubtitle(section["attachments"][0]), "Netzbetreiber-Unterlage · 3 KB · " +
                                                                 sha256Hex("x").substr(0, 12));

    // A baseline of another project id counts as none.
    overview = deriveHandoverOverview(p, catalog(), "p-99", kNow);
    EXPECT_EQ(overview.changesLine, "Noch keine Vergleichsbasis gespeichert");
}

// A list that cannot be built puts its sentence in both changesLine and positionsFailure, while
// the profile line keeps its normal counts.
TEST(HandoverOverview, ShowsTheSentenceOfAFailingBillOrList) {
    struct Case {
        const char* name;
        Json project;
        std::string expected;
        bool positionsFail;
    };
    Json badRow = project();
    badRow["materialExtras"].push_back(extraRow("m-1", 0.0));
    // Module tables adopted, then the roof made smaller.
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::withTable(test::southRoof("a", 30, 20, "ground", 20), 4, 2));
    Json stale = testing_support::adoptPlanner(planner);
    stale["meta"] = project()["meta"];
    // The planner's roof shrinks from 30 to 20 with the same 4 by 2 table, and adoption is not run
    // again. The adopted surfaces therefore still describe the old roof.
    stale["planner"]["roofs"][0] = test::withTable(test::southRoof("a", 20, 20, "ground", 20), 4, 2);
    Json tooMany = project();
    // Ids m-0 to m-300 are distinct and the quantity is valid, so the limit of 300 is the one rule
    // broken.
    for (int i = 0; i < 301; ++i) tooMany["materialExtras"].push_back(extraRow("m-" + std::to_string(i), 1.0));
    const Case cases[] = {
        {"bad extras row", badRow, "Materialmenge: gültige Zahl von 0,001 bis 1.000.000 erforderlich.", true},
        {"stale layout", stale,
         "Dachbelegung und übernommene Anlagenflächen stimmen nicht überein. Belegung erneut übernehmen.", true},
        {"301 extra rows", tooMany, "Höchstens 300 zusätzliche Materialpositionen.", true},
    };
    for (const Case& c : cases) {
        const HandoverOverview overview = deriveHandoverOverview(c.project, catalog(), "p-17", kNow);
        EXPECT_EQ(overview.changesLine, c.expected) << c.name;
        EXPECT_EQ(overview.positionsFailure, c.positionsFail ? c.expected : "") << c.name;
        EXPECT_EQ(overview.profileLine, "CSV-Profil: Vollständig · 0 Unterlagen · 0/5 Baustellenprüfungen") << c.name;
    }
}

TEST(HandoverOverview, ARefusedStoredSectionIsSaidInsteadOfTheDefaultCounts) {
    struct Case {
        const char* name;
        // Breaks one thing in an otherwise valid section, so the expected sentence has a single
        // cause.
        std::function<void(Json& section)> change;
        std::string expected;
    };
    const Json attachment = Json::object({{"id", "a1"}, {"name", "Plan.pdf"}, {"path", "/x/Plan.pdf"},
                                          {"category", "grid"}, {"sha256", sha256Hex("x")},
                                          {"addedAt", "2025-03-02T08:30:00.000Z"}, {"size", 2560}, {"notes", ""}});
    const Case cases[] = {
        {"a site check stored as text", [](Json& s) { s["site"]["photosComplete"] = "true"; },
         "Baustellenprüfung „Erforderliche Fotos vollständig“ ungültig."},
        {"an attachment without a digest", [](Json& s) { s["attachments"][0]["sha256"] = "abc"; },
         "Prüfsumme der Projektunterlage ungültig."},
        {"one attachment twice", [](Json& s) { s["attachments"].push_back(s["attachments"][0]); },
         "Projektunterlagen benötigen eindeutige Kennungen."},
    };
    for (const Case& c : cases) {
        Json p = project();
        Json section = readHandoffSection(p);
        section["attachments"].push_back(attachment);
        section["site"]["meterCabinetChecked"] = true;
        // Runs after the attachment is added, because two of the cases index attachments[0].
        c.change(section);
        p["handoff"] = section;
        const HandoverOverview overview = deriveHandoverOverview(p, catalog(), "p-17", kNow);
        EXPECT_EQ(overview.sectionFailure, c.expected) << c.name;
        EXPECT_EQ(overview.profileLine, c.expected) << c.name;
        // The bill of materials does not read the section.
        EXPECT_EQ(overview.changesLine, "Noch keine Vergleichsbasis gespeichert") << c.name;
    }
}

TEST(HandoverOverview, PositionTexts) {
    Json position = Json::object({{"id", "m-1"}, {"kind", "Montage"}, {"manufacturer", ""}, {"sku", "S-1"},
                                  {"quantity", 1234.5}, {"unit", "m"}});
    // The empty manufacturer is skipped together with its separator.
    EXPECT_EQ(positionSubtitle(position), "Montage · S-1");
    EXPECT_EQ(positionQuantity(position), "1.234,5 m");
    EXPECT_TRUE(isExtraMaterialPosition(position));
    // A null quantity means not yet known and gets its own words instead of a zero.
    position["quantity"] = nullptr;
    position["id"] = "auto-module";
    EXPECT_EQ(positionQuantity(position), "Menge offen");
    EXPECT_FALSE(isExtraMaterialPosition(position));
    // Unknown and empty presets fall back to the label of "custom".
    for (const char* preset : {"custom", "weird", ""}) EXPECT_EQ(csvPresetShortLabel(Json(preset)), "Benutzerdefiniert");
    EXPECT_EQ(csvPresetShortLabel(Json("compact")), "Kompakt");
}

}  // namespace
}  // namespace vantero
