#pragma once
// The 3D model of the site that every ray of the shading runs against:
// terrain, roofs with their walls, modules at their real heights and
// obstacle prisms, split into triangles and indexed by two trees.
//
// Frame: metres in the scene's LocalProjection, x east, y north, z up.
// Heights are relative: 0 is the ground of a site without terrain grid, or
// the lowest height of the terrain grid. Azimuths as stored in the planner:
// degrees, 0 south, −90 east, 90 west.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "engine/irradiance/scene_bvh.hpp"
#include "layout/local_projection.hpp"

namespace vantero {

struct TerrainGrid;

enum class SceneFaceKind { terrain, roof, wall, module, obstacle };

struct SceneFace {
    std::vector<Vec3> points;  // vertices in order, not closed
    SceneFaceKind kind = SceneFaceKind::terrain;
    std::string label;      // shown in the 3D view, e.g. "Süddach · T2 · 15"
    int roofIndex = -1;     // into the planner's roofs; −1 for terrain and obstacles
    int moduleIndex = -1;   // into latlngs of the roof's result; −1 unless a module
    int index = -1;         // position in ShadingScene::faces, the face's identity for the ray tests
    // Unit normal from the first three points, (0, 0, 1) when degenerate.
    // Terrain triangles and modules run counter-clockwise seen from above,
    // so theirs points to the sky side (modules: the front).
    Vec3 normal{0.0, 0.0, 1.0};
    // Grid size n → n² sample points; filled on first use (faceSamplePoints).
    mutable std::map<int, std::vector<Vec3>> samplePointCache;
};

struct ShadingScene {
    LocalProjection projection;  // origin at the first vertex of the planner's first roof
    std::vector<SceneFace> faces;
    std::vector<int> moduleFaces;  // indices into faces of the faces of kind module, in build order
    Json planner;                  // the planner the scene was built from, with table heights over terrain
    BvhTree triangleTree;          // all triangles; empty when there are none
    BvhTree terrainTree;           // triangles of terrain faces only; empty when there are none
    bool built = false;

    const SceneFace& moduleFace(std::size_t k) const { return faces[static_cast<std::size_t>(moduleFaces[k])]; }
    bool hasTerrain() const { return terrainTree.present(); }
};

SceneFace initSceneFace(std::vector<Vec3> points, SceneFaceKind kind, std::string label, int roofIndex,
                        int moduleIndex = -1);

// Height in metres of the roof's plane above the point ([lat, lng]): the
// roof's baseHeightM at its eave line, rising with tilt (pitched) or
// roofTilt (other mountings) towards the roof azimuth's up-slope side.
double roofPlaneHeightAt(const Json& roof, const Json& point);
double roofPlaneHeightAt(const Json& roof, const LatLng& point);

// The lowest height of the grid, metres.
double terrainBaseHeight(const TerrainGrid& grid);

// Fills a new scene from the planner (a copy is kept in scene.planner).
// sunVector (unit, x east, y north, z up) and trackerAngleDeg (positive
// turns the modules to face east) only matter for tracker areas: without an
// angle the trackers follow the given sun, without both they lie flat.
// Throws a FormatError with the German sentence on bad input:
// "Zuerst Dachflächen erfassen." without roofs, the terrain grid's
// sentences, "3D-Fläche nicht triangulierbar. Eckpunkte prüfen.",
// "Koordinatenpaar erforderlich." for a point without two numbers and
// "Zuerst Module platzieren." for a layout result that lacks entries.
void buildShadingScene(ShadingScene& scene, const Json& planner, std::optional<Vec3> sunVector = std::nullopt,
                       std::optional<double> trackerAngleDeg = std::nullopt);

// Splits the faces into triangles and builds both trees: walls and modules
// as fans from their first vertex, the other faces by triangulateFace.
void buildSceneTriangles(ShadingScene& scene);

}  // namespace vantero
