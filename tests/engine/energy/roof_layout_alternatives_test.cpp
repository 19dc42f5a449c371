/*
 * Checks how alternative module layouts for a planner are generated, told apart and ranked.
 * Planner documents are built from small fixture roofs and run through the generator, and the
 * resulting candidates are compared by module count and by layout signature. The ranking tests
 * bypass the generator and use hand-written records, so the winner of a goal can be read straight
 * from the numbers. The last test covers small helpers that reduce a planner to row counts, table
 * counts, costs and azimuths. Each test builds its own documents, so the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/energy/roof_layout_alternatives.hpp"
#include "layout/layout_signature.hpp"
#include "layout/layout_stamp.hpp"
#include "layout/module_selection.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

// Adds up the modules over the roofs of each alternative and keeps the generator's order. One
// vector comparison therefore checks the sizes, the number of candidates and their sequence
// together.
std::vector<int> moduleCounts(const Json& alternatives) {
    std::vector<int> counts;
    for (const Json& planner : alternatives) {
        int n = 0;
        for (const Json& roof : planner["roofs"]) n += static_cast<int>(readNumber(roof["result"]["count"]));
        counts.push_back(n);
    }
    return counts;
}

// A portrait planner with one flat-lying south roof of width × depth metres.
Json onePitchedRoof(double width, double depth, const std::string& orientation = "portrait") {
    Json planner = basePlanner(2, orientation);
    planner["roofs"].push_back(southRoof("a", width, depth, "pitched", 0));
    return planner;
}

// The tag equals the record's position in its hand-written list. It travels through the ranking
// with the record, so a test can tell which candidate won a goal.
Json record(double kwp, double pv, double npv, double specificCost, int rows, const char* status, int tag) {
    return Json{{"kwp", kwp}, {"pv", pv}, {"npv", npv}, {"specificCost", specificCost}, {"rows", rows},
                {"electricalStatus", status}, {"tag", tag}};
}

std::vector<std::string> goalsOf(const Json& choices) {
    std::vector<std::string> goals;
    for (const Json& choice : choices) goals.push_back(choice["goal"].get<std::string>());
    return goals;
}

}  // namespace

// The product of count and fraction is rounded down, then rounded down again to whole units. For
// the tables of six, 42 × 0.7 = 29.4 leaves four full tables, so 24. No tolerance is added before
// rounding, which is why a product a hair below 63 gives 62.
TEST(RoofLayoutAlternatives, KeptModuleCounts) {
    struct Case {
        const char* name;
        std::int64_t count;
        double fraction;
        std::int64_t unit;
        std::int64_t kept;
    };
    const Case cases[] = {
        {"east-west pairs stay whole", 20, 0.95, 2, 18},
        {"69 x (63 / 69) lies just below 63", 69, 63.0 / 69.0, 1, 62},
        {"east-west 30 at 85 %", 30, 0.85, 2, 24},
        {"tables of six at 70 %", 42, 0.7, 6, 24},
        {"a single module has nothing to keep", 1, 0.85, 1, 0},
        {"20 at 85 %", 20, 0.85, 1, 17},
    };
    for (const Case& c : cases) EXPECT_EQ(keptModuleCount(c.count, c.fraction, c.unit), c.kept) << c.name;
}

TEST(RoofLayoutAlternatives, OrientationsAndReducedFillings) {
    // Portrait fits 20 modules, landscape 18; "auto" picks portrait, so its
    // full layout repeats the baseline.
    const Json planner = onePitchedRoof(6.5, 8);
    const Json before = planner;
    const Json alternatives = generateRoofLayoutAlternatives(planner);
    // Portrait comes first: 20 full, 17 at 85 %, 14 at 70 %, then smaller removals. Taking away
    // three modules would give 17 again, so 19 and 18 are followed by 16. Landscape follows the
    // same pattern from 18: 15 and 12 for the fractions, then 17, 16, 14 and 13.
    EXPECT_EQ(moduleCounts(alternatives),
              (std::vector<int>{20, 17, 14, 19, 18, 16, 15, 18, 15, 12, 17, 16, 14, 13}));
    // The generator must leave the caller's planner untouched, including any results it computes
    // on the way.
    EXPECT_EQ(planner, before);
    std::vector<std::string> signatures;
    for (const Json& alternative : alternatives) {
        const std::string signature = layoutSignature(alternative);
        // Counts alone cannot show uniqueness: 18, 17, 16, 15 and 14 occur in both orientations,
        // with different module positions.
        EXPECT_EQ(std::count(signatures.begin(), signatures.end(), signature), 0);
        signatures.push_back(signature);
    }
    // The reduced fillings drop the highest module indices.
    const Json& full = alternatives[0]["roofs"][0]["result"]["plane"]["modules"];
    const Json& reduced = alternatives[1]["roofs"][0]["result"]["plane"]["modules"];
    for (std::size_t i = 0; i < reduced.size(); ++i) EXPECT_EQ(reduced[i], full[i]) << i;
}

TEST(RoofLayoutAlternatives, SmallRoofs) {
    // One module is kept at every fraction; landscape finds no room.
    EXPECT_EQ(moduleCounts(generateRoofLayoutAlternatives(onePitchedRoof(1.8, 2.5))), std::vector<int>{1});
    // Three modules: 85 %, 70 % and k = 1 keep two, k = 2 keeps one.
    const std::vector<int> counts = moduleCounts(generateRoofLayoutAlternatives(onePitchedRoof(4.2, 2.5)));
    // Stops the test before the iterator range below could run past the end of a shorter list.
    ASSERT_GE(counts.size(), 3u);
    // 3 × 0.85 = 2.55 and 3 × 0.7 = 2.1 both round down to two, so these fillings collapse into
    // one entry. Only the first three counts are compared, which leaves later candidates open.
    EXPECT_EQ(std::vector<int>(counts.begin(), counts.begin() + 3), (std::vector<int>{3, 2, 1}));
}

TEST(RoofLayoutAlternatives, EmptyRoofsAndRefusals) {
    // A roof without room gives no candidate at all; one empty roof beside a
    // laid-out roof does not stop the candidate.
    const Json none = generateRoofLayoutAlternatives(onePitchedRoof(0.5, 0.5));
    EXPECT_TRUE(none.empty());
    Json two = onePitchedRoof(6.5, 8);
    two["roofs"].push_back(southRoof("b", 0.5, 0.5, "pitched", 0, 30, 0));
    const Json alternatives = generateRoofLayoutAlternatives(two);
    ASSERT_FALSE(alternatives.empty());
    // The roof without room stays in the candidate with a count of 0, so roof indices still match
    // those of the input planner.
    EXPECT_EQ(alternatives[0]["roofs"][1]["result"]["count"], 0);
    Json broken = onePitchedRoof(6.5, 8);
    // A tilt beyond the accepted range must raise an error rather than yield an empty list, which
    // would look like a roof without room.
    broken["roofs"][0]["tilt"] = 120;
    EXPECT_THROW(generateRoofLayoutAlternatives(broken), FormatError);
}

TEST(LayoutSignature, PinningAndSignature) {
    Json laid = recomputePlannerLayout(onePitchedRoof(6.5, 8));
    const std::string signature = layoutSignature(laid);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix. The
    // signature has no table entry as long as the roof has none.
    EXPECT_EQ(signature.rfind("[{\"azimuth\":0,\"modules\":[[", 0), 0u) << signature;
    EXPECT_EQ(signature.find("\"table\""), std::string::npos);

    Json pinned = laid;
    pinCurrentLayoutsAsManual(pinned);
    const Json& manual = pinned["roofs"][0]["manualLayout"];
    // The stamp is computed from the planner as it was before pinning. It has to match, because
    // adding the manual layout must not change what the stamp covers.
    EXPECT_EQ(manual["stamp"], computeLayoutStamp(laid["roofs"][0], laid));
    EXPECT_EQ(manual["orientation"], laid["roofs"][0]["result"]["orientation"]);
    EXPECT_EQ(manual["modules"], laid["roofs"][0]["result"]["plane"]["modules"]);
    // A pinned layout comes back unchanged and keeps the signature.
    EXPECT_EQ(layoutSignature(recomputePlannerLayout(pinned)), signature);

    // Index 19 is the last of the 20 modules, so a difference in a single module is already enough
    // to change the signature.
    const Json fewer = editSelectedModules(laid, 0, {19}, true);
    EXPECT_NE(layoutSignature(fewer), signature);
    Json tabled = laid;
    // Only the table setting changes here and the module positions stay as they were, so the
    // signature must take the table into account by itself.
    tabled["roofs"][0]["table"] = Json{{"columns", 2}, {"rows", 1}, {"gap", 0.5}};
    EXPECT_NE(layoutSignature(tabled).find("\"table\":{\"columns\":2"), std::string::npos);
}

TEST(LayoutRanking, ChoicesPerSearchKind) {
    // Record 1 has the highest power. Record 2 leads in yield, net present value, specific cost
    // and row count, so it wins several goals at once and is expected to be listed for each of
    // them.
    const Json candidates = Json::array({record(10, 9000, 500, 1200, 4, "offen", 0),
                                         record(12, 10000, 300, 1100, 6, "offen", 1),
                                         record(11, 11000, 900, 1000, 3, "offen", 2)});
    struct Case {
        const char* name;
        LayoutSearchKind kind;
        bool costs;
        std::vector<std::string> goals;
        std::vector<int> tags;
    };
    // With costs, net present value replaces yield in the general search but is added beside it
    // for flat roofs and ground tables. For fewer rows, 90 % of 12 is 10.8, so record 0 with 10 is
    // out and record 2 with 11 wins on three rows.
    const Case cases[] = {
        {"general without costs", LayoutSearchKind::General, false,
         {"Maximale Leistung", "Maximaler Jahresertrag", "Weniger Montagereihen"}, {1, 2, 2}},
        {"general with costs", LayoutSearchKind::General, true,
         {"Maximale Leistung", "Bester Kapitalwert", "Weniger Montagereihen"}, {1, 2, 2}},
        {"flat roof without costs", LayoutSearchKind::FlatRoof, false,
         {"Maximale Leistung", "Maximaler Jahresertrag"}, {1, 2}},
        {"flat roof with costs", LayoutSearchKind::FlatRoof, true,
         {"Maximale Leistung", "Bester Kapitalwert", "Maximaler Jahresertrag"}, {1, 2, 2}},
        {"ground tables without costs", LayoutSearchKind::GroundTables, false, {"Maximaler Jahresertrag"}, {2}},
        {"ground tables with costs", LayoutSearchKind::GroundTables, true,
         {"Bester Kapitalwert", "Maximaler Jahresertrag", "Niedrigste spezifische Kosten"}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        const Json choices = rankLayoutChoices(candidates, c.kind, c.costs);
        EXPECT_EQ(goalsOf(choices), c.goals) << c.name;
        std::vector<int> tags;
        for (const Json& choice : choices) tags.push_back(choice["tag"].get<int>());
        EXPECT_EQ(tags, c.tags) << c.name;
    }
    const Json general = rankLayoutChoices(candidates, LayoutSearchKind::General, false);
    EXPECT_EQ(general[0]["detail"], "Höchste Leistung der geprüften Raster");
    EXPECT_EQ(general[2]["detail"], "Wenigste Reihen bei mindestens 90 % der maximalen Leistung");
}

TEST(LayoutRanking, TiesNinetyPercentAndCheckedCandidates) {
    // Exactly 90 % of the top power still competes for fewer rows.
    const Json edge = Json::array({record(10, 1, 0, 0, 5, "offen", 0), record(9, 1, 0, 0, 2, "offen", 1),
                                   record(8.9, 1, 0, 0, 1, "offen", 2)});
    // The limit is 9: the record with 8.9 has a single row but is excluded, so the one with
    // exactly 9 and two rows wins over five rows.
    EXPECT_EQ(rankLayoutChoices(edge, LayoutSearchKind::General, false)[2]["tag"], 1);
    // Equal keys keep the generation order.
    const Json ties = Json::array({record(10, 5, 7, 0, 3, "offen", 0), record(10, 5, 7, 0, 3, "offen", 1)});
    for (const Json& choice : rankLayoutChoices(ties, LayoutSearchKind::General, true)) EXPECT_EQ(choice["tag"], 0);
    // Power ties fall to the higher yield.
    const Json yieldTie = Json::array({record(10, 5, 0, 0, 3, "offen", 0), record(10, 6, 0, 0, 3, "offen", 1)});
    EXPECT_EQ(rankLayoutChoices(yieldTie, LayoutSearchKind::FlatRoof, false)[0]["tag"], 1);

    // Starts as true so that the expectation below proves the function writes false itself.
    bool checked = true;
    const Json open = Json::array({record(10, 5, 0, 0, 3, "offen", 0), record(12, 5, 0, 0, 3, "offen", 1)});
    EXPECT_EQ(rankableLayoutCandidates(open, checked).size(), 2u);
    EXPECT_FALSE(checked);
    Json mixed = open;
    mixed.push_back(record(9, 5, 0, 0, 3, "geprüft", 2));
    const Json verified = rankableLayoutCandidates(mixed, checked);
    EXPECT_TRUE(checked);
    // One checked record pushes out both open ones, although they have more power (10 and 12
    // against 9).
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_EQ(rankLayoutChoices(verified, LayoutSearchKind::General, false)[0]["tag"], 2);
}

TEST(LayoutRanking, Folds) {
    Json planner = basePlanner();
    Json a = southRoof("a", 5, 5, "ground", 20);
    a["table"] = Json{{"columns", 2}, {"rows", 1}, {"gap", 0.5}};
    // The second number of each module is its position across the rows. 0 and 0.0004 count as one
    // row and 2.5 as another, which makes two rows here and three with the single one of roof b.
    a["result"] = Json{{"count", 4}, {"tableCount", 2},
                       {"plane", Json{{"modules", Json::array({Json::array({0, 0.0, 1, 1}), Json::array({1, 0.0004, 1, 1}),
                                                               Json::array({0, 2.5, 1, 1}), Json::array({1, 2.5, 1, 1})})}}}};
    Json b = southRoof("b", 5, 5, "eastWest", 10);
    b["result"] = Json{{"count", 2}, {"plane", Json{{"modules", Json::array({Json::array({0, 1.0, 1, 1})})}}}};
    planner["roofs"] = Json::array({a, b});
    EXPECT_EQ(countModuleRows(planner), 3);
    EXPECT_EQ(countPlannerTables(planner), 2.0);
    // The 400 corresponds to the four modules of roof a at 100, not to its two tables. Roof b has
    // no table and a text instead of a price, and adds nothing.
    EXPECT_EQ(tableMountingCost(planner, Json{{"ground", 100}, {"eastWest", "x"}}), 400.0);
    EXPECT_FALSE(everyRoofHasTable(planner));
    EXPECT_EQ(joinRejectionReasons(Json::array({Json{{"reason", "A"}}, Json{{"reason", "B"}}})), "A · B");
    // An east-west pair is named by its side in the range from −180 up to but excluding 0. 90
    // becomes 90 − 180 = −90, negative values stay, and the opposite directions 0 and −180 both
    // give −180.
    EXPECT_EQ(eastWestPairAzimuth(0), -180.0);
    EXPECT_EQ(eastWestPairAzimuth(-180), -180.0);
    EXPECT_EQ(eastWestPairAzimuth(90), -90.0);
    EXPECT_EQ(eastWestPairAzimuth(-15), -15.0);
    // The result holds edge indices, longest first. Edges of equal length keep their input order,
    // so the result does not depend on the sort's internals.
    EXPECT_EQ(edgesByLength({3, 5, 3, 5}), (std::vector<std::size_t>{1, 3, 0, 2}));
}
