// The cell-level annual yield of the DC side: per daylight hour the
// irradiance on every cell of every laid module, the module and optimizer
// curves, then strings, cables and MPP trackers into each device's DC power.
#include "engine/electrical/electrical_yield.hpp"

#include <algorithm>
#include <cmath>

#include "document/year_axis.hpp"
#include "engine/electrical/electrical_plan.hpp"
#include "engine/electrical/module_curve.hpp"
#include "engine/electrical/optimizer_curve.hpp"
#include "engine/electrical/settings_checks.hpp"
#include "engine/electrical/yield_settings.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/yield_optimizer_settings.hpp"
#include "engine/irradiance/pv_response.hpp"
#include "engine/irradiance/shading_scene.hpp"
#include "engine/irradiance/sun_position.hpp"
#include "engine/irradiance/sunlit_share.hpp"
#include "engine/irradiance/transposition.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "engine/shading/shading_result.hpp"
#include "layout/planner_layout.hpp"
#include "parks/ground_site.hpp"

namespace vantero {

namespace {

using settings::at;

// The German texts here are copied unchanged into the result, so they have to follow any change to
// the calculation they describe.
constexpr const char* kModelText =
    "Elektrisches Zellnetz / dokumentiertes Eindiodenmodell (De Soto oder PVsyst); geometrische Direktverschattung "
    "je Zelle, parallele Zellpfade und gemeinsame Bypassdioden; Serien-/Parallelsuperposition nach gespeicherter "
    "String-/MPPT-Zuordnung; globale MPP-Suche, Strom-/Spannungsgrenzen, I²R-Leitung, spannungs- und "
    "leistungsabhängiger Wirkungsgrad.";
// The four rays per cell stated here are the two-by-two grid of cellIrradiance.
constexpr const char* kLimitsText =
    "Stündliches stationäres Modell; vier Strahlen je Zelle. Diffuse und rückseitige Einstrahlung flächengemittelt "
    "aus dem Geometriemodell. Ideale Bypass-Durchlassspannung; kein Avalanche-, Hotspot- oder transienter "
    "MPP-Reglernachweis. Wirkungsgrad außerhalb der erfassten Kennlinien am Rand konstant. Alterung und "
    "Ertragsszenarien skalieren die DC-Energie bei unveränderter Betriebsspannung.";
constexpr const char* kOptimizerModelText =
    "Ideales stationäres DC/DC-Modell: Abwärtswandler mit begrenzter Eingangsstromwahl oder vollständig optimiertes "
    "Festspannungssystem. Belegter mittlerer Wirkungsgrad; keine Nachbildung proprietärer Regler, Kommunikation oder "
    "Abschaltfunktionen.";
constexpr const char* kUnwiredModule = "Modul ohne Stringzuordnung in der Jahresrechnung.";

// Beam and diffuse (with the rear gain) on each surface, W/m² per hour.
struct SurfaceIrradiance {
    // Both tables are indexed by surface first and hour of the year second, in the order of
    // system.surfaces.
    std::vector<std::vector<double>> direct;
    std::vector<std::vector<double>> diffuse;
};

// The rear-side gain of a bifacial surface, kW per kWp × 1000 read as W/m².
std::vector<double> rearGain(const CalculationEngine& engine, const HourlyWeather& weather, const SkyHours& sky,
                             const Json& system, const Json& surface, const ShadingSurfaceResult* shading) {
    // Works on copies, so the project stays untouched. With one surface of 1 kWp, no losses and a
    // module factor of 1, the response comes out per kWp and does not depend on the size of the
    // real system.
    Json copy = deepCopyJson(system);
    copy["inverterKw"] = 0;
    copy["losses"] = 0.0;
    copy["moduleFactor"] = 1.0;
    copy["pvResponse"] = nullptr;
    Json single = deepCopyJson(surface);
    single["kwp"] = 1.0;
    single["pvResponse"] = nullptr;
    copy["surfaces"] = Json::array({std::move(single)});
    ShadingResult reduced;
    // The copied system has a single surface at index 0, so its shading entry has to move to index
    // 0 as well, whatever its position in the full result.
    if (shading) reduced.surfaces.push_back(*shading);
    PvResponseOptions options;
    options.shading = shading ? &reduced : nullptr;
    options.includeRear = true;
    std::vector<double> with = computePvResponse(engine, weather, sky, copy, options);
    options.includeRear = false;
    const std::vector<double> without = computePvResponse(engine, weather, sky, copy, options);
    // Both runs differ only in includeRear, so everything else cancels out. For example 0.83 kW
    // with and 0.80 kW without the rear side leave 0.03 kW, read as 30 W/m².
    for (std::size_t h = 0; h < with.size(); ++h) with[h] = (with[h] - without[h]) * 1000.0;
    return with;
}

SurfaceIrradiance surfaceIrradiance(const CalculationEngine& engine, const HourlyWeather& weather,
                                    const Json& system, double latitude, const ShadingResult* shading) {
    SurfaceIrradiance out;
    const Json& surfaces = at(system, "surfaces");
    if (!surfaces.is_array()) return out;
    // The sky's hour-only terms once for every surface and variant.
    const SkyHours sky = pvResponseSky(weather, system, latitude);
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const Json& surface = surfaces[i];
        // A shading result with fewer surfaces than the system leaves the remaining ones without
        // shading data.
        const ShadingSurfaceResult* entry =
            shading && i < shading->surfaces.size() ? &shading->surfaces[i] : nullptr;
        const std::vector<double> total = surfaceIrradianceForCellModel(sky, system, surface, entry);
        // Without the beam and circumsolar part; then also with the scene's views.
        const std::vector<double> noBeam = surfaceIrradianceForCellModel(sky, system, surface, entry, true);
        // Only this variant includes the scene's views. The beam is the difference of the two runs
        // without them, so a reduced sky view lowers the diffuse part and is not mistaken for
        // beam.
        std::vector<double> diffuse = surfaceIrradianceForCellModel(sky, system, surface, entry, true, true);
        std::vector<double> direct(kHoursPerYear, 0.0);
        // A total of 700 and 150 W/m² without beam give 550 W/m² direct. The clamp stops small
        // negative differences from turning into negative beam.
        for (std::size_t h = 0; h < kHoursPerYear; ++h) direct[h] = std::max(0.0, total[h] - noBeam[h]);
        // Compares with the JSON value true, so a number or text in this field does not switch the
        // rear gain on.
        if (at(at(surface, "bifacial"), "enabled") == Json(true)) {
            const std::vector<double> gain = rearGain(engine, weather, sky, system, surface, entry);
            for (std::size_t h = 0; h < kHoursPerYear; ++h) diffuse[h] += gain[h];
        }
        out.direct.push_back(std::move(direct));
        out.diffuse.push_back(std::move(diffuse));
    }
    return out;
}

// Roof number of every planner roof, counted only over roofs with modules.
std::vector<long long> roofNumbers(const Json& laidPlanner) {
    std::vector<long long> numbers;
    const Json& roofs = at(laidPlanner, "roofs");
    if (!roofs.is_array()) return numbers;
    long long next = 0;
    // The counter advances only for roofs that hold modules: counts of 12, 0 and 8 give 0, -1 and
    // 1. These are the roof numbers that module keys use, not positions in the planner's list.
    for (const Json& roof : roofs) numbers.push_back(readNumber(at(at(roof, "result"), "count")) > 0.0 ? next++ : -1);
    return numbers;
}

// Ordinal of each module face of the scene (−1: no string connects it);
// every module a string names must be laid.
std::vector<long long> faceOrdinals(const ShadingScene& scene, const std::vector<long long>& numbers,
                                    const ElectricalPlan& plan) {
    std::vector<long long> ordinals(scene.moduleFaces.size(), -1);
    std::vector<char> seen(plan.surfaceOf.size(), 0);
    for (std::size_t k = 0; k < scene.moduleFaces.size(); ++k) {
        const SceneFace& face = scene.moduleFace(k);
        // Faces outside the planner's roof list keep -1, as do faces whose key no string names.
        // Such faces are not rejected here but in the hourly loop.
        if (face.roofIndex < 0 || static_cast<std::size_t>(face.roofIndex) >= numbers.size()) continue;
        const auto found = plan.ordinals.find({numbers[static_cast<std::size_t>(face.roofIndex)], face.moduleIndex});
        if (found == plan.ordinals.end()) continue;
        ordinals[k] = static_cast<long long>(found->second);
        seen[found->second] = 1;
    }
    // Each ordinal needs at least one face. The hourly loop fills its output list by walking the
    // faces, so an ordinal without a face would leave its string with an empty curve.
    settings::require(std::all_of(seen.begin(), seen.end(), [](char s) { return s != 0; }),
                      settings::kIncompleteDesign);
    return ordinals;
}

// The hour's module curves by exact (surface, cell temperature, cell
// irradiances), and the optimizer curves by module curve object.
class HourCurves {
public:
    // All three lists must be emptied together: the optimizer entries are found by the address of
    // a module curve held in modules_, and the module entries point into irradiance_ by offset.
    void clear() {
        modules_.clear();
        irradiance_.clear();
        outputs_.clear();
    }

    // The module curve and its unlimited maximum power in W.
    std::pair<IvCurvePtr, double> module(const ModuleCellModel& model, std::size_t surface, double tc,
                                         const std::vector<double>& cells) {
        // Evenly lit modules of one surface have identical cells and temperature, so they share
        // one curve instead of solving the cell network again. The comparison is exact, without
        // tolerance, so a hit gives the same result as a new calculation. The cheap tests come
        // first, before the cell-by-cell one.
        for (const ModuleEntry& e : modules_) {
            // Reads as many stored values as cells holds, so calls between two clears must pass
            // lists of equal length.
            if (e.surface == surface && e.tc == tc &&
                std::equal(cells.begin(), cells.end(), irradiance_.begin() + static_cast<std::ptrdiff_t>(e.offset)))
                return {e.curve, e.powerW};
        }
        IvCurvePtr curve = moduleCurve(model, cells, tc);
        const double power = findMaximumPowerPoint(*curve).power;
        // Taken before the insert, so it marks where this module's values begin. An offset stays
        // valid when irradiance_ grows and moves its storage, which a pointer would not.
        const std::size_t offset = irradiance_.size();
        irradiance_.insert(irradiance_.end(), cells.begin(), cells.end());
        modules_.push_back({surface, tc, offset, curve, power});
        return {std::move(curve), power};
    }

    std::pair<IvCurvePtr, double> output(const IvCurvePtr& module, const OptimizerLimits& limits) {
        // The limits are not part of the key, so they have to stay the same until the next clear.
        for (const OutputEntry& e : outputs_)
            if (e.module == module.get()) return {e.curve, e.powerW};
        IvCurvePtr curve = optimizerOutputCurve(*module, limits);
        const double power = findMaximumPowerPoint(*curve).power;
        outputs_.push_back({module.get(), curve, power});
        return {std::move(curve), power};
    }

private:
    struct ModuleEntry {
        std::size_t surface;
        double tc;
        std::size_t offset;  // into irradiance_
        IvCurvePtr curve;
        double powerW;
    };
    struct OutputEntry {
        const IvCurve* module;
        IvCurvePtr curve;
        double powerW;
    };
    std::vector<ModuleEntry> modules_;
    std::vector<double> irradiance_;
    std::vector<OutputEntry> outputs_;
};

Json seriesJson(const std::vector<double>& values) {
    Json list = Json::array();
    // Reserves the underlying array directly, so that 8760 appends do not reallocate it
    // repeatedly.
    list.get_ref<Json::array_t&>().reserve(values.size());
    for (const double v : values) list.push_back(v);
    return list;
}

Json statisticsJson(const YieldStatistics& s) {
    return Json{{"independentDcKwh", s.independentDcKwh}, {"optimizerLossKwh", s.optimizerLossKwh},
                {"stringMismatchKwh", s.stringMismatchKwh}, {"cableLossKwh", s.cableLossKwh},
                {"mpptLossKwh", s.mpptLossKwh},           {"residualLossKwh", s.residualLossKwh}};
}

std::string inverterSources(const ElectricalPlan& plan) {
    std::vector<std::string> sources;
    for (const Json* profile : plan.profiles) {
        const Json& source = at(*profile, "source");
        if (!source.is_string()) continue;
        std::string text = source.get<std::string>();
        // Keeps the first appearance of each text: sources A, B, A are joined as "A; B". Profiles
        // without a text source are left out.
        if (std::find(sources.begin(), sources.end(), text) == sources.end()) sources.push_back(std::move(text));
    }
    std::string joined;
    for (const std::string& s : sources) joined += (joined.empty() ? "" : "; ") + s;
    return joined;
}

// The irradiance of every cell of one module face, row after row; returns
// the sum. Beam by four rays per cell when the module may be shaded.
double cellIrradiance(const ShadingScene& scene, const SceneFace& face, const Vec3& sun, bool possiblyShaded,
                      double direct, double diffuse, std::size_t rows, std::size_t columns,
                      std::vector<double>& cells) {
    // The rays start at one and three quarters of the cell in both directions, so each stands for
    // an equal quarter of its area.
    constexpr double kQuarter[2] = {0.25, 0.75};
    const Vec3& p0 = face.points[0];
    const Vec3 e1 = subtractVec3(face.points[1], p0);
    const Vec3 e3 = subtractVec3(face.points[3], p0);
    // Rows run along the longer edge of the face, whichever edge that is. With edges of equal
    // length they run along e3.
    const bool longFirst = lengthVec3(e1) > lengthVec3(e3);
    const bool hasTriangles = scene.triangleTree.present();
    double sum = 0.0;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            // Without ray tests the whole cell counts as lit while the sun is above the horizon,
            // and as receiving no beam otherwise.
            int lit = sun.z > 0.0 ? 4 : 0;
            if (possiblyShaded) {
                lit = 0;
                for (const double f1 : kQuarter) {
                    for (const double f2 : kQuarter) {
                        const double down = (static_cast<double>(r) + f1) / static_cast<double>(rows);
                        const double across = (static_cast<double>(c) + f2) / static_cast<double>(columns);
                        // Turning the grid onto the other edge needs 1 - across; without it the
                        // cell layout would be mirrored rather than rotated. In the last of 6
                        // columns, f2 = 0.75 gives across = 5.75 / 6 = 0.958, so the point lies at
                        // 0.042 of e3.
                        const Vec3 point =
                            longFirst ? addVec3(p0, addVec3(scaleVec3(e1, down), scaleVec3(e3, 1.0 - across)))
                                      : addVec3(p0, addVec3(scaleVec3(e1, across), scaleVec3(e3, down)));
                        // A scene without triangles has nothing to hit, so each ray counts as lit.
                        if (!hasTriangles || !anyRayHit(scene.triangleTree, point, sun, face.index)) ++lit;
                    }
                }
            }
            // Shading removes beam in quarters and leaves the diffuse part whole: 600 direct and
            // 100 diffuse with 3 of 4 rays lit give 550 W/m².
            const double value = diffuse + direct * lit / 4.0;
            cells[r * columns + c] = value;
            sum += value;
        }
    }
    return sum;
}

}  // namespace

Json computeElectricalYield(const Json& project, const CalculationEngine& engine, const HourlyWeather& weather,
                            const Json& shading) {
    return computeElectricalYield(project, engine, weather, shading, standardElectricalDesignChecks());
}

Json computeElectricalYield(const Json& project, const CalculationEngine& engine, const HourlyWeather& weather,
                            const Json& shading, const ElectricalDesignChecks& checks) {
    validateElectricalYieldSettings(project, true, checks, engine.storageCatalog());
    const Json& system = at(project, "system");
    const Json& yield = at(system, "electricalYield");
    // The year loop indexes these series up to hour 8759 without further checks, so shorter
    // weather data has to be refused here.
    settings::require(weather.G.size() >= kHoursPerYear && weather.omega.size() >= kHoursPerYear &&
                          weather.temperature.size() >= kHoursPerYear && weather.wind.size() >= kHoursPerYear,
                      "Elektrische Jahresrechnung benötigt Stundenwetter mit Temperatur und Wind.");

    // Must stay alive until the result is built: the combiners refer to its network, and its
    // device records are pointers into project.
    const ElectricalPlan plan = readElectricalPlan(project);
    const std::size_t deviceCount = plan.network.devices.size();
    std::vector<DeviceHours> devices(deviceCount);
    for (DeviceHours& d : devices) {
        d.dcKw.assign(kHoursPerYear, 0.0);
        d.voltageV.assign(kHoursPerYear, 0.0);
    }
    YieldStatistics statistics;

    const double latitude = readNumber(at(at(project, "location"), "lat"));
    std::optional<ShadingResult> shadingResult;
    // Null shading leaves the optional empty, and the surfaces are then calculated without shading
    // data.
    if (!shading.is_null()) shadingResult = readShadingResult(shading);
    const SurfaceIrradiance irradiance =
        surfaceIrradiance(engine, weather, system, latitude, shadingResult ? &*shadingResult : nullptr);
    // The hourly loop uses these surface numbers as subscripts directly, so they are checked once
    // beforehand.
    for (const std::size_t g : plan.surfaceOf)
        settings::require(g < irradiance.direct.size(), settings::kIncompleteDesign);

    // Recomputed on a deep copy, which leaves the caller's project unchanged.
    const Json laidPlanner = recomputePlannerLayout(deepCopyJson(at(project, "planner")));
    const bool trackers = hasTrackerSurface(project);
    ShadingScene scene;
    buildShadingScene(scene, laidPlanner);
    const std::vector<long long> numbers = roofNumbers(laidPlanner);
    // Also runs for projects with trackers, so a string naming a module that is not laid is
    // refused before the hourly work starts.
    const std::vector<long long> ordinals = faceOrdinals(scene, numbers, plan);

    const Json* optimizerSettings = isYieldOptimizerEnabled(project) ? readYieldOptimizerSettings(project) : nullptr;
    // Without optimizer settings the default limits are only a placeholder; the loop reads them
    // solely when settings exist.
    const OptimizerLimits optimizer = optimizerSettings ? readOptimizerLimits(*optimizerSettings) : OptimizerLimits{};
    const Json& network = at(yield, "module");
    const ModuleCellModel model = readModuleCellModel(network);
    const std::size_t rows = model.rows;
    const std::size_t columns = model.columns;
    const double u0 = readNumber(at(yield, "u0"));
    const double u1 = readNumber(at(yield, "u1"));
    const double deltaT = readNumber(at(yield, "deltaT"));

    // Hours are independent: each day runs as one piece with scratch of its
    // own and keeps its hours' statistics apart; they are added up in hour
    // order afterwards, as an hour-by-hour run adds them.
    std::vector<YieldStatistics> hourStatistics(kHoursPerYear);
    // The pieces share devices and hourStatistics without locks, since each writes only at its own
    // hours. Adding up in fixed hour order keeps floating-point sums independent of how the days
    // are spread over the workers.
    parallelFor(kHoursPerYear / 24, [&](std::size_t day) {
        NetworkHourCombiner combiner(plan.network);
        HourCurves curves;
        // Kept between the hours of a day; each hour overwrites every entry, since faceOrdinals
        // has made sure that each ordinal has a face.
        std::vector<IvCurvePtr> outputs(plan.surfaceOf.size());
        std::vector<double> cells(rows * columns, 0.0);
        ShadingScene trackerScene;
        std::vector<long long> trackerOrdinals;
        for (std::size_t h = day * 24; h < day * 24 + 24; ++h) {
            // Written as a negated comparison so that NaN irradiance is skipped as well as zero.
            if (!(weather.G[h] > 0.0)) continue;
            // Days count from 1: hour 50 gives 50 / 24 + 1 = day 3.
            const SunVector sv = sunVector(latitude, solarDeclination(static_cast<int>(h / 24) + 1), weather.omega[h]);
            const Vec3 sun{sv.east, sv.north, sv.up};
            if (trackers) {
                // Trackers face this hour's sun at its exact, unrounded angle.
                trackerScene = ShadingScene{};
                buildShadingScene(trackerScene, laidPlanner, sun);
                // Ordinals belong to face positions in one particular scene, so they are looked up
                // again after each rebuild.
                trackerOrdinals = faceOrdinals(trackerScene, numbers, plan);
            }
            const ShadingScene& hourScene = trackers ? trackerScene : scene;
            const std::vector<long long>& hourOrdinals = trackers ? trackerOrdinals : ordinals;
            // A curve is valid for one hour only; the entries also hold addresses that must not
            // outlast it.
            curves.clear();
            double independentW = 0.0;
            double optimizedW = 0.0;
            for (std::size_t k = 0; k < hourScene.moduleFaces.size(); ++k) {
                // A laid module without a string stops the calculation instead of silently
                // dropping out of the yield.
                settings::require(hourOrdinals[k] >= 0, kUnwiredModule);
                const auto ordinal = static_cast<std::size_t>(hourOrdinals[k]);
                const std::size_t g = plan.surfaceOf[ordinal];
                const double direct = irradiance.direct[g][h];
                const double diffuse = irradiance.diffuse[g][h];
                const SceneFace& face = hourScene.moduleFace(k);
                // Rays are cast only when there is beam to lose and the quick test finds a
                // possible obstacle, which spares the four rays per cell in all other cases.
                const bool possiblyShaded = direct > 0.0 && sun.z > 0.0 && mayShadeModule(hourScene, face, sun);
                const double mean =
                    cellIrradiance(hourScene, face, sun, possiblyShaded, direct, diffuse, rows, columns, cells) /
                    static_cast<double>(rows * columns);
                // Faiman module temperature plus the cell-to-back difference.
                const double tc = weather.temperature[h] + mean / (u0 + u1 * std::max(0.0, weather.wind[h])) +
                                  mean / 1000.0 * deltaT;

                auto [module, modulePowerW] = curves.module(model, g, tc, cells);
                independentW += modulePowerW;
                // Modules without an optimizer add the same power to both sums, so the difference
                // between independentW and optimizedW comes from the optimizers alone.
                if (optimizerSettings && plan.optimized[ordinal]) {
                    auto [output, outputPowerW] = curves.output(module, optimizer);
                    outputs[ordinal] = std::move(output);
                    optimizedW += outputPowerW;
                } else {
                    outputs[ordinal] = std::move(module);
                    optimizedW += modulePowerW;
                }
            }
            // Runs after all faces of the hour, because a string needs the curves of all its
            // modules at once.
            combiner.combine(outputs, independentW, optimizedW, h, devices, hourStatistics[h]);
        }
    });
    for (std::size_t h = 0; h < kHoursPerYear; ++h) {
        // Skips the same hours as the loop above; their statistics are still zero.
        if (!(weather.G[h] > 0.0)) continue;
        const YieldStatistics& hour = hourStatistics[h];
        statistics.independentDcKwh += hour.independentDcKwh;
        statistics.optimizerLossKwh += hour.optimizerLossKwh;
        statistics.stringMismatchKwh += hour.stringMismatchKwh;
        statistics.cableLossKwh += hour.cableLossKwh;
        statistics.mpptLossKwh += hour.mpptLossKwh;
        statistics.residualLossKwh += hour.residualLossKwh;
    }

    Json deviceList = Json::array();
    for (std::size_t d = 0; d < deviceCount; ++d) {
        const Json& inverter = *plan.inverters[d];
        // Copies inverter and profile into the record, so the result does not depend on project or
        // plan afterwards.
        Json record{{"dc", seriesJson(devices[d].dcKw)},
                    {"voltage", seriesJson(devices[d].voltageV)},
                    {"acKw", readNumber(at(inverter, "acKw"))},
                    {"inverter", inverter},
                    {"profile", *plan.profiles[d]}};
        // The pointer is null without device groups, and the key is then left out instead of being
        // written as null.
        if (plan.blockIds[d]) record["blockId"] = *plan.blockIds[d];
        deviceList.push_back(std::move(record));
    }
    Json result{{"devices", std::move(deviceList)},
                {"statistics", statisticsJson(statistics)},
                {"model", kModelText},
                {"limits", kLimitsText},
                {"moduleSource", at(network, "source")},
                {"inverterSource", inverterSources(plan)}};
    if (optimizerSettings) {
        const std::optional<double> investment = optimizerTotalCost(*optimizerSettings);
        // "modules" counts the distinct keys listed for the optimizer, whether or not a string
        // names them. An unknown total cost is written as null, which keeps it apart from a cost
        // of zero.
        result["optimizer"] = Json{{"model", kOptimizerModelText},
                                   {"manufacturer", at(*optimizerSettings, "manufacturer")},
                                   {"product", at(*optimizerSettings, "model")},
                                   {"source", at(*optimizerSettings, "source")},
                                   {"modules", plan.optimizerModules},
                                   {"investment", investment ? Json(*investment) : Json()}};
    }
    return result;
}

}  // namespace vantero
