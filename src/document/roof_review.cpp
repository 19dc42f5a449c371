/*
 * Decides whether a roof still needs review by comparing its stored azimuth with the one its
 * polygon gives. roofNeedsReview asks edgeAzimuthDeviation, which picks the eave or ridge edge and
 * has azimuthFromEdge compute the outward normal in a local plane. The refusal of a too short edge
 * is not caught on the way, so it reaches the caller of roofNeedsReview.
 */
#include "document/roof_review.hpp"

#include <cmath>
#include <vector>

#include "document/blank_text.hpp"
#include "layout/local_projection.hpp"
#include "layout/polygon_validation.hpp"
#include "layout/roof_geometry.hpp"

namespace vantero {
namespace {

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// An edge index stored as an integer, or as a real with no fraction.
std::optional<std::size_t> readEdgeIndex(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double v = value.get<double>();
    // Tested before the cast, since converting a negative or non-finite double to an unsigned type
    // is undefined. 2.0 gives 2; 2.5 gives none.
    if (!std::isfinite(v) || v < 0 || v != std::trunc(v)) return std::nullopt;
    return static_cast<std::size_t>(v);
}

}  // namespace

double azimuthFromEdge(const Json& polygon, std::size_t edgeIndex) {
    std::vector<LocalPoint> points;
    if (polygon.is_array() && !polygon.empty()) {
        const auto vertex = [](const Json& p) {
            const bool pair = p.is_array() && p.size() >= 2;
            return LatLng{pair ? readNumber(p[0]) : 0.0, pair ? readNumber(p[1]) : 0.0};
        };
        const LocalProjection projection = initLocalProjection(vertex(polygon[0]));
        for (const Json& p : polygon) points.push_back(projection.toLocal(vertex(p)));
    }
    requireCondition(points.size() >= 2 && edgeIndex < points.size(), "Traufkante zu kurz.");
    // Shoelace sum: its sign tells which way round the vertices run, so the normal points outward
    // for either order.
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const LocalPoint& a = points[i];
        const LocalPoint& b = points[(i + 1) % points.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    const double s = twiceArea >= 0 ? 1.0 : -1.0;
    const LocalPoint& a = points[edgeIndex];
    const LocalPoint& b = points[(edgeIndex + 1) % points.size()];
    requireCondition(std::hypot(b.x - a.x, b.y - a.y) > 0.01, "Traufkante zu kurz.");
    // For the counterclockwise square (0,0), (10,0), (10,10), (0,10), s is 1 and edge 0 gives the
    // vector (0,-10), away from the interior.
    return azimuthFromVector(s * (b.y - a.y), -s * (b.x - a.x));
}

std::optional<double> edgeAzimuthDeviation(const Json& roof) {
    const Json& source = jsonAt(roof, "azimuthSource");
    const bool ridge = textIs(source, "ridge");
    if (!textIs(jsonAt(roof, "mounting"), "pitched") || !(ridge || textIs(source, "edge"))) return std::nullopt;
    const auto index = readEdgeIndex(jsonAt(roof, ridge ? "ridgeEdge" : "eaveEdge"));
    const Json& polygon = jsonAt(roof, "polygon");
    // Without a usable index there is nothing to compare, and roofNeedsReview takes that as no
    // disagreement.
    if (!index || !polygon.is_array() || *index >= polygon.size()) return std::nullopt;
    double edge = azimuthFromEdge(polygon, *index);
    // The outward normal of the ridge points away from the face.
    if (ridge) edge = oppositeAzimuth(edge);
    const double a = readNumber(jsonAt(roof, "azimuth"));
    // Shortest turn across the 0/360 seam: 359 against 1 gives 538, then 178, and so a deviation
    // of 2 degrees.
    double turn = std::fmod(a - edge + 180.0, 360.0);
    // fmod keeps the sign of its first argument: 0 against 350 gives -170, which becomes 190 and a
    // deviation of 10.
    if (turn < 0) turn += 360.0;
    const double deviation = std::fabs(turn - 180.0);
    if (deviation > 1e-4) return deviation;
    return std::nullopt;
}

bool roofNeedsReview(const Json& roof) {
    // The edge is only computed once both confirmations are true, so an unconfirmed roof cannot
    // throw for a short edge.
    const bool reviewed = isTrue(jsonAt(roof, "tiltConfirmed")) && isTrue(jsonAt(roof, "azimuthConfirmed")) &&
                          !edgeAzimuthDeviation(roof).has_value() && !isBlankValue(jsonAt(roof, "dataSource"));
    return !reviewed;
}

}  // namespace vantero
