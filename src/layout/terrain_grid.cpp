/*
 * Turns a grid of terrain heights into triangles and answers from them: the height at a point, the
 * lowest and highest ground under an outline, and the clearances of module tables. The constructor
 * stores two triangles per cell, row by row from the south-west, and terrainHeightAt computes
 * their position from the cell, so both must keep the same order. Points off the grid are refused,
 * not extrapolated from far away. computeTerrainTableHeights needs a planner that is already laid
 * out, since it reads the table footprints from the results.
 */
#include "layout/terrain_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "layout/polygon_geometry.hpp"

namespace vantero {

namespace {

constexpr double kAxisTolerance = 1e-6;
const char* const kOffGrid = "Fläche liegt außerhalb des Höhenrasters. Gelände erweitern.";

std::vector<double> readAxis(const Json& value) {
    std::vector<double> axis;
    if (!value.is_array()) return axis;
    axis.reserve(value.size());
    for (const Json& entry : value) axis.push_back(readNumber(entry));
    return axis;
}

// Missing rows or cells read as 0, so the height table is a full rectangle whatever the record
// holds.
double heightAt(const Json& rows, std::size_t r, std::size_t c) {
    if (!rows.is_array() || r >= rows.size()) return 0.0;
    const Json& row = rows[r];
    if (!row.is_array() || c >= row.size()) return 0.0;
    return readNumber(row[c]);
}

bool hasCells(const TerrainGrid& grid) {
    return grid.east.size() >= 2 && grid.north.size() >= 2 && !grid.triangles.empty();
}

LocalPoint vertexOf(const TerrainTriangle& t, int k) {
    if (k == 0) return {t.ax, t.ay};
    if (k == 1) return {t.bx, t.by};
    return {t.cx, t.cy};
}

double vertexHeight(const TerrainTriangle& t, int k) { return k == 0 ? t.az : (k == 1 ? t.bz : t.cz); }

}  // namespace

// Solves for the plane through the three corners. With heights 0, 1 and 3 at (0, 0), (10, 0) and
// (10, 10) the determinant is 100 and the gradients are 0.1 east and 0.2 north; at the last corner
// 1 + 2 gives 3 again. The corners must not lie on one line, as the determinant is the divisor.
TerrainTriangle makeTerrainTriangle(double ax, double ay, double az, double bx, double by, double bz, double cx,
                                    double cy, double cz) {
    TerrainTriangle t{ax, ay, az, bx, by, bz, cx, cy, cz, 0.0, 0.0, 0.0};
    t.determinant = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    t.gradientEast = ((bz - az) * (cy - ay) - (cz - az) * (by - ay)) / t.determinant;
    t.gradientNorth = ((bx - ax) * (cz - az) - (cx - ax) * (bz - az)) / t.determinant;
    return t;
}

TerrainGrid::TerrainGrid(const Json& terrain) {
    accuracyM = readNumber(jsonAt(terrain, "accuracyM"));
    projection = projectionAtPoint(jsonAt(terrain, "origin"));
    east = readAxis(jsonAt(terrain, "east"));
    north = readAxis(jsonAt(terrain, "north"));
    const Json& rows = jsonAt(terrain, "heights");
    heights.assign(north.size(), std::vector<double>(east.size(), 0.0));
    for (std::size_t r = 0; r < north.size(); ++r) {
        for (std::size_t c = 0; c < east.size(); ++c) heights[r][c] = heightAt(rows, r, c);
    }
    // With an empty axis both heights keep their initial values instead of becoming infinite.
    if (!east.empty() && !north.empty()) {
        baseHeight = std::numeric_limits<double>::infinity();
        maxHeight = -std::numeric_limits<double>::infinity();
        for (const auto& row : heights) {
            for (const double h : row) {
                baseHeight = std::min(baseHeight, h);
                maxHeight = std::max(maxHeight, h);
            }
        }
    }
    // One value per axis makes no cell. The grid then has no triangles, and terrainHeightAt
    // refuses it through hasCells.
    if (east.size() < 2 || north.size() < 2) return;
    triangles.reserve(2 * (east.size() - 1) * (north.size() - 1));
    for (std::size_t r = 0; r + 1 < north.size(); ++r) {
        for (std::size_t c = 0; c + 1 < east.size(); ++c) {
            const double e0 = east[c], e1 = east[c + 1], n0 = north[r], n1 = north[r + 1];
            const double sw = heights[r][c], se = heights[r][c + 1];
            const double ne = heights[r + 1][c + 1], nw = heights[r + 1][c];
            // Both halves share the diagonal from south-west to north-east. On rising axes their
            // corners run counter-clockwise, which triangleContainsPoint depends on.
            triangles.push_back(makeTerrainTriangle(e0, n0, sw, e1, n0, se, e1, n1, ne));
            triangles.push_back(makeTerrainTriangle(e0, n0, sw, e1, n1, ne, e0, n1, nw));
        }
    }
}

std::vector<TerrainTriangle> terrainTriangles(const Json& terrain) { return TerrainGrid(terrain).triangles; }

// Takes the first and last axis values as the limits, so the axes must rise.
bool gridContainsPoint(const TerrainGrid& grid, const LocalPoint& p) {
    if (grid.east.empty() || grid.north.empty()) return false;
    return grid.east.front() - kAxisTolerance <= p.x && p.x <= grid.east.back() + kAxisTolerance &&
           grid.north.front() - kAxisTolerance <= p.y && p.y <= grid.north.back() + kAxisTolerance;
}

// For counter-clockwise corners an inside point lies to the left of each edge. The small negative
// limit lets points on an edge count as inside despite rounding.
bool triangleContainsPoint(const TerrainTriangle& t, const LocalPoint& p) {
    for (int k = 0; k < 3; ++k) {
        const LocalPoint s = vertexOf(t, k);
        const LocalPoint e = vertexOf(t, (k + 1) % 3);
        if ((e.x - s.x) * (p.y - s.y) - (e.y - s.y) * (p.x - s.x) < -1e-7) return false;
    }
    return true;
}

double triangleHeightAt(const TerrainTriangle& t, const LocalPoint& p) {
    return t.az + t.gradientEast * (p.x - t.ax) + t.gradientNorth * (p.y - t.ay);
}

double terrainHeightAt(const TerrainGrid& grid, const LocalPoint& p) {
    requireCondition(gridContainsPoint(grid, p) && hasCells(grid), kOffGrid);
    // The search stops at the last cell, so a point on the far edge, or beyond it within the
    // tolerance, still gets one. With east values 0, 10 and 20, x = 20 ends at c = 1.
    std::size_t c = 0;
    while (c + 2 < grid.east.size() && p.x > grid.east[c + 1]) ++c;
    std::size_t r = 0;
    while (r + 2 < grid.north.size() && p.y > grid.north[r + 1]) ++r;
    // Must match the order in which the constructor stores triangles. With two cells per row, c =
    // 1 and r = 1 give cell 3 and triangles 6 and 7.
    const std::size_t cell = c + r * (grid.east.size() - 1);
    const TerrainTriangle& first = grid.triangles[2 * cell];
    if (triangleContainsPoint(first, p)) return triangleHeightAt(first, p);
    // Used without another test: a point of this cell that is not in the first half belongs to the
    // second, and one just outside the grid takes the height of that plane.
    return triangleHeightAt(grid.triangles[2 * cell + 1], p);
}

double terrainHeightAtLatLng(const TerrainGrid& grid, const Json& point) {
    return terrainHeightAt(grid, projectToLocal(grid.projection, point));
}

// The ground is flat within each triangle, so its extremes under an outline lie at outline
// corners, at grid points inside the outline, or where a triangle edge crosses an outline edge.
// Collecting these three kinds finds the range without sampling.
std::pair<double, double> groundHeightRangeUnderPolygon(const TerrainGrid& grid, const Json& polygon) {
    const std::vector<LocalPoint> p = projectPolygon(grid.projection, polygon);
    for (const LocalPoint& v : p) requireCondition(gridContainsPoint(grid, v), kOffGrid);
    requireCondition(!p.empty(), kOffGrid);

    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    auto collect = [&lo, &hi](double h) {
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    };
    for (const LocalPoint& v : p) collect(terrainHeightAt(grid, v));

    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const LocalPoint& v : p) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    const std::size_t n = p.size();
    for (const TerrainTriangle& t : grid.triangles) {
        // Skips triangles that lie wholly beyond one side of the outline's bounding box, since
        // they cannot touch it.
        if ((t.ax < minX && t.bx < minX && t.cx < minX) || (t.ax > maxX && t.bx > maxX && t.cx > maxX) ||
            (t.ay < minY && t.by < minY && t.cy < minY) || (t.ay > maxY && t.by > maxY && t.cy > maxY)) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const LocalPoint v = vertexOf(t, k);
            if (pointInPolygon(v, p)) collect(vertexHeight(t, k));
            const LocalPoint w1 = vertexOf(t, (k + 1) % 3);
            const LocalPoint e{w1.x - v.x, w1.y - v.y};
            for (std::size_t m = 0; m < n; ++m) {
                const LocalPoint& pm = p[m];
                const LocalPoint& pn = p[(m + 1) % n];
                const LocalPoint w{pn.x - pm.x, pn.y - pm.y};
                const double c = e.x * w.y - e.y * w.x;
                // Parallel edges have no single crossing. The negated comparison also skips a NaN.
                if (!(std::fabs(c) >= 1e-10)) continue;
                // tt is the position along the triangle edge and s along the outline edge, both
                // from 0 to 1. An edge from (0, 0) to (10, 0) and one from (4, −1) to (4, 1) give
                // c = 20, tt = 0.4 and s = 0.5, so they meet at (4, 0). The slightly wider limits
                // keep crossings at the end points.
                const double tt = ((pm.x - v.x) * w.y - (pm.y - v.y) * w.x) / c;
                const double s = ((pm.x - v.x) * e.y - (pm.y - v.y) * e.x) / c;
                if (tt >= -1e-8 && tt <= 1.00000001 && s >= -1e-8 && s <= 1.00000001) {
                    collect(triangleHeightAt(t, {v.x + e.x * tt, v.y + e.y * tt}));
                }
            }
        }
    }
    return {lo, hi};
}

// The lower edge is set above the highest ground under the table. With ground from 100 to 101 m, a
// lower edge of 0.6 m, an accuracy of 0.2 m and no base height, the lift is 0.8 m: the edge lies
// at 101.8 m and the clearance runs from 0.8 to 1.8 m.
Json terrainHeightRecord(const TerrainGrid& grid, const Json& roof, const Json& footprint) {
    const auto [lo, hi] = groundHeightRangeUnderPolygon(grid, footprint);
    const double lift =
        readNumber(jsonAt(roof, "lowerEdgeM"), 0.15) + grid.accuracyM + readNumber(jsonAt(roof, "baseHeightM"));
    Json record = Json::object();
    record["groundMinM"] = lo;
    record["groundMaxM"] = hi;
    record["lowerEdgeElevationM"] = hi + lift;
    record["clearanceMinM"] = lift;
    record["clearanceMaxM"] = hi - lo + lift;
    return record;
}

void computeTerrainTableHeights(const TerrainGrid& grid, Json& planner) {
    static const Json empty = Json::array();
    const Json& roofs = jsonAt(planner, "roofs");
    const Json& roofList = roofs.is_array() ? roofs : empty;
    // Everything is computed before anything is written.
    std::vector<Json> perRoof;
    perRoof.reserve(roofList.size());
    for (const Json& roof : roofList) {
        requireCondition(isPresent(roof, "table"), "Gelände benötigt Modultische auf allen Belegungsflächen.");
        // Called for its refusal alone: the whole area must lie on the grid, even where no table
        // stands.
        groundHeightRangeUnderPolygon(grid, jsonAt(roof, "polygon"));
        Json tableHeights = Json::array();
        const Json& footprints = jsonAt(jsonAt(roof, "result"), "tableLatlngs");
        if (footprints.is_array()) {
            for (const Json& footprint : footprints) tableHeights.push_back(terrainHeightRecord(grid, roof, footprint));
        }
        perRoof.push_back(std::move(tableHeights));
    }
    const Json& obstacles = jsonAt(planner, "obstacles");
    if (obstacles.is_array()) {
        for (const Json& obstacle : obstacles) {
            const Json& height = jsonAt(obstacle, "heightM");
            // Obstacles without a positive height are not checked against the grid.
            if (height.is_number() && readNumber(height) > 0.0) {
                groundHeightRangeUnderPolygon(grid, jsonAt(obstacle, "polygon"));
            }
        }
    }
    for (std::size_t i = 0; i < perRoof.size(); ++i) {
        // perRoof was filled in the order of this list, one entry per roof, so the index joins the
        // two.
        Json& roof = planner["roofs"][i];
        if (!roof.is_object()) continue;
        // A roof without a layout result has no tables to lift.
        const auto result = roof.find("result");
        if (result != roof.end() && result->is_object()) (*result)["tableHeights"] = std::move(perRoof[i]);
    }
}

// The review entry is left out, so that changing it does not change the stamp of the terrain.
std::string computeTerrainStamp(const Json& terrain) {
    if (!terrain.is_object()) return fingerprint(terrain);
    return fingerprint(objectWithout(terrain, {"review"}));
}

}  // namespace vantero
