/*
 * Turns a planner document into the faces of a 3D scene and the triangle trees over them.
 * buildShadingScene lets SceneBuilder work on a fresh scene: first the projection, anchored at the
 * first roof's first corner, then the optional terrain, the roofs with their modules and the
 * obstacles, and last buildSceneTriangles. Whether grid_ is filled decides the mode: without
 * terrain, modules stand on a RoofPlane and roofs get faces and walls; with it, heights count from
 * base0_ and roofs contribute modules only.
 */
#include "engine/irradiance/shading_scene.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "document/planner_validation.hpp"
#include "engine/irradiance/transposition.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/table_geometry.hpp"
#include "layout/terrain_grid.hpp"
#include "parks/ground_site.hpp"
#include "planner/geometry_kit.hpp"

namespace vantero {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
const char* const kNoRoofs = "Zuerst Dachflächen erfassen.";
const char* const kNotTriangulable = "3D-Fläche nicht triangulierbar. Eckpunkte prüfen.";
const char* const kNoPair = "Koordinatenpaar erforderlich.";
const char* const kStaleLayout = "Zuerst Module platzieren.";
const char* const kBadTable = "Modultisch-Konfiguration ungültig.";

// Modules lie this far above a pitched roof plane.
constexpr double kPitchedStandoffM = 0.03;
constexpr double kDefaultLowerEdgeM = 0.15;
constexpr double kWallMinRiseM = 0.001;

std::string textValue(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// A point of an unvalidated planner: a list whose first two entries are numbers.
LatLng requirePoint(const Json& point) {
    // The array and size tests must come first, because the element reads after them depend on
    // both.
    requireCondition(point.is_array() && point.size() >= 2 && point[0].is_number() && point[1].is_number(), kNoPair);
    return {readNumber(point[0]), readNumber(point[1])};
}

std::vector<LatLng> requirePolygon(const Json& polygon) {
    requireCondition(polygon.is_array() && polygon.size() >= 3, kNotTriangulable);
    std::vector<LatLng> points;
    points.reserve(polygon.size());
    for (const Json& p : polygon) points.push_back(requirePoint(p));
    return points;
}

// The plane of one roof, evaluated many times: the projection and the eave
// line are set up once.
struct RoofPlane {
    LocalProjection projection;
    // Unit direction in the local plane in which the roof rises for a positive tilt. Azimuth 0
    // gives (0, 1) and azimuth 90 gives (1, 0).
    double upX = 0.0;
    double upY = 1.0;
    // Smallest position of a polygon corner along the up direction; the plane has the height base
    // there.
    double eave = 0.0;
    double tanTilt = 0.0;
    double base = 0.0;

    explicit RoofPlane(const Json& roof) {
        const Json& polygon = jsonAt(roof, "polygon");
        base = readNumber(jsonAt(roof, "baseHeightM"));
        const double az = readNumber(jsonAt(roof, "azimuth")) * kDegree;
        upX = std::sin(az);
        upY = std::cos(az);
        // On a pitched mounting the modules lie in the roof plane, so tilt is the roof's own
        // slope. Otherwise tilt belongs to the modules and the slope of the roof is read from
        // roofTilt.
        const double tilt = textIs(jsonAt(roof, "mounting"), "pitched") ? readNumber(jsonAt(roof, "tilt"))
                                                                         : readNumber(jsonAt(roof, "roofTilt"));
        tanTilt = std::tan(tilt * kDegree);
        if (!polygon.is_array() || polygon.empty()) return;
        projection = initLocalProjection(readLatLng(polygon[0]));
        bool first = true;
        for (const Json& vertex : polygon) {
            const LocalPoint p = projection.toLocal(readLatLng(vertex));
            const double along = upX * p.x + upY * p.y;
            if (first || along < eave) eave = along;
            first = false;
        }
    }

    // Distance from the eave along the up direction times the slope, on top of base. With base 3,
    // a tilt of 30 degrees and a point 4 beyond the eave this is 3 + 4 × 0.577 = 5.31. Points
    // outside the polygon are extrapolated, so a dormer's corners can be evaluated on its parent's
    // plane.
    double heightAt(const LatLng& q) const {
        const LocalPoint p = projection.toLocal(q);
        return base + (upX * p.x + upY * p.y - eave) * tanTilt;
    }
};

class SceneBuilder {
public:
    SceneBuilder(ShadingScene& scene, std::optional<Vec3> sun, std::optional<double> trackerAngle)
        : scene_(scene), sun_(sun), trackerAngle_(trackerAngle) {}

    void build() {
        Json& planner = scene_.planner;
        const Json& roofs = jsonAt(planner, "roofs");
        requireCondition(roofs.is_array() && !roofs.empty(), kNoRoofs);
        const Json& firstPolygon = jsonAt(roofs[0], "polygon");
        requireCondition(firstPolygon.is_array() && !firstPolygon.empty(), kNotTriangulable);
        scene_.projection = initLocalProjection(requirePoint(firstPolygon[0]));

        if (isPresent(planner, "terrain")) {
            grid_.emplace(jsonAt(planner, "terrain"));
            computeTerrainTableHeights(*grid_, planner);
            // Has to be set before the first face is added: terrain, modules and obstacles all
            // subtract it, so z = 0 lies at this elevation.
            base0_ = terrainBaseHeight(*grid_);
            addTerrainFaces();
        }
        // Looked up again because computeTerrainTableHeights takes the planner by non-const
        // reference, so the reference fetched before that call is not relied on.
        const Json& roofList = jsonAt(planner, "roofs");
        for (std::size_t j = 0; j < roofList.size(); ++j) addRoof(roofList, static_cast<int>(j));
        addObstacles();
        buildSceneTriangles(scene_);
    }

private:
    Vec3 local(const LatLng& p, double z) const {
        const LocalPoint q = scene_.projection.toLocal(p);
        return {q.x, q.y, z};
    }

    // Keeps index equal to the face's position in faces. Module faces are also listed in
    // moduleFaces in the order they are added, roof by roof and then by layout position, and lists
    // parallel to moduleFaces depend on that order.
    void addFace(std::vector<Vec3> points, SceneFaceKind kind, std::string label, int roofIndex, int moduleIndex = -1) {
        SceneFace face = initSceneFace(std::move(points), kind, std::move(label), roofIndex, moduleIndex);
        face.index = static_cast<int>(scene_.faces.size());
        if (kind == SceneFaceKind::module) scene_.moduleFaces.push_back(face.index);
        scene_.faces.push_back(std::move(face));
    }

    // The grid has a projection of its own, so each vertex goes back to latitude and longitude and
    // from there into the scene's frame.
    void addTerrainFaces() {
        const TerrainGrid& grid = *grid_;
        auto vertex = [&](double x, double y, double z) {
            return local(grid.projection.toLatLng({x, y}), z - base0_);
        };
        for (const TerrainTriangle& t : grid.triangles) {
            addFace({vertex(t.ax, t.ay, t.az), vertex(t.bx, t.by, t.bz), vertex(t.cx, t.cy, t.cz)},
                    SceneFaceKind::terrain, "Gelände", -1);
        }
    }

    void addRoof(const Json& roofs, int j) {
        const Json& roof = roofs[static_cast<std::size_t>(j)];
        const std::string name = textValue(jsonAt(roof, "name"));
        if (!grid_) addRoofFaceAndWalls(roofs, roof, j, name);
        const Json& result = jsonAt(roof, "result");
        if (result.is_object()) addModules(roof, result, j, name);
    }

    void addRoofFaceAndWalls(const Json& roofs, const Json& roof, int j, const std::string& name) {
        const std::vector<LatLng> polygon = requirePolygon(jsonAt(roof, "polygon"));
        const RoofPlane plane(roof);
        const std::size_t n = polygon.size();
        std::vector<double> top(n);
        std::vector<Vec3> face;
        face.reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            top[k] = plane.heightAt(polygon[k]);
            face.push_back(local(polygon[k], top[k]));
        }
        addFace(face, SceneFaceKind::roof, name, j);

        const Json* parent = nullptr;
        for (const Json& candidate : roofs) {
            if (isDormerOf(candidate, roof)) {
                parent = &candidate;
                break;
            }
        }
        // Walls stand on height 0 unless a parent was found; then each foot lies on the parent's
        // plane at its own corner and follows that slope.
        std::vector<double> bottom(n, 0.0);
        if (parent != nullptr) {
            const RoofPlane parentPlane(*parent);
            for (std::size_t k = 0; k < n; ++k) bottom[k] = parentPlane.heightAt(polygon[k]);
        }
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t k1 = (k + 1) % n;
            // One end above the threshold is enough, so a wall tapering to nothing is kept: rises
            // of 0 and 0.5 give a wall, 0 and 0.0005 give none.
            if (!(std::max(top[k] - bottom[k], top[k1] - bottom[k1]) > kWallMinRiseM)) continue;
            addFace({local(polygon[k], bottom[k]), local(polygon[k1], bottom[k1]), local(polygon[k1], top[k1]),
                     local(polygon[k], top[k])},
                    SceneFaceKind::wall, name, j);
        }
    }

    // Adds one face per entry of latlngs. The position l in that list alone decides the table, the
    // row, the terrain unit and the mirrored side, so the list must keep the order in which the
    // layout produced it.
    void addModules(const Json& roof, const Json& result, int j, const std::string& name) {
        const Json& latlngs = jsonAt(result, "latlngs");
        // Leaves before the table checks, so an area without placed modules cannot fail on its
        // table settings.
        if (!latlngs.is_array() || latlngs.empty()) return;
        const bool pitched = textIs(jsonAt(roof, "mounting"), "pitched");
        const bool eastWest = isEastWestMounting(roof);
        const bool hasTable = isPresent(roof, "table");
        const bool tracker = hasTable && isTrackerEnabled(roof);
        const double tilt = readNumber(jsonAt(roof, "tilt")) * kDegree;
        const double lowerEdge = readNumber(jsonAt(roof, "lowerEdgeM"), kDefaultLowerEdgeM);
        const Json& planeModules = jsonAt(jsonAt(result, "plane"), "modules");
        const Json& tableHeights = jsonAt(result, "tableHeights");
        const Json& tableLatlngs = jsonAt(result, "tableLatlngs");

        std::optional<TableGeometry> table;
        int perTable = 1;
        int perRow = 1;
        int perUnit = 1;
        if (hasTable) {
            table.emplace(roof, planner(), textValue(jsonAt(result, "orientation")));
            perTable = table->modulesPerTable;
            // East-west tables carry two modules per column in each row.
            perRow = table->tableColumns * (eastWest ? 2 : 1);
            requireCondition(perTable >= 1 && perRow >= 1, kBadTable);
        }
        if (grid_) {
            perUnit = modulesPerLayoutUnit(roof);
            requireCondition(perUnit >= 1, kBadTable);
        }
        std::optional<RoofPlane> plane;
        // Exists only without terrain; the corner loop below dereferences it under the same
        // condition.
        if (!grid_) plane.emplace(roof);

        // Trackers: one angle for the whole area.
        double trackerCos = 1.0, trackerSin = 0.0, pivotLift = 0.0;
        if (tracker) {
            const Json& record = jsonAt(roof, "tracker");
            const double maxAngle = readNumber(jsonAt(record, "maxAngle"));
            double angle = 0.0;
            // A given angle is taken as it is. Otherwise the angle follows the sun, and without a
            // sun vector the sun counts as straight overhead (east 0, up 1).
            if (trackerAngle_) {
                angle = *trackerAngle_;
            } else {
                const double gcr = groundCoverageRatio(roof, planner());
                const double east = sun_ ? sun_->x : 0.0;
                const double up = sun_ ? sun_->z : 1.0;
                angle = trackerRotationAngle(jsonAt(record, "backtrack") == Json(true), east, up, maxAngle, gcr);
            }
            trackerCos = std::cos(angle * kDegree);
            trackerSin = std::sin(angle * kDegree);
            // Half the table depth times the sine of the largest angle is how far the low edge
            // sinks below the axis at full tilt. Raising the axis by this much keeps that edge at
            // the starting height: depth 4 and 60 degrees give 2 × 0.866 = 1.73.
            pivotLift = tableDepthOfRoof(roof, planner()) / 2.0 * std::sin(maxAngle * kDegree);
        }

        for (std::size_t l = 0; l < latlngs.size(); ++l) {
            const Json& corners = latlngs[l];
            requireCondition(corners.is_array() && corners.size() >= 4, kStaleLayout);
            const std::size_t tableIndex = l / static_cast<std::size_t>(perTable);

            double rise = 0.0;
            double rowOffset = 0.0;
            if (table) {
                const double length = table->moduleLength;
                rise = length * std::sin(tilt);
                // Row within the table, counted from 0. With 12 modules per table and 6 per row, l
                // = 20 is the ninth module of the second table: 20 % 12 = 8 and 8 / 6 = 1, the
                // second row. Its offset is one module length plus gap, times sin(tilt).
                const std::size_t row = (l % static_cast<std::size_t>(perTable)) / static_cast<std::size_t>(perRow);
                rowOffset = static_cast<double>(row) * (length + table->plannerGap) * std::sin(tilt);
            } else {
                // Without a table the depth comes from the layout rectangle and is treated as
                // measured in plan, hence tan here where the module length above takes sin. A
                // missing rectangle leaves depth 0 and the module level.
                double depth = 0.0;
                if (planeModules.is_array() && l < planeModules.size()) {
                    const Json& rect = planeModules[l];
                    if (rect.is_array() && rect.size() > 3) depth = readNumber(rect[3]);
                }
                rise = depth * std::tan(tilt);
            }

            double tableBase = 0.0;
            if (grid_) {
                const std::size_t unit = l / static_cast<std::size_t>(perUnit);
                requireCondition(tableHeights.is_array() && unit < tableHeights.size(), kStaleLayout);
                // lowerEdge is taken off here because the corner loop adds it again for modules
                // that are not pitched. An elevation of 512.4 over a base of 500 with a lower edge
                // of 0.15 gives 12.25, and the edge ends at 12.4.
                tableBase = readNumber(jsonAt(tableHeights[unit], "lowerEdgeElevationM")) - base0_ - lowerEdge;
            }

            // In an east-west layout odd modules raise corners 0 and 1, even ones corners 2 and 3.
            const bool mirrored = eastWest && (l % 2 == 1);
            std::vector<Vec3> points;
            points.reserve(4);
            for (std::size_t c = 0; c < 4; ++c) {
                const LatLng corner = requirePoint(corners[c]);
                // On a roof the plane is sampled at each corner, so the module follows the slope.
                // On terrain all four corners share the level of their unit.
                const double o = grid_ ? tableBase : plane->heightAt(corner);
                double add = 0.0;
                // Pitched modules get only the standoff, since the plane height already contains
                // their tilt; adding rise as well would count it twice.
                if (pitched) {
                    add = kPitchedStandoffM;
                } else {
                    add = lowerEdge + rowOffset;
                    const bool upper = mirrored ? c < 2 : c >= 2;
                    if (upper) add += rise;
                }
                points.push_back(local(corner, o + add));
            }

            if (tracker) {
                requireCondition(tableLatlngs.is_array() && tableIndex < tableLatlngs.size(), kStaleLayout);
                const Json& footprint = tableLatlngs[tableIndex];
                requireCondition(footprint.is_array() && !footprint.empty(), kStaleLayout);
                double sumX = 0.0;
                // The axis runs along y through the mean x of the whole table footprint, not of
                // the module, so that all modules of a table turn about the same line.
                for (const Json& corner : footprint) sumX += local(requirePoint(corner), 0.0).x;
                const double cx = sumX / static_cast<double>(footprint.size());
                // Read before the loop, which overwrites points[0].
                const double pivot = points[0].z + pivotLift;
                for (Vec3& p : points) {
                    const double dx = p.x - cx;
                    // Turns the module about the axis; the z values from the corner loop are
                    // replaced, not added to. A positive angle lowers the east side: at 30 degrees
                    // a corner 2 east of the axis moves to cx + 1.73 and 1 below the pivot.
                    p = {dx * trackerCos + cx, p.y, pivot - dx * trackerSin};
                }
            }

            std::string label = name;
            // Labels count from 1, the indices from 0: l = 20 with 12 modules per table reads T2
            // and 21.
            if (hasTable) label += " · T" + std::to_string(tableIndex + 1);
            label += " · " + std::to_string(l + 1);
            addFace(std::move(points), SceneFaceKind::module, std::move(label), j, static_cast<int>(l));
        }
    }

    void addObstacles() {
        const Json& obstacles = jsonAt(planner(), "obstacles");
        if (!obstacles.is_array()) return;
        for (const Json& obstacle : obstacles) {
            const double height = readNumber(jsonAt(obstacle, "heightM"));
            // Obstacles without a positive height are skipped before their polygon is checked, so
            // a bad outline there does not fail the build.
            if (!(height > 0.0)) continue;
            const Json& polygonJson = jsonAt(obstacle, "polygon");
            const std::vector<LatLng> polygon = requirePolygon(polygonJson);
            const double baseHeight = readNumber(jsonAt(obstacle, "baseHeightM"));
            double base = baseHeight;
            // A single ground value serves the whole obstacle, which keeps its top level; only the
            // wall feet follow the ground, corner by corner.
            if (grid_) base += groundHeightRangeUnderPolygon(*grid_, polygonJson).second - base0_;
            const std::string name = textValue(jsonAt(obstacle, "name"));
            const std::string label = name.empty() ? std::string("Hindernis") : name;
            const double topZ = height + base;

            const std::size_t n = polygon.size();
            std::vector<Vec3> top;
            top.reserve(n);
            std::vector<double> bottom(n, base);
            for (std::size_t k = 0; k < n; ++k) {
                top.push_back(local(polygon[k], topZ));
                if (grid_) {
                    bottom[k] = terrainHeightAt(*grid_, grid_->projection.toLocal(polygon[k])) - base0_ + baseHeight;
                }
            }
            addFace(top, SceneFaceKind::obstacle, label, -1);
            // Unlike roof walls, these are added for every edge, with the last corner joined back
            // to the first.
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t k1 = (k + 1) % n;
                addFace({local(polygon[k], bottom[k]), local(polygon[k1], bottom[k1]), local(polygon[k1], topZ),
                         local(polygon[k], topZ)},
                        SceneFaceKind::wall, label, -1);
            }
        }
    }

    const Json& planner() const { return scene_.planner; }

    ShadingScene& scene_;
    std::optional<Vec3> sun_;
    std::optional<double> trackerAngle_;
    // Empty means no terrain; several methods branch on this.
    std::optional<TerrainGrid> grid_;
    double base0_ = 0.0;
};

}  // namespace

SceneFace initSceneFace(std::vector<Vec3> points, SceneFaceKind kind, std::string label, int roofIndex,
                        int moduleIndex) {
    SceneFace face;
    // The normal has to be computed before points is moved into the face.
    face.normal = faceNormal(points);
    face.points = std::move(points);
    face.kind = kind;
    face.label = std::move(label);
    face.roofIndex = roofIndex;
    face.moduleIndex = moduleIndex;
    return face;
}

// Sets up the projection and eave on each call; for many points on one roof, keep a RoofPlane
// instead.
double roofPlaneHeightAt(const Json& roof, const LatLng& point) { return RoofPlane(roof).heightAt(point); }

double roofPlaneHeightAt(const Json& roof, const Json& point) { return roofPlaneHeightAt(roof, readLatLng(point)); }

double terrainBaseHeight(const TerrainGrid& grid) { return grid.baseHeight; }

void buildShadingScene(ShadingScene& scene, const Json& planner, std::optional<Vec3> sunVector,
                       std::optional<double> trackerAngleDeg) {
    // A scene can be filled only once; a second call throws before anything is changed.
    if (scene.built) throw std::logic_error("shading scene filled twice");
    // Built aside, so a failure leaves the caller's scene as it was.
    ShadingScene fresh;
    // The builder needs a planner of its own, because computeTerrainTableHeights takes it by
    // non-const reference while the caller's is const.
    fresh.planner = planner;
    SceneBuilder(fresh, sunVector, trackerAngleDeg).build();
    fresh.built = true;
    scene = std::move(fresh);
}

// Splits every face into triangles carrying the face's index, which leads from a triangle back to
// its face. Indices are set again from the positions first. Terrain triangles go into both trees,
// so terrainTree holds the ground alone and triangleTree the entire scene.
void buildSceneTriangles(ShadingScene& scene) {
    std::vector<SceneTriangle> all;
    std::vector<SceneTriangle> terrain;
    for (std::size_t i = 0; i < scene.faces.size(); ++i) {
        SceneFace& face = scene.faces[i];
        face.index = static_cast<int>(i);
        const std::vector<Vec3>& p = face.points;
        // Walls and modules are built with four corners and are split as a fan from corner 0,
        // which suits convex outlines only. Roof and obstacle outlines may be concave and need
        // triangulateFace.
        const bool fan = face.kind == SceneFaceKind::wall || face.kind == SceneFaceKind::module;
        if (fan) {
            // A quad gives the triangles 0, 1, 2 and 0, 2, 3. Writing the bound as k + 1 < size
            // avoids an unsigned wrap on an empty face.
            for (std::size_t k = 1; k + 1 < p.size(); ++k) all.push_back(initSceneTriangle(p[0], p[k], p[k + 1], face.index));
            continue;
        }
        for (const auto& t : triangulateFace(p)) {
            all.push_back(initSceneTriangle(p[static_cast<std::size_t>(t[0])], p[static_cast<std::size_t>(t[1])],
                                            p[static_cast<std::size_t>(t[2])], face.index));
            if (face.kind == SceneFaceKind::terrain) terrain.push_back(all.back());
        }
    }
    scene.terrainTree = buildBvhNode(std::move(terrain));
    scene.triangleTree = buildBvhNode(std::move(all));
}

}  // namespace vantero
