/*
 * Builds a roof record from a raw outline. The points are cleaned first, then validated, and only
 * then used to estimate the azimuth if the caller gave none. Source and confirmed entries record
 * whether tilt and azimuth came from the caller or from a default or estimate.
 */
#include "layout/roof_face.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "layout/polygon_geometry.hpp"
#include "document/roof_review.hpp"
#include "layout/roof_validation.hpp"

namespace vantero {

namespace {

// Needs two pairs of numbers, which the caller ensures by building each pair with entryAsDouble.
double degreeDistance(const Json& a, const Json& b) {
    const double da = a[0].get<double>() - b[0].get<double>();
    const double db = a[1].get<double>() - b[1].get<double>();
    return std::sqrt(da * da + db * db);
}

double entryAsDouble(const Json& point, std::size_t i) {
    if (!point.is_array() || i >= point.size() || !point[i].is_number()) return 0.0;
    return point[i].get<double>();
}

}  // namespace

Json normalizePolygonPoints(const Json& points) {
    Json out = Json::array();
    if (!points.is_array()) return out;
    for (const Json& point : points) {
        Json pair = Json::array({entryAsDouble(point, 0), entryAsDouble(point, 1)});
        // The comparison is with the last point kept, not the last one read, so points creeping
        // along in tiny steps are kept again once they have moved far enough.
        if (!out.empty() && degreeDistance(pair, out.back()) <= 1e-8) continue;
        out.push_back(std::move(pair));
    }
    // With just three points left the last one stays, even if it repeats the first; dropping it
    // would leave no polygon.
    if (out.size() > 3 && degreeDistance(out.back(), out.front()) < 1e-8) out.erase(out.end() - 1);
    return out;
}

double estimateAzimuthFromEdges(const Json& polygon) {
    const std::vector<LocalPoint> local = toLocalPolygon(polygon);
    double bestWeight = -1.0;
    double result = 0.0;
    const std::size_t n = local.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double az = azimuthFromEdge(polygon, i);
        const LocalPoint& a = local[i];
        const LocalPoint& b = local[(i + 1) % n];
        const double length = pointLength({b.x - a.x, b.y - a.y});
        // Azimuth 0 is south, so the cosine favours southern edges and leaves northern ones at
        // their plain length. A south edge of 9 m weighs 10.35 and beats a north edge of 10 m.
        const double weight = length * (1.0 + 0.15 * std::max(0.0, std::cos(az * std::numbers::pi / 180.0)));
        // Equal weights keep the earlier edge; an empty polygon leaves the result at 0.
        if (weight > bestWeight) {
            bestWeight = weight;
            result = az;
        }
    }
    return result;
}

Json newRoofFace(const Json& points, const RoofFaceOptions& options) {
    Json polygon = normalizePolygonPoints(points);
    validateRoofPolygon(polygon);
    // Must run before the polygon is moved into the record below.
    const double estimate = options.azimuth ? 0.0 : estimateAzimuthFromEdges(polygon);
    Json face = Json::object();
    face["name"] = options.name ? *options.name : std::string("Dachfläche");
    face["polygon"] = std::move(polygon);
    face["tilt"] = options.tilt ? *options.tilt : Json(35);
    face["tiltSource"] = options.tilt ? "manual" : "assumed";
    face["tiltConfirmed"] = options.tilt.has_value();
    face["azimuth"] = options.azimuth ? *options.azimuth : Json(estimate);
    face["azimuthSource"] = options.azimuth ? "manual" : "estimate";
    face["azimuthConfirmed"] = options.azimuth.has_value();
    face["mounting"] = options.mounting ? *options.mounting : std::string("pitched");
    return face;
}

// The parameter order suits std::accumulate over a list of surfaces.
double sumSurfaceKwp(double total, const Json& surface) { return total + readNumber(jsonAt(surface, "kwp")); }

}  // namespace vantero
