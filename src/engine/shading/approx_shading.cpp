/*
 * Estimates how much direct sunlight reaches each module surface by casting rays from sample
 * points on the modules towards the sun, hour by hour on one reference day per month.
 * makeApproxShadingSurface converts a roof into a local frame with x along the eave and y pointing
 * away from the facing direction. In it, obstacles and dormers become vertical prisms, and module
 * rows on roofs that are not pitched become tilted bands. approxDirectTransmission turns the sun
 * into the same frame and counts blocked points; mixing frames would give wrong hits.
 * computeApproxShading first checks that the adopted layout is still current, then collects the
 * results per surface.
 */
#include "engine/shading/approx_shading.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/irradiance/shading_scene.hpp"
#include "engine/shading/shading_rules.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/roof_plane_frame.hpp"
#include "planner/geometry_kit.hpp"

namespace vantero {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// This limit and the two positions below, which give 2 × 2 points per module, are also stated in
// the text of kModel, so they must change together.
constexpr std::size_t kModuleLimit = 256;
constexpr double kSamplePositions[2] = {0.25, 0.75};

const char* const kNoAdoption = "Verschattung benötigt eine übernommene Modulbelegung.";
const char* const kStaleAdoption = "Verschattung passt nicht zur Anlagenkonfiguration. Dachbelegung erneut übernehmen.";
const char* const kSurfaceCount = "Teilflächen der Verschattung passen nicht zum Projekt.";
const char* const kTooSteep = "Dach für die Verschattungsnäherung zu steil.";

const char* const kModel = "Geometrische Direktstrahlung · 12 Referenztage · 4 Punkte/Modul · höchstens 256 Module "
                           "je Teilfläche";
const char* const kLimits =
    "Näherung ohne elektrische Teilverschattung, Bypassdioden, diffuse Abschattung, Bifazialertrag, Geländegefälle "
    "oder Verschattung zwischen verschiedenen Modulflächen. Hindernisse gelten als undurchsichtige senkrechte "
    "Körper. Gauben werden als umschreibende Prismen bis zum höchsten Dachpunkt angenähert; das kann den Schatten "
    "überschätzen. Höhen beziehen sich auf dieselbe Bezugsebene.";

double numberOr(const Json& value, double fallback) { return value.is_number() ? value.get<double>() : fallback; }

PlaneRect readRect(const Json& rect) {
    // A missing entry, or a rect that is not a list, reads as 0 instead of failing.
    const auto at = [&rect](std::size_t i) { return rect.is_array() && i < rect.size() ? readNumber(rect[i]) : 0.0; };
    return {at(0), at(1), at(2), at(3)};
}

// Dormers of other roofs as obstacle records: a prism from the main roof's
// lowest point under the dormer to the dormer's highest point.
Json dormerObstacles(const Json& roof, const Json& planner) {
    Json records = Json::array();
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return records;
    for (const Json& dormer : roofs) {
        if (!isPresent(dormer, "dormerKind")) continue;
        if (isPresent(dormer, "id") && jsonEquals(jsonAt(dormer, "id"), jsonAt(roof, "id"))) continue;
        const Json& group = jsonAt(dormer, "roofGroup");
        // Dormers in the roof's own group are left out. A dormer without a group is never left out
        // by this test.
        if (!group.is_null() && jsonEquals(group, jsonAt(roof, "roofGroup"))) continue;
        const Json* main = nullptr;
        for (const Json& candidate : roofs) {
            if (isDormerOf(candidate, dormer)) {
                main = &candidate;
                break;
            }
        }
        const Json& polygon = jsonAt(dormer, "polygon");
        if (!polygon.is_array() || polygon.empty()) continue;
        // Without a main roof the prism starts at the dormer's own base height. Otherwise this 0
        // is replaced at the first vertex.
        double base = main == nullptr ? numberOr(jsonAt(dormer, "baseHeightM"), 0.0) : 0.0;
        double top = 0.0;
        bool first = true;
        for (const Json& vertex : polygon) {
            const double own = roofPlaneHeightAt(dormer, vertex);
            if (main != nullptr) {
                const double under = roofPlaneHeightAt(*main, vertex);
                // The base is the lowest main-roof height below any vertex, the top the highest
                // dormer height. Main heights of 3.0 and 4.5 under dormer heights of 5.2 and 5.0
                // give a base of 3.0 and a height of 2.2.
                base = first ? under : std::min(base, under);
            }
            top = first ? own : std::max(top, own);
            first = false;
        }
        // Written as a negation so that a NaN height drops the dormer too.
        if (!(base < top)) continue;
        // Uses the same keys as the planner's obstacles, so addPrisms can read both kinds.
        records.push_back(Json{{"polygon", polygon}, {"baseHeightM", base}, {"heightM", top - base}});
    }
    return records;
}

void addPrisms(ApproxShadingSurface& s, const Json& records, const LocalProjection& projection) {
    if (!records.is_array()) return;
    for (const Json& record : records) {
        const double height = numberOr(jsonAt(record, "heightM"), 0.0);
        if (!(height > 0.0)) continue;
        std::vector<LocalPoint> footprint;
        const Json& polygon = jsonAt(record, "polygon");
        if (polygon.is_array()) {
            for (const Json& vertex : polygon) {
                const LocalPoint p = projectToLocal(projection, vertex);
                // Dot products with the eave and the reversed facing direction. On a roof facing
                // south, facing (0, -1), a vertex 3 m north of the origin gets y = 3.
                footprint.push_back({p.x * s.eaveEast + p.y * s.eaveNorth, -(p.x * s.facingEast + p.y * s.facingNorth)});
            }
        }
        if (footprint.empty()) continue;
        const double base = numberOr(jsonAt(record, "baseHeightM"), 0.0);
        s.prisms.push_back(makeApproxObstaclePrism(std::move(footprint), base, base + height));
    }
}

// Groups the modules into rows and describes each row as a plane z = slope * y + offset, with the
// x intervals that modules cover. It reads the modules, tilt, base height and lower edge, so these
// must be set first.
void addBands(ApproxShadingSurface& s) {
    std::map<std::string, std::size_t> byKey;
    const double tanTilt = std::tan(s.tiltRad);
    for (std::size_t l = 0; l < s.modules.size(); ++l) {
        const PlaneRect& m = s.modules[l];
        // On an east-west roof the position in the list decides the side: odd modules tilt the
        // other way. Reordering the modules would swap slopes.
        const double slope = s.eastWest && l % 2 == 1 ? -tanTilt : tanTilt;
        // y0 is the low edge of the module, which is the far edge when the slope falls with y.
        const double y0 = slope < 0.0 ? m.v + m.depth : m.v;
        const std::string key = numberText(m.v) + ":" + numberText(slope);
        auto [it, added] = byKey.emplace(key, s.bands.size());
        if (added) {
            ApproxShadeBand band;
            band.yMin = m.v;
            band.yMax = m.v + m.depth;
            band.slope = slope;
            // Chosen so that the plane has the lower-edge height at y0. With slope 0.2, y0 = 2,
            // base 6 and edge 0.15 the offset is 5.75, and 0.2 * 2 + 5.75 = 6.15.
            band.offset = s.baseHeightM + s.lowerEdgeM - slope * y0;
            s.bands.push_back(std::move(band));
        }
        // Later modules of a row add only their width. The first one has already fixed the band's
        // y range.
        s.bands[it->second].intervals.emplace_back(m.u, m.u + m.width);
    }
    for (ApproxShadeBand& band : s.bands) mergeBandIntervals(band);
}

Json surfaceEntry(const ShadingSurfaceRef& ref, Json transmission) {
    Json entry = Json::object();
    if (!ref.name.is_null()) entry["name"] = ref.name;
    entry["directTransmission"] = std::move(transmission);
    return entry;
}

}  // namespace

ApproxObstaclePrism makeApproxObstaclePrism(std::vector<LocalPoint> footprint, double base, double top) {
    ApproxObstaclePrism prism;
    prism.base = base;
    prism.top = top;
    // The box is taken before the footprint is moved away.
    prism.box = boxOfPoints(footprint);
    prism.footprint = std::move(footprint);
    return prism;
}

// Sorts by start and joins intervals that overlap or lie within 1e-6 of each other, so rounding
// leaves no slit between adjoining modules. For example, [0, 1.7], [1.72, 3.4] and [3.4, 5.1]
// become [0, 1.7] and [1.72, 5.1].
void mergeBandIntervals(ApproxShadeBand& band) {
    std::vector<std::pair<double, double>> sorted = band.intervals;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<double, double>> merged;
    for (const auto& interval : sorted) {
        if (!merged.empty() && interval.first <= merged.back().second + 1e-6) {
            // The maximum matters when an interval lies wholly inside the one before it.
            merged.back().second = std::max(merged.back().second, interval.second);
        } else {
            merged.push_back(interval);
        }
    }
    band.intervals = std::move(merged);
}

ApproxShadingSurface makeApproxShadingSurface(const Json& roof, const Json& planner) {
    ApproxShadingSurface s;
    const Json& mounting = jsonAt(roof, "mounting");
    s.eastWest = textIs(mounting, "eastWest");
    s.pitched = textIs(mounting, "pitched");
    s.tiltRad = readNumber(jsonAt(roof, "tilt")) * kDegree;
    // Modules on a pitched roof are measured along the slope, so their plan length shrinks by the
    // cosine: at 60° a length of 2 m covers 1 m. Other mountings already use plan lengths.
    s.planScale = s.pitched ? std::cos(s.tiltRad) : 1.0;
    // Refuses tilts above roughly 87°, where the plan length almost vanishes.
    requireCondition(s.planScale > 0.05, kTooSteep);

    const Json& plane = jsonAt(jsonAt(roof, "result"), "plane");
    const Json& modules = jsonAt(plane, "modules");
    if (modules.is_array()) {
        s.modules.reserve(modules.size());
        for (const Json& rect : modules) s.modules.push_back(readRect(rect));
    }
    // The axes of the layout's roof-plane frame; y stays a plan length here.
    const RoofPlaneFrame frame = roofPlaneFrame(roof);
    s.azimuthRad = frame.azimuth * kDegree;
    s.facingEast = frame.facingX;
    s.facingNorth = frame.facingY;
    s.eaveEast = frame.eaveX;
    s.eaveNorth = frame.eaveY;
    s.baseHeightM = readNumber(jsonAt(roof, "baseHeightM"));
    const Json& outline = jsonAt(plane, "polygon");
    if (outline.is_array()) {
        bool first = true;
        for (const Json& vertex : outline) {
            const double v = vertex.is_array() && vertex.size() > 1 ? readNumber(vertex[1]) : 0.0;
            // The smallest v of the outline is the level from which heights on a pitched roof are
            // counted.
            s.eaveReferenceV = first ? v : std::min(s.eaveReferenceV, v);
            first = false;
        }
    }
    s.lowerEdgeM = numberOr(jsonAt(roof, "lowerEdgeM"), 0.15);

    const LocalProjection projection = roofProjection(roof);
    // Every obstacle of the planner shades every roof, wherever it was drawn.
    addPrisms(s, jsonAt(planner, "obstacles"), projection);
    addPrisms(s, dormerObstacles(roof, planner), projection);
    // Modules on a pitched roof lie in the roof plane and do not shade each other, so they need no
    // bands. The call comes last because it reads fields set above.
    if (!s.pitched) addBands(s);
    return s;
}

// Cuts the ray to the part between the prism's base and top, projects that part onto the plan as
// the segment a to b, and tests the segment against the footprint. A point at or above the top is
// never blocked.
bool approxPrismBlocksRay(const ApproxObstaclePrism& prism, const Vec3& point, const Vec3& sun) {
    if (point.z >= prism.top || sun.z <= 0.0) return false;
    // A point already above the base starts at itself. For z = 5, a prism from 3 to 8 and sun.z =
    // 0.5, t0 is 0 instead of -4, and t1 is 6.
    const double t0 = std::max(0.0, (prism.base - point.z) / sun.z);
    const double t1 = (prism.top - point.z) / sun.z;
    const LocalPoint a{point.x + sun.x * t0, point.y + sun.y * t0};
    const LocalPoint b{point.x + sun.x * t1, point.y + sun.y * t1};
    const PlaneBox& box = prism.box;
    // Cheap rejection before the polygon tests.
    if (std::max(a.x, b.x) < box.minU || std::min(a.x, b.x) > box.maxU || std::max(a.y, b.y) < box.minV ||
        std::min(a.y, b.y) > box.maxV) {
        return false;
    }
    if (pointInPolygon(a, prism.footprint) || pointInPolygon(b, prism.footprint)) return true;
    const Point2 pa{a.x, a.y};
    const Point2 pb{b.x, b.y};
    const std::size_t n = prism.footprint.size();
    // With both ends outside, the segment can still pass through, so each edge is tested for a
    // crossing. The ends must lie strictly on opposite sides, so merely touching a corner does not
    // count here.
    for (std::size_t k = 0; k < n; ++k) {
        const Point2 p{prism.footprint[k].x, prism.footprint[k].y};
        const Point2 q{prism.footprint[(k + 1) % n].x, prism.footprint[(k + 1) % n].y};
        if (crossProduct2d(p, q, pa) * crossProduct2d(p, q, pb) < 0.0 &&
            crossProduct2d(pa, pb, p) * crossProduct2d(pa, pb, q) < 0.0) {
            return true;
        }
    }
    return false;
}

bool approxBandBlocksRay(const ApproxShadeBand& band, const Vec3& point, const Vec3& sun) {
    // Putting the ray into z = slope * y + offset and solving for t gives this denominator. It is
    // near zero when the ray runs parallel to the band, which then counts as no hit.
    const double den = sun.z - band.slope * sun.y;
    if (den == 0.0 || std::fabs(den) < 1e-9) return false;
    const double t = (band.slope * point.y + band.offset - point.z) / den;
    // The point's own row lies at t ≈ 0.
    if (t <= 1e-5) return false;
    const double y = point.y + sun.y * t;
    if (y < band.yMin - 1e-8 || y > band.yMax + 1e-8) return false;
    const double x = point.x + sun.x * t;
    // Between the intervals there is no module, and the sun passes through.
    for (const auto& [start, end] : band.intervals) {
        if (start <= x && x <= end) return true;
    }
    return false;
}

// Returns the unshaded share of the sample points, from 0 to 1. A negative side takes all modules,
// while 0 and 1 take the even and the odd ones. With the sun at or below the horizon, or no
// modules on that side, the result is 1.
double approxDirectTransmission(const ApproxShadingSurface& surface, const Vec3& sun, int side) {
    if (!(sun.z > 0.0)) return 1.0;
    // The same rotation as for the footprints in addPrisms; both must change together.
    const Vec3 frame{sun.x * surface.eaveEast + sun.y * surface.eaveNorth,
                     -(sun.x * surface.facingEast + sun.y * surface.facingNorth), sun.z};
    std::vector<std::size_t> candidates;
    for (std::size_t j = 0; j < surface.modules.size(); ++j) {
        if (side < 0 || static_cast<int>(j % 2) == side) candidates.push_back(j);
    }
    if (candidates.empty()) return 1.0;
    const double tanTilt = std::tan(surface.tiltRad);
    const double sinTilt = std::sin(surface.tiltRad);
    int shaded = 0;
    int all = 0;
    for (const std::size_t j : pickEvenly(candidates, kModuleLimit)) {
        const PlaneRect& m = surface.modules[j];
        const bool mirrored = surface.eastWest && j % 2 == 1;
        for (const double a : kSamplePositions) {
            for (const double b : kSamplePositions) {
                Vec3 p{m.u + m.width * a, surface.planScale * (m.v + m.depth * b), 0.0};
                if (surface.pitched) {
                    // v runs along the slope, so the sine gives the rise: 4 m above the eave at
                    // 30° is 2 m higher.
                    p.z = surface.baseHeightM + (m.v + m.depth * b - surface.eaveReferenceV) * sinTilt;
                } else {
                    // An odd module on an east-west roof has its low edge at the larger v, so the
                    // sample at 0.25 of the depth has the height of 0.75. This must agree with the
                    // slope sign in addBands, or points would leave their own band and be shaded
                    // by it.
                    const double bb = mirrored ? 1.0 - b : b;
                    p.z = surface.baseHeightM + surface.lowerEdgeM + m.depth * bb * tanTilt;
                }
                bool blocked = false;
                if (!surface.pitched) {
                    for (const ApproxShadeBand& band : surface.bands) {
                        if (approxBandBlocksRay(band, p, frame)) {
                            blocked = true;
                            break;
                        }
                    }
                }
                // Prisms are tried only while no band has blocked the point, and the first hit
                // ends the search.
                for (std::size_t k = 0; !blocked && k < surface.prisms.size(); ++k) {
                    blocked = approxPrismBlocksRay(surface.prisms[k], p, frame);
                }
                ++all;
                if (blocked) ++shaded;
            }
        }
    }
    // With 10 modules there are 40 points, and 6 shaded ones give 0.85.
    return 1.0 - static_cast<double>(shaded) / static_cast<double>(all);
}

std::vector<int> approxReferenceDayNumbers() {
    std::vector<int> numbers;
    int firstDay = 1;
    for (const int length : kCommonMonthLengths) {
        // The 15th of each month as a day of the year counted from 1: January gives 15, and
        // February, starting at day 32, gives 46.
        numbers.push_back(firstDay - 1 + 15);
        firstDay += length;
    }
    return numbers;
}

Json computeApproxShading(const Json& project, const std::vector<DayRecord>& days) {
    const Json& planner = jsonAt(project, "planner");
    requireCondition(planner.is_object() && jsonAt(planner, "shadingEnabled") == Json(true) &&
                         jsonAt(project, "roof").is_object(),
                     kNoAdoption);
    // The layout is adopted again from the project, and its surfaces must equal the stored ones.
    // Otherwise the shading would describe modules the plant no longer has.
    const RecomputedAdoption fresh = recomputeAdoption(project);
    requireCondition(sameCanonicalJson(jsonAt(jsonAt(fresh.project, "system"), "surfaces"),
                                       jsonAt(jsonAt(project, "system"), "surfaces")),
                     kStaleAdoption);
    const Json& copy = fresh.planner;

    // Each reference day in its own clock time.
    const ShadingSunSite site = shadingSunSite(project);
    std::vector<Vec3> suns;
    suns.reserve(12 * 24);
    for (const int n : approxReferenceDayNumbers()) {
        // n counts from 1 and the calendar from 0. A day beyond the calendar is taken as standard
        // time.
        const bool dst = static_cast<std::size_t>(n - 1) < days.size() && days[static_cast<std::size_t>(n - 1)].dst;
        // Twelve blocks of 24 hours, the order in which values is filled and handed to
        // dayListsJson below.
        for (int h = 0; h < 24; ++h) suns.push_back(shadingSunVector(site, n, h, dst));
    }

    Json surfaces = Json::array();
    const Json& roofs = jsonAt(copy, "roofs");
    const std::vector<ShadingSurfaceRef> refs = shadingSurfaces(copy);
    std::vector<double> values(12 * 24);
    // k advances only in the inner loop, which takes all neighbouring refs of the same roof, so
    // their surface is built once.
    for (std::size_t k = 0; k < refs.size();) {
        // Both sides of an east-west roof share one surface.
        const ApproxShadingSurface surface =
            makeApproxShadingSurface(roofs[static_cast<std::size_t>(refs[k].roofIndex)], copy);
        const int roofIndex = refs[k].roofIndex;
        for (; k < refs.size() && refs[k].roofIndex == roofIndex; ++k) {
            for (std::size_t i = 0; i < suns.size(); ++i) values[i] = approxDirectTransmission(surface, suns[i], refs[k].side);
            surfaces.push_back(surfaceEntry(refs[k], dayListsJson(values, 12)));
        }
    }
    const Json& plantSurfaces = jsonAt(jsonAt(project, "system"), "surfaces");
    // Each surface of the plant needs exactly one entry, so a differing count stops the
    // calculation.
    requireCondition(plantSurfaces.is_array() && plantSurfaces.size() == surfaces.size(), kSurfaceCount);

    Json result = Json::object();
    result["model"] = kModel;
    result["limits"] = kLimits;
    result["ignoredObstacles"] = countIgnoredObstacles(copy);
    result["surfaces"] = std::move(surfaces);
    result["enabled"] = true;
    return result;
}

}  // namespace vantero
