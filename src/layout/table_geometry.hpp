#pragma once
// The small measures of one roof record that layout, shading, adoption and
// the documents all need alike: module tables, face azimuths, the modules
// that stay together and the obstacles that bear on a roof.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// [u, v, width, depth] in the roof-plane frame, metres.
struct PlaneRect {
    double u = 0.0;
    double v = 0.0;
    double width = 0.0;
    double depth = 0.0;
};

// The table of a roof for one module orientation; any text other than
// "portrait" counts as landscape. Missing numbers read as their defaults.
struct TableGeometry {
    TableGeometry(const Json& roof, const Json& planner, const std::string& orientation);

    int tableRows = 1;
    int tableColumns = 1;
    double moduleWidth = 0.0;   // along the row
    double moduleLength = 0.0;  // up the slope
    double tableCosTilt = 1.0;
    double plannerGap = 0.0;
    double tableSideDepth = 0.0;
    double tableDepth = 0.0;
    double tableWidth = 0.0;
    double tableSideGap = 0.0;  // between tables
    int modulesPerTable = 1;
    bool eastWest = false;

    // Module rectangles of one table whose first module sits at (u, v);
    // on east-west tables each module is followed by its mirrored partner.
    std::vector<PlaneRect> modulePositions(double u, double v) const;
    void appendModulePositions(double u, double v, std::vector<PlaneRect>& out) const;
};

bool isFlatLyingMounting(const Json& roof);
bool isEastWestMounting(const Json& roof);

// Face azimuth in degrees: the pair azimuth (default −90) of east-west
// racks, else the roof azimuth (default 0); side 1 the opposite face.
double surfaceAzimuth(const Json& roof, int side = 0);
// Modules that must stay together: a whole table, an east-west pair or one.
int modulesPerLayoutUnit(const Json& roof);
// Roof records whose parentRoofId equals the roof's id, as shallow copies.
Json dormersOf(const Json& roof, const Json& planner);

// An obstacle or dormer outline that bears on a roof, by reference.
struct RoofObstacleRef {
    const Json* polygon = nullptr;
    double clearanceM = 0.0;  // as stored (obstacles: default 0; dormers: default 0.3)
};
std::vector<RoofObstacleRef> roofObstacleRefs(const Json& roof, const Json& planner);
// The roof's obstacles (shallow copies) and then one {polygon, clearanceM}
// per dormer.
Json collectRoofObstacles(const Json& roof, const Json& planner);

}  // namespace vantero
