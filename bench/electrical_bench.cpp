// The cell-level electrical model: one diode solve, a uniform module curve,
// a 144-half-cell module with one shaded cell, an optimizer output curve, a
// year of a lightly shaded rooftop (20 strings of 15 modules on two
// inverters) on 1 and on 8 threads of the worker pool (the argument) and a
// year of the device dispatch with three inverters. One core unless stated.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tests/engine/electrical/cell_network_fixture.hpp"
#include "engine/electrical/electrical_yield.hpp"
#include "engine/electrical/module_curve.hpp"
#include "engine/electrical/optimizer_curve.hpp"
#include "engine/energy/device_dispatch.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "engine/irradiance/weather_synthesis.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/local_projection.hpp"
#include "layout/planner_layout.hpp"

namespace {

using namespace vantero;

// The latitude has a name because the weather synthesis takes it as well. The longitude 7.1 is
// written out again in yearWeather, so moving the site means changing both places.
constexpr double kLat = 51.2;
const LatLng kSite{kLat, 7.1};

using testing_support::cellNetwork;

// The reference module's parameters, as the cell networks carry them.
const Json& reference() {
    // The function-local static keeps its own copy, so the returned reference stays valid for the
    // whole run and the network is built once.
    static const Json r = cellNetwork()["reference"];
    return r;
}

void DiodeVoltageAtCurrent(benchmark::State& state) {
    // The cell parameters are derived once before the loop, so the timing covers the voltage solve
    // and not the JSON reading.
    const DiodeCellState s = diodeCellParameters(reference(), 800.0, 45.0);
    double current = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(diodeVoltageAtCurrent(s, current));
        // The current walks from 0 in steps of 0.37 and starts over after the first value above
        // 7.0. 18 steps give 6.66, the 19th gives 7.03, which is still solved, and then 0 follows,
        // so 20 operating points take turns instead of one being timed repeatedly.
        current = current > 7.0 ? 0.0 : current + 0.37;
    }
}
BENCHMARK(DiodeVoltageAtCurrent);

void UniformModuleCurve(benchmark::State& state) {
    const ModuleCellModel model = readModuleCellModel(cellNetwork(1));
    // All 60 entries are equal, which makes this the unshaded counterpart to the half-cell case
    // below.
    const std::vector<double> cells(60, 800.0);
    for (auto _ : state) benchmark::DoNotOptimize(moduleCurve(model, cells, 45.0));
}
BENCHMARK(UniformModuleCurve)->Unit(benchmark::kMicrosecond);

void HalfCellModuleOneShadedCell(benchmark::State& state) {
    // The last two arguments multiply to 144, the length of the cell vector below; change them
    // together.
    const ModuleCellModel model = readModuleCellModel(cellNetwork(2, 300.0, 24, 6));
    std::vector<double> cells(144, 800.0);
    // One cell drops to 15 percent of the others (120 of 800) while the remaining 143 keep 800, so
    // the module no longer has uniform cells.
    cells[17] = 120.0;
    for (auto _ : state) benchmark::DoNotOptimize(moduleCurve(model, cells, 45.0));
}
BENCHMARK(HalfCellModuleOneShadedCell)->Unit(benchmark::kMicrosecond);

void OptimizerOutputCurve(benchmark::State& state) {
    const ModuleCellModel model = readModuleCellModel(cellNetwork(2, 300.0, 24, 6));
    std::vector<double> cells(144, 800.0);
    cells[17] = 120.0;
    // The shaded module curve is solved once up front and reused, so the loop times only the step
    // from module curve to optimizer output.
    const IvCurvePtr module = moduleCurve(model, cells, 45.0);
    OptimizerLimits limits;
    limits.efficiency = 0.985;
    limits.inputMinV = 8.0;
    limits.inputMaxV = 60.0;
    limits.inputMaxI = 15.0;
    limits.inputMaxW = 450.0;
    limits.outputMaxI = 15.0;
    limits.outputMaxV = 60.0;
    for (auto _ : state) benchmark::DoNotOptimize(optimizerOutputCurve(*module, limits));
}
BENCHMARK(OptimizerOutputCurve)->Unit(benchmark::kMicrosecond);

// The design checks answer as for an adopted, current design.
Json oneSurface(const Json& project, const Json&) {
    // Indices are gathered in string order without removing duplicates, so the count is the number
    // of wired modules. A module that belongs to no string does not appear in the surface.
    Json indices = Json::array();
    const Json& strings = project["electrical"]["selected"]["strings"];
    for (const Json& s : strings)
        for (const Json& m : s["moduleIndices"]) indices.push_back(m);
    return Json::array({{{"name", "Süddach"}, {"roofIndex", 0}, {"azimuth", 0.0}, {"tilt", 30},
                         {"moduleIndices", indices}, {"count", indices.size()}}});
}

// The callbacks are given by position, so their order has to follow the member order of
// ElectricalDesignChecks. The fingerprint callback returns "fp-" plus the article id: mod-1
// becomes fp-mod-1, the same text that rooftop stores as moduleFingerprint. Changing one side
// alone would break that match.
const ElectricalDesignChecks& acceptingChecks() {
    static const ElectricalDesignChecks checks{
        [](const Json&) { return true; },
        [](const Json& p, const Json&, const Json&, const Json&, bool) { return p; },
        [](const Json&, const Json&, const Json&, const Json&) { return Json(); },
        [](const Json&, const Json&, const Json&, const Json&) { return std::string(); },
        [](const Json& article) { return article["electrical"]; },
        [](const Json& article) { return "fp-" + article["id"].get<std::string>(); },
        &oneSurface,
        [](const Json&, const Json&, const Json&, double, double) {},
        [](const Json&) { return 400.0; },
    };
    return checks;
}

// 25 × 12 portrait modules (300) on a south roof, 6 m up, with a chimney
// 1.5 m above the eave in front of it (light shading in the low sun), wired
// into strings of 15 on two inverters of two trackers with five inputs each.
Json rooftop() {
    const LocalProjection site = initLocalProjection(kSite);
    // Turns metres relative to the site into the [lat, lng] pairs that the roof and obstacle
    // polygons hold.
    const auto geo = [&](double x, double y) {
        const LatLng p = site.toLatLng({x, y});
        return Json::array({p.lat, p.lng});
    };
    // The polygon is a plan view, so the 23 m slope is shortened by the cosine of the 30 degree
    // tilt to about 19.92 m. On the slope, 12 rows need 12 × 1.762 + 11 × 0.02 + 2 × 0.3 = 21.96
    // m; across, 25 columns need 29.43 m of the 30 m. A 13th row or a 26th column would not fit,
    // so changes to size, gap or margin can change the module count.
    const double depth = 23.0 * std::cos(30.0 * 3.14159265358979323846 / 180.0);
    Json planner = parseJson(R"({"version": 1, "spec": {"w": 1.134, "h": 1.762, "wp": 400}, "margin": 0.3,
        "gap": 0.02, "layoutReady": false, "center": null, "address": null, "layoutVersion": 1,
        "orientation": "portrait", "shadingEnabled": true, "roofs": [], "obstacles": []})");
    Json roof = {{"id", "a"},  {"name", "Süddach"}, {"tilt", 30},       {"azimuth", 0},
                 {"mounting", "pitched"}, {"baseHeightM", 6.0}};
    roof["polygon"] = Json::array({geo(0, 0), geo(30.0, 0), geo(30.0, depth), geo(0, depth)});
    planner["roofs"].push_back(roof);
    planner["obstacles"].push_back(
        {{"polygon", Json::array({geo(14, -1.2), geo(14.6, -1.2), geo(14.6, -0.6), geo(14, -0.6)})},
         {"heightM", 7.5},
         {"baseHeightM", 0.0}});
    const Json laid = recomputePlannerLayout(planner);
    // The count is read back from the layout, so the string loop below follows what was really
    // placed.
    const auto count = static_cast<std::size_t>(readNumber(laid["roofs"][0]["result"]["count"]));

    Json project = {{"kind", "solkit.project"},
                    {"schemaVersion", 25},
                    {"location", {{"lat", kSite.lat}, {"lon", kSite.lng}, {"weather", {{"timeBasis", "UTC"}}}}},
                    {"system", {{"installationType", "rooftop"}, {"surfaces", Json::array()}}},
                    {"planner", planner},
                    {"roof", nullptr}};
    // Adoption returns a new project value. The battery, the yield record and the electrical
    // design are set on that result afterwards.
    project = adoptLayoutIntoProject(project, laid);
    project["battery"] = {{"enabled", false}};
    project["system"]["specificYieldOverride"] = 0;
    // The ids mod-1 and inv-1 appear again in the electrical section below, and the fingerprints
    // have the form that acceptingChecks produces.
    Json yield = parseJson(R"({
        "version": 1, "enabled": true, "confirmed": true, "moduleId": "mod-1", "inverterId": "inv-1",
        "moduleFingerprint": "fp-mod-1", "inverterFingerprint": "fp-inv-1",
        "inverter": {"version": 1, "source": "OND-Datei", "standbyW": 2.0, "startupW": 20.0,
          "curves": [{"voltage": 600.0, "points": [[0.0, 0.0], [1000.0, 0.95], [10000.0, 0.975]]}]},
        "u0": 25.0, "u1": 6.84, "deltaT": 3.0, "thermalSource": "Faiman-Werte", "residualLoss": 0.01,
        "lossSource": "Kabelberechnung", "stringResistance": {}, "batteryDevice": 0, "batteryVoltage": null,
        "parkEquipment": [], "parkModule": null})");
    yield["module"] = cellNetwork(1);
    Json strings = Json::array();
    // Each pass wires the next 15 modules, and std::min shortens the last string if the count is
    // no multiple of 15. With 300 modules s runs from 0 to 19; s = 17 gives S18 on device 1,
    // tracker 1, with modules 255 to 269. More than 300 modules would yield a device 2, beyond the
    // two units declared below.
    for (std::size_t first = 0, s = 0; first < count; first += 15, ++s) {
        Json indices = Json::array();
        for (std::size_t m = first; m < std::min(count, first + 15); ++m) indices.push_back(m);
        const std::string id = std::to_string(s + 1).insert(0, 1, 'S');
        strings.push_back({{"id", id}, {"device", s / 10}, {"tracker", (s % 10) / 5}, {"group", 0},
                           {"roofIndex", 0}, {"moduleIndices", indices}});
        // The resistance is stored under the string's own id, so it has to be written in the same
        // pass that creates the id.
        yield["stringResistance"][id] = 0.3;
    }
    // The assignment copies the record, so it has to come after the loop has filled in the
    // resistances.
    project["system"]["electricalYield"] = yield;
    project["electrical"] = parseJson(R"({"fingerprint": "{}", "options": {"minCellTemp": -10},
        "loadLimitAccepted": false, "module": {"id": "mod-1", "electrical": {"wp": 400, "width": 1.134, "height": 1.762}},
        "selected": {"units": 2, "acKw": 50, "inverter": {"id": "inv-1", "electrical": {"acKw": 25,
          "maxDcVoltage": 1000, "startVoltage": 120,
          "trackers": [{"inputs": 5, "minV": 160, "maxV": 850, "maxI": 80, "inputI": 16},
                       {"inputs": 5, "minV": 160, "maxV": 850, "maxI": 80, "inputI": 16}]}}}})");
    // The strings are added after the parse because that assignment replaces the whole electrical
    // section.
    project["electrical"]["selected"]["strings"] = strings;
    return project;
}

HourlyWeather yearWeather() {
    HourlyWeather w = synthesizeHourlyWeather(parseJson("[20,35,76,121,153,160,159,136,92,55,24,15]"),
                                              buildDayCalendar(2026, false), kLat, 7.1);
    // Temperature and wind are held constant over 365 × 24 = 8760 hours, which matches the 2026
    // calendar, a year without a leap day.
    w.temperature.assign(8760, 12.0);
    w.wind.assign(8760, 2.5);
    return w;
}

void ElectricalYieldRooftopYear(benchmark::State& state) {
    const Json project = rooftop();
    const HourlyWeather weather = yearWeather();
    const CalculationEngine engine(parseJson(R"({"defaults":{"moduleFactor":0.95}})"));
    // The benchmark argument, 1 or 8, becomes the thread limit. Project, weather and engine are
    // built outside the timed loop.
    setCalculationThreadLimit(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(computeElectricalYield(project, engine, weather, Json(), acceptingChecks()));
    // Puts the limit back to 0 so that the value set for this run does not stay in force for the
    // benchmarks after it.
    setCalculationThreadLimit(0);
    state.counters["strings"] = static_cast<double>(project["electrical"]["selected"]["strings"].size());
}
// One iteration is fixed for each thread count, so each reported time is a single sample and not
// an average.
BENCHMARK(ElectricalYieldRooftopYear)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

void DeviceStorageDispatchYear(benchmark::State& state) {
    Json devices = Json::array();
    for (int d = 0; d < 3; ++d) {
        Json dc = Json::array();
        Json voltage = Json::array();
        for (int h = 0; h < 8760; ++h) {
            // A half sine between 6 and 18 o'clock, cut off at zero for the night. At 9 o'clock it
            // is 0.707, which gives a dc value of 2.83; at noon it reaches 1, which gives 4.0,
            // below the 5.0 of acKw.
            const double daylight = std::max(0.0, std::sin((h % 24 - 6) * 3.14159265358979323846 / 12.0));
            dc.push_back(4.0 * daylight);
            // The voltage is either 580 or 0, tied to daylight, so night hours carry neither power
            // nor voltage.
            voltage.push_back(daylight > 0.0 ? 580.0 : 0.0);
        }
        devices.push_back({{"dc", dc}, {"voltage", voltage}, {"acKw", 5.0}});
    }
    const Json result = {{"devices", devices}};
    // The dc voltage of 580 lies between the two efficiency curves at 400 and 800, while the
    // battery voltage of 400 falls exactly on the lower one.
    const Json settings = parseJson(R"({"batteryDevice": 2, "batteryVoltage": 400.0, "inverter": {"startupW": 20,
        "standbyW": 3, "curves": [{"voltage": 400, "points": [[0, 0.0], [500, 0.94], [5000, 0.97]]},
                                  {"voltage": 800, "points": [[0, 0.0], [500, 0.95], [5000, 0.975]]}]}})");
    std::vector<double> load(8760);
    // The comparison counts as 0 or 1, so the load is 1.0 in the hours 17 to 22 inclusive and 0.4
    // in the others.
    for (std::size_t h = 0; h < 8760; ++h) load[h] = 0.4 + 0.6 * ((h % 24) >= 17 && (h % 24) <= 22);
    const std::optional<DispatchStorage> storage = DispatchStorage{10.0, 5.0, 0.9};
    const std::optional<DispatchRules> rules = DispatchRules{4.0, 1.0, 25.0, false, 0.0, 0.0};
    const std::vector<double> prices(8760, 30.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            simulateDeviceStorageDispatch(result, settings, load, storage, rules, false, 0.98, 0.0, 2.0, prices));
}
BENCHMARK(DeviceStorageDispatchYear)->Unit(benchmark::kMillisecond);

}  // namespace
