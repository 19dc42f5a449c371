/*
 * Estimates by ray casting how much sky module points see and which ground fills the rest of their
 * view. computeViewFactors is the entry: it hands scenes with terrain to terrainGroundSamples and
 * otherwise works on a level plane at baseHeight. Both follow the same path: rays from the module
 * points run in parallel, each ground hit becomes a weighted record, and the records are thinned
 * to at most 256 points whose mean sky view gives diffuseValue. groundDirectShare later reuses
 * such a point set for each sun position, so the module rays need not be cast again.
 */
#include "engine/irradiance/view_factors.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/irradiance/sunlit_share.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "layout/polygon_geometry.hpp"

namespace vantero {

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr int kRings = 12;
constexpr int kSteps = 48;
constexpr int kGroundSamples = 256;
// Rays that start at a ground point begin 2 mm above it, so that they do not hit the ground they
// start from.
constexpr double kGroundLift = 0.002;
constexpr double kTerrainReach = 2000.0;
constexpr double kLevelGroundReach = 1000.0;
constexpr double kHitMargin = 0.001;

inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct StepTable {
    std::array<double, kSteps> cosPhi{};
    std::array<double, kSteps> sinPhi{};
    StepTable() {
        for (int m = 0; m < kSteps; ++m) {
            // The half step centres each direction in its sector: the first lies at 3.75 degrees,
            // the next at 11.25.
            const double phi = (m + 0.5) * kTwoPi / kSteps;
            cosPhi[static_cast<std::size_t>(m)] = std::cos(phi);
            sinPhi[static_cast<std::size_t>(m)] = std::sin(phi);
        }
    }
};

// The table is built on the first call. Initialisation of a local static is thread-safe, which
// matters because the parallel loops reach this through obstructedSkyView.
const StepTable& steps() {
    static const StepTable table;
    return table;
}

// Calls f(direction) for the 576 directions in ring order, without a list.
template <typename F>
void forEachHemisphereDirection(bool upper, double capHeight, F&& f) {
    const StepTable& s = steps();
    for (int k = 0; k < kRings; ++k) {
        // Heights are ring centres: with capHeight 1 they run from 0.5/12 = 0.042 to 11.5/12 =
        // 0.958. So z is never 0 at that cap, and computeViewFactors can divide by it. Equal
        // height steps cut equal solid angles, which leaves the cosine to the face normal as the
        // only weight callers need.
        const double h = (k + 0.5) / kRings * capHeight;
        const double r = std::sqrt(1.0 - h * h);
        const double z = upper ? h : -h;
        for (int m = 0; m < kSteps; ++m) {
            f(Vec3{r * s.cosPhi[static_cast<std::size_t>(m)], r * s.sinPhi[static_cast<std::size_t>(m)], z});
        }
    }
}

// Indices of 256 records picked by stratified cumulative weight.
std::vector<std::size_t> stratifiedPicks(const std::vector<WeightedGroundRecord>& records, double total) {
    std::vector<std::size_t> picks;
    // The negated comparison also turns away a NaN total.
    if (records.empty() || !(total > 0.0)) return picks;
    picks.reserve(kGroundSamples);
    // Walks the cumulative weight once, as the targets only rise. With weights 1 and 3, targets up
    // to 1 pick the first record 64 times and the rest pick the second 192 times. A record can
    // thus be picked repeatedly, and its share of the picks stands for its weight.
    std::size_t i = 0;
    double running = records[0].weight;
    for (int k = 0; k < kGroundSamples; ++k) {
        const double target = (k + 0.5) / kGroundSamples * total;
        // The bound on i keeps the walk on the last record if rounding leaves the running sum
        // short of a target.
        while (running < target && i + 1 < records.size()) {
            ++i;
            running += records[i].weight;
        }
        picks.push_back(i);
    }
    return picks;
}

double totalWeight(const std::vector<WeightedGroundRecord>& records) {
    double a = 0.0;
    for (const WeightedGroundRecord& r : records) a += r.weight;
    return a;
}

// One module sample point with its face, in module order.
struct ModulePoint {
    const SceneFace* face;
    Vec3 point;
};

// Read here, before threads share the faces: faceSamplePoints fills a
// face's cache on first use.
std::vector<ModulePoint> modulePoints(const std::vector<const SceneFace*>& modules) {
    std::vector<ModulePoint> points;
    for (const SceneFace* face : modules) {
        for (const Vec3& p : faceSamplePoints(*face, 2)) points.push_back({face, p});
    }
    return points;
}

// What one module point adds to its surface's views; the points run in
// parallel and their shares are added up afterwards in point order.
struct PointViews {
    double frontSky = 0.0;  // already divided by the number of points
    double rearSky = 0.0;
    std::vector<WeightedGroundRecord> front;
    std::vector<WeightedGroundRecord> rear;
};

constexpr std::size_t kPicksPerPiece = 16;

// The sky view of every picked ground point, in pick order.
std::vector<double> pickedSkyViews(const ShadingScene& scene, const std::vector<WeightedGroundRecord>& records,
                                   const std::vector<std::size_t>& picks) {
    std::vector<double> sky(picks.size(), 0.0);
    // Rounds up to whole pieces, so 256 picks make 16. Each piece writes only its own slots of
    // sky, so no lock is needed.
    parallelFor((picks.size() + kPicksPerPiece - 1) / kPicksPerPiece, [&](std::size_t piece) {
        const std::size_t end = std::min(picks.size(), (piece + 1) * kPicksPerPiece);
        for (std::size_t k = piece * kPicksPerPiece; k < end; ++k) {
            const WeightedGroundRecord& r = records[picks[k]];
            sky[k] = obstructedSkyView(scene, r.point, r.normal, kNoFace);
        }
    });
    return sky;
}

}  // namespace

std::vector<Vec3> hemisphereDirections(bool upper, double capHeight) {
    std::vector<Vec3> directions;
    directions.reserve(kHemisphereDirectionCount);
    forEachHemisphereDirection(upper, capHeight, [&directions](const Vec3& d) { directions.push_back(d); });
    return directions;
}

double obstructedSkyView(const ShadingScene& scene, const Vec3& point, const Vec3& normal, int ignoredFace) {
    double cap = 1.0;
    // A face tilted downwards sees no sky above this height, so the rings are squeezed into the
    // part it can see. For normal.z = -0.6 the cap is 0.8.
    if (normal.z < 0.0) cap = std::sqrt(std::max(0.0, 1.0 - normal.z * normal.z));
    double total = 0.0;
    double visible = 0.0;
    forEachHemisphereDirection(true, cap, [&](const Vec3& d) {
        const double w = std::max(0.0, dot(d, normal));
        total += w;
        if (w > 0.0 && !anyRayHit(scene.triangleTree, point, d, ignoredFace, kUnboundedRay)) visible += w;
    });
    // A face looking straight down has cap 0 and no positive weights; returning here avoids 0 / 0.
    if (total == 0.0) return 0.0;
    // visible / total first, so an unobstructed face gives exactly (z + 1) / 2.
    return (normal.z + 1.0) / 2.0 * (visible / total);
}

ShadingSamplePoints sampleGroundPoints(const ShadingScene& scene, const std::vector<WeightedGroundRecord>& records) {
    ShadingSamplePoints set;
    const double a = totalWeight(records);
    set.viewWeight = a;
    const std::vector<std::size_t> picks = stratifiedPicks(records, a);
    if (picks.empty()) return set;
    set.points.reserve(picks.size());
    set.normals.reserve(picks.size());
    const std::vector<double> skies = pickedSkyViews(scene, records, picks);
    double sky = 0.0;
    for (std::size_t k = 0; k < picks.size(); ++k) {
        set.points.push_back(records[picks[k]].point);
        set.normals.push_back(records[picks[k]].normal);
        sky += skies[k];
    }
    // A plain mean is right here because the picks already follow the weights; weighting them
    // again would count the weight twice.
    set.diffuseValue = a * (sky / static_cast<double>(picks.size()));
    return set;
}

GroundSamplePoints terrainGroundSamples(const ShadingScene& scene, const std::vector<const SceneFace*>& modules,
                                        bool rear) {
    GroundSamplePoints out;
    const std::size_t count = modules.size();
    if (count == 0) return out;
    std::vector<Vec3> directions = hemisphereDirections(true, 1.0);
    const std::vector<Vec3> lower = hemisphereDirections(false, 1.0);
    directions.insert(directions.end(), lower.begin(), lower.end());
    // The 4 is the 2 × 2 points per face from modulePoints and must change with it.
    const double pointShare = 4.0 * static_cast<double>(count);
    // 2304 is 576 directions per hemisphere times 4 points per module. With the factor 2 in the
    // record weight, a point whose hemisphere is filled with ground adds about 1 / pointShare, so
    // viewWeight comes out as a mean over the points.
    const double weightScale = static_cast<double>(count) * 2304.0;

    const std::vector<ModulePoint> points = modulePoints(modules);
    std::vector<PointViews> shares(points.size());
    parallelFor(points.size(), [&](std::size_t k) {
        const SceneFace* face = points[k].face;
        const Vec3& p = points[k].point;
        const Vec3 n = face->normal;
        const Vec3 back{-n.x, -n.y, -n.z};
        PointViews& share = shares[k];
        share.frontSky = obstructedSkyView(scene, p, n, face->index) / pointShare;
        if (rear) share.rearSky = obstructedSkyView(scene, p, back, face->index) / pointShare;
        for (const Vec3& r : directions) {
            const double c = dot(n, r);
            // Without the rear side, directions behind the face are skipped, which leaves the rear
            // records empty.
            if (c <= 0.0 && !rear) continue;
            const RayDirection ray(r);
            const std::optional<RayHit> hit = nearestHit(scene.terrainTree, p, ray, kTerrainReach);
            if (!hit) continue;
            const double t = hit->t;
            const Vec3& m = scene.faces[static_cast<std::size_t>(hit->face)].normal;
            // Drops hits on the underside of the terrain, where the ray runs along with the
            // surface normal.
            if (dot(r, m) >= 0.0) continue;
            // Looks for obstacles between the module and the ground. The ray ends 1 mm before the
            // hit, so the ground that was hit does not count as blocking itself.
            if (anyRayHit(scene.triangleTree, p, ray, face->index, t - kHitMargin)) continue;
            const Vec3 h{p.x + t * r.x, p.y + t * r.y, p.z + t * r.z};
            WeightedGroundRecord record{{h.x + kGroundLift * m.x, h.y + kGroundLift * m.y, h.z + kGroundLift * m.z},
                                        m, 2.0 * std::fabs(c) / weightScale};
            (c > 0.0 ? share.front : share.rear).push_back(record);
        }
    });
    // Joining the shares in point order keeps the record order, and with it the picks and rounded
    // sums, independent of thread timing.
    std::vector<WeightedGroundRecord> frontRecords;
    std::vector<WeightedGroundRecord> rearRecords;
    double frontSky = 0.0;
    double rearSky = 0.0;
    for (const PointViews& share : shares) {
        frontSky += share.frontSky;
        if (rear) rearSky += share.rearSky;
        frontRecords.insert(frontRecords.end(), share.front.begin(), share.front.end());
        rearRecords.insert(rearRecords.end(), share.rear.begin(), share.rear.end());
    }
    // The rear set fills the base part of the result and the front set goes to frontGround.
    // Without the rear side this set is empty with zero values.
    ShadingSamplePoints rearSet = sampleGroundPoints(scene, rearRecords);
    out.viewWeight = rearSet.viewWeight;
    out.diffuseValue = rearSet.diffuseValue;
    out.points = std::move(rearSet.points);
    out.normals = std::move(rearSet.normals);
    out.frontSkyView = frontSky;
    out.rearSkyView = rear ? rearSky : 0.0;
    out.frontGround = sampleGroundPoints(scene, frontRecords);
    return out;
}

double groundDirectShare(const ShadingSamplePoints& samples, const ShadingScene& scene, const Vec3& sun) {
    if (samples.points.empty() || !(sun.z > 0.0)) return 0.0;
    const bool level = samples.normals.empty();
    const RayDirection sunRay(sun);
    double sum = 0.0;
    for (std::size_t i = 0; i < samples.points.size(); ++i) {
        // Beam on the slope relative to level ground, once divided by sun.z. With normal (0, -0.6,
        // 0.8) and sun (0, -0.8, 0.6), f is 0.96 and the point counts 1.6, so a slope facing the
        // sun can exceed 1.
        const double f = level ? sun.z : std::max(0.0, dot(samples.normals[i], sun));
        if (f > 0.0 && !anyRayHit(scene.triangleTree, samples.points[i], sunRay, kNoFace, kUnboundedRay)) {
            sum += f / sun.z;
        }
    }
    // Divides by the number of points, shaded ones included, so shade lowers the value.
    return samples.viewWeight * sum / static_cast<double>(samples.points.size());
}

GroundSamplePoints computeViewFactors(const ShadingScene& scene, const std::vector<const SceneFace*>& modules,
                                      bool bifacial, double baseHeight,
                                      const std::optional<std::vector<LocalPoint>>& groundPolygon) {
    if (scene.hasTerrain()) return terrainGroundSamples(scene, modules, bifacial);
    GroundSamplePoints out;
    if (modules.empty()) return out;
    // On level ground the first module's normal stands for the whole list, so the modules must
    // share one orientation. The terrain path reads each face's own normal.
    const Vec3 n = modules[0]->normal;
    const Vec3 back{-n.x, -n.y, -n.z};
    const double pointShare = static_cast<double>(modules.size()) * 4.0;

    const std::vector<Vec3> lower = hemisphereDirections(false, 1.0);
    // Cosine sum over the lower directions, which scales the ground weights below. It is 0 when
    // the rear side faces straight up, and the point loop then stops before dividing by it.
    double spread = 0.0;
    for (const Vec3& d : lower) spread += std::max(0.0, dot(d, back));

    const std::vector<ModulePoint> points = modulePoints(modules);
    std::vector<PointViews> shares(points.size());
    parallelFor(points.size(), [&](std::size_t k) {
        const SceneFace* face = points[k].face;
        const Vec3& p = points[k].point;
        PointViews& share = shares[k];
        share.frontSky = obstructedSkyView(scene, p, n, face->index) / pointShare;
        if (!bifacial) return;
        share.rearSky = obstructedSkyView(scene, p, back, face->index) / pointShare;
        if (spread == 0.0) return;
        for (const Vec3& d : lower) {
            const double q = std::max(0.0, dot(d, back));
            if (!(q > 0.0)) continue;
            // Distance along the ray to the plane at baseHeight: from 1 m above it with d.z =
            // -0.5, reach is 2 m. A point at or below the plane gives no positive reach and no
            // record.
            const double reach = (baseHeight - p.z) / d.z;
            if (!(reach > 0.0 && reach <= kLevelGroundReach)) continue;
            if (anyRayHit(scene.triangleTree, p, d, face->index, reach - kHitMargin)) continue;
            const double gx = p.x + d.x * reach;
            const double gy = p.y + d.y * reach;
            // Ground outside the polygon is dropped without rescaling the rest, so viewWeight
            // shrinks accordingly.
            if (groundPolygon && !pointInPolygon({gx, gy}, *groundPolygon)) continue;
            // (1 + n.z) / 2 is the rear side's unobstructed ground view, shared out by q / spread.
            // For n.z = 0.8, a single module with no direction dropped reaches a viewWeight of
            // 0.9.
            share.rear.push_back({{gx, gy, p.z + d.z * reach + kGroundLift},
                                  {0.0, 0.0, 1.0},
                                  q / spread * (1.0 + n.z) / 2.0 / pointShare});
        }
    });
    std::vector<WeightedGroundRecord> records;
    double frontSky = 0.0;
    double rearSky = 0.0;
    for (const PointViews& share : shares) {
        frontSky += share.frontSky;
        if (!bifacial) continue;
        rearSky += share.rearSky;
        records.insert(records.end(), share.rear.begin(), share.rear.end());
    }
    out.frontSkyView = frontSky;
    if (!bifacial) return out;
    out.rearSkyView = rearSky;
    const double total = totalWeight(records);
    out.viewWeight = total;
    const std::vector<std::size_t> picks = stratifiedPicks(records, total);
    if (picks.empty()) return out;
    out.points.reserve(picks.size());
    // The records' normals are all (0, 0, 1) here.
    const std::vector<double> skies = pickedSkyViews(scene, records, picks);
    double sky = 0.0;
    for (std::size_t k = 0; k < picks.size(); ++k) {
        // normals stays empty on purpose: groundDirectShare takes that as level ground and counts
        // each sunlit point as 1.
        out.points.push_back(records[picks[k]].point);
        sky += skies[k];
    }
    out.diffuseValue = total * sky / static_cast<double>(picks.size());
    return out;
}

}  // namespace vantero
