// The open points of a hand-over: which sources give which points, their
// order, and the "Offene Punkte" document.
#include "exports/open_points.hpp"

#include <gtest/gtest.h>

#include "export_fixtures.hpp"
#include "exports/document_builders.hpp"
#include "support/format_failure.hpp"
#include "technical_pdf_fixtures.hpp"

namespace vantero {
namespace {

using export_fixtures::materialList;
using export_fixtures::reseal;
using namespace technical_pdf_fixtures;
using testing_support::sentenceOf;

// Material list, section and report that give no point at all.
struct Quiet {
    Json list = materialList();
    Json section = handoff();
    Json report = Json::object();
    Quiet() {
        // Drops the manual position, which is the one with open data. EachSourceGivesItsPoints
        // later takes it from a fresh materialList() and adds it back.
        list["items"].erase(1);
        // The counts have to describe the items that are left: one automatic position and nothing
        // open.
        list["summary"] = Json::object({{"positions", 1}, {"automaticPositions", 1}, {"manualPositions", 0},
                                        {"openQuantities", 0}});
        // Renews the fingerprint after the edits. assembleOpenPoints refuses a list whose
        // fingerprint does not fit its content, so each change to a list that goes there needs
        // this call as its last step.
        reseal(list);
        // A site check that is still false gives a "site-" point with its key, so all of them are
        // ticked. Entries that are not boolean stay as they are.
        for (auto& [key, value] : section["site"].items())
            if (value.is_boolean()) value = true;
        // One product whose data sheet is attached, so it gives no point. Its productKey of 64
        // times 'b' comes back in the id of the data sheet point once the status turns to
        // "missing".
        section["datasheets"] = parseJson(R"({"selectionKey":")" + std::string(64, 'a') +
                                          R"(","checkedAt":"2025-03-02T08:30:00Z","products":[
            {"productKey":")" + std::string(64, 'b') + R"(","name":"SW 430","productId":"art-1","status":"attached",
             "reason":"","attachmentIds":["zaehler"],"positionIds":["module"]}]})");
    }
};

// Keeps the order of the points, so comparing the ids checks the sorting as well as the selection.
std::vector<std::string> idsOf(const std::vector<HandoverOpenPoint>& points) {
    std::vector<std::string> ids;
    for (const HandoverOpenPoint& p : points) ids.push_back(p.id);
    return ids;
}

TEST(OpenPoints, NothingOpenGivesNoPoint) {
    // The baseline for the next test: as this state gives no point, each point there stems from a
    // change made there.
    const Quiet quiet;
    EXPECT_TRUE(assembleOpenPoints(quiet.list, quiet.report, quiet.section).empty());
}

TEST(OpenPoints, EachSourceGivesItsPoints) {
    Quiet q;
    // Only "roof" becomes a point, as "planning-roof". The "cost" issue has the same severity but
    // is left out of the hand-over, and no "planning-cost" is expected below.
    q.report = parseJson(R"({"issues":[
        {"id":"cost","severity":"warning","title":"Preise offen","detail":"x"},
        {"id":"roof","severity":"warning","title":"Dachbelegung prüfen","detail":"Belegung übernehmen."}]})");
    // The manual position: open quantity, no article number, no manufacturer.
    Json item = materialList()["items"][1];
    // Two blanks count as a missing article number, so the point for it must still appear. This
    // single item gives three points: article number, quantity and manufacturer.
    item["articleNumber"] = "  ";
    q.list["items"].push_back(item);
    // The summary has to follow the added item: two positions, one of them manual and one open.
    // Only then is the list sealed again.
    q.list["summary"]["positions"] = 2;
    q.list["summary"]["manualPositions"] = 1;
    q.list["summary"]["openQuantities"] = 1;
    reseal(q.list);
    q.section["datasheets"]["products"][0]["status"] = "missing";
    // The reason is taken over as the detail text of the data sheet point.
    q.section["datasheets"]["products"][0]["reason"] = "Kein Datenblatt im Katalog hinterlegt.";
    q.section["attachments"] = Json::array();
    q.section["site"]["earthingChecked"] = false;
    // Points handed in by the caller are sorted in with the others and not appended. This one is
    // the only error and so comes first.
    const std::vector<HandoverOpenPoint> extra = {
        {"attachment-zaehler", "error", "Unterlagen", "Projektunterlage nicht verfügbar: zaehler.pdf", "Datei fehlt."}};

    // Among the warnings the areas run Planung, Stückliste, Unterlagen, and within Stückliste
    // "Artikelnummer fehlt" comes before "Menge offen". The infos then start again with Baustelle,
    // Stückliste, Unterlagen.
    const std::vector<HandoverOpenPoint> points = assembleOpenPoints(q.list, q.report, q.section, extra);
    // Errors, then warnings, then infos; inside by area and title.
    EXPECT_EQ(idsOf(points), (std::vector<std::string>{
                                 "attachment-zaehler", "planning-roof", "article-manual-1", "quantity-manual-1",
                                 "datasheet-" + std::string(64, 'b'), "site-earthingChecked",
                                 "manufacturer-manual-1", "attachments-empty"}));
    struct Case {
        std::size_t at;
        HandoverOpenPoint point;
    };
    // Index 0 is not repeated here, because that point is the extra one from above and its id is
    // already checked.
    const Case cases[] = {
        {1, {"planning-roof", "warning", "Planung", "Dachbelegung prüfen", "Belegung übernehmen."}},
        {2, {"article-manual-1", "warning", "Stückliste", "Artikelnummer fehlt: Kabelkanal",
             "Artikelnummer für eine eindeutige Zuordnung ergänzen."}},
        {3, {"quantity-manual-1", "warning", "Stückliste", "Menge offen: Kabelkanal",
             "Menge vor der Übergabe an Einkauf oder Fremdsystem festlegen."}},
        {4, {"datasheet-" + std::string(64, 'b'), "warning", "Unterlagen", "Datenblatt fehlt: SW 430",
             "Kein Datenblatt im Katalog hinterlegt."}},
        {5, {"site-earthingChecked", "info", "Baustelle", "Potentialausgleich geprüft - offen",
             "Im Baustellenblatt prüfen und anschließend markieren."}},
        {6, {"manufacturer-manual-1", "info", "Stückliste", "Hersteller offen: Kabelkanal",
             "Hersteller ist optional, erleichtert aber die Fremdsystem-Zuordnung."}},
        {7, {"attachments-empty", "info", "Unterlagen", "Keine Projektunterlagen zugeordnet",
             "Datenblätter, Fotos oder Netzbetreiber-Unterlagen bei Bedarf ergänzen."}},
    };
    // Comparing the JSON forms covers all fields that toJson writes in one step, and at() throws
    // instead of reading past the end if points are missing.
    for (const Case& c : cases) EXPECT_EQ(points.at(c.at).toJson(), c.point.toJson()) << c.at;
}

TEST(OpenPoints, SortOrder) {
    struct Case {
        const char* name;
        HandoverOpenPoint a, b;
        // The expected sign of compareOpenPoints(a, b): -1 when a comes first, 0 when neither
        // does.
        int sign;
    };
    // In the severity cases the areas are chosen to pull the other way, "Z" against "A", so they
    // pass only if severity decides first. Area and title are compared as one joined text: "Ab" +
    // "c" is "Abc" and comes before "A" + "bd", which is "Abd". Comparing the areas alone would
    // put "A" first. The last case differs in the id only, which takes no part in the order.
    const Case cases[] = {
        {"error before warning", {"", "error", "Z", "z", ""}, {"", "warning", "A", "a", ""}, -1},
        {"warning before info", {"", "warning", "Z", "", ""}, {"", "info", "A", "", ""}, -1},
        {"info before an unknown severity", {"", "info", "Z", "", ""}, {"", "critical", "A", "", ""}, -1},
        {"Planung before Stückliste", {"", "warning", "Planung", "Z", ""}, {"", "warning", "Stückliste", "A", ""}, -1},
        {"area and title without separator", {"", "info", "Ab", "c", ""}, {"", "info", "A", "bd", ""}, -1},
        {"equal keys", {"x", "info", "A", "b", ""}, {"y", "info", "A", "b", ""}, 0},
    };
    for (const Case& c : cases) {
        const int ab = compareOpenPoints(c.a, c.b);
        const int ba = compareOpenPoints(c.b, c.a);
        // Reduces the result to -1, 0 or 1, since only its sign matters.
        EXPECT_EQ((ab > 0) - (ab < 0), c.sign) << c.name;
        // Swapping the arguments has to flip the sign. A sort needs this, or the order would
        // depend on how the points came in.
        EXPECT_EQ((ba > 0) - (ba < 0), -c.sign) << c.name;
    }
}

TEST(OpenPoints, InvalidInputsPassTheirMessages) {
    const Quiet q;
    Json list = q.list;
    // Has the right length but does not belong to the content, and the list is deliberately not
    // sealed again.
    list["fingerprint"] = std::string(64, 'a');
    EXPECT_EQ(sentenceOf([&] { assembleOpenPoints(list, q.report, q.section); }),
              "Datenfingerabdruck stimmt nicht mit der Stückliste überein.");
    EXPECT_EQ(sentenceOf([&] { assembleOpenPoints(q.list, q.report, Json::array()); }), "Projektübergabe ungültig.");
    Json section = q.section;
    section["attachments"][0]["category"] = "rechnung";
    EXPECT_EQ(sentenceOf([&] { assembleOpenPoints(q.list, q.report, section); }), "Art der Projektunterlage ungültig.");
}

TEST(OpenPointsPdf, TilesTableAndNotes) {
    // The footer prints local time: 09:05 UTC on 7 March is 10:05 in Berlin, where summer time has
    // not yet begun. Without this the result would depend on the machine's time zone.
    const BerlinTime berlin;
    Json list = materialList();
    list["generatedAt"] = "2025-03-07T09:05:00Z";
    // One point for each known severity and one with an unknown severity, to see how the document
    // labels and counts that one.
    const Json points = openPointsToJson({{"a", "error", "Unterlagen", "Projektunterlage nicht verfügbar: a.pdf", "Datei fehlt."},
                                          {"b", "warning", "Stückliste", "Menge offen: Kabelkanal", "Menge festlegen."},
                                          {"c", "info", "Baustelle", "Zählerschrank geprüft - offen", "Markieren."},
                                          {"d", "critical", "Planung", "Sonderfall", "Prüfen."}});
    const std::string pdf = buildOpenPointsPdf(list, points, project(), fonts());
    ASSERT_EQ(pageCount(pdf), 1);
    const std::string text = pageText(pdf, 1);
    for (const char* part : {"Offene Punkte", "Automatisch zusammengestellte technische Prüfliste", "Projektkennung",
                             "Projektangabe", "2025-041 · PV Haus Berg", "Familie Berg", "Ausgangsplanung",
                             "Fehler", "zu klären", "Hinweise", "gesamt", "Status", "Bereich", "Erläuterung",
                             "Prüfen", "Menge offen: Kabelkanal", "Sonderfall",
                             "Diese Liste unterstützt die technische Prüfung.",
                             "OFFENE PUNKTE · KEINE PREISE · 07.03.2025, 10:05 Uhr"}) {
        EXPECT_TRUE(contains(text, part)) << part << "\n" << text;
    }
    EXPECT_TRUE(showsPageNumber(text, 1, 1));
    EXPECT_FALSE(contains(text, "Anschrift"));
    EXPECT_FALSE(contains(text, "critical"));
    // The unknown severity prints "Hinweis" and only "gesamt" counts it.
    const std::size_t row = text.find("Sonderfall");
    // Looks only at the part of the table line before the title, where the severity label stands.
    // A search over the whole page would prove nothing, because the tile "Hinweise" and the info
    // point's row contain "Hinweis" too.
    const std::size_t line = text.rfind('\n', row);
    EXPECT_TRUE(contains(text.substr(line, row - line), "Hinweis")) << text;

    // Without points a sentence takes the place of the table, so the column heading "Erläuterung"
    // must be gone as well.
    const std::string empty = pageText(buildOpenPointsPdf(list, Json::array(), project(), fonts()), 1);
    EXPECT_TRUE(contains(empty, "Für diesen Datenstand wurden keine offenen technischen Punkte erkannt.")) << empty;
    EXPECT_FALSE(contains(empty, "Erläuterung"));
}

}  // namespace
}  // namespace vantero
