/*
 * Cuts a building outline into roof faces for the planner. The outline is normalised and validated
 * first, then the caller's flag and the tags choose between a flat roof, a single sloping face and
 * two gable halves. For the gable, the outline is projected to local metres, enclosed in a turned
 * rectangle, split at the rectangle's middle line and clipped against each half. The pieces return
 * to latitude and longitude through the same projection, and every record is marked as
 * unconfirmed.
 */
#include "geodata/roof_proposals.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "geodata/building_outlines.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/roof_face.hpp"
#include "layout/roof_geometry.hpp"
#include "layout/roof_validation.hpp"

namespace vantero {

namespace {

// A rectangle in the frame turned by `angle` (radians): u along
// (cos, sin), v along (−sin, cos), in local metres.
struct Frame {
    double angle = 0.0;
    double cosA = 1.0;
    double sinA = 0.0;
    double uMin = 0.0, uMax = 0.0, vMin = 0.0, vMax = 0.0;

    // u and v rotate a point into the frame and toLocal rotates it back, so cosA and sinA must
    // belong to the same angle; frameAlong sets them together.
    double u(const LocalPoint& p) const { return p.x * cosA + p.y * sinA; }
    double v(const LocalPoint& p) const { return -p.x * sinA + p.y * cosA; }
    LocalPoint toLocal(double uu, double vv) const { return {uu * cosA - vv * sinA, uu * sinA + vv * cosA}; }
    double area() const { return (uMax - uMin) * (vMax - vMin); }
};

Frame frameAlong(double angle, const std::vector<LocalPoint>& points) {
    Frame f;
    f.angle = angle;
    f.cosA = std::cos(angle);
    f.sinA = std::sin(angle);
    f.uMin = f.vMin = std::numeric_limits<double>::infinity();
    f.uMax = f.vMax = -std::numeric_limits<double>::infinity();
    for (const LocalPoint& p : points) {
        const double uu = f.u(p);
        const double vv = f.v(p);
        f.uMin = std::min(f.uMin, uu);
        f.uMax = std::max(f.uMax, uu);
        f.vMin = std::min(f.vMin, vv);
        f.vMax = std::max(f.vMax, vv);
    }
    return f;
}

// The rectangle along the edge that gives the smallest area; on a tie the
// earlier edge stays.
Frame minimumBoundingRectangle(const std::vector<LocalPoint>& points) {
    Frame best = frameAlong(0.0, points);
    double bestArea = std::numeric_limits<double>::infinity();
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const LocalPoint& a = points[i];
        const LocalPoint& b = points[(i + 1) % n];
        const Frame f = frameAlong(std::atan2(b.y - a.y, b.x - a.x), points);
        if (f.area() < bestArea) {
            bestArea = f.area();
            best = f;
        }
    }
    return best;
}

// Positive when p lies to the left of the line from c to next, zero on it. With c (0, 0), next (1,
// 0) and p (0, 2) the result is 2.
double cross(const LocalPoint& c, const LocalPoint& next, const LocalPoint& p) {
    return (next.x - c.x) * (p.y - c.y) - (next.y - c.y) * (p.x - c.x);
}

// Intersects the segment from p to q with the line through c and next. From p (0, -1) to q (0, 3)
// against the x axis, t is 0.25 and the result (0, 0). Near-parallel lines would divide by almost
// zero, so q is returned instead.
LocalPoint crossing(const LocalPoint& p, const LocalPoint& q, const LocalPoint& c, const LocalPoint& next) {
    const double den = (p.x - q.x) * (c.y - next.y) - (p.y - q.y) * (c.x - next.x);
    if (std::fabs(den) < 1e-12) return q;
    const double t = ((p.x - c.x) * (c.y - next.y) - (p.y - c.y) * (c.x - next.x)) / den;
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

// Sutherland–Hodgman against a convex, counter-clockwise clip polygon.
std::vector<LocalPoint> clipToConvex(std::vector<LocalPoint> points, const std::vector<LocalPoint>& clip) {
    // Each pass cuts the result of the previous one along one clip edge; an outline entirely
    // outside ends up empty and stops the loop.
    for (std::size_t k = 0; k < clip.size() && !points.empty(); ++k) {
        const LocalPoint& c = clip[k];
        const LocalPoint& next = clip[(k + 1) % clip.size()];
        std::vector<LocalPoint> out;
        out.reserve(points.size() + 4);
        const std::size_t n = points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const LocalPoint& q = points[i];
            const LocalPoint& p = points[(i + n - 1) % n];
            const bool qInside = cross(c, next, q) >= 0.0;
            const bool pInside = cross(c, next, p) >= 0.0;
            // For the edge from p to q, the crossing goes in before q when the edge enters, and
            // alone when it leaves. This keeps the corners in the outline's sequence.
            if (qInside) {
                if (!pInside) out.push_back(crossing(p, q, c, next));
                out.push_back(q);
            } else if (pInside) {
                out.push_back(crossing(p, q, c, next));
            }
        }
        points = std::move(out);
    }
    return points;
}

// The absolute value makes the winding irrelevant; a rectangle of 4 m by 3 m sums to 24 in size
// and returns 12.
double shoelaceArea(const std::vector<LocalPoint>& points) {
    double sum = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const LocalPoint& a = points[i];
        const LocalPoint& b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) / 2.0;
}

void markUnconfirmed(Json& roof) {
    roof["tiltConfirmed"] = false;
    roof["azimuthConfirmed"] = false;
}

const char* tiltSourceOf(const std::optional<double>& pitch) { return pitch ? "osm" : "assumed"; }

Json flatRoof(const Json& polygon) {
    RoofFaceOptions options;
    options.name = "Flachdach";
    options.azimuth = Json(0);
    options.tilt = Json(12);
    options.mounting = "flat";
    Json roof = newRoofFace(polygon, options);
    roof["tiltSource"] = "mounting";
    markUnconfirmed(roof);
    roof["roofTilt"] = 0;
    return roof;
}

// Options are set only for values the tags supplied, otherwise the RoofFaceOptions defaults apply.
// The source fields tell the two cases apart.
Json monoPitchRoof(const Json& polygon, const std::optional<double>& pitch, const std::optional<double>& direction) {
    RoofFaceOptions options;
    options.name = "Pultdach";
    if (pitch) options.tilt = Json(*pitch);
    if (direction) options.azimuth = Json(*direction);
    Json roof = newRoofFace(polygon, options);
    roof["azimuthSource"] = direction ? "osm" : "estimate";
    roof["tiltSource"] = tiltSourceOf(pitch);
    markUnconfirmed(roof);
    return roof;
}

// The first edge of the stored outline whose two ends lie on the ridge.
std::optional<std::size_t> findRidgeEdge(const Json& polygon, const LocalProjection& projection, const Frame& frame,
                                         bool ridgeAlongU, double ridgeLine) {
    // Works on the polygon as newRoofFace stored it, since the index must fit that list and not
    // the clipped one. The 5 mm tolerance absorbs the conversion to degrees and back.
    const std::vector<LocalPoint> points = projectPolygon(projection, polygon);
    const auto onRidge = [&](const LocalPoint& p) {
        return std::fabs((ridgeAlongU ? frame.v(p) : frame.u(p)) - ridgeLine) < 0.005;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (onRidge(points[i]) && onRidge(points[(i + 1) % points.size()])) return i;
    }
    return std::nullopt;
}

Json gableHalves(const Json& polygon, const Json& tags, const std::optional<double>& pitch,
                 const std::optional<double>& direction) {
    const LocalProjection projection = projectionAtPoint(polygon[0]);
    const std::vector<LocalPoint> local = projectPolygon(projection, polygon);

    Frame frame;
    bool ridgeAlongU = true;
    if (direction) {
        // A tagged direction of θ degrees turns the frame by −θ, so v becomes (sin θ, cos θ) and
        // points along the bearing. The ridge then runs along u, at right angles to it; for 90°, v
        // is (1, 0).
        frame = frameAlong(-*direction * std::numbers::pi / 180.0, local);
    } else {
        frame = minimumBoundingRectangle(local);
        // Without a direction the ridge follows the longer side, u on a tie; the orientation value
        // across turns it to the other axis.
        ridgeAlongU = frame.uMax - frame.uMin >= frame.vMax - frame.vMin;
        if (textIs(jsonAt(tags, "roof:orientation"), "across")) ridgeAlongU = !ridgeAlongU;
    }
    const double uMid = (frame.uMin + frame.uMax) / 2.0;
    const double vMid = (frame.vMin + frame.vMax) / 2.0;
    // Hashing the outline gives both halves the same group, and the same outline gets the same
    // group on each run.
    const std::string group = "gable-" + sha256Hex(canonicalJson(polygon)).substr(0, 16);

    Json halves = Json::array();
    for (int half = 1; half <= 2; ++half) {
        // For a frame with v from 0 to 6 and the ridge along u, half 1 covers 0 to 3 and half 2
        // covers 3 to 6.
        double uLow = frame.uMin, uHigh = frame.uMax, vLow = frame.vMin, vHigh = frame.vMax;
        if (ridgeAlongU) {
            (half == 1 ? vHigh : vLow) = vMid;
        } else {
            (half == 1 ? uHigh : uLow) = uMid;
        }
        // Listed counter-clockwise, as clipToConvex requires; the reverse order would turn its
        // inside test round.
        const std::vector<LocalPoint> rectangle{frame.toLocal(uLow, vLow), frame.toLocal(uHigh, vLow),
                                                frame.toLocal(uHigh, vHigh), frame.toLocal(uLow, vHigh)};
        const std::vector<LocalPoint> clipped = clipToConvex(local, rectangle);
        // A skipped half leaves the other with its own number, so the list may hold only
        // Dachhälfte 2.
        if (clipped.size() < 3 || shoelaceArea(clipped) < kGableHalfMinAreaM2) continue;

        // Away from the ridge: −v / +v with the ridge along u, else −u / +u.
        const double sign = half == 1 ? -1.0 : 1.0;
        const LocalPoint face = ridgeAlongU ? LocalPoint{-frame.sinA * sign, frame.cosA * sign}
                                            : LocalPoint{frame.cosA * sign, frame.sinA * sign};
        Json points = Json::array();
        for (const LocalPoint& p : clipped) points.push_back(latLngJson(projection.toLatLng(p)));

        RoofFaceOptions options;
        options.name = "Dachhälfte " + std::to_string(half);
        if (pitch) options.tilt = Json(*pitch);
        options.azimuth = Json(azimuthFromVector(face.x, face.y));
        Json roof = newRoofFace(points, options);
        roof["azimuthSource"] = direction ? "osm" : "ridge";
        roof["tiltSource"] = tiltSourceOf(pitch);
        markUnconfirmed(roof);
        roof["roofGroup"] = group;
        if (const auto edge = findRidgeEdge(roof["polygon"], projection, frame, ridgeAlongU, ridgeAlongU ? vMid : uMid)) {
            roof["ridgeEdge"] = *edge;
        }
        halves.push_back(std::move(roof));
    }
    return halves;
}

}  // namespace

// The flat flag wins over the tags. Without it only the skillion shape gives one face; a missing
// or different shape is treated as a gable.
Json proposeRoofsFromOutline(const Json& polygon, bool asFlatRoof, const Json& tags) {
    const Json outline = normalizePolygonPoints(polygon);
    validateRoofPolygon(outline);
    if (asFlatRoof) return Json::array({flatRoof(outline)});
    const std::optional<double> pitch = parseRoofPitch(jsonAt(tags, "roof:angle"));
    const std::optional<double> direction = parseRoofDirection(jsonAt(tags, "roof:direction"));
    if (textIs(jsonAt(tags, "roof:shape"), "skillion")) return Json::array({monoPitchRoof(outline, pitch, direction)});
    return gableHalves(outline, tags, pitch, direction);
}

}  // namespace vantero
