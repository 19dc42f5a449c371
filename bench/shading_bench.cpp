// The 3D shading scene: scene and trees of a house roof and of a ground
// park on terrain, anyRayHit throughput on both (beside Embree's
// rtcOccluded1 on the same triangles and rays, where Embree is installed),
// a year of sunlit shares for the house, the view values of a bifacial
// surface and the 3D view's update.
// One core; the layout results are made here, as the layout engine writes them.
// Then the shading models on adopted projects, laid out by the layout engine:
// the full 3D model of a house and its whole calculation, the approximate
// model of a small house and of 20 large roofs, a bifacial tracker field and
// a fixed-table park on terrain; the 3D models and the calculation on 1 and
// on 8 threads of the worker pool (the argument).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#if VANTERO_BENCH_EMBREE
#include <embree3/rtcore.h>
#endif

#include "document/project_document.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "engine/irradiance/scene_sun_visibility.hpp"
#include "engine/irradiance/shading_scene.hpp"
#include "engine/irradiance/sun_position.hpp"
#include "engine/irradiance/sunlit_share.hpp"
#include "engine/irradiance/view_factors.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "engine/shading/approx_shading.hpp"
#include "engine/shading/scene3d_shading.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/local_projection.hpp"
#include "layout/planner_layout.hpp"
#include "workspace/reference_data.hpp"
#include "scene_planners.hpp"

namespace {

using namespace vantero;
using namespace vantero::bench;

// A 12.5 × 7 m south roof (35°) with 30 modules, a dormer and a chimney.
Json housePlanner() {
    Json planner = basePlanner();
    Json roof = Json::object();
    roof["id"] = "main";
    roof["name"] = "Süddach";
    roof["polygon"] = rect(0, 0, 12.5, 7);
    roof["tilt"] = 35;
    roof["azimuth"] = 0;
    roof["mounting"] = "pitched";
    roof["baseHeightM"] = 3.0;
    // Plan depth of a portrait module on the 35° roof, about 1.443 m of its 1.762 m.
    const double depth = 1.762 * std::cos(35 * kDeg);
    Json latlngs = Json::array();
    Json modules = Json::array();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 10; ++c) {
            const double x = 0.3 + c * 1.154;
            // Rows start at about 0.30, 1.76 and 3.23 m in plan. The last one ends near 4.67 m,
            // short of the dormer, which begins at 5 m.
            const double y = 0.3 + r * (depth + 0.02);
            latlngs.push_back(rect(x, y, x + 1.134, y + depth));
            // The roof's corner is the local origin, so x needs no shift. Only y is stretched from
            // plan to slope length: 1.76 m in plan becomes about 2.15 m.
            modules.push_back(Json::array({x, y / std::cos(35 * kDeg), 1.134, 1.762}));
        }
    }
    // The count is fixed by hand and has to follow the 3 × 10 loop above.
    roof["result"] = Json{{"count", 30}, {"orientation", "portrait"}, {"latlngs", latlngs}, {"plane", {{"modules", modules}}}};
    Json dormer = Json::object();
    dormer["id"] = "gaube";
    dormer["name"] = "Gaube";
    dormer["parentRoofId"] = "main";
    dormer["polygon"] = rect(4, 5, 6.5, 6.8);
    dormer["tilt"] = 15;
    dormer["azimuth"] = 0;
    dormer["mounting"] = "pitched";
    // Height of the main roof's surface where the dormer begins: 5 m in from the eaves at 35°
    // rises about 3.50 m, which puts the base at about 6.50 m.
    dormer["baseHeightM"] = 3.0 + 5 * std::tan(35 * kDeg);
    planner["roofs"] = Json::array({roof, dormer});
    Json chimney = Json::object();
    // East of the dormer and above the top module row, so it overlaps neither in plan.
    chimney["polygon"] = rect(9.5, 5.2, 10.1, 5.8);
    chimney["heightM"] = 8.5;
    chimney["name"] = "Kamin";
    planner["obstacles"] = Json::array({chimney});
    return planner;
}

// Built once, although the captured benchmarks evaluate their arguments again on each run of the
// function.
const Json& house() {
    static const Json p = housePlanner();
    return p;
}
const Json& park() {
    static const Json p = parkPlanner(20, 30, true);  // 600 tables, 4800 modules, about 2 ha
    return p;
}

void HouseScene(benchmark::State& state) {
    for (auto _ : state) {
        // A new scene on each pass, so the trees start from nothing. Allocating and freeing the
        // scene counts towards the time.
        ShadingScene scene;
        buildShadingScene(scene, house());
        benchmark::DoNotOptimize(scene.triangleTree.nodes.data());
    }
}
BENCHMARK(HouseScene)->Unit(benchmark::kMicrosecond);

void ParkSceneOnTerrain(benchmark::State& state) {
    for (auto _ : state) {
        ShadingScene scene;
        buildShadingScene(scene, park());
        benchmark::DoNotOptimize(scene.triangleTree.nodes.data());
    }
}
BENCHMARK(ParkSceneOnTerrain)->Unit(benchmark::kMillisecond);

// Rays from module sample points into the sky half towards the sun side,
// as the direct and diffuse shading casts them.
std::vector<std::pair<Vec3, Vec3>> skyRays(const ShadingScene& scene, std::size_t count) {
    // A fixed seed gives the same rays for the same scene on each call. The Embree benchmarks rely
    // on this when they call the function again and compare their figures with ours.
    std::mt19937 random(7u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<Vec3, Vec3>> rays;
    rays.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Goes round the modules in turn, so the rays spread over the whole field. The scene must
        // have at least one module, or the remainder would divide by zero.
        const SceneFace& face = scene.moduleFace(i % scene.moduleFaces.size());
        const Vec3& p = faceSamplePoints(face, 4)[i % 16];
        // Up to 135° to either side of south, which is azimuth 0 in the direction built below.
        const double az = (unit(random) - 0.5) * std::numbers::pi * 1.5;
        // The sine of the elevation is drawn evenly between 0.02 and 0.97, which gives equal
        // patches of sky equal weight. The elevations run from about 1.1° to 75.9°, so no ray is
        // level or points straight up.
        const double el = std::asin(unit(random) * 0.95 + 0.02);
        // A unit vector with x to the east, y to the north and z up. Azimuth 0 leaves x at zero
        // and makes y negative, which is south.
        rays.push_back({p, {std::cos(el) * std::sin(az), -std::cos(el) * std::cos(az), std::sin(el)}});
    }
    return rays;
}

using Rays = std::vector<std::pair<Vec3, Vec3>>;

// Returns the number of shadowed rays. The callers keep that sum in use, so the compiler cannot
// drop the tracing.
std::size_t traceOurs(const ShadingScene& scene, const Rays& rays) {
    std::size_t hits = 0;
    for (const auto& [o, d] : rays) hits += isPointShadowed(scene, o, d) ? 1 : 0;
    return hits;
}

void setRayCounters(benchmark::State& state, std::size_t rays) {
    // Rays over the whole run: 100 iterations of 16,384 rays make 1,638,400. The rate counter
    // divides this by the measured time, which is the manual time where a benchmark sets one.
    const double traced = static_cast<double>(state.iterations()) * static_cast<double>(rays);
    state.SetItemsProcessed(static_cast<int64_t>(traced));
    state.counters["rays_per_s"] = benchmark::Counter(traced, benchmark::Counter::kIsRate);
}

void AnyRayHitThroughput(benchmark::State& state, const Json& planner) {
    ShadingScene scene;
    buildShadingScene(scene, planner);
    // 16,384 rays, made together with the scene before the timing starts, so the loop holds
    // nothing but tracing.
    const Rays rays = skyRays(scene, 1 << 14);
    std::size_t hits = 0;
    for (auto _ : state) hits += traceOurs(scene, rays);
    benchmark::DoNotOptimize(hits);
    setRayCounters(state, rays.size());
}
BENCHMARK_CAPTURE(AnyRayHitThroughput, House, house())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AnyRayHitThroughput, ParkOnTerrain, park())->Unit(benchmark::kMillisecond);

#if VANTERO_BENCH_EMBREE
// The scene's triangles in an Embree scene on a device of one thread.
// Embree works in floats: an origin rounded to float may lie a little
// behind its own module, which Embree then hits, so on the park it counts
// more hits than we do.
class EmbreeScene {
public:
    explicit EmbreeScene(const BvhTree& tree) : device_(rtcNewDevice("threads=1")) {
        // Without a device scene_ stays null. ready() reports that, and it has to be asked before
        // trace().
        if (device_ == nullptr) return;
        scene_ = rtcNewScene(device_);
        const std::size_t n = tree.triangles.size();
        RTCGeometry geometry = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        // The buffer belongs to the geometry and is filled in place. Corners are not shared
        // between triangles, so n triangles take 3n vertices of three floats.
        auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * n));
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), n));
        for (std::size_t i = 0; i < n; ++i) {
            const SceneTriangle& t = tree.triangles[i];
            // Our triangles are stored as one corner and two edges, so the other two corners are
            // the sums.
            const Vec3 corners[3] = {t.origin, addVec3(t.origin, t.edge1), addVec3(t.origin, t.edge2)};
            for (std::size_t k = 0; k < 3; ++k) {
                vertices[9 * i + 3 * k] = static_cast<float>(corners[k].x);
                vertices[9 * i + 3 * k + 1] = static_cast<float>(corners[k].y);
                vertices[9 * i + 3 * k + 2] = static_cast<float>(corners[k].z);
                // Simply counts up: triangle 2 uses vertices 6, 7 and 8, whose floats lie at 18 to
                // 26.
                indices[3 * i + k] = static_cast<unsigned>(3 * i + k);
            }
        }
        // Embree sees the buffers only after the geometry is committed, and builds its tree when
        // the scene is committed. The geometry can be released in between because the attached
        // scene holds its own reference.
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene_, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene_);
    }
    ~EmbreeScene() {
        // The scene goes before the device it was made on. Either may be null if construction
        // stopped early.
        if (scene_ != nullptr) rtcReleaseScene(scene_);
        if (device_ != nullptr) rtcReleaseDevice(device_);
    }
    // A copy would release the same handles a second time.
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;

    bool ready() const { return scene_ != nullptr; }

    std::size_t trace(const Rays& rays) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        std::size_t hits = 0;
        for (const auto& [o, d] : rays) {
            // Zeroed first, so that the fields not set below hold defined values. The ray is made
            // anew for each test because a hit overwrites tfar.
            RTCRay ray{};
            ray.org_x = static_cast<float>(o.x);
            ray.org_y = static_cast<float>(o.y);
            ray.org_z = static_cast<float>(o.z);
            ray.dir_x = static_cast<float>(d.x);
            ray.dir_y = static_cast<float>(d.y);
            ray.dir_z = static_cast<float>(d.z);
            ray.tnear = 1e-5f;  // as our triangle test
            // No far limit, so a blocker at any distance counts.
            ray.tfar = std::numeric_limits<float>::infinity();
            // All bits set, so the mask excludes no geometry.
            ray.mask = ~0u;
            rtcOccluded1(scene_, &context, &ray);
            hits += ray.tfar < 0.0f ? 1 : 0;  // set to −inf on a hit
        }
        return hits;
    }

private:
    RTCDevice device_ = nullptr;
    RTCScene scene_ = nullptr;
};

void EmbreeOccludedThroughput(benchmark::State& state, const Json& planner) {
    ShadingScene scene;
    buildShadingScene(scene, planner);
    // Same scene, count and seed as in AnyRayHitThroughput, and so the same rays.
    const Rays rays = skyRays(scene, 1 << 14);
    const EmbreeScene embree(scene.triangleTree);
    if (!embree.ready()) {
        state.SkipWithError("no Embree device");
        return;
    }
    std::size_t hits = 0;
    for (auto _ : state) hits += embree.trace(rays);
    benchmark::DoNotOptimize(hits);
    setRayCounters(state, rays.size());
}
BENCHMARK_CAPTURE(EmbreeOccludedThroughput, House, house())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EmbreeOccludedThroughput, ParkOnTerrain, park())->Unit(benchmark::kMillisecond);

// Ours and Embree in turn on the same rays, so that both see the same load
// on a busy machine, each timed in the thread's CPU time. share: our rays
// per second over Embree's. The time reported is ours.
void AnyRayHitShareOfEmbree(benchmark::State& state, const Json& planner) {
    ShadingScene scene;
    buildShadingScene(scene, planner);
    const Rays rays = skyRays(scene, 1 << 14);
    const EmbreeScene embree(scene.triangleTree);
    if (!embree.ready()) {
        state.SkipWithError("no Embree device");
        return;
    }
    // CPU time of this thread in seconds. Time in which other processes hold the core is not
    // counted.
    const auto cpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
    };
    double oursSeconds = 0.0;
    double embreeSeconds = 0.0;
    std::size_t oursHits = 0;
    std::size_t embreeHits = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        // Assigned, not added up: the counters show the hits of a single pass over the rays, which
        // can be compared directly.
        oursHits = traceOurs(scene, rays);
        // One reading serves as the end of our part and the start of Embree's.
        const double middle = cpuSeconds();
        embreeHits = embree.trace(rays);
        const double end = cpuSeconds();
        // Only our part is reported as the iteration's time; Embree's goes into the share alone.
        state.SetIterationTime(middle - start);
        oursSeconds += middle - start;
        embreeSeconds += end - middle;
    }
    setRayCounters(state, rays.size());
    // Both trace the same rays, so the ray count cancels and the ratio of speeds is the inverse
    // ratio of times. If ours takes 2 s and Embree 1 s, the share is 0.5. The check covers a run
    // in which no time was measured.
    state.counters["share"] = oursSeconds > 0.0 ? embreeSeconds / oursSeconds : 0.0;
    state.counters["hits"] = static_cast<double>(oursHits);
    state.counters["embree_hits"] = static_cast<double>(embreeHits);
}
// UseManualTime is what makes the library take the value passed to SetIterationTime.
BENCHMARK_CAPTURE(AnyRayHitShareOfEmbree, House, house())->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(AnyRayHitShareOfEmbree, ParkOnTerrain, park())->Unit(benchmark::kMillisecond)->UseManualTime();
#endif

// The full 3D model's direct-beam work on the house: every daylight hour of
// a year, 4 × 4 points per module refined to 16 × 16 where partly shaded.
void HouseYearOfSunlitShares(benchmark::State& state) {
    std::vector<Vec3> suns;
    for (int n = 1; n <= 365; ++n) {
        for (int h = 0; h < 24; ++h) {
            // The sun is taken at the middle of each clock hour, so hour 12 uses 12.5.
            const SunVector s = sunVector(kSite.lat, solarDeclination(n), clockHourAngle(n, h + 0.5, 0.0, 1.0, kSite.lng));
            // Hours with the sun at or below the horizon are left out before the timing. The
            // number kept is reported as sunHours.
            if (s.up > 0.0) suns.push_back({s.east, s.north, s.up});
        }
    }
    double sum = 0.0;
    for (auto _ : state) {
        ShadingScene scene;
        // The scene is rebuilt on each pass, so its cost is part of the year's figure.
        buildShadingScene(scene, house());
        for (const Vec3& sun : suns) {
            // Made once per sun position and shared by the modules, as it depends on the direction
            // alone.
            const RayDirection sunRay(sun);
            for (std::size_t k = 0; k < scene.moduleFaces.size(); ++k) {
                const SceneFace& face = scene.moduleFace(k);
                // A first test that spares the sampling: a module that nothing can shade at this
                // sun position counts as 1.0 without casting a ray.
                if (mayShadeModule(scene, face, sun)) sum += moduleSunFraction(scene, face, sunRay, 4, true);
                else sum += 1.0;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["sunHours"] = static_cast<double>(suns.size());
}
BENCHMARK(HouseYearOfSunlitShares)->Unit(benchmark::kMillisecond);

void BifacialViewFactors16(benchmark::State& state) {
    ShadingScene scene;
    // 4 × 5 tables of 8 modules on level ground, 160 in all, well over the 16 taken below.
    buildShadingScene(scene, parkPlanner(4, 5, false));
    std::vector<const SceneFace*> surface;
    // The pointers lead into the scene, so it must neither be rebuilt nor go away while the
    // surface is in use.
    for (std::size_t k = 0; k < 16; ++k) surface.push_back(&scene.moduleFace(k));
    // Encloses the whole field, which measures about 21.4 × 32.7 m, with bare ground left over to
    // the east and north.
    const std::vector<LocalPoint> ground{{0, 0}, {25, 0}, {25, 40}, {0, 40}};
    // Holds the calculation to one thread. The limit outlives this function, so it is put back to
    // 0 after the loop.
    setCalculationThreadLimit(1);
    for (auto _ : state) {
        const GroundSamplePoints g = computeViewFactors(scene, surface, true, 0.0, ground);
        benchmark::DoNotOptimize(g.diffuseValue);
    }
    setCalculationThreadLimit(0);
}
BENCHMARK(BifacialViewFactors16)->Unit(benchmark::kMillisecond);

void ViewUpdate200Modules(benchmark::State& state) {
    Scene3dViewDialogState view;
    view.planner = parkPlanner(5, 5, false);  // 200 modules
    view.dayOfYear = 120;
    double hour = 8.0;
    for (auto _ : state) {
        view.clockHour = hour;
        // Quarter hours from 8 to 17, 37 in all, then from the start again. Steps of 0.25 are
        // exact in binary, so 17.0 is met exactly. The changing hour gives each update a new sun
        // position.
        hour = hour >= 17.0 ? 8.0 : hour + 0.25;
        buildSceneAndSunVisibility(view);
        benchmark::DoNotOptimize(view.moduleShares.data());
    }
}
BENCHMARK(ViewUpdate200Modules)->Unit(benchmark::kMillisecond);

// ---- Shading models on adopted projects ----

const std::vector<DayRecord>& days() {
    // Made once and shared by the shading models below, so they all run over the same days.
    static const std::vector<DayRecord> d = buildDayCalendar(2027, false);
    return d;
}

// Unlike basePlanner(), this record goes through the layout engine. It starts with layoutReady
// false, and its roofs are added without a result.
Json layoutPlanner() {
    return parseJson(R"({"version": 1, "spec": {"w": 1.134, "h": 1.762, "wp": 490}, "margin": 0.3, "gap": 0.02,
        "layoutVersion": 2, "orientation": "portrait", "layoutReady": false, "center": null, "address": null,
        "shadingEnabled": true, "roofs": [], "obstacles": []})");
}

// planDepth is measured on the ground, so a caller with a length along the slope multiplies it by
// the cosine of the tilt first. The azimuth is written as 0, south; callers that need another
// direction overwrite it afterwards.
Json roofAt(const std::string& id, double x0, double y0, double width, double planDepth, const char* mounting,
            double tilt, double baseHeightM) {
    Json roof = Json::object();
    roof["id"] = id;
    roof["name"] = "Dach " + id;
    roof["polygon"] = rect(x0, y0, x0 + width, y0 + planDepth);
    roof["tilt"] = tilt;
    roof["azimuth"] = 0;
    roof["mounting"] = mounting;
    roof["baseHeightM"] = baseHeightM;
    return roof;
}

// Takes the shell by value because it writes the planner into it. The planner has to be in place
// first; then the layout computed from the same planner is adopted into the project.
Json adopt(Json shell, const Json& planner) {
    shell["planner"] = planner;
    return adoptLayoutIntoProject(shell, recomputePlannerLayout(planner));
}

// The least a project needs here: the surfaces are empty and the roof is null until a layout is
// adopted. The longitude is called lon in the project, but lng in the planner's points.
Json projectShell(const char* installationType = "rooftop") {
    return Json{{"kind", "solkit.project"},
                {"schemaVersion", 25},
                {"location", Json{{"lat", kSite.lat}, {"lon", kSite.lng}}},
                {"system", Json{{"installationType", installationType}, {"surfaces", Json::array()}}},
                {"roof", nullptr}};
}

// A south roof at 35° with 30 modules below a dormer, and a chimney.
Json adoptedHousePlanner() {
    Json planner = layoutPlanner();
    planner["shadingModel"] = "scene3d";
    const double c = std::cos(35 * kDeg);
    // 7.4 m along the slope, about 6.06 m in plan.
    planner["roofs"].push_back(roofAt("main", 0, 0, 12.5, 7.4 * c, "pitched", 35, 3.0));
    // Starts 6.0 m up the slope, about 4.91 m in plan. The base follows the main roof's surface to
    // that point, a rise of about 3.44 m from the eaves at 3.0 m. Its 1.2 m of slope length ends
    // at 7.2 m, just below the main roof's upper edge.
    Json dormer = roofAt("gaube", 4.5, 6.0 * c, 2.4, 1.2 * c, "pitched", 15, 3.0 + 6.0 * c * std::tan(35 * kDeg));
    dormer["dormerKind"] = "gable";
    dormer["parentRoofId"] = "main";
    planner["roofs"].push_back(dormer);
    planner["obstacles"].push_back(Json{{"polygon", rect(10.2, 6.2 * c, 10.8, 6.8 * c)}, {"heightM", 8.5}});
    return planner;
}

const Json& adoptedHouse() {
    static const Json p = adopt(projectShell(), adoptedHousePlanner());
    return p;
}

void Scene3dHouseYear(benchmark::State& state) {
    // The thread count comes from the Arg values at the registration. It is set back to 0 after
    // the loop, so the next benchmark does not inherit it.
    setCalculationThreadLimit(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Json result = computeScene3dShading(adoptedHouse(), days());
        benchmark::DoNotOptimize(result);
    }
    setCalculationThreadLimit(0);
    state.counters["modules"] = readNumber(adoptedHouse()["system"]["moduleCount"]);
}
BENCHMARK(Scene3dHouseYear)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// Held in a shared pointer because calculateProject takes it that way; loaded from the assets
// once.
const std::shared_ptr<const Json>& referenceData() {
    static const std::shared_ptr<const Json> data = std::make_shared<const Json>(loadReferenceData(assetsDirectory()));
    return data;
}

// The reference example project (storage, three scenarios over 20 years)
// on the adopted house with the 3D shading.
void CalculateHouseWithShading(benchmark::State& state) {
    // A copy, so the edits below leave the shared reference data as it was.
    Json shell = (*referenceData())["exampleProject"];
    shell["planningWorkflow"] = defaultPlanningWorkflow(true);
    shell["scenarios"] = (*referenceData())["scenarios"];
    confirmPriceReview(shell);
    // Layout and adoption happen once, ahead of the timing; the loop measures the calculation
    // alone.
    const Json project = adopt(shell, adoptedHousePlanner());
    setCalculationThreadLimit(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Json result = calculateProject(referenceData(), project);
        benchmark::DoNotOptimize(result);
    }
    setCalculationThreadLimit(0);
}
BENCHMARK(CalculateHouseWithShading)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void ApproxTwoRoofHouse(benchmark::State& state) {
    Json planner = layoutPlanner();
    const double c = std::cos(35 * kDeg);
    planner["roofs"].push_back(roofAt("s", 0, 0, 10.5, 6.0 * c, "pitched", 35, 3.0));
    Json north = roofAt("n", 0, 6.0 * c, 10.5, 6.0 * c, "pitched", 35, 3.0 + 6.0 * c * std::tan(35 * kDeg));
    // Turns this roof to the north, since roofAt() wrote 0 for south.
    north["azimuth"] = 180;
    planner["roofs"].push_back(north);
    // Stands on the south roof just below the ridge, which lies at about 4.91 m in plan.
    planner["obstacles"].push_back(Json{{"polygon", rect(7.0, 4.0, 7.6, 4.6)}, {"heightM", 7.5}});
    const Json project = adopt(projectShell(), planner);
    for (auto _ : state) {
        Json result = computeApproxShading(project, days());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ApproxTwoRoofHouse)->Unit(benchmark::kMillisecond);

// 20 flat roofs, each with at least 256 racked modules and a rooftop unit.
void ApproxTwentyLargeRoofs(benchmark::State& state) {
    Json planner = layoutPlanner();
    for (int k = 0; k < 20; ++k) {
        // Five roofs to a row and four rows, by remainder and whole-number division: k = 7 lands
        // in column 2, row 1, at x 48 and y 40. The steps leave 2 m between the 22 × 38 m
        // outlines.
        const double x0 = (k % 5) * 24.0;
        const double y0 = (k / 5) * 40.0;
        Json roof = roofAt(std::to_string(k), x0, y0, 22.0, 38.0, "flat", 15, 6.0);
        roof["rowGap"] = 0.5;
        planner["roofs"].push_back(roof);
        // The box lies in the gap, 0.5 to 1 m south of this roof's edge, so it takes no place from
        // the modules.
        planner["obstacles"].push_back(Json{{"polygon", rect(x0 + 10.0, y0 - 1.0, x0 + 12.0, y0 - 0.5)}, {"heightM", 9.0}});
    }
    const Json project = adopt(projectShell(), planner);
    for (auto _ : state) {
        Json result = computeApproxShading(project, days());
        benchmark::DoNotOptimize(result);
    }
    state.counters["modules"] = readNumber(project["system"]["moduleCount"]);
}
BENCHMARK(ApproxTwentyLargeRoofs)->Unit(benchmark::kMillisecond);

// 20 bifacial tracker areas turning up to 60° with backtracking.
void BifacialTrackerField(benchmark::State& state) {
    Json planner = layoutPlanner();
    for (int k = 0; k < 20; ++k) {
        // Areas of 28 × 24 m in steps of 30 and 26 m, again five to a row with 2 m between them.
        // Tilt and base height are 0: the field is level and lies on the ground.
        Json area = roofAt(std::to_string(k), (k % 5) * 30.0, (k / 5) * 26.0, 28.0, 24.0, "ground", 0, 0.0);
        // A quarter turn away from the south that roofAt() wrote.
        area["azimuth"] = -90;
        area["table"] = Json{{"columns", 4}, {"rows", 1}, {"gap", 0.5}};
        area["rowGap"] = 3.0;
        area["tracker"] = Json{{"enabled", true}, {"backtrack", true}, {"confirmed", true}, {"maxAngle", 60},
                               {"source", "Datenblatt"}, {"review", ""}};
        area["bifacial"] = Json{{"enabled", true}, {"factor", 0.7}, {"albedo", 0.25}, {"rearLoss", 0.05},
                                {"source", "Datenblatt"}, {"confirmed", true}};
        planner["roofs"].push_back(area);
    }
    const Json project = adopt(projectShell("ground"), planner);
    setCalculationThreadLimit(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Json result = computeScene3dShading(project, days());
        benchmark::DoNotOptimize(result);
    }
    setCalculationThreadLimit(0);
    state.counters["modules"] = readNumber(project["system"]["moduleCount"]);
}
// The iteration count is fixed at one, so each thread count reports a single pass and not an
// average.
BENCHMARK(BifacialTrackerField)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1);

// About 2 ha of fixed south tables at 20° on a rolling terrain grid.
void FixedTableParkOnTerrain(benchmark::State& state) {
    Json planner = layoutPlanner();
    // 140 × 140 m is 19,600 m², the 2 ha named above.
    Json area = roofAt("feld", 0, 0, 140.0, 140.0, "ground", 20, 0.0);
    area["table"] = Json{{"columns", 4}, {"rows", 2}, {"gap", 0.5}};
    area["rowGap"] = 3.0;
    planner["roofs"].push_back(area);
    // The grid begins 10 m south-west of the site, so 160 m reaches from -10 to 150 and leaves 10
    // m of terrain around the area on each side. Its 33 lines lie 5 m apart.
    planner["terrain"] = rollingTerrain(160.0, 160.0);
    planner["shadingModel"] = "scene3d";
    // The terrain has to be in the planner before this call, because the layout is computed from
    // the planner as it stands.
    const Json project = adopt(projectShell("ground"), planner);
    setCalculationThreadLimit(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Json result = computeScene3dShading(project, days());
        benchmark::DoNotOptimize(result);
    }
    setCalculationThreadLimit(0);
    state.counters["modules"] = readNumber(project["system"]["moduleCount"]);
}
BENCHMARK(FixedTableParkOnTerrain)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
