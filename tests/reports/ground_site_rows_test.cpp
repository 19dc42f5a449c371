/*
 * Checks how a ground-mounted project is turned into label and value rows for the report. Each
 * test starts from a fresh groundProject(), edits parts of the JSON and compares the rows by
 * position. The order is part of the contract: the kind of plant, any tracker rows, the four site
 * rows, then one row per obstacle. A new row in the middle shifts every index after it.
 */
#include <gtest/gtest.h>

#include "reports/ground_site_rows.hpp"

namespace vantero {
namespace {

Json groundProject() {
    return parseJson(R"({"system":{"installationType":"ground"},
        "groundSite":{"sourceKind":"survey","source":"Aufmaß Müller","sourceDate":"2026-03-01",
                      "useReference":"Pachtvertrag","gridReference":"NB-17"},
        "planner":{"roofs":[{"name":"Feld 1","lowerEdgeM":0.8}],"obstacles":[]}})");
}

TEST(GroundSiteRows, FixedRackingGivesFiveRows) {
    const auto rows = groundSiteReportRows(groundProject());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], ReportRow("Anlagenart", "Freiflächenanlage · feste Aufständerung"));
    EXPECT_EQ(rows[1], ReportRow("Flächendaten", "Vermessung · Aufmaß Müller · Stand: 01.03.2026"));
    EXPECT_EQ(rows[2].first, "Grenzen und Ausschlussflächen");
    EXPECT_EQ(rows[2].second, "Offen / erneut prüfen");
    EXPECT_EQ(rows[3], ReportRow("Eigentum / Nutzung", "Pachtvertrag · Offen / erneut prüfen"));
    EXPECT_EQ(rows[4], ReportRow("Anschlussauskunft", "NB-17 · Offen / erneut prüfen"));
    // A fixed field without farming data yields no rows at all from the two special builders,
    // rather than rows with empty values.
    EXPECT_TRUE(agriPvReportRows(groundProject()).empty());
    EXPECT_TRUE(trackerReportRows(groundProject()).empty());
}

TEST(GroundSiteRows, TrackersComeAfterTheKind) {
    Json project = groundProject();
    project["planner"]["roofs"] = parseJson(R"([
        {"name":"Feld 1","lowerEdgeM":0.8,"tracker":{"enabled":true,"maxAngle":60.0,"backtrack":true,"source":"Datenblatt"}},
        {"name":"Feld 2","lowerEdgeM":1,"tracker":{"enabled":true,"maxAngle":45,"backtrack":false,"source":""}},
        {"name":"Feld 3","tracker":{"enabled":false}}])");
    const auto rows = groundSiteReportRows(project);
    // Eight rows are the kind, two trackers, the tracker model and four site rows. Feld 3 has its
    // tracker disabled and adds none.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].second, "Freiflächenanlage · Tracker");
    EXPECT_EQ(rows[1], ReportRow("Tracker · Feld 1", "Nord-Süd-Achse · ±60° · Backtracking ja · "
                                                     "Mindestbodenfreiheit 0,8 m · Quelle: Datenblatt"));
    // An empty source keeps its label with nothing behind it.
    EXPECT_EQ(rows[2], ReportRow("Tracker · Feld 2", "Nord-Süd-Achse · ±45° · Backtracking nein · "
                                                     "Mindestbodenfreiheit 1 m · Quelle: "));
    EXPECT_EQ(rows[3].first, "Trackermodell");
    EXPECT_EQ(rows[4].first, "Flächendaten");
}

TEST(GroundSiteRows, ObstacleRows) {
    Json project = groundProject();
    project["groundSite"]["sourceKind"] = "was anderes";
    project["planner"]["obstacles"] = parseJson(R"([
        {"polygon":[]},
        {"name":"Weg","groundRole":"agriAccess","dataSource":"","sourceDate":""},
        {"name":"Tor","groundRole":"access","dataSource":"Luftbild","sourceDate":"2025-01-01"}])");
    const auto rows = groundSiteReportRows(project);
    // Five base rows plus three obstacles. The unnamed obstacle has no source keys and takes
    // source and date from the site. For "Weg" the source is present but empty, so that part is
    // left out, while its empty date still falls back to 01.03.2026.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1].second, "Herkunft noch prüfen · Aufmaß Müller · Stand: 01.03.2026");
    EXPECT_EQ(rows[5], ReportRow("Ausschlussfläche", "Ohne Bezeichnung · Aufmaß Müller · 01.03.2026"));
    EXPECT_EQ(rows[6], ReportRow("Landwirtschaftlicher Fahrweg", "Weg · 01.03.2026"));
    EXPECT_EQ(rows[7], ReportRow("Zufahrt", "Tor · Luftbild · 01.01.2025"));
}

}  // namespace
}  // namespace vantero
