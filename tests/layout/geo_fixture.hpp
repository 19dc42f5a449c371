#pragma once
// Geographic outlines built from local metres, for the layout tests.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "layout/local_projection.hpp"

namespace vantero::test {

inline const LatLng kOrigin{51.0, 7.0};

// [lat, lng] polygon of local (east, north) metres around kOrigin.
inline Json geoPolygon(const std::vector<std::array<double, 2>>& metres, LatLng origin = kOrigin) {
    const LocalProjection projection = initLocalProjection(origin);
    Json polygon = Json::array();
    for (const auto& m : metres) {
        const LatLng p = projection.toLatLng({m[0], m[1]});
        polygon.push_back(Json::array({p.lat, p.lng}));
    }
    return polygon;
}

inline Json rectangle(double x0, double y0, double x1, double y1) {
    return geoPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// The sentence of the FormatError f throws, or "" when it passes.
inline std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

}  // namespace vantero::test
