/*
 * Builds shading scenes from small planner records and compares faces, heights, labels and
 * triangle trees with values worked out by hand. A planner comes from the fixture helpers, sceneOf
 * turns it into a fresh scene, and facesOf or moduleFace picks the faces to check. Corner order
 * carries the meaning: points 0 and 1 of a module are its southern plan edge, and points 0 and 1
 * of a wall are its foot. Heights often compare exactly, while plan positions pass through
 * latitude and longitude and get a tolerance of 1e-6.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/irradiance/shading_scene.hpp"
#include "scene_fixture.hpp"

namespace vantero {
namespace {

using namespace vantero::test;

constexpr double kDeg = std::numbers::pi / 180.0;

// Keeps the order of scene.faces, so the tests can rely on the order of the planner's records. The
// pointers refer into the scene's own vector: the scene must outlive them and gain no faces
// meanwhile.
std::vector<const SceneFace*> facesOf(const ShadingScene& scene, SceneFaceKind kind) {
    std::vector<const SceneFace*> out;
    for (const SceneFace& f : scene.faces) {
        if (f.kind == kind) out.push_back(&f);
    }
    return out;
}

// Starts from an empty scene each time, because buildShadingScene refuses one that is already
// filled. Sun and angle matter to the tracker tests; without both, trackers lie flat.
ShadingScene sceneOf(const Json& planner, std::optional<Vec3> sun = std::nullopt,
                     std::optional<double> angle = std::nullopt) {
    ShadingScene scene;
    buildShadingScene(scene, planner, sun, angle);
    return scene;
}

TEST(RoofPlaneHeight, RisesFromTheEaveTowardsTheUpSlopeSide) {
    // Reference: base + distance from the eave line × tan(tilt), by hand.
    struct Case {
        const char* name;
        double azimuth;
        std::array<double, 2> point;
        double rise;  // metres of horizontal distance from the eave
    };
    // The azimuth names the side the roof faces, which is where its eave lies: 0 south, 90 west,
    // -90 east, 180 north. For the west face the eave is at x = 0, so the point at x = 10 lies 10
    // m from it and reaches 3 + 10 × tan 30° = 8.77 m.
    const Case cases[] = {
        {"south face rises to the north", 0, {4, 5}, 5},
        {"west face rises to the east", 90, {10, 2}, 10},
        {"east face rises to the west", -90, {0, 2}, 10},
        {"north face rises to the south", 180, {3, 0}, 5},
        {"eave itself", 0, {7, 0}, 0},
    };
    for (const Case& c : cases) {
        Json roof = roofRecord("a", rectangle(0, 0, 10, 5), "pitched", 30, c.azimuth);
        roof["baseHeightM"] = 3.0;
        const Json point = geoPolygon({c.point})[0];
        EXPECT_NEAR(roofPlaneHeightAt(roof, point), 3.0 + c.rise * std::tan(30 * kDeg), 1e-6) << c.name;
    }
    // Other mountings use roofTilt, not the rack tilt.
    Json flat = roofRecord("f", rectangle(0, 0, 10, 5), "flat", 15, 0);
    // The 15 here is the rack's tilt and must not lift the roof plane.
    EXPECT_DOUBLE_EQ(roofPlaneHeightAt(flat, geoPolygon({{4, 5}})[0]), 0.0);
    flat["roofTilt"] = 10;
    EXPECT_NEAR(roofPlaneHeightAt(flat, geoPolygon({{4, 5}})[0]), 5 * std::tan(10 * kDeg), 1e-6);
}

TEST(ShadingScene, FlatRoofAtSixMetresWithARackedModule) {
    Json roof = roofWithModules("Flachdach", {{0, 0}, {10, 0}, {10, 6}, {0, 6}}, "flat", {{{2, 1, 3.134, 2.5}}});
    roof["tilt"] = 10;
    roof["baseHeightM"] = 6.0;
    const ShadingScene scene = sceneOf(plannerWith(Json::array({roof})));

    const auto roofs = facesOf(scene, SceneFaceKind::roof);
    ASSERT_EQ(roofs.size(), 1u);
    for (const Vec3& p : roofs[0]->points) EXPECT_DOUBLE_EQ(p.z, 6.0);
    EXPECT_EQ(roofs[0]->label, "Flachdach");
    EXPECT_EQ(roofs[0]->roofIndex, 0);

    const auto walls = facesOf(scene, SceneFaceKind::wall);
    ASSERT_EQ(walls.size(), 4u);
    // Points 0 and 1 are the foot on the ground and points 2 and 3 the top at the roof's edge; the
    // dormer, obstacle and terrain tests read points[0] as the foot in the same way.
    for (const SceneFace* w : walls) {
        EXPECT_DOUBLE_EQ(w->points[0].z, 0.0);
        EXPECT_DOUBLE_EQ(w->points[1].z, 0.0);
        EXPECT_DOUBLE_EQ(w->points[2].z, 6.0);
        EXPECT_DOUBLE_EQ(w->points[3].z, 6.0);
        EXPECT_EQ(w->moduleIndex, -1);
    }

    ASSERT_EQ(scene.moduleFaces.size(), 1u);
    const SceneFace& module = scene.moduleFace(0);
    // The depth is a plan length, so the rise uses the tangent: 1.5 × tan 10° = 0.264 m, from 6.15
    // m at the lower edge to 6.414 m at the upper. The table tests use the sine instead, because
    // there the length runs along the slope.
    const double f = 1.5 * std::tan(10 * kDeg);  // plane depth 1.5 m
    EXPECT_DOUBLE_EQ(module.points[0].z, 6.15);
    EXPECT_DOUBLE_EQ(module.points[1].z, 6.15);
    EXPECT_DOUBLE_EQ(module.points[2].z, 6.15 + f);
    EXPECT_DOUBLE_EQ(module.points[3].z, 6.15 + f);
    EXPECT_NEAR(module.points[0].x, 2.0, 1e-6);
    EXPECT_NEAR(module.points[2].y, 2.5, 1e-6);
    EXPECT_EQ(module.label, "Flachdach · 1");
    EXPECT_EQ(module.moduleIndex, 0);
    // Counter-clockwise from above with the upper edge raised: the front
    // looks up and to the south.
    EXPECT_GT(module.normal.z, 0.9);
    // The normal is (0, -sin 10°, cos 10°), so y is about -0.17. Reversed corners would flip both
    // signs and make the module face the roof.
    EXPECT_LT(module.normal.y, 0.0);

    // Faces and triangles: roof (2), four walls (2 each), module (2).
    EXPECT_EQ(scene.triangleTree.triangles.size(), 12u);
    EXPECT_FALSE(scene.hasTerrain());
    EXPECT_TRUE(scene.built);
}

TEST(ShadingScene, PitchedModulesLieThreeCentimetresAboveTheRoofPlane) {
    Json roof = roofWithModules("Süddach", {{0, 0}, {10, 0}, {10, 6}, {0, 6}}, "pitched", {{{1, 1, 2.1, 2.5}}});
    roof["tilt"] = 35;
    roof["baseHeightM"] = 4.0;
    const ShadingScene scene = sceneOf(plannerWith(Json::array({roof})));
    const SceneFace& module = scene.moduleFace(0);
    const double t = std::tan(35 * kDeg);
    // The 3 cm are added straight up, not along the roof's normal. At y = 1 this gives 4 + 0.700 +
    // 0.03 = 4.730 m, at y = 2.5 it gives 5.781 m.
    EXPECT_NEAR(module.points[0].z, 4.0 + 1.0 * t + 0.03, 1e-6);
    EXPECT_NEAR(module.points[2].z, 4.0 + 2.5 * t + 0.03, 1e-6);
    const auto roofs = facesOf(scene, SceneFaceKind::roof);
    EXPECT_NEAR(roofs[0]->points[2].z, 4.0 + 6.0 * t, 1e-6);
}

TEST(ShadingScene, DormerWallsOnlyWhereItRisesAboveTheMainRoof) {
    const double t = std::tan(30 * kDeg);
    Json main = roofRecord("main", geoPolygon({{0, 0}, {10, 0}, {10, 6}, {0, 6}}), "pitched", 30, 0);
    main["baseHeightM"] = 3.0;
    // A flat-topped dormer whose top meets the main plane along its north edge.
    Json dormer = roofRecord("d", geoPolygon({{3, 2}, {5, 2}, {5, 4}, {3, 4}}), "pitched", 0, 0);
    dormer["parentRoofId"] = "main";
    // The main plane at y = 4 is 3 + 4 × tan 30° = 5.309 m high, exactly the dormer's flat top, so
    // the north wall has no height. At y = 2 the plane is at 4.155 m, which leaves a front wall of
    // 1.155 m.
    dormer["baseHeightM"] = 3.0 + 4.0 * t;
    // A ground-level area without tilt gets no walls at all.
    Json ground = roofRecord("g", geoPolygon({{20, 0}, {30, 0}, {30, 5}, {20, 5}}), "ground", 0, 0);
    const ShadingScene scene = sceneOf(plannerWith(Json::array({main, dormer, ground})));

    // Counted by roofIndex, so the planner must stay without obstacles: their tops carry -1, which
    // would be no valid position in this array.
    std::array<int, 3> wallsPerRoof{};
    for (const SceneFace* w : facesOf(scene, SceneFaceKind::wall)) ++wallsPerRoof[static_cast<std::size_t>(w->roofIndex)];
    EXPECT_EQ(wallsPerRoof[0], 4);
    EXPECT_EQ(wallsPerRoof[1], 3);  // not along the north edge
    EXPECT_EQ(wallsPerRoof[2], 0);
    for (const SceneFace* w : facesOf(scene, SceneFaceKind::wall)) {
        if (w->roofIndex != 1) continue;
        // The bottoms lie on the main roof's plane.
        EXPECT_NEAR(w->points[0].z, 3.0 + w->points[0].y * t, 1e-6);
    }
}

TEST(ShadingScene, EastWestPairsRiseTowardsOppositeEdges) {
    Json roof = roofWithModules("Ost-West", {{0, 0}, {10, 0}, {10, 6}, {0, 6}}, "eastWest",
                                {{{1, 1, 2.7, 2.0}}, {{1, 2.1, 2.7, 3.1}}});
    roof["tilt"] = 12;
    roof["pairAzimuth"] = -90;
    const ShadingScene scene = sceneOf(plannerWith(Json::array({roof})));
    ASSERT_EQ(scene.moduleFaces.size(), 2u);
    // Both modules are 1.0 m deep in plan, so each rises by 0.213 m. The first climbs away from
    // points 0 and 1 and the second descends from them, which puts the two high edges next to each
    // other at y = 2.0 and y = 2.1.
    const double f = 1.0 * std::tan(12 * kDeg);
    const SceneFace& first = scene.moduleFace(0);
    const SceneFace& second = scene.moduleFace(1);
    EXPECT_DOUBLE_EQ(first.points[0].z, 0.15);
    EXPECT_DOUBLE_EQ(first.points[2].z, 0.15 + f);
    EXPECT_DOUBLE_EQ(second.points[0].z, 0.15 + f);
    EXPECT_DOUBLE_EQ(second.points[1].z, 0.15 + f);
    EXPECT_DOUBLE_EQ(second.points[2].z, 0.15);
    EXPECT_DOUBLE_EQ(second.points[3].z, 0.15);
}

// A ground area with 2 × 3 tables and 12 modules laid row by row.
Json tableArea(double tilt) {
    // The order is table, then row, then column, and module numbers depend on it: indices 0 to 2
    // are the lower row of the first table, 3 to 5 its upper row, and 6 opens the second table.
    // Three columns by two rows must match the table record below.
    std::vector<std::array<double, 4>> modules;
    for (int table = 0; table < 2; ++table) {
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                const double x = table * 5.0 + col * 1.154;
                const double y = row * 1.7;
                modules.push_back({x, y, x + 1.134, y + 1.6});
            }
        }
    }
    Json roof = roofWithModules("Feld", {{0, 0}, {12, 0}, {12, 6}, {0, 6}}, "ground", modules);
    roof["tilt"] = tilt;
    roof["table"] = Json{{"columns", 3}, {"rows", 2}, {"gap", 0.5}};
    roof["rowGap"] = 3.0;
    // One footprint for each table, in the order of the modules. Trackers take their turning
    // centre from it, and a tracker area with a footprint missing is refused.
    Json tables = Json::array({rectangle(0, 0, 3.4, 3.3), rectangle(5, 0, 8.4, 3.3)});
    roof["result"]["tableLatlngs"] = tables;
    roof["result"]["tableCount"] = 2;
    return roof;
}

TEST(ShadingScene, TableRowsStepUpAndLabelsNameTheTable) {
    const ShadingScene scene = sceneOf(plannerWith(Json::array({tableArea(20)})));
    ASSERT_EQ(scene.moduleFaces.size(), 12u);
    const double s = std::sin(20 * kDeg);
    const double length = 1.762;  // portrait: the module height h of the planner runs up the table
    // The upper row starts one module length plus the 0.02 m gap further up the slope: 1.782 × sin
    // 20° = 0.609 m. Its lower edge is therefore at 0.759 m and its upper edge at 1.362 m. The 1.6
    // m plan depth of the modules plays no part in these heights.
    const double rowOffset = (length + 0.02) * s;
    const char* labels[] = {"Feld · T1 · 1", "Feld · T1 · 2", "Feld · T1 · 3", "Feld · T1 · 4",
                            "Feld · T1 · 5", "Feld · T1 · 6", "Feld · T2 · 7"};
    // Seven labels are enough to cross into the second table, where the table number changes but
    // the module number runs on from 6 to 7.
    for (std::size_t l = 0; l < 7; ++l) {
        const SceneFace& m = scene.moduleFace(l);
        EXPECT_EQ(m.label, labels[l]);
        const double d = (l >= 3 && l < 6) ? rowOffset : 0.0;
        EXPECT_DOUBLE_EQ(m.points[0].z, 0.15 + d) << l;
        EXPECT_DOUBLE_EQ(m.points[3].z, 0.15 + d + length * s) << l;
    }
}

// Turns the table area into trackers with backtracking off, so that only the sun, a given angle
// and maxAngle decide the position.
Json trackerArea(double maxAngle) {
    Json roof = tableArea(0);
    roof["azimuth"] = -90;
    roof["tracker"] = Json{{"enabled", true}, {"backtrack", false}, {"maxAngle", maxAngle}, {"confirmed", true}};
    return roof;
}

TEST(ShadingScene, TrackersTurnAboutTheTableAxis) {
    const double depth = 2 * 1.762 + 0.02;  // two portrait rows, tilt 0
    // Without sun and angle the trackers lie flat at the pivot height.
    {
        const ShadingScene scene = sceneOf(plannerWith(Json::array({trackerArea(45)})));
        // The pivot rises with the largest allowed angle, not the current one: 0.15 + 1.772 × sin
        // 45° = 1.403 m. That is why even a flat tracker lies above the usual 0.15 m.
        const double pivot = 0.15 + depth / 2 * std::sin(45 * kDeg);
        for (const Vec3& p : scene.moduleFace(0).points) EXPECT_NEAR(p.z, pivot, 1e-12);
        EXPECT_NEAR(scene.moduleFace(0).points[1].x, 1.134, 1e-6);
    }
    // maxAngle 0 keeps them flat whatever the sun.
    {
        // With maxAngle 0 the sine term vanishes and the pivot drops to 0.15 m. Module 4 is in the
        // upper row, so this also shows that no row offset remains.
        const ShadingScene scene = sceneOf(plannerWith(Json::array({trackerArea(0)})), Vec3{0.8, 0.0, 0.6});
        for (const Vec3& p : scene.moduleFace(4).points) EXPECT_NEAR(p.z, 0.15, 1e-12);
    }
    // A given angle of 30°: the east side goes down, about the table centre.
    {
        const ShadingScene scene = sceneOf(plannerWith(Json::array({trackerArea(45)})), std::nullopt, 30.0);
        const double pivot = 0.15 + depth / 2 * std::sin(45 * kDeg);
        // The centre is that of the 3.4 m footprint, not of the three modules, which span 3.442 m;
        // the 1e-6 tolerance would catch the difference.
        const double cx = 3.4 / 2;
        const SceneFace& m = scene.moduleFace(0);
        EXPECT_NEAR(m.points[0].x, (0 - cx) * std::cos(30 * kDeg) + cx, 1e-6);
        // Point 0 lies 1.7 m west of the axis and goes up by 1.7 × sin 30° = 0.85 m, to 2.253 m.
        // Point 1 is still 0.566 m west of it, so it rises too, by 0.283 m.
        EXPECT_NEAR(m.points[0].z, pivot + cx * std::sin(30 * kDeg), 1e-6);
        EXPECT_NEAR(m.points[1].z, pivot - (1.134 - cx) * std::sin(30 * kDeg), 1e-6);
        EXPECT_GT(m.normal.x, 0.4);  // facing east
    }
    // Following a low eastern sun, clamped at maxAngle.
    {
        const ShadingScene scene = sceneOf(plannerWith(Json::array({trackerArea(45)})), Vec3{0.95, 0.0, 0.3122});
        const SceneFace& m = scene.moduleFace(0);
        // The normal has unit length, so the arc cosine of its z is the tilt. Facing this sun
        // squarely would take atan(0.95 / 0.3122), about 72°, and the limit cuts that to 45°.
        EXPECT_NEAR(std::acos(m.normal.z), 45 * kDeg, 1e-9);
    }
}

TEST(ShadingScene, ObstaclesBecomePrismsAndThoseWithoutHeightAreLeftOut) {
    Json roof = roofRecord("a", geoPolygon({{0, 0}, {10, 0}, {10, 6}, {0, 6}}), "ground", 0, 0);
    Json chimney = obstacleRecord({{2, 2}, {3, 2}, {3, 3}, {2, 3}}, 2.0, 1.0);
    // Zero height must yield neither top nor walls; otherwise three tops would be found and
    // "Kamin" would not be the second.
    Json flat = obstacleRecord({{5, 2}, {6, 2}, {6, 3}}, 0.0);
    Json named = obstacleRecord({{7, 2}, {8, 2}, {8, 3}}, 1.0);
    named["name"] = "Kamin";
    const ShadingScene scene = sceneOf(plannerWith(Json::array({roof}), Json::array({chimney, flat, named})));
    const auto tops = facesOf(scene, SceneFaceKind::obstacle);
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0]->label, "Hindernis");
    EXPECT_EQ(tops[1]->label, "Kamin");
    EXPECT_EQ(tops[0]->roofIndex, -1);
    // The top is base plus height, 1.0 + 2.0, so heightM counts from the base and not from the
    // ground.
    for (const Vec3& p : tops[0]->points) EXPECT_DOUBLE_EQ(p.z, 3.0);
    std::size_t walls = 0;
    for (const SceneFace* w : facesOf(scene, SceneFaceKind::wall)) {
        // Walls carry their obstacle's label, which separates the unnamed prism's four from the
        // three of "Kamin".
        if (w->label != "Hindernis") continue;
        ++walls;
        EXPECT_DOUBLE_EQ(w->points[0].z, 1.0);
        EXPECT_DOUBLE_EQ(w->points[2].z, 3.0);
    }
    EXPECT_EQ(walls, 4u);
}

// A terrain record over -20 … 40 m east and -20 … 30 m north, rising 0.1 m
// per metre towards the north from 100 m.
Json slopedTerrain() {
    // Each inner array of heights is one northing, read from west to east. The lowest value is 98
    // m at north -20, and scene heights count from there, so the layout's origin lies at 2.0 m.
    Json terrain = Json::object();
    terrain["origin"] = Json::array({kOrigin.lat, kOrigin.lng});
    terrain["east"] = Json::array({-20.0, 10.0, 40.0});
    terrain["north"] = Json::array({-20.0, 5.0, 30.0});
    Json heights = Json::array();
    for (const double n : {-20.0, 5.0, 30.0}) heights.push_back(Json::array({100 + 0.1 * n, 100 + 0.1 * n, 100 + 0.1 * n}));
    terrain["heights"] = heights;
    return terrain;
}

TEST(ShadingScene, TerrainGivesGroundFacesAndLiftsTablesAndObstacles) {
    Json planner = plannerWith(Json::array({tableArea(20)}),
                               Json::array({obstacleRecord({{2, 10}, {3, 10}, {3, 12}, {2, 12}}, 2.0)}));
    planner["terrain"] = slopedTerrain();
    const ShadingScene scene = sceneOf(planner);

    EXPECT_EQ(facesOf(scene, SceneFaceKind::roof).size(), 0u);
    const auto terrain = facesOf(scene, SceneFaceKind::terrain);
    // Three by three grid points enclose four cells, and each cell gives two triangular faces.
    // Their normals have z = 1 / √1.01 = 0.995 on this slope.
    ASSERT_EQ(terrain.size(), 8u);
    EXPECT_EQ(terrain[0]->label, "Gelände");
    EXPECT_NEAR(terrain[0]->points[0].z, 0.0, 1e-12);  // the lowest grid height is the zero
    EXPECT_GT(terrain[0]->normal.z, 0.99);
    EXPECT_TRUE(scene.hasTerrain());
    // This tree holds the terrain triangles alone, without the modules and the obstacle.
    EXPECT_EQ(scene.terrainTree.triangles.size(), 8u);

    // Table 1 lies on ground rising to 100 + 0.1 × 3.3 at its north edge:
    // its lower edge stands 0.15 m above the highest ground under it.
    ASSERT_TRUE(jsonAt(scene.planner["roofs"][0]["result"], "tableHeights").is_array());
    // 0.33 m of slope under the table plus the 2.0 m of the origin gives 2.33 m, so the module's
    // lower edge is at 2.48 m.
    const double hi = 0.1 * 3.3 + 2.0;  // above the grid base 98
    EXPECT_NEAR(scene.moduleFace(0).points[0].z, hi + 0.15, 1e-6);
    // The obstacle's top counts from the highest ground under it (north 12),
    // its walls from the ground at each vertex.
    const auto tops = facesOf(scene, SceneFaceKind::obstacle);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_NEAR(tops[0]->points[0].z, 2.0 + 1.2 + 2.0, 1e-6);
    // At y = 10 the foot is at 3.0 m and at y = 12 at 3.2 m, so a wall running north has a sloping
    // foot.
    for (const SceneFace* w : facesOf(scene, SceneFaceKind::wall)) EXPECT_NEAR(w->points[0].z, 2.0 + 0.1 * w->points[0].y, 1e-6);
}

TEST(ShadingScene, BadInputGivesOneGermanSentence) {
    const Json good = plannerWith(Json::array({tableArea(20)}));
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* message;
    };
    // Each change spoils one thing in a planner that otherwise builds, so the message can only
    // come from that change. Erasing index 2 twice removes the last two of four points, because
    // the fourth moves into the third's place.
    const Case cases[] = {
        {"no roofs", [](Json& p) { p["roofs"] = Json::array(); }, "Zuerst Dachflächen erfassen."},
        {"roofs missing", [](Json& p) { p.erase("roofs"); }, "Zuerst Dachflächen erfassen."},
        {"point with one number", [](Json& p) { p["roofs"][0]["polygon"][1] = Json::array({51.0}); },
         "Koordinatenpaar erforderlich."},
        {"first point a text", [](Json& p) { p["roofs"][0]["polygon"][0] = "51,7"; }, "Koordinatenpaar erforderlich."},
        {"module corner with one number", [](Json& p) { p["roofs"][0]["result"]["latlngs"][2][1] = Json::array({1}); },
         "Koordinatenpaar erforderlich."},
        {"module with three corners", [](Json& p) { p["roofs"][0]["result"]["latlngs"][3].erase(3); },
         "Zuerst Module platzieren."},
        {"two points only", [](Json& p) { p["roofs"][0]["polygon"].erase(2); p["roofs"][0]["polygon"].erase(2); },
         "3D-Fläche nicht triangulierbar. Eckpunkte prüfen."},
        {"self-crossing roof", [](Json& p) { p["roofs"][0]["polygon"] = geoPolygon({{4, 1}, {4, 4}, {1, 3}, {0, 3}, {2, 4}}); },
         "3D-Fläche nicht triangulierbar. Eckpunkte prüfen."},
        {"table without columns", [](Json& p) { p["roofs"][0]["table"]["columns"] = 0; }, "Modultisch-Konfiguration ungültig."},
        {"tracker without table footprints",
         [](Json& p) {
             p["roofs"][0] = trackerArea(45);
             // Leaves one footprint for two tables.
             p["roofs"][0]["result"]["tableLatlngs"].erase(1);
         },
         "Zuerst Module platzieren."},
        {"terrain with a roof without table",
         [](Json& p) {
             p["terrain"] = slopedTerrain();
             p["roofs"][0].erase("table");
         },
         "Gelände benötigt Modultische auf allen Belegungsflächen."},
        {"terrain too small",
         [](Json& p) {
             p["terrain"] = slopedTerrain();
             // The grid now ends 5 m east, where the second table only begins; the area itself
             // reaches 12 m.
             p["terrain"]["east"] = Json::array({-20.0, 0.0, 5.0});
         },
         "Fläche liegt außerhalb des Höhenrasters. Gelände erweitern."},
    };
    for (const Case& c : cases) {
        Json planner = good;
        c.change(planner);
        // Declared outside the lambda so that it can be looked at after the throw. A failed build
        // must leave it without faces and not marked as built, however late the fault is found.
        ShadingScene scene;
        EXPECT_EQ(messageOf([&] { buildShadingScene(scene, planner); }), c.message) << c.name;
        EXPECT_FALSE(scene.built) << c.name;
        EXPECT_TRUE(scene.faces.empty()) << c.name;
    }
}

TEST(ShadingScene, RoofWithoutResultAndTheSceneFilledOnlyOnce) {
    Json roof = roofRecord("a", geoPolygon({{0, 0}, {10, 0}, {10, 6}, {0, 6}}), "pitched", 30, 0);
    ShadingScene scene;
    buildShadingScene(scene, plannerWith(Json::array({roof})));
    EXPECT_TRUE(scene.moduleFaces.empty());
    // The base height is 0, so the wall along the eave would have no height. The two sides and the
    // high north edge remain.
    EXPECT_EQ(scene.faces.size(), 1u + 3u);  // no wall along the eave, which stands on the ground
    // A second build into the same scene is a programming error and throws instead of adding the
    // faces twice.
    EXPECT_THROW(buildShadingScene(scene, plannerWith(Json::array({roof}))), std::logic_error);
}

TEST(ShadingScene, TheSamePlannerGivesTheSameBytes) {
    Json planner = plannerWith(Json::array({tableArea(20)}),
                               Json::array({obstacleRecord({{2, 10}, {3, 10}, {3, 12}, {2, 12}}, 2.0)}));
    planner["terrain"] = slopedTerrain();
    const ShadingScene a = sceneOf(planner);
    const ShadingScene b = sceneOf(planner);
    ASSERT_EQ(a.triangleTree.triangles.size(), b.triangleTree.triangles.size());
    for (std::size_t i = 0; i < a.triangleTree.triangles.size(); ++i) {
        const SceneTriangle& s = a.triangleTree.triangles[i];
        const SceneTriangle& t = b.triangleTree.triangles[i];
        ASSERT_EQ(s.face, t.face) << i;
        // Comparing bytes is stricter than ==, since 0.0 and -0.0 differ. It relies on the five
        // Vec3 lying one after another from origin on, so a member put between them changes what
        // is compared.
        EXPECT_EQ(std::memcmp(&s.origin, &t.origin, sizeof(Vec3) * 5), 0) << i;  // five Vec3 after face
    }
    // Equal sizes must be established first, because the memcmp below takes its length from the
    // first tree alone.
    ASSERT_EQ(a.triangleTree.nodes.size(), b.triangleTree.nodes.size());
    EXPECT_EQ(std::memcmp(a.triangleTree.nodes.data(), b.triangleTree.nodes.data(),
                          a.triangleTree.nodes.size() * sizeof(BvhNode)),
              0);
}

}  // namespace
}  // namespace vantero
