#pragma once
// The approximate shading model: every roof in its own plan frame, at most
// 256 modules × 4 points per surface, rays towards the sun of 12 reference
// days tested against vertical obstacle prisms (obstacles and dormers) and,
// on racked roofs, against the inclined planes of the module rows.
//
// Plan frame of a roof: origin at its first polygon vertex, u along the
// eave (metres), y up the slope in plan (metres), z metres above the common
// reference level. Sun vectors: unit, x east, y north, z up.
#include <utility>
#include <vector>

#include "document/json.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "layout/local_projection.hpp"
#include "layout/roof_layout_setup.hpp"
#include "layout/table_geometry.hpp"
#include "planner/vec3.hpp"

namespace vantero {

// A vertical prism: footprint (x = u, y = y of the frame), base and top
// heights in metres, and the footprint's bounding box (its v is y).
struct ApproxObstaclePrism {
    std::vector<LocalPoint> footprint;
    double base = 0.0;
    double top = 0.0;
    PlaneBox box;
};
ApproxObstaclePrism makeApproxObstaclePrism(std::vector<LocalPoint> footprint, double base, double top);

// The plane z = slope · y + offset of one module row of a racked roof over
// y in [yMin, yMax], and the u intervals covered by modules.
struct ApproxShadeBand {
    double yMin = 0.0;
    double yMax = 0.0;
    double slope = 0.0;
    double offset = 0.0;
    std::vector<std::pair<double, double>> intervals;  // [start, end], sorted and merged
};
// Sorts the intervals by start and merges those that touch within 1e-6 m.
void mergeBandIntervals(ApproxShadeBand& band);

struct ApproxShadingSurface {
    bool eastWest = false;
    bool pitched = false;
    double tiltRad = 0.0;
    double planScale = 1.0;               // cos tilt on pitched roofs, else 1
    std::vector<PlaneRect> modules;       // [u, v, width, depth] of the result's plane, metres
    double azimuthRad = 0.0;              // face azimuth of side 0, 0 south, −90° east
    double facingEast = 0.0, facingNorth = -1.0;  // d
    double eaveEast = 1.0, eaveNorth = 0.0;       // e
    double baseHeightM = 0.0;
    double eaveReferenceV = 0.0;          // smallest v of the plane polygon (pitched)
    double lowerEdgeM = 0.15;             // racked roofs
    std::vector<ApproxObstaclePrism> prisms;
    std::vector<ApproxShadeBand> bands;   // racked roofs only
};

// Throws "Dach für die Verschattungsnäherung zu steil." when the plan
// scale is not above 0.05.
ApproxShadingSurface makeApproxShadingSurface(const Json& roof, const Json& planner);

// Share 0 … 1 of the sample points of side (−1 all, 0 or 1 one side of an
// east-west roof) that see the sun; 1 with the sun at or below the horizon.
double approxDirectTransmission(const ApproxShadingSurface& surface, const Vec3& sun, int side);

// point and sun direction in the frame: (u, y, z) and (su, sy, sz).
bool approxPrismBlocksRay(const ApproxObstaclePrism& prism, const Vec3& point, const Vec3& sun);
bool approxBandBlocksRay(const ApproxShadeBand& band, const Vec3& point, const Vec3& sun);

// Day numbers (1 … 365) of the reference days: the 15th of each month.
std::vector<int> approxReferenceDayNumbers();

// The approximate ShadingResult: 12 reference days (the 15th of each month)
// × 24 hours per surface. Throws the German sentence of the first refusal.
Json computeApproxShading(const Json& project, const std::vector<DayRecord>& days);

}  // namespace vantero
