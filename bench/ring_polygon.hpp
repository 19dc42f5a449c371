#pragma once
// Round outlines of many corners for the geometry and geodata benchmarks.
#include <cmath>
#include <numbers>

#include "document/json.hpp"
#include "layout/local_projection.hpp"

namespace vantero::bench {

// n corners counter-clockwise on a circle of radius metres around the
// local point (cx, cy), as [lat, lng] pairs.
inline Json ringPolygon(const LocalProjection& projection, double cx, double cy, double radius, int n) {
    Json polygon = Json::array();
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        const LatLng p = projection.toLatLng({cx + radius * std::cos(a), cy + radius * std::sin(a)});
        polygon.push_back(Json::array({p.lat, p.lng}));
    }
    return polygon;
}

}  // namespace vantero::bench
