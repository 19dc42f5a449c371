/*
 * Computes hourly shading values for a planned site by casting rays from module sample points into
 * a 3D scene, and writes them as a result map. The stored adoption is first recomputed and
 * compared, so the scene is built from a planner that matches the plant's surfaces. A serial pass
 * then makes the checks and picks the sample modules, after which parallel loops fill slots sized
 * beforehand. The ground loop runs last because it reads the view values of the loop before it.
 * Sites with a tracker leave for the tracker model before a scene is built.
 */
#include "engine/shading/scene3d_shading.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/irradiance/sunlit_share.hpp"
#include "engine/irradiance/view_factors.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "engine/shading/shading_rules.hpp"
#include "engine/shading/tracker_shading.hpp"
#include "layout/polygon_geometry.hpp"
#include "parks/ground_site.hpp"

namespace vantero {

const char* const kScene3dMismatch = "3D-Verschattung passt nicht zur Anlage. Belegung erneut übernehmen.";
const char* const kScene3dModelText =
    "3D-Strahlprüfung · 365 Tage stündlich · 16 Punkte/Modul, Teilschatten 256 · bis 64 Module je Teilfläche · "
    "diffuse Himmelsabschattung";
const char* const kScene3dLimitsText =
    "Geometrische Stichprobe, keine elektrische Bypass-/Mismatch-Simulation. Undurchsichtige Flächen und "
    "Hindernisse; keine Vegetationsdurchlässigkeit oder Schneedecke. Rückseite: isotrope Sichtfaktoren, eine "
    "Bodenreflexion, bis 256 Bodenpunkte; keine Reflexionen an Fassaden oder Gestellen. Gelände nur innerhalb "
    "eines erfassten Höhenrasters. Höhen und Geometrie müssen geprüft sein.";

namespace {

const char* const kNoAdoption = "Verschattung benötigt eine übernommene Modulbelegung.";
const char* const kRackingReference =
    "3D-Aufständerung benötigt eine horizontale Bezugsfläche (höchstens 0,5°). Geneigte Aufständerungen separat "
    "vermessen.";
const char* const kTerrainLimits =
    " Lineares Höhenraster ohne Extrapolation. Starre, waagerecht quer zur Tischrichtung ausgerichtete Tische; "
    "Unterkante über dem höchsten Geländepunkt im gesamten Tischgrundriss, zuzüglich Höhenunsicherheit und "
    "Zusatzanhebung. Bei Trackern gilt zusätzlich der vollständige Schwenkbereich. Keine Gründungs-/Statikbemessung. "
    "Außerhalb des Rasters fehlen Geländeabschattung und Bodenreflexion; ausreichendes Umfeld mit erfassen.";

// The 64 modules and the 4 × 4 points of kCoarseGrid are also quoted in kScene3dModelText, so that
// text has to change with them.
constexpr std::size_t kDirectLimit = 64;
constexpr std::size_t kViewLimit = 16;
constexpr int kCoarseGrid = 4;
constexpr std::size_t kHours = 8760;
constexpr std::size_t kDays = 365;

// Results of one surface. The hourly vectors are flat over the year: index = day · 24 + hour, so
// day 1 at hour 5 is entry 29.
struct SurfaceValues {
    Json name;
    std::vector<double> direct;
    double diffuseTransmission = 1.0;
    std::optional<double> frontGroundDiffuse;
    std::vector<double> frontGroundDirect;
    bool bifacial = false;
    double rearSkyView = 0.0;
    double rearGroundDiffuse = 0.0;
    std::vector<double> rearGroundDirect;
};

// Moves the name out of v, so it can run only once per surface. Front ground and rear values that
// were not computed get no key at all, which a reader can tell apart from a computed 0.
Json surfaceJson(SurfaceValues& v) {
    Json entry = Json::object();
    if (!v.name.is_null()) entry["name"] = std::move(v.name);
    entry["directTransmission"] = dayListsJson(v.direct, 365);
    entry["diffuseTransmission"] = v.diffuseTransmission;
    if (v.frontGroundDiffuse) {
        entry["frontGroundDiffuse"] = *v.frontGroundDiffuse;
        entry["frontGroundDirect"] = seriesJson(v.frontGroundDirect);
    }
    if (v.bifacial) {
        entry["rearSkyView"] = v.rearSkyView;
        entry["rearGroundDiffuse"] = v.rearGroundDiffuse;
        entry["rearGroundDirect"] = seriesJson(v.rearGroundDirect);
    }
    return entry;
}

// What the view and hour loops of one surface read.
struct SurfaceInputs {
    // Points into the recomputed planner, which has to outlive the parallel loops.
    const Json* roof = nullptr;
    // Holds borrowed pointers to faces of the scene, so the scene must stay in place and unchanged
    // while these sets are in use.
    SceneSurfaceSets sets;
    std::optional<std::vector<LocalPoint>> groundPolygon;
};

bool isBifacialRoof(const Json& roof) { return jsonAt(jsonAt(roof, "bifacial"), "enabled") == Json(true); }

}  // namespace

SceneSurfaceSets sceneSurfaceSets(const ShadingScene& scene, int roofIndex, int side) {
    std::vector<const SceneFace*> modules;
    for (std::size_t k = 0; k < scene.moduleFaces.size(); ++k) {
        const SceneFace& face = scene.moduleFace(k);
        if (face.roofIndex != roofIndex) continue;
        // Side −1 skips this test; side 1 keeps the module indices 1, 3, 5 and so on.
        if (side >= 0 && face.moduleIndex % 2 != side) continue;
        modules.push_back(&face);
    }
    // Layouts keep east-west pairs whole; an empty side means the scene and
    // the adopted surfaces disagree, and the share would be 0 / 0.
    requireCondition(!modules.empty(), kScene3dMismatch);
    SceneSurfaceSets sets;
    sets.direct = pickEvenly(modules, kDirectLimit);
    // Drawn from direct rather than from modules, so filling the sample points of direct covers
    // the view modules too.
    sets.view = pickEvenly(sets.direct, kViewLimit);
    return sets;
}

double sceneDirectShare(const ShadingScene& scene, const std::vector<const SceneFace*>& modules, const Vec3& sun) {
    // Written as a negation so that a NaN height also ends here instead of casting rays.
    if (!(sun.z > 0.0)) return 1.0;
    const RayDirection sunRay(sun);
    double sum = 0.0;
    for (const SceneFace* face : modules) {
        // Nothing can reach the module: every point is lit without a ray.
        sum += mayShadeModule(scene, *face, sun) ? moduleSunFraction(scene, *face, sunRay, kCoarseGrid, true) : 1.0;
    }
    // modules must not be empty, which sceneSurfaceSets ensures. With 64 modules, 63 of them clear
    // and one half lit, the share is 63.5 / 64 ≈ 0.992.
    return sum / static_cast<double>(modules.size());
}

std::optional<std::vector<LocalPoint>> rearGroundPolygon(const Json& project, const Json& roof,
                                                         const ShadingScene& scene) {
    // Either mark is enough: a roof with another mounting still gets no polygon when the whole
    // plant is a ground installation.
    if (textIs(jsonAt(roof, "mounting"), "ground") ||
        textIs(jsonAt(jsonAt(project, "system"), "installationType"), "ground")) {
        return std::nullopt;
    }
    return projectPolygon(scene.projection, jsonAt(roof, "polygon"));
}

Json computeScene3dShading(const Json& project, const std::vector<DayRecord>& days) {
    requireCondition(jsonAt(project, "planner").is_object(), kNoAdoption);
    const RecomputedAdoption fresh = recomputeAdoption(project);
    // A planner changed after its adoption fails here if the change alters the surfaces or the
    // terrain stamp. Without this, results would be listed for surfaces the plant does not have.
    requireCondition(sameCanonicalJson(jsonAt(jsonAt(fresh.project, "roof"), "terrainStamp"),
                                       jsonAt(jsonAt(project, "roof"), "terrainStamp")) &&
                         sameCanonicalJson(jsonAt(jsonAt(fresh.project, "system"), "surfaces"),
                                           jsonAt(jsonAt(project, "system"), "surfaces")),
                     kScene3dMismatch);
    const Json& planner = fresh.planner;
    const std::vector<Vec3> suns = yearSunVectors(project, days);
    if (hasTrackerSurface(project)) return computeTrackerShading(planner, suns);

    ShadingScene scene;
    buildShadingScene(scene, planner);
    const Json& roofs = jsonAt(planner, "roofs");

    // Every refusal comes from this pass, surface after surface; the hour
    // and view loops below raise none, so the first refusal stays the one a
    // surface-by-surface run meets first.
    std::vector<SurfaceValues> values;
    std::vector<SurfaceInputs> inputs;
    // Surfaces of one roof that follow each other, such as the two sides of an east-west roof,
    // share one tilt check; −1 matches no roof, so the first surface is checked.
    int checkedRoof = -1;
    for (const ShadingSurfaceRef& ref : shadingSurfaces(planner)) {
        const Json& roof = roofs[static_cast<std::size_t>(ref.roofIndex)];
        if (ref.roofIndex != checkedRoof) {
            // The limit is inclusive: a racked roof at 0.5° passes, one at 0.6° is refused.
            // Pitched roofs skip the tilt test.
            requireCondition(textIs(jsonAt(roof, "mounting"), "pitched") || readNumber(jsonAt(roof, "roofTilt")) <= 0.5,
                             kRackingReference);
            checkedRoof = ref.roofIndex;
        }
        SurfaceInputs in{&roof, sceneSurfaceSets(scene, ref.roofIndex, ref.side), std::nullopt};
        in.groundPolygon = rearGroundPolygon(project, roof, scene);
        // Done on one thread, before the worker threads share these faces.
        for (const SceneFace* face : in.sets.direct) fillSamplePoints(*face);
        SurfaceValues v;
        v.name = ref.name;
        // Sized now so that the workers write by index and the vector never reallocates under
        // them.
        v.direct.resize(kHours);
        v.bifacial = isBifacialRoof(roof);
        values.push_back(std::move(v));
        inputs.push_back(std::move(in));
    }

    // The view values of each surface, then its direct beam day by day; the
    // long view pieces go first so that no thread is left with one at the end.
    const std::size_t surfaceCount = values.size();
    std::vector<GroundSamplePoints> views(surfaceCount);
    // Pieces below surfaceCount are view pieces, the rest are days. With 2 surfaces there are 732
    // pieces: 0 and 1 are views, piece 366 is day 364 of surface 0 (hours from 8736) and piece 367
    // is day 0 of surface 1. Each piece writes only its own view slot or its own 24 hours, so no
    // lock is needed.
    parallelFor(surfaceCount * (1 + kDays), [&](std::size_t piece) {
        if (piece < surfaceCount) {
            const SurfaceInputs& in = inputs[piece];
            views[piece] = computeViewFactors(scene, in.sets.view, values[piece].bifacial,
                                              readNumber(jsonAt(*in.roof, "baseHeightM")), in.groundPolygon);
            return;
        }
        const std::size_t s = (piece - surfaceCount) / kDays;
        const std::size_t first = (piece - surfaceCount) % kDays * 24;
        for (std::size_t i = first; i < first + 24; ++i)
            values[s].direct[i] = sceneDirectShare(scene, inputs[s].sets.direct, suns[i]);
    });

    for (std::size_t s = 0; s < surfaceCount; ++s) {
        SurfaceValues& v = values[s];
        const GroundSamplePoints& g = views[s];
        // (normal.z + 1) / 2 is the sky view of an unobstructed tilted plane, so the quotient
        // keeps only the loss by obstruction. At 30° tilt the free view is 0.933, and a
        // frontSkyView of 0.84 gives about 0.90. The first module's normal stands for the whole
        // surface; the lower bound avoids a division by zero for a plane facing straight down.
        v.diffuseTransmission = g.frontSkyView / std::max(1e-8, (inputs[s].sets.direct[0]->normal.z + 1.0) / 2.0);
        if (g.frontGround) {
            v.frontGroundDiffuse = g.frontGround->diffuseValue;
            v.frontGroundDirect.resize(kHours);
        }
        if (v.bifacial) {
            v.rearSkyView = g.rearSkyView;
            v.rearGroundDiffuse = g.diffuseValue;
            v.rearGroundDirect.resize(kHours);
        }
    }
    // Needs the finished view values and the vectors resized just above. Here the pieces are days
    // only: piece 366 is day 1 of surface 1, hours 24 to 47.
    parallelFor(surfaceCount * kDays, [&](std::size_t piece) {
        const std::size_t s = piece / kDays;
        const std::size_t first = piece % kDays * 24;
        SurfaceValues& v = values[s];
        const GroundSamplePoints& g = views[s];
        for (std::size_t i = first; i < first + 24; ++i) {
            // g itself carries the rear ground points; those of the front sit in the nested
            // frontGround.
            if (g.frontGround) v.frontGroundDirect[i] = groundDirectShare(*g.frontGround, scene, suns[i]);
            if (v.bifacial) v.rearGroundDirect[i] = groundDirectShare(g, scene, suns[i]);
        }
    });

    const bool terrain = scene.hasTerrain();
    Json result = Json::object();
    result["model"] = kScene3dModelText;
    result["limits"] = terrain ? std::string(kScene3dLimitsText) + kTerrainLimits : std::string(kScene3dLimitsText);
    result["enabled"] = true;
    // The key is written only when true, so its absence means no terrain.
    if (terrain) result["hasTerrain"] = true;
    Json surfaces = Json::array();
    // Keeps the order of shadingSurfaces, since readers match surfaces by position.
    for (SurfaceValues& v : values) surfaces.push_back(surfaceJson(v));
    result["surfaces"] = std::move(surfaces);
    result["ignoredObstacles"] = countIgnoredObstacles(planner);
    return result;
}

}  // namespace vantero
