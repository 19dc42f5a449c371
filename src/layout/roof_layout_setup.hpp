#pragma once
// The working values of laying out one roof, built once per roof from the
// roof record and the planner section: frame, plane polygon, obstacles and
// the measures of each module orientation.
#include <array>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "layout/roof_plane_frame.hpp"
#include "layout/table_geometry.hpp"

namespace vantero {

struct PlaneBox {
    double minU = 0.0, maxU = 0.0, minV = 0.0, maxV = 0.0;
};

PlaneBox boxOfPoints(const std::vector<Point2>& points);

struct PlaneObstacle {
    std::vector<Point2> polygon;
    PlaneBox box;
    double storedClearance = 0.0;  // clearanceM as read, before any minimum
};

struct RoofLayoutSetup {
    LocalProjection projection;
    RoofPlaneFrame frame;
    std::vector<Point2> plane;  // roof polygon in the roof plane
    PlaneBox box;
    std::vector<PlaneObstacle> obstacles;  // obstacles, then dormers
    double margin = 0.0;
    double gap = 0.0;
    double tilt = 0.0;  // degrees
    bool flatLying = false;
    bool eastWest = false;
    bool hasTable = false;
};

inline constexpr const char* kAreaTooLarge = "Dachfläche zu groß; kleinere Teilflächen zeichnen.";

// Steps shared by the automatic and the manual path, size guard included:
// kAreaTooLarge above 100 000 squares of the module's smaller side.
RoofLayoutSetup prepareRoofLayout(const Json& roof, const Json& planner);

// Measures of one module orientation.
struct OrientationMeasures {
    OrientationMeasures(const RoofLayoutSetup& setup, const Json& roof, const Json& planner,
                        const std::string& orientation);

    std::string orientation;
    TableGeometry table;
    double moduleWidth = 0.0;   // Wm
    double moduleLength = 0.0;  // Lm
    double moduleDepth = 0.0;   // s: depth in the plane
    double unitWidth = 0.0;     // W
    double unitDepth = 0.0;     // D
    double rowGap = 0.0;        // J
    double columnPitch = 0.0;
    double rowPitch = 0.0;
};

// The modules a layout path chose, unrounded, in layout order.
struct LayoutChoice {
    std::vector<PlaneRect> modules;
    std::string orientation = "portrait";
    double rowGap = 0.0;
};

// Clear distance between rows of racked modules: the roof's rowGap, else
// 0.4 m for east-west pairs, else the shadow length at 18° sun height.
double defaultRowGap(const RoofLayoutSetup& setup, const Json& roof, double moduleLength);

// Corners (u − d, v − d), (u + w + d, v − d), (u + w + d, v + dp + d), (u − d, v + dp + d).
std::array<Point2, 4> expandedRectangle(const PlaneRect& rect, double distance);

}  // namespace vantero
