/*
 * Checks how a report presents a site: the text rows about its terrain, the blocks of the terrain
 * page and the finished PDF pages. gridTerrain supplies a synthetic height grid that the cases
 * place under planner.terrain, and contextFor wraps a project into the result record from which
 * the report context is made. The row and block tests compare strings directly. The page test
 * takes the longer path through ReportBuild, saves the document and reads it back with pdftotext,
 * so it also covers which page groups a project gets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "report_fixture.hpp"
#include "layout/terrain_grid.hpp"
#include "reports/pdf_document.hpp"
#include "reports/site_pages.hpp"
#include "reports/svg_text.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// An 11 × 7 grid 10 m apart rising eastwards by the given slope.
Json gridTerrain(double slopeDegrees, double base = 1234.5) {
    Json t = parseJson(R"({"mode":"grid","source":"DGM1","sourceDate":"2026-01-02","datum":"DHHN2016",
        "origin":[51.0,7.25],"accuracyM":0.2,"review":null})");
    Json east = Json::array(), north = Json::array(), heights = Json::array();
    for (int i = 0; i < 11; ++i) east.push_back(i * 10.0);
    for (int k = 0; k < 7; ++k) north.push_back(k * 10.0);
    // Metres gained per metre eastwards. At 5 degrees this is about 0.0875, so the easternmost
    // column, 100 m away, lies about 8.75 m above the base.
    const double rise = std::tan(slopeDegrees * std::numbers::pi / 180.0);
    for (int k = 0; k < 7; ++k) {
        Json row = Json::array();
        // The outer index is north and the inner one east, which is the order terrain heights are
        // stored in. Every row is the same, so the surface has no slope from north to south.
        for (int i = 0; i < 11; ++i) row.push_back(base + rise * i * 10.0);
        heights.push_back(row);
    }
    t["east"] = east;
    t["north"] = north;
    t["heights"] = heights;
    return t;
}

TEST(FixedText, CommaFreeDecimals) {
    struct Case {
        const char* name;
        double value;
        int decimals;
        const char* text;
    };
    // 0.25, 2.5 and -1.25 are exact in binary and therefore true ties. The expected texts round
    // them away from zero, where rounding to the even digit would give 0.2, 2 and -1.2.
    const Case cases[] = {{"two", 1234.5, 2, "1234.50"}, {"one", 0.004, 1, "0.0"}, {"half up", 0.25, 1, "0.3"},
                          {"none", 2.5, 0, "3"},         {"negative", -1.25, 1, "-1.3"}};
    for (const Case& c : cases) {
        std::string out;
        appendFixedText(out, c.value, c.decimals);
        EXPECT_EQ(out, c.text) << c.name;
    }
}

TEST(TerrainRows, WithoutAndWithTerrain) {
    // A null terrain still yields one row that says no heights exist, not an empty list.
    const auto none = terrainReportRows(parseJson(R"({"terrain":null})"));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].first, "Gelände");
    EXPECT_EQ(none[0].second, "Ebene Bezugsflächen; keine Höhendaten erfasst");

    Json planner = Json::object();
    // At 0.004 degrees the grid rises only about 7 mm over 100 m, which prints as 0,0° and must be
    // called "eben" instead of getting a direction.
    planner["terrain"] = gridTerrain(0.004);
    const auto rows = terrainReportRows(planner);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].second, "Trianguliertes Höhenraster · 11 × 7 Punkte");
    EXPECT_EQ(rows[1].second, "DGM1 · 02.01.2026");
    EXPECT_EQ(rows[2].second, "DHHN2016 · WGS84 51 / 7,25");
    // The grid carries no horizontalAccuracyM, and the row still prints a position accuracy, as
    // zero.
    EXPECT_EQ(rows[3].second, "Höhe ±0,20 m · Lage ±0,00 m");
    EXPECT_EQ(rows[4].second.substr(0, 12), "1.234,50 bis");
    // The length is taken from the string itself because the degree sign and the middle dot take
    // two bytes each in UTF-8, so counting characters by eye would cut too early.
    EXPECT_EQ(rows[5].second.substr(0, std::string("0,0° im Mittel · eben · lokal bis ").size()),
              "0,0° im Mittel · eben · lokal bis ");
    EXPECT_EQ(rows[6].second, "Offen / erneut prüfen");

    planner["terrain"] = gridTerrain(5.0);
    const auto sloped = terrainReportRows(planner);
    EXPECT_NE(sloped[5].second.find("° ab Nord, fallend"), std::string::npos) << sloped[5].second;
    EXPECT_THROW(terrainReportRows(parseJson(R"({"terrain":[1]})")), FormatError);
}

TEST(TerrainRows, ReviewedPlane) {
    // North 0 lies at 100 m and north 10 at 99 m, so the plane drops 1 m over 10 m towards north.
    // That gives atan(0.1), about 5,7°, and the direction 0,0°.
    Json plane = parseJson(R"({"version":1,"mode":"plane","source":"Vermessung","sourceDate":"2026-03-04",
        "datum":"NHN","origin":[51,7.5],"accuracyM":0.05,"horizontalAccuracyM":1234.5,
        "east":[0.0,10.0],"north":[0.0,10.0],"heights":[[100.0,100.0],[99.0,99.0]]})");
    // The stamp is computed from the finished record, so fields must be set before this step.
    // Changing the source further down leaves the old stamp in place, and the last row falls back
    // to "Offen / erneut prüfen".
    plane["review"] = computeTerrainStamp(plane);
    Json planner = Json::object();
    planner["terrain"] = plane;
    const auto rows = terrainReportRows(planner);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].second, "Vereinfachte geneigte Ebene · 2 × 2 Punkte");
    EXPECT_EQ(rows[2].second, "NHN · WGS84 51 / 7,5");
    EXPECT_EQ(rows[3].second, "Höhe ±0,05 m · Lage ±1.234,50 m");
    EXPECT_EQ(rows[4].second, "99,00 bis 100,00 m");
    EXPECT_EQ(rows[5].second, "5,7° im Mittel · 0,0° ab Nord, fallend · lokal bis 5,7°");
    EXPECT_EQ(rows[6].second, "Quelle, Höhenbezug, Genauigkeit und Abdeckung bestätigt");
    planner["terrain"]["source"] = "DGM1";
    EXPECT_EQ(terrainReportRows(planner)[6].second, "Offen / erneut prüfen");
}

ReportContext contextFor(Json project) {
    Json result = Json::object();
    result["project"] = std::move(project);
    return fontContext(result);
}

TEST(SitePages, PagesFollowTheProject) {
    struct Case {
        const char* name;
        const char* project;
        bool ground;
        bool terrain;
    };
    const Case cases[] = {
        {"rooftop without terrain", R"({"system":{"installationType":"rooftop"},"planner":{},"roof":null})", false,
         false},
        {"ground without terrain",
         R"({"system":{"installationType":"ground"},"groundSite":{"sourceKind":"survey"},"planner":{},"roof":null})",
         true, false},
        {"rooftop with terrain", R"({"system":{"installationType":"rooftop"},"planner":{},"roof":null})", false, true},
    };
    for (const Case& c : cases) {
        Json project = parseJson(c.project);
        if (c.terrain) project["planner"]["terrain"] = gridTerrain(1.0);
        ReportContext context = contextFor(project);
        ReportBuild build(context, {"Standort", "Vantero", "", ""});
        build.document();
        addSiteAndLayoutPages(build);
        // Without ground and terrain no heading may be recorded, and the case ends here before a
        // PDF is rendered.
        if (!c.ground && !c.terrain) {
            EXPECT_EQ(build.recordedHeadings().size(), 0u) << c.name;
            continue;
        }
        const std::string text = popplerOutput(savePdfDocument(build.document()), "pdftotext {} -");
        EXPECT_EQ(text.find("Grundstück und Nachweise") != std::string::npos, c.ground) << c.name;
        EXPECT_EQ(text.find("Gelände und Ertragsmodell") != std::string::npos, c.terrain) << c.name;
        // Each page group records one heading, so the count must equal the number of conditions
        // that hold.
        EXPECT_EQ(build.recordedHeadings().size(), (c.ground ? 1u : 0u) + (c.terrain ? 1u : 0u)) << c.name;
    }
}

TEST(SitePages, TableHeightRows) {
    // Only the first surface has table heights. An empty list and a missing one both produce no
    // table row, and the two heights stand in descending order so that the range has to be sorted
    // or searched for its ends.
    Json project = parseJson(R"({"system":{"installationType":"ground"},"planner":{},
        "roof":{"surfaces":[{"name":"Feld 1","tableCount":2,"tableHeights":[{"lowerEdgeElevationM":2.5},{"lowerEdgeElevationM":1.234}]},
                            {"name":"Feld 2","tableCount":1,"tableHeights":[]},
                            {"name":"Feld 3","tableCount":1}]}})");
    project["planner"]["terrain"] = gridTerrain(1.0);
    ReportContext context = contextFor(project);
    const auto blocks = terrainPageBlocks(context);
    ASSERT_EQ(blocks.size(), 6u);
    // The table is found by its position among the six blocks, so a block added before it shifts
    // this index.
    const BlockPtr& table = blocks[3];
    ASSERT_EQ(table->rows.size(), 1u);
    std::vector<std::string> texts;
    // Cell texts may sit at any depth below the cell block. The lambda calls itself, which needs
    // the named std::function captured by reference.
    const std::function<void(const BlockPtr&)> walk = [&](const BlockPtr& b) {
        if (b->kind == BlockKind::Text) texts.push_back(b->text);
        for (const BlockPtr& child : b->children) walk(child);
    };
    for (const BlockPtr& cell : table->rows[0]) walk(cell);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1,23 bis 2,50"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Feld 1"), texts.end());
}

}  // namespace
}  // namespace vantero
