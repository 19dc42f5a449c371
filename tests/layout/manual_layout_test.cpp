/*
 * Checks when recomputePlannerLayout keeps a stored manual layout and with which sentence it
 * refuses one. The planner is computed first, because freeze copies the roof's result into
 * manualLayout, together with a stamp of geometry and settings. The tests then alter the planner
 * or the module rectangles, given as position, width and height in the roof plane, and recompute.
 * failure returns the refusal sentence, or an empty text when the layout is accepted.
 */
#include <gtest/gtest.h>

#include "layout/layout_stamp.hpp"
#include "layout/planner_layout.hpp"
#include "planner_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

constexpr const char* kStale = "Manuelle Modulbelegung passt nicht mehr zur Geometrie. Automatisches Raster neu aufbauen.";
constexpr const char* kIncomplete = "Die Belegung benötigt vollständige Modultische bzw. Modulpaare.";
constexpr const char* kSpacing = "Module überlappen oder unterschreiten den Modul-/Reihenabstand.";

Json plannerWith(Json roof, const std::string& orientation = "portrait") {
    Json planner = basePlanner(2, orientation);
    planner["roofs"].push_back(std::move(roof));
    return planner;
}

// The roof's current result frozen as its manual layout.
void freeze(Json& planner, std::size_t i = 0) {
    Json& roof = planner["roofs"][i];
    roof["manualLayout"] = Json{{"stamp", computeLayoutStamp(roof, planner)},
                                {"orientation", roof["result"]["orientation"]},
                                {"modules", roof["result"]["plane"]["modules"]}};
}

// Returns a reference into the planner, so edits reach the stored layout. The stamp does not cover
// the module list, which lets edited modules get past the stale check to the later ones.
Json& manualModules(Json& planner, std::size_t i = 0) { return planner["roofs"][i]["manualLayout"]["modules"]; }

std::string failure(const Json& planner) {
    return messageOf([&] { recomputePlannerLayout(planner); });
}

}  // namespace

TEST(ManualLayout, FrozenAutomaticResultIsKept) {
    for (const std::string mounting : {"pitched", "flat", "eastWest", "ground"}) {
        Json roof = southRoof("r", 12, 8, mounting, 15);
        // The ground area gets tables of 2 by 2, so the loop also covers a layout whose units are
        // larger than a pair.
        if (mounting == "ground") roof = withTable(roof, 2, 2);
        Json planner = recomputePlannerLayout(plannerWith(roof));
        const Json automatic = planner["roofs"][0]["result"];
        ASSERT_GT(automatic["count"].get<int>(), 0) << mounting;
        freeze(planner);
        const Json kept = recomputePlannerLayout(planner);
        const Json& result = kept["roofs"][0]["result"];
        EXPECT_EQ(result["count"], automatic["count"]) << mounting;
        EXPECT_EQ(result["kwp"], automatic["kwp"]) << mounting;
        // The frozen rectangles are the plane's own values, so the plane has to come back exactly
        // equal, without a tolerance.
        EXPECT_EQ(result["plane"], automatic["plane"]) << mounting;
        // latlngs come from the rounded rectangles now: within half a millimetre.
        const double lat = automatic["latlngs"][0][2][0].get<double>() - result["latlngs"][0][2][0].get<double>();
        EXPECT_LT(std::fabs(lat) * 110540, 0.0006) << mounting;
    }
}

TEST(ManualLayout, StaleStampAfterGeometryOrSettingsChange) {
    Json planner = recomputePlannerLayout(plannerWith(southRoof("r", 10, 6)));
    freeze(planner);
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
    };
    // The changes are small on purpose: a module width of 1.13 instead of 1.134 m already makes
    // the layout stale. Switching the orientation setting to "auto" does so too, even though no
    // module has moved.
    const std::vector<Case> cases = {
        {"tilt", [](Json& p) { p["roofs"][0]["tilt"] = 31; }},
        {"polygon", [](Json& p) { p["roofs"][0]["polygon"] = southRoof("r", 10.5, 6)["polygon"]; }},
        {"spec", [](Json& p) { p["spec"]["w"] = 1.13; }},
        {"margin", [](Json& p) { p["margin"] = 0.25; }},
        {"gap", [](Json& p) { p["gap"] = 0.03; }},
        {"orientation", [](Json& p) { p["orientation"] = "auto"; }},
        {"obstacle", [](Json& p) { p["obstacles"].push_back(Json{{"polygon", rectangle(8, 4, 8.5, 4.5)}}); }},
    };
    for (const Case& c : cases) {
        Json changed = planner;
        c.change(changed);
        EXPECT_EQ(failure(changed), kStale) << c.name;
    }
    Json unchanged = planner;
    // The name and the power limit are not part of the stamp. The limit must still be high enough:
    // this roof holds up to 8 * 3 = 24 modules, or 11.76 kWp, well below 100.
    unchanged["maxKwp"] = 100.0;
    unchanged["roofs"][0]["name"] = "Neu";
    EXPECT_EQ(failure(unchanged), "");
}

TEST(ManualLayout, UnitsStayWhole) {
    Json eastWest = recomputePlannerLayout(plannerWith(southRoof("e", 12, 8, "eastWest", 10)));
    freeze(eastWest);
    Json broken = eastWest;
    // Modules 0 and 1 form a pair. Removing one leaves an odd number of modules, which cannot be
    // made up of whole pairs.
    manualModules(broken).erase(manualModules(broken).begin() + 1);
    EXPECT_EQ(failure(broken), kIncomplete);
    // Swapping the partners of a pair moves the back module off its place.
    broken = eastWest;
    // Two pairs are swapped internally. The number of modules stays even, so the completeness
    // check passes and the pair geometry has to catch the fault.
    std::swap(manualModules(broken)[0], manualModules(broken)[1]);
    std::swap(manualModules(broken)[2], manualModules(broken)[3]);
    EXPECT_EQ(failure(broken), "Ost/West-Paare müssen zusammenbleiben.");

    Json ground = withTable(southRoof("g", 20, 10, "ground", 20), 2, 2);
    Json tables = recomputePlannerLayout(plannerWith(ground));
    freeze(tables);
    broken = tables;
    // A table holds 2 * 2 = 4 modules, and index 5 belongs to the second table, 4 to 7. With one
    // module gone the total is no longer a multiple of 4.
    manualModules(broken).erase(manualModules(broken).begin() + 5);
    EXPECT_EQ(failure(broken), kIncomplete);
    broken = tables;
    // Moves one module by 3 mm. The tables stay complete in number, so the refusal comes from
    // comparing positions within the table.
    manualModules(broken)[5][0] = manualModules(broken)[5][0].get<double>() + 0.003;
    EXPECT_EQ(failure(broken), "Modultische müssen vollständig und in ihrer Tischgeometrie zusammenbleiben.");
    // 2 mm stays within the table geometry.
    broken = tables;
    manualModules(broken)[5][0] = manualModules(broken)[5][0].get<double>() + 0.0019;
    EXPECT_EQ(failure(broken), "");
}

TEST(ManualLayout, ModuleSizesAndMixedFormats) {
    Json planner = recomputePlannerLayout(plannerWith(southRoof("r", 10, 6), "landscape"));
    Json& roof = planner["roofs"][0];
    // The rectangle is 1.134 wide and 1.762 high, which is upright, whereas "landscape" requires
    // 1.762 by 1.134.
    roof["manualLayout"] = Json{{"stamp", computeLayoutStamp(roof, planner)},
                                {"orientation", "landscape"},
                                {"modules", parseJson("[[1.0, 1.0, 1.134, 1.762]]")}};
    EXPECT_EQ(failure(planner), "Manuelle Modulmaße passen nicht zum gewählten Modul.");
    // "mixed" accepts both formats side by side. It is set in the manual layout and not in the
    // planner, so the stamp stays valid.
    roof["manualLayout"]["orientation"] = "mixed";
    roof["manualLayout"]["modules"] = parseJson("[[1.0, 1.0, 1.134, 1.762], [3.0, 1.0, 1.762, 1.134]]");
    EXPECT_EQ(failure(planner), "");

    Json flat = recomputePlannerLayout(plannerWith(southRoof("f", 10, 8, "flat", 10)));
    freeze(flat);
    // The frozen modules all share one format; the word "mixed" alone is enough for the refusal on
    // a flat roof.
    flat["roofs"][0]["manualLayout"]["orientation"] = "mixed";
    EXPECT_EQ(failure(flat), "Gemischte Modulformate sind nur dachparallel auf geneigten Dachflächen unterstützt.");
}

TEST(ManualLayout, EdgeObstacleAndSpacing) {
    // With a tilt of 0 the roof plane is not foreshortened, so the obstacle's ground metres and
    // the module coordinates below can be compared directly.
    Json planner = plannerWith(southRoof("r", 10, 6, "pitched", 0));
    planner["obstacles"].push_back(Json{{"polygon", rectangle(8, 4, 8.5, 4.5)}});
    planner = recomputePlannerLayout(planner);
    // Works on a copy and computes the stamp from that copy, so the stale check never answers in
    // place of the check under test.
    const auto withModules = [&planner](const char* modules) {
        Json p = planner;
        Json& r = p["roofs"][0];
        r["manualLayout"] =
            Json{{"stamp", computeLayoutStamp(r, p)}, {"orientation", "portrait"}, {"modules", parseJson(modules)}};
        return failure(p);
    };
    // An empty list is a valid manual layout: a roof may be kept without modules.
    EXPECT_EQ(withModules("[]"), "");
    // Margin 0.3 m less 2 mm of tolerance.
    EXPECT_EQ(withModules("[[0.299, 0.5, 1.134, 1.762]]"), "");
    EXPECT_EQ(withModules("[[0.297, 0.5, 1.134, 1.762]]"), "Module überschreiten Dachrand oder Randabstand.");
    // The module ends at 6.9 + 1.134 = 8.034 and 2.5 + 1.762 = 4.262, so its corner reaches into
    // the obstacle that begins at 8 and 4.
    EXPECT_EQ(withModules("[[6.9, 2.5, 1.134, 1.762]]"), "Module berühren ein Hindernis oder eine Sperrfläche.");
    // Side by side: 19 mm passes a gap of 20 mm, 17 mm does not.
    EXPECT_EQ(withModules("[[1.0, 0.5, 1.134, 1.762], [2.153, 0.5, 1.134, 1.762]]"), "");
    EXPECT_EQ(withModules("[[1.0, 0.5, 1.134, 1.762], [2.151, 0.5, 1.134, 1.762]]"), kSpacing);
    // 17 mm apart sideways but a full row spacing apart in v.
    EXPECT_EQ(withModules("[[1.0, 0.5, 1.134, 1.762], [2.151, 2.290, 1.134, 1.762]]"), "");
    EXPECT_EQ(withModules("[[1.0, 0.5, 1.134, 1.762], [1.5, 1.0, 1.134, 1.762]]"), kSpacing);
    // The first failing footprint decides: an edge fault before a later overlap.
    EXPECT_EQ(withModules("[[0.1, 0.5, 1.134, 1.762], [3.0, 0.5, 1.134, 1.762], [3.5, 0.5, 1.134, 1.762]]"),
              "Module überschreiten Dachrand oder Randabstand.");
    EXPECT_EQ(withModules("[[3.0, 0.5, 1.134, 1.762], [3.5, 0.5, 1.134, 1.762], [0.1, 0.5, 1.134, 1.762]]"), kSpacing);
    // The refused planner is the caller's own copy: nothing changed.
    const Json before = planner;
    withModules("[[3.0, 0.5, 1.134, 1.762], [3.5, 0.5, 1.134, 1.762]]");
    EXPECT_EQ(writeJson(planner), writeJson(before));
}

TEST(ManualLayout, ManyModulesSpacingScales) {
    // Thousands of footprints: the spacing check must neither miss a pair
    // nor compare every pair with every other.
    Json planner = plannerWith(southRoof("r", 90, 90, "pitched", 0));
    planner = recomputePlannerLayout(planner);
    freeze(planner);
    // Guards the test itself: index 3000 is written below and has to exist.
    ASSERT_GT(manualModules(planner).size(), 3000u);
    EXPECT_EQ(failure(planner), "");
    Json& modules = manualModules(planner);
    // Puts module 3000 half a metre above the start of module 2000, so they overlap by 1.262 m.
    // The two are 1000 places apart in the list, so comparing list neighbours would miss the pair.
    modules[3000][0] = modules[2000][0];
    modules[3000][1] = modules[2000][1].get<double>() + 0.5;
    EXPECT_EQ(failure(planner), kSpacing);
}
