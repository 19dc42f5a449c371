// The save-time validation of the yield-model settings at their largest:
// 1000 string resistances, an optimizer on 5000 modules, twelve inverter
// curves of 200 points and a full uncertainty budget of 20 components.
#include <benchmark/benchmark.h>

#include <string>

#include "document/json.hpp"
#include "engine/electrical/device_profiles.hpp"
#include "engine/electrical/optimizer_settings.hpp"
#include "engine/electrical/yield_settings.hpp"
#include "engine/electrical/yield_uncertainty.hpp"

using namespace vantero;

namespace {

// Callers rely on each index giving a different text, because the results serve as object keys and
// ids.
std::string numbered(const char* prefix, int i) {
    std::string text(prefix);
    text += std::to_string(i);
    return text;
}

// Twelve curves at 200, 250 and so on up to 750 V, with the voltages rising and none repeated. The
// same object is measured alone in BM_InverterCurveLargest and embedded in the yield project, so
// the two timings cover equal curve data.
Json largestCurve() {
    Json curves = Json::array();
    for (int c = 0; c < 12; ++c) {
        Json points = Json::array();
        // The first value runs from 0 to 9950 in steps of 50 and the second from 0.9 to 0.9597
        // (199 * 0.0003 added), so both rise strictly and the second stays below 1.
        for (int i = 0; i < 200; ++i) points.push_back(Json::array({i * 50.0, 0.9 + i * 0.0003}));
        curves.push_back({{"voltage", 200.0 + c * 50.0}, {"points", std::move(points)}});
    }
    return {{"version", 1}, {"source", "OND"}, {"standbyW", 2.0}, {"startupW", 20.0}, {"curves", std::move(curves)}};
}

// The loops make 12 stages of 5 paths of 15 cells, which is 900 cells and fills the 30 by 30 grid
// stated below exactly. Change a loop bound and rows and columns have to follow, or the cell
// numbers no longer match the grid.
Json largestNetwork() {
    Json stages = Json::array();
    int cell = 0;
    for (int s = 0; s < 12; ++s) {
        Json stage = Json::array();
        for (int p = 0; p < 5; ++p) {
            Json path = Json::array();
            // The counter is declared outside all three loops and never restarts, so the numbers 0
            // to 899 each occur once. Stage 0 holds 0 to 74, its first path 0 to 14, and stage 1
            // begins at 75.
            for (int k = 0; k < 15; ++k) path.push_back(cell++);
            stage.push_back(std::move(path));
        }
        stages.push_back(std::move(stage));
    }
    return {{"version", 1},
            {"source", "Zellplan"},
            {"rows", 30},
            {"columns", 30},
            {"stages", std::move(stages)},
            {"reference",
             {{"il", 9.5}, {"io", 1e-10}, {"rsh", 500.0}, {"a", 1.6}, {"rs", 0.3}, {"alpha", 0.004}, {"bypass", 0.5}}}};
}

// Two benchmarks share this project: the full save check and the optimizer check. It has to be
// data the validators accept, since the timing loops catch nothing and an exception would end the
// run.
Json largestYieldProject() {
    Json resistances = Json::object();
    // Numbering from 1 gives WR1-M1-S1 to WR1-M1-S1000. A repeated key would overwrite its entry
    // and leave the object smaller than 1000.
    for (int i = 0; i < 1000; ++i) resistances[numbered("WR1-M1-S", i + 1)] = 0.25;
    Json keys = Json::array();
    for (int i = 0; i < 5000; ++i) {
        // The remainder and the quotient by 20 make a unique pair: 19 gives "19:0", 20 gives "0:1"
        // and 4999 gives "19:249".
        std::string key = std::to_string(i % 20);
        key += ':';
        key += std::to_string(i / 20);
        keys.push_back(std::move(key));
    }
    // The optimizer is neither enabled nor confirmed and its source texts are empty, so this is
    // draft data; the benchmarks that use it pass false to the validator.
    Json optimizer = {
        {"version", 1},           {"enabled", false},   {"confirmed", false}, {"mode", "buck"},
        {"manufacturer", "Tigo"}, {"model", "TS4"},     {"source", ""},       {"compatibilitySource", ""},
        {"priceSource", ""},      {"accessories", ""},  {"inverterId", ""},   {"moduleKeys", std::move(keys)},
        {"inputMaxV", 80.0},      {"efficiency", 0.99}, {"minString", 1},     {"maxString", 30}};
    Json yield = {{"version", 1},
                  {"enabled", false},
                  {"confirmed", false},
                  {"moduleId", "m"},
                  {"inverterId", "i"},
                  {"module", largestNetwork()},
                  {"inverter", largestCurve()},
                  {"u0", 25.0},
                  {"u1", 6.84},
                  {"deltaT", 3.0},
                  {"thermalSource", ""},
                  {"residualLoss", 0.0},
                  {"lossSource", ""},
                  {"stringResistance", std::move(resistances)},
                  {"batteryDevice", 0},
                  {"batteryVoltage", nullptr},
                  {"optimizer", std::move(optimizer)}};
    return {{"schemaVersion", 26}, {"system", {{"electricalYield", std::move(yield)}}}};
}

// Unlike the yield project this budget is enabled and confirmed with its sources filled in, as its
// benchmark passes true to the validator.
Json largestUncertaintyProject() {
    Json components = Json::array();
    Json correlations = Json::array();
    for (int i = 0; i < 20; ++i) {
        components.push_back({{"id", numbered("u", i)},
                              {"name", "Einfluss"},
                              {"kind", "persistent"},
                              {"sigmaPercent", 2.0},
                              {"source", "Gutachten"}});
    }
    // Starting k at i + 1 lists each pair once and never pairs a component with itself: 19 pairs
    // for u0, none for u19, 190 in all. The ids repeat the "u" prefix from above so that both ends
    // name an existing component. With 0.2 between all pairs the correlation matrix has the
    // eigenvalues 0.8 and 4.8, so it is positive definite.
    for (int i = 0; i < 20; ++i) {
        for (int k = i + 1; k < 20; ++k) {
            correlations.push_back(
                {{"a", numbered("u", i)}, {"b", numbered("u", k)}, {"rho", 0.2}, {"source", "Messreihe"}});
        }
    }
    return {{"schemaVersion", 26},
            {"yieldUncertainty",
             {{"version", 1},
              {"enabled", true},
              {"confirmed", true},
              {"basis", "longTerm"},
              {"source", "PVGIS"},
              {"normalizationFactor", 1.0},
              {"years", 10},
              {"annualCorrelation", 0.0},
              {"correlationSource", "belegt"},
              {"components", std::move(components)},
              {"correlations", std::move(correlations)}}}};
}

void BM_ElectricalYieldSettingsOnSave(benchmark::State& state) {
    // Built before the loop, so the cost of assembling the document stays out of the measured
    // time.
    const Json project = largestYieldProject();
    for (auto _ : state) {
        validateElectricalYieldSettings(project, false);
        // Makes the compiler assume that memory has been read and written here, so pending writes
        // are not optimized away between iterations.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ElectricalYieldSettingsOnSave)->Unit(benchmark::kMicrosecond);

void BM_YieldUncertaintyStrict(benchmark::State& state) {
    const Json project = largestUncertaintyProject();
    for (auto _ : state) {
        validateYieldUncertainty(project, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_YieldUncertaintyStrict)->Unit(benchmark::kMicrosecond);

// Takes the bare curve object without a project around it, which shows the share of the curve
// check apart from the rest of the save check.
void BM_InverterCurveLargest(benchmark::State& state) {
    const Json curve = largestCurve();
    for (auto _ : state) validateInverterCurve(curve);
}
BENCHMARK(BM_InverterCurveLargest)->Unit(benchmark::kMicrosecond);

void BM_ModuleCellNetworkLargest(benchmark::State& state) {
    const Json network = largestNetwork();
    for (auto _ : state) validateModuleCellNetwork(network);
}
BENCHMARK(BM_ModuleCellNetworkLargest)->Unit(benchmark::kMicrosecond);

// The validator receives the whole project, not just the optimizer block, so the input is the same
// document as in BM_ElectricalYieldSettingsOnSave.
void BM_OptimizerSettingsOnSave(benchmark::State& state) {
    const Json project = largestYieldProject();
    for (auto _ : state) validateYieldOptimizerSettings(project, false);
}
BENCHMARK(BM_OptimizerSettingsOnSave)->Unit(benchmark::kMicrosecond);

}  // namespace
