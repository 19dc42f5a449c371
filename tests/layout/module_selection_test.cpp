/*
 * Checks how a selection of modules grows to whole tables or pairs, and how editSelectedModules
 * removes or shifts it. An edit takes an already computed planner, returns a new one and stores
 * the outcome as the roof's manual layout, so edits can follow one another. Invalid selections and
 * shifts are refused with a sentence, including shifts that break the edge or spacing rules.
 */
#include <gtest/gtest.h>

#include "layout/module_selection.hpp"
#include "layout/planner_layout.hpp"
#include "planner_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

using Indices = std::vector<std::int64_t>;

TEST(ModuleSelection, ExpandsToWholeUnits) {
    Json tableRoof = withTable(southRoof("g", 20, 10, "ground", 20), 2, 2);
    // The module count is enough here; it is the upper bound for valid indices.
    tableRoof["result"] = Json{{"count", 16}};
    // A table holds 2 * 2 = 4 modules, so index 5 falls into unit 5 / 4 = 1, which covers 4 to 7.
    EXPECT_EQ(expandModuleSelection(tableRoof, {5}), (Indices{4, 5, 6, 7}));
    Json pairs = southRoof("e", 4.5, 6.5, "eastWest", 10);
    pairs["result"] = Json{{"count", 10}};
    EXPECT_EQ(expandModuleSelection(pairs, {3}), (Indices{2, 3}));
    // Both indices belong to one pair, which appears once in the result. Units follow the order of
    // selection, as the next case shows with 4, 5 before 0, 1.
    EXPECT_EQ(expandModuleSelection(pairs, {3, 2}), (Indices{2, 3}));
    EXPECT_EQ(expandModuleSelection(pairs, {5, 0}), (Indices{4, 5, 0, 1}));
    EXPECT_EQ(messageOf([&] { expandModuleSelection(pairs, {10}); }), "Modulauswahl ist veraltet.");
    EXPECT_EQ(messageOf([&] { expandModuleSelection(pairs, {-1}); }), "Modulauswahl ist veraltet.");
}

TEST(ModuleSelection, RemoveAndShift) {
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("a", 10, 6, "pitched", 0));
    planner["roofs"].push_back(southRoof("b", 10, 6, "pitched", 0, 20, 0));
    const Json laid = recomputePlannerLayout(planner);
    const int before = laid["roofs"][0]["result"]["count"];

    // Removing ignores the shift: 55 m would push the modules far off this 10 m roof. Later
    // modules close up in the list, so the former index 2 becomes index 0.
    const Json removed = editSelectedModules(laid, 0, {0, 1}, true, 55.0, 0.0);
    EXPECT_EQ(removed["roofs"][0]["result"]["count"], before - 2);
    EXPECT_EQ(removed["roofs"][0]["manualLayout"]["modules"][0], laid["roofs"][0]["result"]["plane"]["modules"][2]);
    // The other roof stays automatic because no power limit links the two.
    EXPECT_FALSE(removed["roofs"][1].contains("manualLayout"));
    EXPECT_FALSE(laid["roofs"][0].contains("manualLayout"));

    // The last module of the lowest row moves up into the free space.
    Json gap = editSelectedModules(laid, 0, {7}, true);
    const Json& last = gap["roofs"][0]["result"]["plane"]["modules"][6];
    const Json shifted = editSelectedModules(gap, 0, {6}, false, 0.1, 0.0);
    EXPECT_NEAR(shifted["roofs"][0]["result"]["plane"]["modules"][6][0].get<double>(), last[0].get<double>() + 0.1,
                1e-9);
    EXPECT_EQ(messageOf([&] { editSelectedModules(gap, 0, {6}, false, 0.0, 10.0); }),
              "Module überschreiten Dachrand oder Randabstand.");
    // Module 5 still has a neighbour 20 mm away, so a shift of 0.1 m runs into it.
    EXPECT_EQ(messageOf([&] { editSelectedModules(laid, 0, {5}, false, 0.1, 0.0); }),
              "Module überlappen oder unterschreiten den Modul-/Reihenabstand.");

    const Json all = [&] {
        Indices every;
        for (int i = 0; i < before; ++i) every.push_back(i);
        return editSelectedModules(laid, 0, every, true);
    }();
    // The empty manual layout is kept, so the automatic grid does not fill the roof again.
    EXPECT_EQ(all["roofs"][0]["result"]["count"], 0);
    EXPECT_TRUE(all["roofs"][0]["manualLayout"]["modules"].empty());
}

TEST(ModuleSelection, Refusals) {
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("a", 10, 6, "pitched", 0));
    const Json laid = recomputePlannerLayout(planner);
    // This planner has never been computed and has no result to select from.
    EXPECT_EQ(messageOf([&] { editSelectedModules(planner, 0, {0}, true); }), "Zuerst Module platzieren und auswählen.");
    EXPECT_EQ(messageOf([&] { editSelectedModules(laid, 0, {}, true); }), "Zuerst Module platzieren und auswählen.");
    // With one roof, index 1 is the first one past the end.
    EXPECT_EQ(messageOf([&] { editSelectedModules(laid, 1, {0}, true); }), "Dachauswahl ist veraltet.");
    EXPECT_EQ(messageOf([&] { editSelectedModules(laid, -1, {0}, true); }), "Dachauswahl ist veraltet.");
    EXPECT_EQ(messageOf([&] { editSelectedModules(laid, 0, {0}, false, 100.5); }),
              "Seitliche Verschiebung: gültige Zahl von −100 bis 100 erforderlich.");
    EXPECT_EQ(messageOf([&] { editSelectedModules(laid, 0, {0}, false, 0.0, -100.5); }),
              "Verschiebung quer zur Reihe: gültige Zahl von −100 bis 100 erforderlich.");
    // Exactly -100 passes the range check and is then refused by the edge check.
    EXPECT_EQ(messageOf([&] { editSelectedModules(laid, 0, {0}, false, -100.0); }),
              "Module überschreiten Dachrand oder Randabstand.");
}

TEST(ModuleSelection, PowerLimitFreezesEveryRoof) {
    Json planner = basePlanner(2, "portrait");
    planner["roofs"].push_back(southRoof("a", 10, 6, "pitched", 0));
    planner["roofs"].push_back(southRoof("b", 10, 6, "pitched", 0, 20, 0));
    // Each roof could hold 24 modules, but 15 kWp allows 30 in total, as 30 * 0.49 = 14.7.
    // Removing one from the first roof would let an automatic second roof take its share, so that
    // roof is frozen too.
    planner["maxKwp"] = 15.0;
    const Json laid = recomputePlannerLayout(planner);
    const Json edited = editSelectedModules(laid, 0, {0}, true);
    ASSERT_TRUE(edited["roofs"][1].contains("manualLayout"));
    EXPECT_EQ(edited["roofs"][1]["manualLayout"]["modules"], laid["roofs"][1]["result"]["plane"]["modules"]);
    EXPECT_EQ(edited["roofs"][1]["result"]["count"], laid["roofs"][1]["result"]["count"]);
}
