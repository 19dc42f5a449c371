/*
 * Turns roof and planner records into the measures a layout needs: table sizes and module
 * rectangles, face azimuths, the size of a unit that stays together, and the obstacles bearing on
 * a roof. The constructor derives the table measures one from another, and appendModulePositions
 * relies on their agreeing with its own steps. The two obstacle collectors apply the same filters
 * but differ in what they return: one hands out pointers into the planner, the other builds new
 * JSON records.
 */
#include "layout/table_geometry.hpp"

#include <cmath>
#include <numbers>

#include "layout/polygon_validation.hpp"

namespace vantero {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kDefaultDormerClearance = 0.3;

// Anything but an array reads as an empty list, so callers can loop without checking. The list is
// static because a reference to it is returned.
const Json& listAt(const Json& object, std::string_view key) {
    static const Json empty = Json::array();
    const Json& value = jsonAt(object, key);
    return value.is_array() ? value : empty;
}

// Drops the fraction towards zero, so 2.9 counts as 2; a missing value counts as 1.
int truncatedCount(const Json& value) { return static_cast<int>(std::trunc(readNumber(value, 1.0))); }

// A stored 0 stays a real clearance; the default replaces a missing or non-numeric value.
double dormerClearance(const Json& dormer) {
    const Json& value = jsonAt(dormer, "parentClearanceM");
    return value.is_number() ? readNumber(value) : kDefaultDormerClearance;
}

bool hasRoofId(const Json& roof) { return isPresent(roof, "id"); }

// An obstacle whose roofId reads as null bears on every roof, even on one without an id.
bool bearsOn(const Json& obstacle, const Json& roof) {
    const Json& roofId = jsonAt(obstacle, "roofId");
    if (roofId.is_null()) return true;
    return hasRoofId(roof) && jsonEquals(roofId, jsonAt(roof, "id"));
}

// Both ids must be present, so a roof without an id and a record without a parent do not match
// each other.
bool isDormerOfRoof(const Json& candidate, const Json& roof) {
    return hasRoofId(roof) && isPresent(candidate, "parentRoofId") &&
           jsonEquals(jsonAt(candidate, "parentRoofId"), jsonAt(roof, "id"));
}

}  // namespace

TableGeometry::TableGeometry(const Json& roof, const Json& planner, const std::string& orientation) {
    const Json& table = jsonAt(roof, "table");
    const Json& spec = jsonAt(planner, "spec");
    const bool portrait = orientation == "portrait";
    eastWest = isEastWestMounting(roof);
    tableRows = truncatedCount(jsonAt(table, "rows"));
    tableColumns = truncatedCount(jsonAt(table, "columns"));
    moduleWidth = readNumber(jsonAt(spec, portrait ? "w" : "h"));
    moduleLength = readNumber(jsonAt(spec, portrait ? "h" : "w"));
    tableCosTilt = std::cos(readNumber(jsonAt(roof, "tilt")) * kDegree);
    plannerGap = readNumber(jsonAt(planner, "gap"));
    // Modules and the gaps between them lie on the slope, so both shrink by the cosine. Two rows
    // of 1.7 m with a 0.02 m gap at 60° give 2 × 0.85 + 0.01 = 1.71 m. An east-west table adds the
    // full gap between its two sides: 2 × 1.71 + 0.02 = 3.44 m.
    tableSideDepth = tableRows * (moduleLength * tableCosTilt) + (tableRows - 1) * (plannerGap * tableCosTilt);
    tableDepth = eastWest ? 2 * tableSideDepth + plannerGap : tableSideDepth;
    tableWidth = tableColumns * moduleWidth + (tableColumns - 1) * plannerGap;
    tableSideGap = readNumber(jsonAt(table, "gap"), plannerGap);
    modulesPerTable = tableColumns * tableRows * (eastWest ? 2 : 1);
}

void TableGeometry::appendModulePositions(double u, double v, std::vector<PlaneRect>& out) const {
    const double w = moduleWidth;
    const double p = moduleLength * tableCosTilt;
    const double g = plannerGap;
    const double t = tableDepth;
    for (int j = 0; j < tableRows; ++j) {
        for (int l = 0; l < tableColumns; ++l) {
            const double x = u + l * (w + g);
            out.push_back({x, v + j * (p + g * tableCosTilt), w, p});
            // The partner is counted back from the far edge. In the 3.44 m table the second side
            // starts at 2.59 and 1.73 m, which leaves 0.02 m after the first side ends at 1.71 m.
            if (eastWest) out.push_back({x, v + t - p - j * (p + g * tableCosTilt), w, p});
        }
    }
}

std::vector<PlaneRect> TableGeometry::modulePositions(double u, double v) const {
    std::vector<PlaneRect> out;
    out.reserve(static_cast<std::size_t>(modulesPerTable));
    appendModulePositions(u, v, out);
    return out;
}

bool isFlatLyingMounting(const Json& roof) {
    const Json& mounting = jsonAt(roof, "mounting");
    return textIs(mounting, "flat") || textIs(mounting, "ground") || textIs(mounting, "eastWest");
}

bool isEastWestMounting(const Json& roof) { return textIs(jsonAt(roof, "mounting"), "eastWest"); }

double surfaceAzimuth(const Json& roof, int side) {
    const double face = isEastWestMounting(roof) ? readNumber(jsonAt(roof, "pairAzimuth"), -90.0)
                                                 : readNumber(jsonAt(roof, "azimuth"), 0.0);
    return side == 1 ? oppositeAzimuth(face) : face;
}

// Must count as TableGeometry does for modulesPerTable: 2 rows of 3 columns make 6, or 12 on
// east-west racks.
int modulesPerLayoutUnit(const Json& roof) {
    const bool eastWest = isEastWestMounting(roof);
    if (isPresent(roof, "table")) {
        const Json& table = jsonAt(roof, "table");
        const int perSide = truncatedCount(jsonAt(table, "columns")) * truncatedCount(jsonAt(table, "rows"));
        return eastWest ? 2 * perSide : perSide;
    }
    return eastWest ? 2 : 1;
}

Json dormersOf(const Json& roof, const Json& planner) {
    Json dormers = Json::array();
    if (!hasRoofId(roof)) return dormers;
    for (const Json& candidate : listAt(planner, "roofs")) {
        if (isDormerOfRoof(candidate, roof)) dormers.push_back(candidate);
    }
    return dormers;
}

// The pointers reach into the planner, so it must outlive the result and keep its lists unchanged
// meanwhile. Obstacles come first, then dormers, as in collectRoofObstacles.
std::vector<RoofObstacleRef> roofObstacleRefs(const Json& roof, const Json& planner) {
    std::vector<RoofObstacleRef> refs;
    for (const Json& obstacle : listAt(planner, "obstacles")) {
        if (!bearsOn(obstacle, roof)) continue;
        refs.push_back({&jsonAt(obstacle, "polygon"), readNumber(jsonAt(obstacle, "clearanceM"))});
    }
    if (!hasRoofId(roof)) return refs;
    for (const Json& candidate : listAt(planner, "roofs")) {
        if (isDormerOfRoof(candidate, roof)) refs.push_back({&jsonAt(candidate, "polygon"), dormerClearance(candidate)});
    }
    return refs;
}

Json collectRoofObstacles(const Json& roof, const Json& planner) {
    Json out = Json::array();
    for (const Json& obstacle : listAt(planner, "obstacles")) {
        if (bearsOn(obstacle, roof)) out.push_back(obstacle);
    }
    for (const Json& dormer : dormersOf(roof, planner)) {
        Json record = Json::object();
        record["polygon"] = jsonAt(dormer, "polygon");
        const Json& clearance = jsonAt(dormer, "parentClearanceM");
        record["clearanceM"] = clearance.is_number() ? clearance : Json(kDefaultDormerClearance);
        out.push_back(std::move(record));
    }
    return out;
}

}  // namespace vantero
