#pragma once
// Overpass answers for the building outline tests and benchmarks: ways
// whose corners are given in local metres around an origin.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "layout/local_projection.hpp"

namespace vantero::test {

inline const LatLng kOutlineOrigin{48.7758, 9.1829};

// A closed way as Overpass writes it (first point repeated at the end).
inline Json overpassWay(long long id, const std::vector<std::array<double, 2>>& metres, Json tags = Json::object(),
                        LatLng origin = kOutlineOrigin) {
    const LocalProjection projection = initLocalProjection(origin);
    Json geometry = Json::array();
    for (const auto& m : metres) {
        const LatLng p = projection.toLatLng({m[0], m[1]});
        geometry.push_back(Json{{"lat", p.lat}, {"lon", p.lng}});
    }
    if (!metres.empty()) geometry.push_back(geometry[0]);
    Json way = Json{{"type", "way"}, {"id", id}, {"geometry", std::move(geometry)}};
    if (!tags.empty()) way["tags"] = std::move(tags);
    return way;
}

inline std::vector<std::array<double, 2>> rectangleMetres(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A convex outline of n corners on a circle of the radius.
inline std::vector<std::array<double, 2>> circleMetres(int n, double radius, double x0 = 0.0, double y0 = 0.0) {
    std::vector<std::array<double, 2>> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / n;
        points.push_back({x0 + radius * std::cos(a), y0 + radius * std::sin(a)});
    }
    return points;
}

inline std::string overpassAnswer(const Json& elements) {
    return writeJson(Json{{"version", 0.6}, {"generator", "Overpass API"}, {"elements", elements}});
}

}  // namespace vantero::test
