/*
 * Computes the hourly shading of a site with trackers by sorting the sun hours into groups of
 * equal rounded rotation angle and building one 3D scene per group. The surfaces are collected
 * first, then each group writes its hours into the surfaces' series, and the series become JSON
 * once all groups are done. Groups run in parallel and share the surface list without locks; this
 * holds because an hour belongs to exactly one group and the vectors keep their size while the
 * workers run.
 */
#include "engine/shading/tracker_shading.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "document/planner_validation.hpp"
#include "engine/irradiance/shading_scene.hpp"
#include "engine/irradiance/sunlit_share.hpp"
#include "engine/irradiance/transposition.hpp"
#include "engine/irradiance/view_factors.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "engine/shading/scene3d_shading.hpp"
#include "engine/shading/shading_rules.hpp"
#include "parks/ground_site.hpp"

namespace vantero {

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
// 365 · 24, the length of each hourly series. The series are written by sun index, so the sun list
// may not be longer.
constexpr std::size_t kHours = 8760;
// Hours of one angle group per piece of the hour loop.
constexpr std::size_t kHoursPerPiece = 48;

// Ends in a space because the 3D model text is appended directly to it.
const char* const kTrackerModel =
    "Horizontale Nord-Süd-Achse; Drehwinkel positiv nach Ost. Maximaler Schwenkbereich und Backtracking für ebenen "
    "Reihenabstand. Bei Hang keine geländeoptimierte Nachführung; verbleibende Schatten werden geometrisch "
    "berechnet. Jahresrechnung mit 5°-Winkelstufen (höchstens 2,5° Rundung), 3D-Verschattung und Sichtfaktoren je "
    "Stellung. Unterkante ist die Mindestbodenfreiheit im gesamten Schwenkbereich. Grundriss zeigt die volle "
    "horizontale Hüllfläche. Keine Wind-/Schneestellung, Antriebsenergie, Regelungs- oder Statikfreigabe. ";

// Working values of one surface, indexed by hour of the year. The vectors have their full length
// from the start so that threads can write single hours without resizing. Hours nobody fills would
// read as unshaded direct light and 0 for the rest.
struct TrackerSurfaceValues {
    ShadingSurfaceRef ref;
    bool bifacial = false;
    double baseHeightM = 0.0;
    std::vector<double> direct = std::vector<double>(kHours, 1.0);
    std::vector<double> tilt = std::vector<double>(kHours, 0.0);
    std::vector<double> azimuth = std::vector<double>(kHours, 0.0);
    std::vector<double> diffuse = std::vector<double>(kHours, 0.0);
    std::vector<double> frontGroundDiffuse = std::vector<double>(kHours, 0.0);
    std::vector<double> frontGroundDirect = std::vector<double>(kHours, 0.0);
    std::vector<double> rearSkyView = std::vector<double>(kHours, 0.0);
    std::vector<double> rearGroundDiffuse = std::vector<double>(kHours, 0.0);
    std::vector<double> rearGroundDirect = std::vector<double>(kHours, 0.0);
};

struct AngleGroup {
    double angleDeg = 0.0;
    std::vector<std::size_t> hours;
};

// Hours grouped by their rounded angle, groups in first-occurrence order.
std::vector<AngleGroup> angleGroups(const Json& planner, const std::vector<Vec3>& suns) {
    const Json& roofs = jsonAt(planner, "roofs");
    // The first enabled tracker roof sets the angle for the whole site. Without one the maximum
    // angle reads as 0, every hour is clamped to 0 and a single group results.
    const Json* trackerRoof = nullptr;
    for (const Json& roof : roofs) {
        if (isTrackerEnabled(roof)) {
            trackerRoof = &roof;
            break;
        }
    }
    // One branch is a temporary, so the expression yields a copy, which the reference keeps alive
    // to the end of the function.
    const Json& record = trackerRoof != nullptr ? jsonAt(*trackerRoof, "tracker") : Json::object();
    const double maxAngle = readNumber(jsonAt(record, "maxAngle"));
    const bool backtrack = jsonAt(record, "backtrack") == Json(true);
    const double gcr = trackerRoof != nullptr ? groundCoverageRatio(*trackerRoof, planner) : 0.0;

    std::vector<AngleGroup> groups;
    // Doubles work as exact keys here because the angles are rounded: equal steps give the same
    // value.
    std::map<double, std::size_t> byAngle;
    for (std::size_t i = 0; i < suns.size(); ++i) {
        const double angle =
            roundTrackerAngle(trackerRotationAngle(backtrack, suns[i].x, suns[i].z, maxAngle, gcr), maxAngle);
        // The proposed index groups.size() is kept only when the angle is new. Angles 30, 30, 35
        // give group 0 with hours 0 and 1, and group 1 with hour 2.
        auto [it, added] = byAngle.emplace(angle, groups.size());
        if (added) groups.push_back({angle, {}});
        groups[it->second].hours.push_back(i);
    }
    return groups;
}

// Moves the name out of v, so call it once per surface.
Json surfaceJson(TrackerSurfaceValues& v, bool frontGround) {
    Json entry = Json::object();
    if (!v.ref.name.is_null()) entry["name"] = std::move(v.ref.name);
    // Only the direct share is split into 24-hour days; the other series stay flat.
    entry["directTransmission"] = dayListsJson(v.direct, 365);
    entry["tiltHourly"] = seriesJson(v.tilt);
    entry["azimuthHourly"] = seriesJson(v.azimuth);
    entry["diffuseHourly"] = seriesJson(v.diffuse);
    if (frontGround) {
        entry["frontGroundDiffuseHourly"] = seriesJson(v.frontGroundDiffuse);
        entry["frontGroundDirect"] = seriesJson(v.frontGroundDirect);
    }
    entry["rearSkyViewHourly"] = seriesJson(v.rearSkyView);
    entry["rearGroundDiffuseHourly"] = seriesJson(v.rearGroundDiffuse);
    entry["rearGroundDirect"] = seriesJson(v.rearGroundDirect);
    return entry;
}

// Fills the hours of one angle group for every surface from the scene of
// that angle; returns whether the surfaces see a front ground set.
bool fillGroup(const ShadingScene& scene, const AngleGroup& group, const std::vector<Vec3>& suns,
               std::vector<TrackerSurfaceValues>& values) {
    // The refusals first, in surface order; the loops below raise none.
    std::vector<SceneSurfaceSets> sets;
    sets.reserve(values.size());
    for (const TrackerSurfaceValues& v : values) {
        sets.push_back(sceneSurfaceSets(scene, v.ref.roofIndex, v.ref.side));
        // The sample points are filled here on one thread, before the parallel loops below share
        // these faces.
        for (const SceneFace* face : sets.back().direct) fillSamplePoints(*face);
    }
    std::vector<GroundSamplePoints> views(values.size());
    parallelFor(values.size(), [&](std::size_t s) {
        // Each worker writes only the slot of its own surface, and the hour loop starts after all
        // slots are filled.
        views[s] = computeViewFactors(scene, sets[s].view, values[s].bifacial, values[s].baseHeightM, std::nullopt);
    });

    // Rounded up, so a short last piece is kept: 100 hours give 3 pieces of 48, 48 and 4 hours.
    // With 2 surfaces that makes 6 pieces, and piece 4 is surface 1 from hour position 48.
    const std::size_t blocks = (group.hours.size() + kHoursPerPiece - 1) / kHoursPerPiece;
    parallelFor(values.size() * blocks, [&](std::size_t piece) {
        const std::size_t s = piece / blocks;
        const std::size_t first = piece % blocks * kHoursPerPiece;
        const std::size_t last = std::min(first + kHoursPerPiece, group.hours.size());
        TrackerSurfaceValues& v = values[s];
        const GroundSamplePoints& g = views[s];
        // The first direct face stands for the orientation of the whole surface, so the set must
        // not be empty.
        const Vec3& n = sets[s].direct[0]->normal;
        // Rounding can push n.z slightly past 1, where acos would give NaN; the clamp prevents
        // that.
        const double tilt = std::acos(std::clamp(n.z, -1.0, 1.0)) * kRadToDeg;
        // Both signs are turned so that south is 0 and east negative: a normal with x = 0.5, y = 0
        // gives −90.
        const double azimuth = std::atan2(-n.x, -n.y) * kRadToDeg;
        // The sky view relative to that of an unobstructed plane of the same tilt. At 60° n.z is
        // 0.5 and the free view 0.75, so a view of 0.6 gives 0.8. The lower bound avoids a
        // division by 0 for a face pointing straight down.
        const double diffuse = g.frontSkyView / std::max(1e-8, (n.z + 1.0) / 2.0);
        for (std::size_t k = first; k < last; ++k) {
            // k counts within the group, i is the hour of the year; the series and suns are
            // indexed by i.
            const std::size_t i = group.hours[k];
            const Vec3& sun = suns[i];
            v.tilt[i] = tilt;
            v.azimuth[i] = azimuth;
            v.diffuse[i] = diffuse;
            v.rearSkyView[i] = g.rearSkyView;
            v.rearGroundDiffuse[i] = g.diffuseValue;
            v.rearGroundDirect[i] = groundDirectShare(g, scene, sun);
            if (g.frontGround) {
                v.frontGroundDiffuse[i] = g.frontGround->diffuseValue;
                v.frontGroundDirect[i] = groundDirectShare(*g.frontGround, scene, sun);
            }
            v.direct[i] = sceneDirectShare(scene, sets[s].direct, sun);
        }
    });
    return std::any_of(views.begin(), views.end(),
                       [](const GroundSamplePoints& g) { return g.frontGround.has_value(); });
}

}  // namespace

// The clamp follows the rounding, so a maximum that is no multiple of 5 becomes a step of its own:
// with maximum 58, an angle of 58 rounds to 60 and comes back to 58. maxAngleDeg must not be
// negative, as clamp needs ordered bounds.
double roundTrackerAngle(double angleDeg, double maxAngleDeg) {
    const double rounded = std::round(angleDeg / 5.0) * 5.0;
    // + 0.0 turns −0 into 0, so night hours and a level sun share one group.
    return std::clamp(rounded, -maxAngleDeg, maxAngleDeg) + 0.0;
}

Json computeTrackerShading(const Json& planner, const std::vector<Vec3>& suns) {
    const Json& roofs = jsonAt(planner, "roofs");
    std::vector<TrackerSurfaceValues> values;
    for (ShadingSurfaceRef& ref : shadingSurfaces(planner)) {
        const Json& roof = roofs[static_cast<std::size_t>(ref.roofIndex)];
        TrackerSurfaceValues v;
        v.bifacial = jsonAt(jsonAt(roof, "bifacial"), "enabled") == Json(true);
        v.baseHeightM = readNumber(jsonAt(roof, "baseHeightM"));
        v.ref = std::move(ref);
        values.push_back(std::move(v));
    }

    // Each group builds its scene inside its piece and drops it there, so at
    // most one scene per thread lives at a time. Groups fill disjoint hours.
    const std::vector<AngleGroup> groups = angleGroups(planner, suns);
    // char rather than bool, because vector<bool> packs neighbours into one word and parallel
    // writes to them would collide.
    std::vector<char> groupFrontGround(groups.size(), 0);
    parallelFor(groups.size(), [&](std::size_t k) {
        ShadingScene scene;
        buildShadingScene(scene, planner, std::nullopt, groups[k].angleDeg);
        groupFrontGround[k] = fillGroup(scene, groups[k], suns, values) ? 1 : 0;
    });
    // One group with a front ground is enough to give every surface the front ground series, so
    // all entries carry the same keys. Hours of groups without it stay 0.
    const bool frontGround =
        std::find(groupFrontGround.begin(), groupFrontGround.end(), 1) != groupFrontGround.end();

    Json result = Json::object();
    result["model"] = std::string(kTrackerModel) + kScene3dModelText;
    result["limits"] = kScene3dLimitsText;
    result["enabled"] = true;
    result["hasTerrain"] = isPresent(planner, "terrain");
    result["hasTrackers"] = true;
    result["ignoredObstacles"] = countIgnoredObstacles(planner);
    Json surfaces = Json::array();
    for (TrackerSurfaceValues& v : values) surfaces.push_back(surfaceJson(v, frontGround));
    result["surfaces"] = std::move(surfaces);
    return result;
}

}  // namespace vantero
