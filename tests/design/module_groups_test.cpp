/*
 * Checks how the modules laid on roof or ground faces are grouped for stringing.
 * collectStringSurfaces matches the laid faces against the system surfaces and returns one group
 * per surface, with module indices in wiring order. When layout, chosen module and system data
 * disagree, it throws a sentence telling the user what to redo. The tests start from one
 * consistent project and change single values in copies of it, mostly through a path helper.
 */
#include "design/module_groups.hpp"

#include <gtest/gtest.h>

#include "document/json.hpp"
#include "engine/electrical/yield_test_support.hpp"

using namespace vantero;
using testing_support::edited;
using testing_support::errorOf;
using testing_support::without;

namespace {

// A pitched south face of three modules, laid out of order, and an
// east-west face of two pairs.
Json project() {
    // The parts agree with each other: 3 modules of 400 W give 1.2 kWp, and 2 give 0.8 kWp per
    // side of the east-west face. A change to the module power has to be carried through spec,
    // surfaces and kModule, or the matching fails.
    return parseJson(R"({
      "planner": {"version": 1},
      "roof": {"spec": {"w": 1.1, "h": 1.7, "wp": 400},
        "surfaces": [
          {"mounting": "pitched", "tilt": 35, "azimuth": 0.0, "modules": [
            [2.2, 1.0, 1.1, 1.7], [0.0, 1.0, 1.1, 1.7], [0.0, 0.0, 1.1, 1.7]]},
          {"mounting": "eastWest", "tilt": 10, "azimuth": 0.0, "modules": [
            [0.0, 0.0, 1.1, 1.7], [0.0, 0.5, 1.1, 1.7], [1.2, 0.0, 1.1, 1.7], [1.2, 0.5, 1.1, 1.7]]}
        ]},
      "system": {"modulePowerWp": 400, "surfaces": [
        {"name": "Süddach", "modules": 3, "tilt": 35, "azimuth": 0.0, "kwp": 1.2},
        {"name": "Flachdach Ost", "modules": 2, "tilt": 10, "azimuth": -90.0, "kwp": 0.8},
        {"name": "Flachdach West", "modules": 2, "tilt": 10, "azimuth": 90.0, "kwp": 0.8}
      ]}})");
}

// Same power and dimensions as the layout's spec, so the article itself causes no mismatch.
const Json kModule = parseJson(R"({"wp": 400, "width": 1.1, "height": 1.7})");

}  // namespace

TEST(ModuleGroups, OneGroupPerSystemSurfaceInWiringOrder) {
    const Json groups = collectStringSurfaces(project(), kModule);
    // On the pitched face the row at 0.0 comes first, which is module 2. In the row at 1.0, module
    // 1 at u = 0.0 precedes module 0 at u = 2.2. The east-west face is split into two groups:
    // modules 0 and 2 go to the east side, 1 and 3 to the west side.
    const Json expected = parseJson(R"([
      {"name": "Süddach", "roofIndex": 0, "azimuth": 0.0, "tilt": 35, "moduleIndices": [2, 1, 0], "count": 3},
      {"name": "Flachdach Ost", "roofIndex": 1, "azimuth": -90.0, "tilt": 10, "moduleIndices": [0, 2], "count": 2},
      {"name": "Flachdach West", "roofIndex": 1, "azimuth": 90.0, "tilt": 10, "moduleIndices": [1, 3], "count": 2}
    ])");
    // Compared as text, so key order and number form are part of the result.
    EXPECT_EQ(writeJson(groups), writeJson(expected));
}

TEST(ModuleGroups, RowsAreWholeMillimetres) {
    // 1.0004 m and 0.9996 m both round to 1000 mm: one row, ordered by u.
    Json p = project();
    p["roof"]["surfaces"][0]["modules"] =
        parseJson("[[2.2, 1.0004, 1.1, 1.7], [0.0, 0.9996, 1.1, 1.7], [1.1, 0.0, 1.1, 1.7]]");
    // Module 2 lies in the lowest row. In the shared row, module 1 at u = 0.0 comes before module
    // 0 at u = 2.2.
    EXPECT_EQ(writeJson(collectStringSurfaces(p, kModule)[0]["moduleIndices"]), "[2,1,0]");
    // 1.0006 m rounds to 1001 mm: a row of its own above 1000 mm.
    p["roof"]["surfaces"][0]["modules"][1] = parseJson("[0.0, 1.0006, 1.1, 1.7]");
    // Module 0 now comes before module 1 although its u is larger, because the row counts before
    // the position within it.
    EXPECT_EQ(writeJson(collectStringSurfaces(p, kModule)[0]["moduleIndices"]), "[2,0,1]");
}

TEST(ModuleGroups, EastWestWithoutPairAzimuthFacesEastThenWest) {
    // The face's own azimuth does not count for east-west racks.
    Json p = edited(project(), "roof.surfaces.1.azimuth", 30.0);
    // The face is turned to 30, but the system surfaces still say -90 and 90 and the match holds.
    EXPECT_EQ(errorOf([&] { collectStringSurfaces(p, kModule); }), "");
    // A pair azimuth turns both sides.
    p = edited(p, "roof.surfaces.1.pairAzimuth", -80.0);
    // The east side takes the pair azimuth itself and the west side lies opposite: -80 + 180 =
    // 100. Both system surfaces have to follow, or the match would fail.
    setValueAtPath(p, "system.surfaces.1.azimuth", -80.0);
    setValueAtPath(p, "system.surfaces.2.azimuth", 100.0);
    EXPECT_EQ(errorOf([&] { collectStringSurfaces(p, kModule); }), "");
}

// Breaks one agreement per case and expects the sentence for it, once in the roof wording and once
// in the ground wording.
TEST(ModuleGroups, MismatchesGiveTheirSentences) {
    const Json p = project();
    Json extraSurface = p;
    // A copy of the first surface at the end of the list is left without a face after the laid
    // faces have taken theirs.
    extraSurface["system"]["surfaces"].push_back(p["system"]["surfaces"][0]);
    Json missingSurface = p;
    // Drops the west surface, so the east-west face finds a partner for just one of its two sides.
    missingSurface["system"]["surfaces"].erase(2);
    // The same kind of fault can give different sentences. A wrong article power of 405 is
    // reported as a project power mismatch, whereas a wrong layout power of 410 is reported with
    // the module dimensions. Empty lists on both sides agree with each other but still count as an
    // incomplete layout.
    const struct {
        const char* name;
        Json project;
        Json module;
        const char* message;
        const char* groundMessage;  // the same fault on a ground project
    } cases[] = {
        {"no roof", without(p, "roof"), kModule, "Zuerst die Modulbelegung im Dachplaner übernehmen.",
         "Zuerst die Modulbelegung im Flächenplaner übernehmen."},
        {"roof null", edited(p, "roof", nullptr), kModule, "Zuerst die Modulbelegung im Dachplaner übernehmen.",
         "Zuerst die Modulbelegung im Flächenplaner übernehmen."},
        {"no planner", without(p, "planner"), kModule, "Zuerst die Modulbelegung im Dachplaner übernehmen.",
         "Zuerst die Modulbelegung im Flächenplaner übernehmen."},
        {"project module power", edited(p, "system.modulePowerWp", 400.002), kModule,
         "Modulleistung im Projekt passt nicht zur gewählten Dachbelegung.",
         "Modulleistung im Projekt passt nicht zur gewählten Flächenbelegung."},
        {"article power", p, edited(kModule, "wp", 405),
         "Modulleistung im Projekt passt nicht zur gewählten Dachbelegung.",
         "Modulleistung im Projekt passt nicht zur gewählten Flächenbelegung."},
        {"module width", p, edited(kModule, "width", 1.13),
         "Modulmaße und Leistung passen nicht zur Dachbelegung. Mit diesem Modul neu belegen.",
         "Modulmaße und Leistung passen nicht zur Flächenbelegung. Mit diesem Modul neu belegen."},
        {"layout power", edited(p, "roof.spec.wp", 410), kModule,
         "Modulmaße und Leistung passen nicht zur Dachbelegung. Mit diesem Modul neu belegen.",
         "Modulmaße und Leistung passen nicht zur Flächenbelegung. Mit diesem Modul neu belegen."},
        {"surface missing", missingSurface, kModule, "Dachflächen und elektrische Flächen stimmen nicht überein.",
         "Freiflächen und elektrische Flächen stimmen nicht überein."},
        {"surface left over", extraSurface, kModule, "Dachbelegung ist unvollständig.",
         "Flächenbelegung ist unvollständig."},
        {"nothing laid", edited(edited(p, "roof.surfaces", Json::array()), "system.surfaces", Json::array()), kModule,
         "Dachbelegung ist unvollständig.",
         "Flächenbelegung ist unvollständig."},
        {"module count", edited(p, "system.surfaces.0.modules", 4), kModule,
         "Modulanzahl oder Leistung wurde verändert. Dachbelegung erneut übernehmen.",
         "Modulanzahl oder Leistung wurde verändert. Flächenbelegung erneut übernehmen."},
        {"tilt", edited(p, "system.surfaces.0.tilt", 35.002), kModule,
         "Modulanzahl oder Leistung wurde verändert. Dachbelegung erneut übernehmen.",
         "Modulanzahl oder Leistung wurde verändert. Flächenbelegung erneut übernehmen."},
        {"west side azimuth", edited(p, "system.surfaces.2.azimuth", -90.0), kModule,
         "Modulanzahl oder Leistung wurde verändert. Dachbelegung erneut übernehmen.",
         "Modulanzahl oder Leistung wurde verändert. Flächenbelegung erneut übernehmen."},
        {"kwp", edited(p, "system.surfaces.1.kwp", 0.81), kModule,
         "Modulanzahl oder Leistung wurde verändert. Dachbelegung erneut übernehmen.",
         "Modulanzahl oder Leistung wurde verändert. Flächenbelegung erneut übernehmen."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { collectStringSurfaces(c.project, c.module); }), c.message) << c.name;
        // Just the installation type changes, so the fault stays the same and the wording alone
        // must differ.
        const Json ground = edited(c.project, "system.installationType", "ground");
        EXPECT_EQ(errorOf([&] { collectStringSurfaces(ground, c.module); }), c.groundMessage) << c.name;
    }
    // Within the tolerance the layout still fits.
    EXPECT_EQ(errorOf([&] { collectStringSurfaces(edited(p, "system.surfaces.0.tilt", 35.0009), kModule); }), "");
    // Together with the cases above this brackets the tolerance: a deviation of 0.0009 passes and
    // one of 0.002 is refused, for power and tilt alike.
    EXPECT_EQ(errorOf([&] { collectStringSurfaces(edited(p, "system.modulePowerWp", 400.0009), kModule); }), "");
}

TEST(ModuleGroups, FirstBrokenRuleDecides) {
    // A wrong project power is reported before wrong dimensions and surfaces.
    Json p = edited(edited(project(), "system.modulePowerWp", 300), "roof.spec.w", 2.0);
    setValueAtPath(p, "system.surfaces", Json::array());
    EXPECT_EQ(errorOf([&] { collectStringSurfaces(p, kModule); }),
              "Modulleistung im Projekt passt nicht zur gewählten Dachbelegung.");
    // Faces in order: the first face's mismatch wins over a missing later surface.
    p = edited(project(), "system.surfaces.0.modules", 2);
    // On its own this removal gives the sentence about faces and surfaces not agreeing. Here the
    // first face, with 2 modules entered against 3 laid, is checked earlier and decides.
    p["system"]["surfaces"].erase(2);
    EXPECT_EQ(errorOf([&] { collectStringSurfaces(p, kModule); }),
              "Modulanzahl oder Leistung wurde verändert. Dachbelegung erneut übernehmen.");
}
