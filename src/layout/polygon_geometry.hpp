#pragma once
// Planar predicates on outlines: geographic polygons are projected into
// local metres first. None of these throws on bad geometry.
#include <vector>

#include "document/json.hpp"
#include "layout/local_projection.hpp"

namespace vantero {

// [lat, lng] of a JSON point; entries that are no number, or missing, read 0.
LatLng readLatLng(const Json& point);
// A projection whose origin is a JSON [lat, lng] point.
LocalProjection projectionAtPoint(const Json& origin);
LocalPoint projectToLocal(const LocalProjection& projection, const Json& point);
// Every point of a geographic polygon; a value that is no list gives none.
std::vector<LocalPoint> projectPolygon(const LocalProjection& projection, const Json& polygon);
// Around the polygon's own first point, which becomes (0, 0).
std::vector<LocalPoint> toLocalPolygon(const Json& polygon);
// [lat, lng] as a JSON list of two reals.
Json latLngJson(LatLng point);

double pointLength(const LocalPoint& v);
double pointToSegmentDistance(const LocalPoint& p, const LocalPoint& a, const LocalPoint& b);

// Even-odd rule; left and bottom sides of an axis-parallel box count inside.
bool pointInPolygon(const LocalPoint& p, const std::vector<LocalPoint>& polygon);
// True when some edge of a properly crosses some edge of b (touching and
// collinear overlap are no crossings).
bool edgesCross(const std::vector<LocalPoint>& a, const std::vector<LocalPoint>& b);

// Inside, or within 0.002 m of the outline.
bool insideOrOnOutline(const LocalPoint& p, const std::vector<LocalPoint>& polygon);
// Inside and more than 0.005 m from every edge.
bool isDeepInside(const LocalPoint& p, const std::vector<LocalPoint>& polygon);
// A vertex of p deep inside q, or a probe 1 cm inside one of p's edges that
// lies deep inside both.
bool reachesInto(const std::vector<LocalPoint>& p, const std::vector<LocalPoint>& q);

// Interiors overlap by more than a 1 cm strip (shared edges do not count).
bool polygonsOverlap(const Json& geoA, const Json& geoB);
// The inner polygon lies wholly inside the outer one, 0.002 m tolerance.
bool polygonContainsPolygon(const Json& geoOuter, const Json& geoInner);

}  // namespace vantero
