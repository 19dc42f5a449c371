// The full 3D model on adopted projects: its checks, the keys it writes by
// bifacial flag and terrain, the view values and the model choice.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/irradiance/view_factors.hpp"
#include "engine/shading/scene3d_shading.hpp"
#include "engine/shading/shading_calculation.hpp"
#include "engine/shading/shading_rules.hpp"
#include "layout/polygon_geometry.hpp"
#include "shading_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

// These sentences are compared in full. The racking one is split into two literals that the
// language joins, so the space at the end of the first belongs to the text.
constexpr const char* kMismatch = "3D-Verschattung passt nicht zur Anlage. Belegung erneut übernehmen.";
constexpr const char* kRacking =
    "3D-Aufständerung benötigt eine horizontale Bezugsfläche (höchstens 0,5°). Geneigte Aufständerungen separat "
    "vermessen.";
constexpr const char* kNoAdoption = "Verschattung benötigt eine übernommene Modulbelegung.";

Json bifacialRecord() {
    return Json{{"enabled", true}, {"factor", 0.7}, {"albedo", 0.25}, {"rearLoss", 0.05}, {"source", "Datenblatt"},
                {"confirmed", true}};
}

// A flat roof 3 m up with one row of racked modules.
Json flatRoofPlanner(double width = 6.0, double depth = 2.6) {
    // The default depth of 2.6 leaves room for one row. Called with a width of 2.0, the same
    // helper gives a roof with a single module, on which several tests rely.
    Json planner = shadingPlanner();
    Json roof = southRoof("f", width, depth, "flat", 15);
    roof["baseHeightM"] = 3.0;
    planner["roofs"].push_back(roof);
    return planner;
}

Json terrainGrid() {
    // A plane over an 80 m square that rises by 2 m from one edge to the opposite one, so the
    // ground is neither level nor at height 0.
    Json terrain = parseJson(R"({"version": 1, "mode": "grid", "source": "Vermessung", "sourceDate": "2024-01-01",
        "datum": "DHHN2016", "review": "", "accuracyM": 0.1, "horizontalAccuracyM": 0.5,
        "east": [-20.0, 60.0], "north": [-20.0, 60.0], "heights": [[100.0, 100.0], [102.0, 102.0]]})");
    // The origin comes from the fixture's constant, which the raw string above cannot contain.
    terrain["origin"] = Json::array({kOrigin.lat, kOrigin.lng});
    return terrain;
}

}  // namespace

TEST(Scene3dShading, HouseWithChimneyKeysAndNights) {
    const Json planner = chimneyHousePlanner();
    const Json project = adoptedProject(planner);
    const Json result = computeScene3dShading(project, calendarDays());

    // The list is ordered, and here "enabled" comes before the surfaces, unlike in the approximate
    // model's result.
    EXPECT_EQ(keysOf(result), (std::vector<std::string>{"model", "limits", "enabled", "surfaces", "ignoredObstacles"}));
    EXPECT_EQ(result["model"], kScene3dModelText);
    EXPECT_EQ(result["limits"], kScene3dLimitsText);
    EXPECT_EQ(result["ignoredObstacles"], 1);
    ASSERT_EQ(result["surfaces"].size(), 1u);
    const Json& surface = result["surfaces"][0];
    EXPECT_EQ(keysOf(surface), (std::vector<std::string>{"name", "directTransmission", "diffuseTransmission"}));
    const Json& table = surface["directTransmission"];
    // One row for each day of the year, against the 12 reference days of the approximate model.
    ASSERT_EQ(table.size(), 365u);
    const std::vector<Vec3> suns = yearSunVectors(project, calendarDays());
    double lowest = 1.0;
    for (std::size_t i = 0; i < 8760; ++i) {
        // The suns form one flat list of hours, the table is split by day: i = 4000 is row 166,
        // hour 16.
        const double v = table[i / 24][i % 24].get<double>();
        // Written as a negation so that a sun exactly on the horizon counts as night too. Those
        // hours must hold exactly 1.0, not a value close to it.
        if (!(suns[i].z > 0.0)) {
            EXPECT_EQ(v, 1.0) << i;
        }
        lowest = std::min(lowest, v);
    }
    EXPECT_LT(lowest, 1.0);
    // The chimney takes a little of the sky.
    EXPECT_LT(surface["diffuseTransmission"].get<double>(), 1.0);
    EXPECT_GT(surface["diffuseTransmission"].get<double>(), 0.9);
    // Compares the written text of a second run, so the calculation has to be repeatable down to
    // the last digit, whatever order its threads finish in.
    EXPECT_EQ(writeJson(computeScene3dShading(project, calendarDays())), writeJson(result));
}

TEST(Scene3dShading, FreeStandingModuleSeesTheWholeSky) {
    const Json project = adoptedProject(flatRoofPlanner(2.0, 2.6));
    // The expectation below holds only for a lone module, since neighbours could hide part of the
    // sky, so a layout that places more ends the test here.
    ASSERT_EQ(project["system"]["surfaces"][0]["modules"], 1);
    const Json result = computeScene3dShading(project, calendarDays());
    // The share is a computed number, hence a tolerance for rounding instead of exact equality.
    EXPECT_NEAR(result["surfaces"][0]["diffuseTransmission"].get<double>(), 1.0, 1e-12);
}

TEST(Scene3dShading, RackingNeedsALevelReference) {
    struct Case {
        const char* name;
        double roofTilt;
        const char* mounting;
        const char* sentence;
    };
    // The limit of 0.5° is itself allowed. At 0.6° only the flat mounting is refused; the pitched
    // one passes with the same roof tilt.
    const std::vector<Case> cases = {
        {"flat 0.6", 0.6, "flat", kRacking},
        {"flat 0.5", 0.5, "flat", ""},
        {"pitched 0.6", 0.6, "pitched", ""},
    };
    for (const Case& c : cases) {
        Json planner = shadingPlanner();
        Json roof = southRoof("f", 2.0, 2.6, c.mounting, 15);
        // This is the tilt of the roof itself, kept apart from the 15 passed to southRoof above.
        roof["roofTilt"] = c.roofTilt;
        planner["roofs"].push_back(roof);
        const Json project = adoptedProject(planner);
        EXPECT_EQ(messageOf([&] { computeScene3dShading(project, calendarDays()); }), c.sentence) << c.name;
    }
}

TEST(Scene3dShading, AdoptionMustStillHold) {
    const Json project = adoptedProject(flatRoofPlanner(2.0, 2.6));
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* sentence;
    };
    // Edits that contradict the adopted layout give the mismatch sentence, while a project without
    // a planner gets the sentence about the missing adoption.
    const std::vector<Case> cases = {
        {"terrain stamp differs", [](Json& p) { p["roof"]["terrainStamp"] = "anders"; }, kMismatch},
        {"surfaces edited", [](Json& p) { p["system"]["surfaces"][0]["tilt"] = 20.0; }, kMismatch},
        // Reached only through the electrical switch; the model needs the planner.
        {"no planner", [](Json& p) { p.erase("planner"); }, kNoAdoption},
    };
    for (const Case& c : cases) {
        Json p = project;
        c.change(p);
        EXPECT_EQ(messageOf([&] { computeScene3dShading(p, calendarDays()); }), c.sentence) << c.name;
    }
    // Goes through the model choice instead of calling the 3D model directly. The electrical
    // switch selects that model although there is no planner, and the refusal must still be the
    // ordinary sentence.
    Json electrical = project;
    electrical.erase("planner");
    electrical["system"]["electricalYield"] = Json{{"enabled", true}};
    EXPECT_EQ(messageOf([&] { computeShading(electrical, calendarDays()); }), kNoAdoption);
}

TEST(Scene3dShading, SideWithoutModulesInTheSceneIsRefused) {
    const Json laid = recomputePlannerLayout(flatRoofPlanner(2.0, 2.6));
    // The scene starts empty and is filled by buildShadingScene, which has to run before any
    // surface sets are taken from it.
    ShadingScene scene;
    buildShadingScene(scene, laid);
    // Side -1 takes the modules of both sides. Sides 0 and 1 split them into even and odd, so the
    // one module belongs to side 0.
    EXPECT_EQ(sceneSurfaceSets(scene, 0, -1).direct.size(), 1u);
    EXPECT_EQ(sceneSurfaceSets(scene, 0, 0).view.size(), 1u);
    // A single module has no odd partner; its share would be 0 / 0.
    EXPECT_EQ(messageOf([&] { sceneSurfaceSets(scene, 0, 1); }), kMismatch);
}

TEST(Scene3dShading, BifacialRearValuesOverTheRoof) {
    Json planner = flatRoofPlanner();
    planner["roofs"][0]["bifacial"] = bifacialRecord();
    const Json project = adoptedProject(planner);
    const Json result = computeScene3dShading(project, calendarDays());
    const Json& surface = result["surfaces"][0];
    // The bifacial record adds the three rear keys after the usual ones; the project has no
    // terrain, so no front ground keys appear.
    EXPECT_EQ(keysOf(surface), (std::vector<std::string>{"name", "directTransmission", "diffuseTransmission",
                                                         "rearSkyView", "rearGroundDiffuse", "rearGroundDirect"}));
    EXPECT_GT(surface["rearSkyView"].get<double>(), 0.0);
    EXPECT_GT(surface["rearGroundDiffuse"].get<double>(), 0.0);
    const std::vector<Vec3> suns = yearSunVectors(project, calendarDays());
    // Unlike the direct passage, which is nested by day, this is a flat list with one value per
    // hour.
    ASSERT_EQ(surface["rearGroundDirect"].size(), 8760u);
    double noon = 0.0;
    for (std::size_t i = 0; i < 8760; ++i) {
        if (!(suns[i].z > 0.0)) {
            // Light from the ground is an amount received, so night hours hold 0.0, whereas the
            // direct passage holds 1.0 at night.
            EXPECT_EQ(surface["rearGroundDirect"][i], 0.0) << i;
        }
        noon = std::max(noon, surface["rearGroundDirect"][i].get<double>());
    }
    EXPECT_GT(noon, 0.0);

    // The ground the rear side sees lies on the roof at its base height.
    const Json laid = recomputePlannerLayout(planner);
    ShadingScene scene;
    buildShadingScene(scene, laid);
    const Json& roof = laid["roofs"][0];
    const std::optional<std::vector<LocalPoint>> polygon = rearGroundPolygon(project, roof, scene);
    // Must come before the polygon is dereferenced below.
    ASSERT_TRUE(polygon.has_value());
    const GroundSamplePoints views = computeViewFactors(scene, sceneSurfaceSets(scene, 0, -1).view, true, 3.0, polygon);
    // Without points the loop below would pass without checking anything.
    ASSERT_FALSE(views.points.empty());
    for (const Vec3& p : views.points) {
        EXPECT_TRUE(pointInPolygon({p.x, p.y}, *polygon));
        // The sample points lie 0.002 above the roof's base height of 3.0.
        EXPECT_NEAR(p.z, 3.002, 1e-9);
    }
    // Either setting alone is enough to drop the roof polygon: the roof's own mounting here, or
    // the installation type of the whole project below. The result is then an empty optional, not
    // an empty polygon.
    Json ground = roof;
    ground["mounting"] = "ground";
    EXPECT_FALSE(rearGroundPolygon(project, ground, scene).has_value());
    Json groundPlant = project;
    groundPlant["system"]["installationType"] = "ground";
    EXPECT_FALSE(rearGroundPolygon(groundPlant, roof, scene).has_value());
}

TEST(Scene3dShading, TerrainAddsFrontGroundAndItsPassage) {
    Json planner = shadingPlanner();
    planner["shadingModel"] = "scene3d";
    planner["terrain"] = terrainGrid();
    Json ground = withTable(roofRecord("g", rectangle(0, 0, 12, 10), "ground", 20, 0), 4, 1, 0.5, 3.0);
    planner["roofs"].push_back(ground);
    const Json project = adoptedProject(planner);
    const Json result = computeScene3dShading(project, calendarDays());
    // With terrain an extra "hasTerrain" key is expected, placed before the surfaces.
    EXPECT_EQ(keysOf(result),
              (std::vector<std::string>{"model", "limits", "enabled", "hasTerrain", "surfaces", "ignoredObstacles"}));
    EXPECT_EQ(result["hasTerrain"], true);
    const std::string limits = result["limits"].get<std::string>();
    // A search from the end limited to position 0 finds the text only at the very start, so this
    // checks that the terrain sentence was appended to the usual limits and did not replace them.
    EXPECT_EQ(limits.rfind(kScene3dLimitsText, 0), 0u);
    EXPECT_NE(limits.find(" Lineares Höhenraster ohne Extrapolation."), std::string::npos);
    const Json& surface = result["surfaces"][0];
    // Front ground keys come with the terrain and rear keys with the bifacial record; this project
    // has only the first.
    EXPECT_EQ(keysOf(surface), (std::vector<std::string>{"name", "directTransmission", "diffuseTransmission",
                                                         "frontGroundDiffuse", "frontGroundDirect"}));
    EXPECT_EQ(surface["frontGroundDirect"].size(), 8760u);
    EXPECT_EQ(surface["frontGroundDirect"][0], 0.0);  // midnight
}

TEST(ShadingChoice, ThreeDModelRules) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool scene3d;
    };
    // A module table, terrain or an enabled electrical model selects the 3D model without an
    // explicit choice, and the electrical one does so even against "legacy". Presence is not
    // enough: a null terrain or an electrical record with enabled set to false leaves the
    // approximate model in place.
    const std::vector<Case> cases = {
        {"plain rooftop", [](Json&) {}, false},
        {"legacy", [](Json& p) { p["planner"]["shadingModel"] = "legacy"; }, false},
        {"scene3d", [](Json& p) { p["planner"]["shadingModel"] = "scene3d"; }, true},
        {"electrical over legacy",
         [](Json& p) {
             p["planner"]["shadingModel"] = "legacy";
             p["system"]["electricalYield"] = Json{{"enabled", true}};
         },
         true},
        {"electrical off", [](Json& p) { p["system"]["electricalYield"] = Json{{"enabled", false}}; }, false},
        {"module table", [](Json& p) { p["planner"]["roofs"][0]["table"] = Json{{"columns", 2}, {"rows", 1}}; }, true},
        {"terrain", [](Json& p) { p["planner"]["terrain"] = terrainGrid(); }, true},
        {"terrain null", [](Json& p) { p["planner"]["terrain"] = nullptr; }, false},
    };
    const Json project = adoptedProject(flatRoofPlanner(2.0, 2.6));
    for (const Case& c : cases) {
        Json p = project;
        c.change(p);
        EXPECT_EQ(usesScene3dShading(p), c.scene3d) << c.name;
    }
    // The approximate model is the default; an enabled electrical model
    // needs no shading switch and gets the 3D model.
    EXPECT_EQ(computeShading(project, calendarDays())["surfaces"][0]["directTransmission"].size(), 12u);
    Json electrical = project;
    // The approximate model refuses a project with this switch off, so getting a result at all
    // shows that the electrical setting took precedence.
    electrical["planner"]["shadingEnabled"] = false;
    electrical["system"]["electricalYield"] = Json{{"enabled", true}};
    EXPECT_EQ(computeShading(electrical, calendarDays())["model"], kScene3dModelText);
}
