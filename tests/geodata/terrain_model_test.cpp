// The terrain grid CSV, the even slope around all areas, and the terrain
// dialog's state: check, review tick, reset on every edit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "document/terrain_review.hpp"
#include "geodata/terrain_csv_fixture.hpp"
#include "geodata/terrain_dialog_state.hpp"
#include "geodata/terrain_model.hpp"
#include "layout/geo_fixture.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/terrain_grid.hpp"
#include "layout/terrain_statistics.hpp"
#include "planner/area_from_dimensions.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// The metadata both builders start from. It holds no mode, heights or review; parseTerrainCsv adds
// those, and buildTerrainPlane adds its own mode and axes.
Json baseRecord() {
    return parseJson(R"({"origin":[51.0,7.0],"source":"DGM1 NRW","sourceDate":"2025-06-01","datum":"DHHN2016",
        "accuracyM":0.2,"horizontalAccuracyM":0.5})");
}

// An n × m grid 10 m apart from (-20, -20), height 100 + east / 100.
std::string gridCsv(int eastCount, int northCount) {
    // csvLine puts its line break in front, so the text ends without one. The cases below rely on
    // that: they append one more point after a line break, or cut at the last break to drop
    // exactly one point.
    std::string csv = "east_m,north_m,elevation_m";
    for (int j = 0; j < northCount; ++j) {
        for (int i = 0; i < eastCount; ++i) {
            // East runs fastest. gridCsv(4, 4) covers -20 to 10 both ways, with heights 100.0 to
            // 100.3 in each row.
            test::csvLine(csv, -20 + 10 * i, -20 + 10 * j, 100 + i / 10.0);
        }
    }
    return csv;
}

// One ground area of 30 × 20 m at the origin.
Json sitePlanner() {
    Json planner = test::basePlanner();
    planner["roofs"].push_back(newGroundAreaFromPolygon(test::rectangle(0, 0, 30, 20), "Fläche 1"));
    return planner;
}

TEST(TerrainCsv, PointCountsAndLineRules) {
    const char* count = "Geländeraster benötigt 4 bis 1.089 Punkte.";
    struct Case {
        const char* name;
        std::string csv;
        const char* sentence;
    };
    // 33 × 33 = 1089 is the largest grid accepted. Three points and 1090 points would also be
    // incomplete grids, yet the count is reported, so it is tested before completeness. The
    // repeated pair fails although its four distinct points form a full grid. A blank line is
    // ignored at the end but faulty between points. Steps may differ, such as 5 and 7 m, while
    // 0.05 m is under the 0.1 m minimum.
    const Case cases[] = {
        {"header only", "east_m,north_m,elevation_m", count},
        {"three points", "east_m,north_m,elevation_m\n0,0,1\n1,0,1\n0,1,1", count},
        {"33 x 33", gridCsv(33, 33), ""},
        {"1090 points", gridCsv(33, 33) + "\n400,400,1", count},
        {"wrong header", "east,north,height\n0,0,1\n1,0,1\n0,1,1\n1,1,1",
         "CSV-Kopf: east_m,north_m,elevation_m (Dezimalpunkt, Komma als Trennzeichen)."},
        {"decimal comma", "east_m,north_m,elevation_m\n0,0,1\n1,0,100,5\n0,1,1\n1,1,1",
         "Gelände-CSV: Zeile 3 benötigt drei Zahlen."},
        {"no number", "east_m,north_m,elevation_m\n0,0,1\n1,0,1\n0,1,x\n1,1,1",
         "Gelände-CSV: ungültige Zahl in Zeile 4."},
        {"repeated pair", "east_m,north_m,elevation_m\n0,0,1\n1,0,1\n0,1,1\n1,0,2\n1,1,1",
         "Doppelter Geländepunkt in Zeile 5."},
        {"missing point", gridCsv(3, 3).substr(0, gridCsv(3, 3).rfind('\n')),
         "Unvollständiges Höhenraster: Für jede Ost-/Nord-Kombination ist eine Höhe erforderlich."},
        {"bom and trailing blank lines", "\xEF\xBB\xBF" + gridCsv(2, 2) + "\r\n\r\n\n", ""},
        {"blank line between points", "east_m,north_m,elevation_m\n0,0,1\n1,0,1\n\n0,1,1\n1,1,1",
         "Gelände-CSV: Zeile 4 benötigt drei Zahlen."},
        {"blanks around values", "  east_m,north_m,elevation_m \n 0 , 0 , 1\n5,0,1\n0,5,1\n5,5,1", ""},
        {"uneven spacing", "east_m,north_m,elevation_m\n0,0,1\n5,0,1\n12,0,1\n0,3,1\n5,3,1\n12,3,1", ""},
        {"too close", "east_m,north_m,elevation_m\n0,0,1\n0.05,0,1\n0,1,1\n0.05,1,1",
         "Geländekoordinaten müssen aufsteigend sein (mindestens 0,1 m Abstand)."},
        {"too large", std::string(kTerrainCsvLimit + 1, ' '), "Gelände-CSV darf höchstens 256 KiB groß sein."},
        {"broken UTF-8", "east_m,north_m,elevation_m\n0,0,\xC3", "Gelände-CSV ist kein gültiger UTF-8-Text."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { parseTerrainCsv(c.csv, baseRecord()); }), c.sentence) << c.name;
    }
}

TEST(TerrainCsv, LineOrderDoesNotMatter) {
    const Json sorted = parseTerrainCsv("east_m,north_m,elevation_m\n0,0,1\n10,0,2\n0,10,3\n10,10,4", baseRecord());
    const Json shuffled = parseTerrainCsv("east_m,north_m,elevation_m\n10,10,4\n0,10,3\n10,0,2\n0,0,1", baseRecord());
    EXPECT_EQ(writeJson(sorted), writeJson(shuffled));
    // Rows go by rising north, columns by rising east: (0,0) and (10,0) give the first row, (0,10)
    // and (10,10) the second. A point is thus heights[north][east].
    EXPECT_EQ(writeJson(sorted["heights"]), "[[1.0,2.0],[3.0,4.0]]");
    EXPECT_EQ(sorted["mode"], Json("grid"));
    EXPECT_EQ(sorted["version"], Json(1));
    EXPECT_EQ(sorted["review"], Json(""));
    EXPECT_EQ(sorted["source"], Json("DGM1 NRW"));
    // The CSV written from the record reads back to the same record.
    EXPECT_EQ(writeJson(parseTerrainCsv(exportTerrainCsv(sorted), baseRecord())), writeJson(sorted));
}

TEST(TerrainPlane, FallsTowardsTheAspect) {
    // The numbers are aspect, height at the origin and slope. An aspect of 180° falls to the
    // south, so 10 m south lies 10 · tan 10° ≈ 1.76 m lower, at about 98.24, and 10 m north as
    // much higher. The point 15 m east shows that east makes no difference.
    const Json plane = buildTerrainPlane(sitePlanner(), baseRecord(), 180.0, 100.0, 10.0);
    EXPECT_EQ(plane["mode"], Json("plane"));
    const TerrainGrid grid(plane);
    const double fall = std::tan(10.0 * std::numbers::pi / 180.0);
    EXPECT_NEAR(terrainHeightAt(grid, {0.0, 0.0}), 100.0, 1e-9);
    EXPECT_NEAR(terrainHeightAt(grid, {0.0, -10.0}), 100.0 - 10.0 * fall, 1e-9);
    EXPECT_NEAR(terrainHeightAt(grid, {15.0, 10.0}), 100.0 + 10.0 * fall, 1e-9);
    // The area spans 0 to 30 m east and 0 to 20 m north, and the grid goes 20 m past it: 0 - 20 =
    // -20, 30 + 20 = 50 and 20 + 20 = 40.
    EXPECT_NEAR(readNumber(plane["east"][0]), -20.0, 1e-6);
    EXPECT_NEAR(readNumber(plane["east"][1]), 50.0, 1e-6);
    EXPECT_NEAR(readNumber(plane["north"][1]), 40.0, 1e-6);

    EXPECT_EQ(sentenceOf([&] { buildTerrainPlane(sitePlanner(), baseRecord(), 180.0, 100.0, 60.5); }),
              "Geländeneigung: gültige Zahl von 0 bis 60 erforderlich.");
    EXPECT_EQ(sentenceOf([&] { buildTerrainPlane(sitePlanner(), baseRecord(), 361.0, 100.0, 5.0); }),
              "Hangrichtung (Nord = 0°): gültige Zahl von 0 bis 360 erforderlich.");
    EXPECT_EQ(sentenceOf([&] { buildTerrainPlane(test::basePlanner(), baseRecord(), 180.0, 100.0, 5.0); }),
              "Zuerst die tatsächlichen Flächen erfassen.");
}

TEST(TerrainDialogState, CoverageOfAreasAndObstacles) {
    Json planner = sitePlanner();
    Json obstacle = Json::object();
    obstacle["name"] = "Mast";
    obstacle["polygon"] = test::rectangle(200, 200, 202, 202);
    obstacle["heightM"] = 0.0;
    obstacle["baseHeightM"] = 0.0;
    planner["obstacles"].push_back(obstacle);
    // With no terrain stored, the dialog opens in grid mode and takes the first corner of the
    // first area as origin.
    TerrainModelDialogState state = initTerrainDialogState(planner);
    EXPECT_EQ(state.mode, "grid");
    EXPECT_EQ(state.baseRecord["origin"], planner["roofs"][0]["polygon"][0]);
    state.baseRecord = baseRecord();
    state.csvText = gridCsv(7, 6);  // -20..40 east, -20..30 north
    EXPECT_EQ(sentenceOf([&] { buildTerrainFromDialog(state); }), "");
    // A raised obstacle off the grid must be covered; one of height 0 need not.
    state.planner["obstacles"][0]["heightM"] = 3.0;
    EXPECT_EQ(sentenceOf([&] { buildTerrainFromDialog(state); }),
              "Fläche liegt außerhalb des Höhenrasters. Gelände erweitern.");
    // Removed so that the next refusal can only stem from the area itself.
    state.planner["obstacles"] = Json::array();
    state.csvText = gridCsv(4, 4);  // -20..10: the area reaches 30 m east
    EXPECT_EQ(sentenceOf([&] { buildTerrainFromDialog(state); }),
              "Fläche liegt außerhalb des Höhenrasters. Gelände erweitern.");

    state.mode = "plane";
    state.slope = 5.0;
    EXPECT_EQ(sentenceOf([&] { buildTerrainFromDialog(state); }), "Bezugshöhe, Neigung und Hangrichtung eingeben.");
}

TEST(TerrainDialogState, ReviewOnlyAfterACheckOfTheCurrentInputs) {
    TerrainModelDialogState state = initTerrainDialogState(sitePlanner());
    state.baseRecord = baseRecord();
    state.csvText = gridCsv(7, 6);
    // Ticking needs a checkResult to stamp; without one the call leaves the tick off.
    setTerrainReview(state, true);
    EXPECT_FALSE(state.review) << "no tick without a check result";

    // A check returns nullopt on success too and leaves its record in checkResult. Only error and
    // checkResult tell it from a failed check, as the end of this test shows.
    EXPECT_EQ(checkOrApplyTerrain(state, false), std::nullopt);
    ASSERT_TRUE(state.checkResult.has_value());
    EXPECT_FALSE(state.error.has_value());
    const std::vector<std::string> summary = terrainCheckSummary(state);
    ASSERT_EQ(summary.size(), 7u);
    EXPECT_EQ(summary[0], "Geländemodell: Trianguliertes Höhenraster · 7 × 6 Punkte");
    EXPECT_EQ(summary[6], "Prüfstatus Gelände: Offen / erneut prüfen");

    // The tick also writes the stamp into checkResult, which turns the summary's last line from
    // open to confirmed.
    setTerrainReview(state, true);
    EXPECT_TRUE(isReviewCurrent(*state.checkResult));
    EXPECT_EQ(terrainCheckSummary(state)[6],
              "Prüfstatus Gelände: Quelle, Höhenbezug, Genauigkeit und Abdeckung bestätigt");
    const std::optional<Json> applied = checkOrApplyTerrain(state, true);
    ASSERT_TRUE(applied.has_value());
    EXPECT_TRUE(isReviewCurrent(*applied));

    // Any edit clears the tick; applying then gives an unreviewed record.
    state.csvText += "\n";
    // The extra line break alters no point, since trailing blank lines are skipped, but the tick
    // still falls. Code that edits the state must call this afterwards: the fields are plain and
    // do not report a change.
    resetTerrainCheck(state);
    EXPECT_FALSE(state.review);
    EXPECT_FALSE(state.checkResult.has_value());
    EXPECT_EQ((*checkOrApplyTerrain(state, true))["review"], Json(""));

    // A datum of blanks counts as missing. The failed check leaves its sentence in error and no
    // result behind.
    state.baseRecord["datum"] = " ";
    EXPECT_EQ(checkOrApplyTerrain(state, false), std::nullopt);
    EXPECT_EQ(state.error, std::optional<std::string>("Geländequelle und Höhenbezug angeben."));
    EXPECT_FALSE(state.checkResult.has_value());
}

TEST(TerrainDialogState, OpensOnTheStoredTerrain) {
    Json planner = sitePlanner();
    Json terrain = buildTerrainPlane(planner, baseRecord(), 180.0, 100.0, 10.0);
    // The stamp ties the review to the record's content; with it stored, the dialog opens ticked.
    terrain["review"] = computeTerrainStamp(terrain);
    planner["terrain"] = terrain;
    const TerrainModelDialogState state = initTerrainDialogState(planner);
    EXPECT_EQ(state.mode, "plane");
    EXPECT_TRUE(state.review);
    ASSERT_TRUE(state.slope && state.aspect && state.elevation);
    // The three inputs are worked back from the stored grid, hence the tolerance.
    EXPECT_NEAR(*state.slope, 10.0, 1e-9);
    EXPECT_NEAR(*state.aspect, 180.0, 1e-9);
    EXPECT_NEAR(*state.elevation, 100.0, 1e-9);
    EXPECT_EQ(state.csvText, exportTerrainCsv(terrain));
    ASSERT_TRUE(state.checkResult.has_value());
    EXPECT_EQ(writeJson(*state.checkResult), writeJson(terrain));

    // An origin off the grid gives no elevation.
    planner["terrain"]["east"] = Json::array({5.0, 50.0});
    // The east axis now starts at 5 m, so the origin at 0 lies before it and has no height to read
    // back.
    EXPECT_FALSE(initTerrainDialogState(planner).elevation.has_value());

    // A picked file that is no UTF-8 leaves the text as it was.
    TerrainModelDialogState picked = initTerrainDialogState(planner);
    const std::string before = picked.csvText;
    takePickedTerrainCsv(picked, "\xFF");
    EXPECT_EQ(picked.csvText, before);
    EXPECT_EQ(picked.error, std::optional<std::string>("Gelände-CSV ist kein gültiger UTF-8-Text."));
    // Picking tests the encoding but not the content: a bare header is taken over here, although
    // parseTerrainCsv would refuse it for having no points.
    takePickedTerrainCsv(picked, "east_m,north_m,elevation_m");
    EXPECT_EQ(picked.csvText, "east_m,north_m,elevation_m");
    EXPECT_FALSE(picked.checkResult.has_value());
}

// The reviewed terrain opened again: keystrokes that end where the review
// saw the inputs keep it, and applying them gives the stored record byte for
// byte; a real change lifts it, also when typed back after a new tick.
TEST(TerrainDialogState, InputsTypedBackKeepTheReviewAndTheStoredRecord) {
    Json planner = sitePlanner();
    // A slope the grid gives back only to its last digits.
    Json terrain = buildTerrainPlane(planner, baseRecord(), 187.3, 101.7, 7.3);
    terrain["review"] = computeTerrainStamp(terrain);
    planner["terrain"] = terrain;
    struct Case {
        const char* name;
        // Each case passes through an interim value and then ends at a final one, as when typing.
        // resetTerrainCheck runs after both, so the tick falls in between and the end value
        // decides whether it returns.
        std::function<void(TerrainModelDialogState&)> onTheWay;
        std::function<void(TerrainModelDialogState&)> atTheEnd;
        bool kept;
    };
    // Key and value are captured by copy because the returned function outlives this call.
    const auto field = [](const char* key, Json value) {
        return [key, value](TerrainModelDialogState& s) { s.baseRecord[key] = value; };
    };
    const auto slope = [](double value) { return [value](TerrainModelDialogState& s) { s.slope = value; }; };
    // An empty Json stands for a cleared accuracy field. 7.3 is the slope as typed, while the one
    // worked back from the grid may differ in its last digits; the comparison has to treat both as
    // the same input.
    const Case cases[] = {
        {"source typed again", field("source", "DGM"), field("source", "DGM1 NRW"), true},
        {"accuracy typed again", field("accuracyM", Json()), field("accuracyM", 0.2), true},
        {"slope typed again as shown", slope(7.0), slope(7.3), true},
        {"source changed", field("source", "DGM"), field("source", "DGM1 NRW 2026"), false},
        {"slope changed", slope(7.0), slope(7.4), false},
    };
    for (const Case& c : cases) {
        TerrainModelDialogState state = initTerrainDialogState(planner);
        ASSERT_TRUE(state.review) << c.name;
        c.onTheWay(state);
        resetTerrainCheck(state);
        EXPECT_FALSE(state.review) << c.name;
        c.atTheEnd(state);
        resetTerrainCheck(state);
        EXPECT_EQ(state.review, c.kept) << c.name;
        EXPECT_EQ(state.checkResult.has_value(), c.kept) << c.name;
        const std::optional<Json> applied = checkOrApplyTerrain(state, true);
        ASSERT_TRUE(applied.has_value()) << c.name << ": " << state.error.value_or("");
        EXPECT_EQ(isReviewCurrent(*applied), c.kept) << c.name;
        if (c.kept) {
            // A record rebuilt from 7.3 could differ from the stored one in its last digits. Equal
            // canonical text shows that the stored content comes back.
            EXPECT_EQ(canonicalJson(*applied), canonicalJson(terrain)) << c.name;
        }
    }

    // A tick given anew covers the inputs it was given for, not those of
    // the opened record.
    TerrainModelDialogState state = initTerrainDialogState(planner);
    state.baseRecord["source"] = "DGM1 NRW 2026";
    resetTerrainCheck(state);
    ASSERT_EQ(checkOrApplyTerrain(state, false), std::nullopt);
    setTerrainReview(state, true);
    // This is the source of the opened record, which had a current review. The new tick has
    // replaced that reference, so the tick stays off here and returns with the 2026 source below.
    state.baseRecord["source"] = "DGM1 NRW";
    resetTerrainCheck(state);
    EXPECT_FALSE(state.review);
    state.baseRecord["source"] = "DGM1 NRW 2026";
    resetTerrainCheck(state);
    EXPECT_TRUE(state.review);
    EXPECT_EQ(jsonAt(*checkOrApplyTerrain(state, true), "source"), Json("DGM1 NRW 2026"));
}

}  // namespace
}  // namespace vantero
