/*
 * Checks the sequences that propose alternative layouts for flat roofs and for ground tables. A
 * factory takes a planner and an input record, and the returned sequence hands out complete
 * planner documents through next() until it is empty. The first document is the starting layout,
 * followed by full layouts, some of which are followed by reduced versions of themselves marked
 * with manualLayout. Because of that order, the loops remember the last full count and judge the
 * reduced layouts against it. Bad input has to surface on the first next(), not in the factory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/energy/roof_layout_alternatives.hpp"
#include "layout/layout_signature.hpp"
#include "layout/table_geometry.hpp"
#include "layout/table_layout_variants.hpp"
#include "planner_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

// The pitched roof sits at index 0 and the roof under test at index 1, which is the roofIndex that
// flatInput uses. The extra roof shows whether neighbours are left alone and also serves as the
// refused pitched case.
Json flatPlanner(const std::string& mounting = "flat") {
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("a", 6.5, 8, "pitched", 30));
    planner["roofs"].push_back(southRoof("f", 9, 7, mounting, 10, 20, 0));
    return planner;
}

Json flatInput(Json tilts, const std::string& mounting = "eastWest") {
    return Json{{"roofIndex", 1}, {"mounting", mounting}, {"tilts", std::move(tilts)}, {"rowGap", 0.5}};
}

// The orientation matters for the number of configurations: "auto" tries portrait and landscape, a
// fixed value just one of them.
Json groundPlanner(const std::string& orientation = "auto") {
    Json planner = basePlanner(2, orientation);
    planner["roofs"].push_back(withTable(southRoof("g", 24, 14, "ground", 20), 3, 2));
    return planner;
}

// Columns and table gap are single values, while tilts, rows and row gaps are lists that multiply
// with one another.
Json groundInput(Json tilts, Json rows, Json gaps, const std::string& mounting = "both") {
    return Json{{"roofIndex", 0}, {"mounting", mounting}, {"tilts", std::move(tilts)}, {"rows", std::move(rows)},
                {"rowGaps", std::move(gaps)}, {"columns", 3}, {"tableGap", 0.5}};
}

// Uses up the sequence, so a test can call it once per sequence and must keep the returned list.
std::vector<Json> drain(PlannerVariantSequence& sequence) {
    std::vector<Json> all;
    while (std::optional<Json> next = sequence.next()) all.push_back(std::move(*next));
    return all;
}

int countOf(const Json& roof) { return static_cast<int>(readNumber(roof["result"]["count"])); }

struct Refusal {
    const char* name;
    Json input;
    std::string sentenceStart;
};

// The factory runs outside messageOf, so a refusal thrown there would escape the helper and fail
// the test. Matching with rfind at position 0 compares the start of the sentence, which lets the
// cases leave out the details after the colon.
void expectRefusals(const std::vector<Refusal>& cases, const Json& planner, bool ground) {
    for (const Refusal& c : cases) {
        auto sequence = ground ? groundTableVariants(planner, c.input) : flatRoofVariants(planner, c.input);
        const std::string sentence = messageOf([&] { sequence->next(); });
        EXPECT_EQ(sentence.rfind(c.sentenceStart, 0), 0u) << c.name << ": " << sentence;
    }
}

}  // namespace

TEST(FlatRoofVariants, RefusesOnTheFirstRequest) {
    const Json planner = flatPlanner();
    Json pitched = flatInput(Json::array({10}));
    pitched["roofIndex"] = 0;
    Json far = flatInput(Json::array({10}));
    // The planner has two roofs, so index 2 is the first one past the end.
    far["roofIndex"] = 2;
    Json mounting = flatInput(Json::array({10}), "pitched");
    Json gap = flatInput(Json::array({10}));
    gap["rowGap"] = 25;
    expectRefusals({{"index past the roofs", far, "Flachdach: "},
                    {"pitched roof", pitched, "Eine Flachdachfläche auswählen."},
                    {"seven tilts", flatInput(Json::array({5, 10, 15, 20, 25, 30, 35})),
                     "Ein bis sechs zulässige Aufständerungswinkel wählen."},
                    {"no tilt", flatInput(Json::array()), "Ein bis sechs zulässige Aufständerungswinkel wählen."},
                    {"tilt too steep", flatInput(Json::array({40})), "Aufständerungswinkel: "},
                    {"mounting", mounting, "Aufständerungsart wählen."},
                    {"row gap", gap, "Lichter Mindestabstand: "}},
                   planner, false);
    Json empty = basePlanner();
    // A roof of 0.5 by 0.5 is smaller than the short module side of 1.134, so there is no starting
    // layout to vary.
    empty["roofs"].push_back(southRoof("f", 0.5, 0.5, "flat", 10));
    Json first = flatInput(Json::array({10}));
    first["roofIndex"] = 0;
    EXPECT_EQ(messageOf([&] { flatRoofVariants(empty, first)->next(); }), "Zuerst eine Ausgangsbelegung platzieren.");
}

TEST(FlatRoofVariants, EastWestPairsOnceWithReducedFillings) {
    const Json planner = flatPlanner("eastWest");
    // The sequence must work on its own copy. Writing into the caller's planner would show up in
    // the comparison after draining.
    const Json before = planner;
    // The tilt is given twice on purpose. If duplicates were not merged, the same signature and
    // the same pair of azimuth and orientation would turn up again below.
    auto sequence = flatRoofVariants(planner, flatInput(Json::array({10, 10})));
    const std::vector<Json> all = drain(*sequence);
    EXPECT_EQ(planner, before);
    ASSERT_GT(all.size(), 3u);
    EXPECT_EQ(all[0]["shadingEnabled"], true);
    // The starting layout carries no azimuthSource, which is how the tests tell it from a
    // proposal.
    EXPECT_FALSE(all[0]["roofs"][1].contains("azimuthSource"));

    std::set<std::tuple<double, std::string>> fullLayouts;
    std::set<std::string> signatures;
    int lastFull = 0;
    bool sawPairAzimuth180 = false;
    for (std::size_t i = 1; i < all.size(); ++i) {
        const Json& roof = all[i]["roofs"][1];
        EXPECT_TRUE(signatures.insert(layoutSignature(all[i])).second) << i;
        EXPECT_EQ(roof["azimuthSource"], "optimization");
        EXPECT_EQ(roof["tiltConfirmed"], false);
        EXPECT_EQ(roof["tilt"], 10.0);
        EXPECT_EQ(roof["azimuth"], 0.0);
        // The fallback of 99 lies outside the accepted range, so a proposal without pairAzimuth
        // fails the check below instead of passing unnoticed.
        const double pair = readNumber(jsonAt(roof, "pairAzimuth"), 99.0);
        // Turning an east-west pair by 180 degrees swaps its two faces and changes nothing else,
        // so half a circle from -180 up to but excluding 0 covers the directions.
        EXPECT_GE(pair, -180.0);
        EXPECT_LT(pair, 0.0);
        sawPairAzimuth180 = sawPairAzimuth180 || pair == -180.0;
        // The other roof stays frozen as it was.
        EXPECT_EQ(all[i]["roofs"][0]["result"]["plane"]["modules"], all[0]["roofs"][0]["result"]["plane"]["modules"]);
        // Reduced layouts keep whole pairs, hence the even count, and must hold fewer modules than
        // the full layout before them. As lastFull starts at 0, a reduced layout that came first
        // would fail here.
        if (roof.contains("manualLayout")) {
            EXPECT_EQ(countOf(roof) % 2, 0) << i;
            EXPECT_LT(countOf(roof), lastFull) << i;
        } else {
            lastFull = countOf(roof);
            // Azimuths 0 and -180 give one pair azimuth, tried once.
            EXPECT_TRUE(fullLayouts.insert({pair, all[i]["orientation"].get<std::string>()}).second) << pair;
        }
    }
    EXPECT_TRUE(sawPairAzimuth180);
}

TEST(FlatRoofVariants, BothMountingsTryEveryTilt) {
    // Both arguments are temporaries that are gone before drain runs, so the sequence has to own
    // what it needs from them.
    auto sequence = flatRoofVariants(flatPlanner(), flatInput(Json::array({10, 15}), "both"));
    std::set<std::tuple<std::string, double>> seen;
    for (const Json& planner : drain(*sequence)) {
        const Json& roof = planner["roofs"][1];
        if (!roof.contains("azimuthSource")) continue;
        seen.insert({roof["mounting"].get<std::string>(), roof["tilt"].get<double>()});
        if (roof["mounting"] == "flat") {
            // The shadow-free gap of the portrait module at this tilt, or the given minimum.
            const double length = planner["orientation"] == "portrait" ? 1.762 : 1.134;
            const double tilt = roof["tilt"].get<double>() * 3.141592653589793 / 180.0;
            // At 10 degrees a portrait module needs 1.762 * sin(10°) / tan(18°), about 0.94, and a
            // landscape one about 0.61. Both exceed the given 0.5, so the computed gap wins for
            // the tilts used here.
            EXPECT_NEAR(roof["rowGap"].get<double>(), std::max(0.5, length * std::sin(tilt) / std::tan(18.0 * 3.141592653589793 / 180.0)), 1e-9);
        }
    }
    EXPECT_EQ(seen, (std::set<std::tuple<std::string, double>>{{"flat", 10}, {"flat", 15}, {"eastWest", 10}, {"eastWest", 15}}));
}

TEST(GroundTableVariants, RefusesOnTheFirstRequest) {
    const Json planner = groundPlanner();
    // One valid tilt, combined with valid rows and gaps, keeps each case down to the single field
    // it breaks.
    const Json one = Json::array({20});
    Json index = groundInput(one, Json::array({2}), Json::array({3}));
    index["roofIndex"] = 1;
    Json columns = groundInput(one, Json::array({2}), Json::array({3}));
    columns["columns"] = 25;
    Json tableGap = groundInput(one, Json::array({2}), Json::array({3}));
    tableGap["tableGap"] = 21;
    // The last case multiplies to 3 * 3 * 3 tables times two mountings times two orientations, 108
    // in total and far above the limit of 48.
    expectRefusals(
        {{"index", index, "Freifläche: "},
         {"mounting", groundInput(one, Json::array({2}), Json::array({3}), "flat"), "Tischaufständerung wählen."},
         {"no tilt", groundInput(Json::array(), Json::array({2}), Json::array({3})),
          "Ein bis sechs Werte für Modulwinkel wählen."},
         {"rows too many", groundInput(one, Json::array({7}), Json::array({3})), "Modulreihen: "},
         {"rows not whole", groundInput(one, Json::array({1.5}), Json::array({3})), "Modulreihen: "},
         {"seven gaps", groundInput(one, Json::array({2}), Json::array({1, 2, 3, 4, 5, 6, 7})),
          "Ein bis sechs Werte für Reihenabstände wählen."},
         {"columns", columns, "Module nebeneinander: "},
         {"table gap", tableGap, "Seitlicher Tischabstand: "},
         {"3 x 3 x 3 with both mountings and two orientations",
          groundInput(Json::array({10, 20, 30}), Json::array({1, 2, 3}), Json::array({2, 3, 4})),
          "Höchstens 48 Tischkonfigurationen je Vergleich; weniger Winkel, Reihen oder Abstände wählen."}},
        planner, true);
    // This roof is a ground roof but has no table record, so there are no tables to vary.
    Json bare = basePlanner();
    bare["roofs"].push_back(southRoof("g", 24, 14, "ground", 20));
    EXPECT_EQ(messageOf([&] { groundTableVariants(bare, groundInput(one, Json::array({2}), Json::array({3})))->next(); }),
              "Zuerst Modultische konfigurieren.");
    // A fixed planner orientation counts once: 3 x 3 x 3 x 2 = 54 is still too many.
    EXPECT_EQ(messageOf([&] {
                  groundTableVariants(groundPlanner("portrait"),
                                      groundInput(Json::array({10, 20, 30}), Json::array({1, 2, 3}), Json::array({2, 3, 4})))
                      ->next();
              }),
              "Höchstens 48 Tischkonfigurationen je Vergleich; weniger Winkel, Reihen oder Abstände wählen.");
}

TEST(GroundTableVariants, TwentyFourConfigurationsWithReducedTables) {
    const Json planner = groundPlanner();
    // Three tilts, two row counts, one gap, two mountings and two orientations make 24
    // configurations, half the permitted number.
    auto sequence = groundTableVariants(planner, groundInput(Json::array({10, 20, 30}), Json::array({1, 2}), Json::array({3})));
    const std::vector<Json> all = drain(*sequence);
    ASSERT_GT(all.size(), 2u);
    EXPECT_EQ(all[0]["shadingModel"], "scene3d");
    std::set<std::tuple<std::string, double, int, std::string>> configurations;
    int lastFull = 0;
    for (std::size_t i = 1; i < all.size(); ++i) {
        const Json& roof = all[i]["roofs"][0];
        EXPECT_EQ(roof["table"]["columns"], 3);
        EXPECT_EQ(roof["table"]["gap"], 0.5);
        EXPECT_EQ(roof["rowGap"], 3.0);
        // Only the east-west mounting has a second face, so a ground table must come without
        // pairAzimuth.
        EXPECT_EQ(jsonAt(roof, "pairAzimuth").is_null(), roof["mounting"] == "ground");
        if (roof.contains("manualLayout")) {
            // The reduced count is taken from the full layout just before it, as a share of 0.7 in
            // whole tables. The unit follows the roof at hand: an east-west table of 3 by 2 counts
            // as 12 modules.
            EXPECT_EQ(countOf(roof), keptModuleCount(lastFull, 0.7, modulesPerLayoutUnit(roof))) << i;
        } else {
            lastFull = countOf(roof);
            EXPECT_TRUE(configurations
                            .insert({roof["mounting"].get<std::string>(), roof["tilt"].get<double>(),
                                     roof["table"]["rows"].get<int>(), all[i]["orientation"].get<std::string>()})
                            .second);
        }
    }
    // Some configurations may drop out, so the count has an upper bound instead of a fixed value.
    // More than 12 can't come from one mounting or one orientation alone, since each accounts for
    // at most 12.
    EXPECT_LE(configurations.size(), 24u);
    EXPECT_GT(configurations.size(), 12u);
}
