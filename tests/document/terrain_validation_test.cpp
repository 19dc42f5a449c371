/*
 * Checks the rules for a terrain model of heights over east and north coordinates, and the review
 * stamp that ties an approval to its content. The table test changes one valid terrain per row and
 * compares the sentence of the first broken rule, with an empty string for terrain that passes.
 * The second test stores a computed stamp as the review and shows that a change to the content
 * makes it outdated until it is computed again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document/terrain_validation.hpp"
#include "layout/terrain_grid.hpp"

using namespace vantero;

namespace {

// Heights hold one row per north value and one column per east value, here two rows of three. A
// change to an axis length has to change the heights too, or the grid counts as incomplete.
Json baseTerrain() {
    return parseJson(R"({
        "version": 1, "mode": "grid", "origin": [51.0, 7.0],
        "east": [0.0, 10.0, 20.0], "north": [0.0, 10.0],
        "heights": [[100.0, 101.0, 102.0], [100.5, 101.5, 102.5]],
        "source": "DGM1 NRW", "datum": "DHHN2016", "sourceDate": "2024-03-01",
        "accuracyM": 0.2, "horizontalAccuracyM": 0.5, "review": ""})");
}

// Catches FormatError only, so an exception of another type fails the test and is not taken for a
// rule.
std::string messageOf(const Json& terrain) {
    try {
        validateTerrain(terrain);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// Counts from 0, so axis(33) runs from 0 to 32 with gaps of 1 m, well above the least gap.
Json axis(int n, double step = 1.0) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(i * step);
    return a;
}

// Equal heights have no slope, so the limit on steepness cannot interfere with cases about the
// axes.
Json flatHeights(std::size_t rows, std::size_t columns) {
    Json h = Json::array();
    for (std::size_t r = 0; r < rows; ++r) h.push_back(Json(std::vector<double>(columns, 50.0)));
    return h;
}

}  // namespace

TEST(TerrainValidation, RulesInOrder) {
    const char* ascending = "Geländekoordinaten müssen aufsteigend sein (mindestens 0,1 m Abstand).";
    const char* points = "Geländeraster: 2 bis 33 Stützstellen je Richtung.";
    const char* incomplete = "Geländeraster unvollständig.";
    // Also expected for three east values, although the heights of the base terrain rise evenly:
    // plane mode does not take the larger grid.
    const char* plane = "Eine vereinfachte Geländeebene muss durchgehend dieselbe Neigung haben.";
    // The slope between neighbouring points decides: 20 m over 10 m is about 63.4 degrees and
    // fails, 17 m over 10 m about 59.5 degrees and passes.
    const char* steep = "Gelände über 60°: Höhen, Einheiten und Raster prüfen.";
    // The order of the rules matters, since some rows break more than one. A single east value no
    // longer fits the three height columns either, yet the sentence about the number of points is
    // expected. The review rows test the form only: 64 lower-case letters pass although they are
    // not the stamp of this terrain.
    const struct {
        const char* name;
        std::function<void(Json&)> change;
        const char* message;
    } cases[] = {
        {"valid", [](Json&) {}, ""},
        {"no object", [](Json& t) { t = Json::array(); }, "Geländeformat ungültig."},
        {"version 2", [](Json& t) { t["version"] = 2; }, "Geländeformat ungültig."},
        {"version 1.0", [](Json& t) { t["version"] = 1.0; }, ""},
        {"mode", [](Json& t) { t["mode"] = "mesh"; }, "Geländemodell unbekannt."},
        {"origin missing", [](Json& t) { t.erase("origin"); }, "WGS84-Bezugspunkt für das Gelände fehlt."},
        {"origin of three", [](Json& t) { t["origin"].push_back(0.0); }, "WGS84-Bezugspunkt für das Gelände fehlt."},
        {"origin latitude 55.5 passes", [](Json& t) { t["origin"][0] = 55.5; }, ""},
        {"origin latitude 56.1", [](Json& t) { t["origin"][0] = 56.1; },
         "Gelände-Breitengrad: gültige Zahl von 47 bis 56 erforderlich."},
        {"origin longitude text", [](Json& t) { t["origin"][1] = "7"; },
         "Gelände-Längengrad: gültige Zahl von 5 bis 16 erforderlich."},
        {"one east value", [](Json& t) { t["east"] = axis(1); }, points},
        {"34 north values", [](Json& t) { t["north"] = axis(34); }, points},
        {"33 values each", [](Json& t) {
             // 33 is the largest number of points per direction, and the heights grow along to 33
             // by 33.
             t["east"] = axis(33);
             t["north"] = axis(33);
             t["heights"] = flatHeights(33, 33);
         }, ""},
        {"east 0, 0.1, 5", [](Json& t) {
             // A gap of exactly 0.1 m is allowed. The heights are flattened because the base
             // terrain rises 1 m between these points, which over 0.1 m would be about 84 degrees.
             t["east"] = parseJson("[0, 0.1, 5]");
             t["heights"] = flatHeights(2, 3);
         }, ""},
        {"east 0, 0.05, 5", [](Json& t) { t["east"] = parseJson("[0, 0.05, 5]"); }, ascending},
        {"east descending", [](Json& t) { t["east"] = parseJson("[20, 10, 0]"); }, ascending},
        {"east beyond 500", [](Json& t) { t["east"][2] = 500.5; },
         "Gelände-Koordinate (m): gültige Zahl von −500 bis 500 erforderlich."},
        {"north text", [](Json& t) { t["north"][1] = "10"; },
         "Gelände-Koordinate (m): gültige Zahl von −500 bis 500 erforderlich."},
        {"one row missing", [](Json& t) { t["heights"].erase(1); }, incomplete},
        {"short row", [](Json& t) { t["heights"][1].erase(2); }, incomplete},
        {"row no list", [](Json& t) { t["heights"][0] = 3; }, incomplete},
        {"height in millimetres", [](Json& t) { t["heights"][0][0] = 100000.0; },
         "Geländehöhe (m): gültige Zahl von −500 bis 9.000 erforderlich."},
        {"source too long", [](Json& t) { t["source"] = std::string(2001, 'x'); },
         "Geländequelle / Höhenbezug: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"datum missing", [](Json& t) { t.erase("datum"); },
         "Geländequelle / Höhenbezug: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"source blank", [](Json& t) { t["source"] = " \t\u00a0"; }, "Geländequelle und Höhenbezug angeben."},
        {"datum blank", [](Json& t) { t["datum"] = ""; }, "Geländequelle und Höhenbezug angeben."},
        {"date empty", [](Json& t) { t["sourceDate"] = ""; }, "Stand der Höhendaten: gültiges Datum erforderlich."},
        {"date 31 February", [](Json& t) { t["sourceDate"] = "2024-02-31"; },
         "Stand der Höhendaten: gültiges Datum erforderlich."},
        {"accuracy 0", [](Json& t) { t["accuracyM"] = 0; },
         "Vertikale Unsicherheit (m): gültige Zahl von 0,001 bis 10 erforderlich."},
        {"horizontal accuracy null", [](Json& t) { t["horizontalAccuracyM"] = nullptr; },
         "Lageunsicherheit (m): gültige Zahl von 0,001 bis 100 erforderlich."},
        {"review upper case", [](Json& t) { t["review"] = std::string(64, 'A'); }, "Gelände-Prüfstatus ungültig."},
        {"review lower case", [](Json& t) { t["review"] = std::string(64, 'a'); }, ""},
        {"review missing", [](Json& t) { t.erase("review"); }, "Gelände-Prüfstatus ungültig."},
        {"plane of one slope", [](Json& t) {
             t["mode"] = "plane";
             t["east"] = parseJson("[0, 10]");
             t["north"] = parseJson("[0, 10]");
             // The ground rises 1 m along each axis, so the far corner of an even plane must be 1
             // + 1 = 2.
             t["heights"] = parseJson("[[0, 1], [1, 2]]");
         }, ""},
        {"plane with a kink", [](Json& t) {
             t["mode"] = "plane";
             t["east"] = parseJson("[0, 10]");
             t["north"] = parseJson("[0, 10]");
             // A far corner of 3 instead of 2 bends the surface, so no single slope fits all four
             // points.
             t["heights"] = parseJson("[[0, 1], [1, 3]]");
         }, plane},
        {"plane with three east values", [](Json& t) { t["mode"] = "plane"; }, plane},
        {"step of 20 m over 10 m", [](Json& t) { t["heights"] = parseJson("[[0, 20, 20], [0, 20, 20]]"); }, steep},
        {"step of 17 m over 10 m", [](Json& t) { t["heights"] = parseJson("[[0, 17, 17], [0, 17, 17]]"); }, ""},
    };
    for (const auto& c : cases) {
        // Each row starts from a new terrain, so changes do not add up.
        Json terrain = baseTerrain();
        c.change(terrain);
        EXPECT_EQ(messageOf(terrain), c.message) << c.name;
    }
}

TEST(TerrainValidation, ReviewFollowsTheContent) {
    Json terrain = baseTerrain();
    // The empty review of the base terrain is valid in form but is not a current review.
    EXPECT_FALSE(isReviewCurrent(terrain));
    // The stamp is computed while the review is still empty and stays current once stored, so the
    // review itself is no part of the stamped content.
    terrain["review"] = computeTerrainStamp(terrain);
    EXPECT_TRUE(isReviewCurrent(terrain));
    EXPECT_EQ(messageOf(terrain), "");
    const std::function<void(Json&)> changes[] = {
        [](Json& t) { t["heights"][1][2] = 102.6; }, [](Json& t) { t["east"][2] = 21.0; },
        [](Json& t) { t["source"] = "DGM1 NRW 2"; }, [](Json& t) { t["accuracyM"] = 0.25; },
        [](Json& t) { t["origin"][0] = 51.00001; }};
    // The changes reach heights, axes, source, accuracy and origin. Each works on a copy of the
    // stamped terrain, so the stored stamp is the old one until it is computed again.
    for (const auto& change : changes) {
        Json changed = terrain;
        change(changed);
        EXPECT_FALSE(isReviewCurrent(changed));
        changed["review"] = computeTerrainStamp(changed);
        EXPECT_TRUE(isReviewCurrent(changed));
    }
    // Something that is no object has no current review; the answer is false and not an exception.
    EXPECT_FALSE(isReviewCurrent(Json("x")));
}
