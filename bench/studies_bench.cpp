// The planning studies on the example project: the storage-size comparison
// with eight priced sizes, the weather-year statistics over 12 and 30
// historical years, and a "calculate" job through the worker beside the same
// calculation called directly (the difference is the job's overhead); the
// layout variant searches and the joint search of layouts, inverters and
// storage sizes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>

#include "design/design_options.hpp"
#include "design/electrical_selection.hpp"
#include "design/product_checks.hpp"
#include "design/string_design.hpp"
#include "document/project_document.hpp"
#include "engine/energy/battery_size_comparison.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/energy/price_status.hpp"
#include "document/site_weather.hpp"
#include "engine/energy/roof_layout_alternatives.hpp"
#include "engine/energy/system_combination_search.hpp"
#include "engine/energy/weather_years.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "example_project.hpp"
#include "layout/layout_variant_search.hpp"
#include "layout/local_projection.hpp"
#include "layout/planner_layout.hpp"
#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"
#include "results/analysis_workspace.hpp"
#include "results/planning_job.hpp"
#include "weather_fixture.hpp"
#include "workspace/main_thread_dispatcher.hpp"
#include "workspace/planner_adoption.hpp"

namespace {

using namespace vantero;
using bench::exampleProject;
using bench::referenceData;

// The thread count is the benchmark's argument: 1 against 8 shows what the
// worker pool gains.
void limitThreads(const benchmark::State& state) {
    setCalculationThreadLimit(static_cast<std::size_t>(state.range(0)));
}

Json sizeOption(double capacity, double power, double cost) {
    return Json{{"capacity", capacity}, {"power", power}, {"cost", cost}, {"replacementCost", 0}};
}

void CompareEightPricedSizes(benchmark::State& state) {
    limitThreads(state);
    Json input = Json::object();
    input["data"] = *referenceData();
    input["project"] = exampleProject();
    input["options"] = Json::array({sizeOption(0, 0, 0), sizeOption(3, 1.5, 2900), sizeOption(5, 2.5, 4200),
                                    sizeOption(7.5, 3.5, 5600), sizeOption(10, 5, 7000), sizeOption(12.5, 5, 8300),
                                    sizeOption(15, 6, 9500), sizeOption(20, 8, 12100)});
    for (auto _ : state) {
        state.PauseTiming();
        Json copy = input;  // the worker's own input
        state.ResumeTiming();
        Json result = compareBatterySizes(std::move(copy), nullptr);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(CompareEightPricedSizes)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// Energy-only runs of the example project moved to the set's site, one per
// year of the first `years` of the set.
void analyzeWeatherYearsOfSet(benchmark::State& state, std::size_t years) {
    limitThreads(state);
    Json project = exampleProject();
    Json set = bench::thirtyYears();
    set["years"].erase(set["years"].begin() + static_cast<std::ptrdiff_t>(years), set["years"].end());
    project["location"]["lat"] = 51.0;
    project["location"]["lon"] = 10.0;
    project["location"]["weather"] = set["years"][0];
    Json months = Json::array();
    for (double month : monthlyGhiFromWeather(set["years"][0])) months.push_back(month);
    project["location"]["ghiMonthly"] = std::move(months);
    project["location"]["weatherYears"] = set;
    project["schemaVersion"] = 20;
    confirmPriceReview(project);
    const CalculationEngine engine(referenceData());
    const Json result = calculateEnergyBalance(engine, project);
    for (auto _ : state) {
        Json analysis = analyzeWeatherYears(engine, project, result);
        benchmark::DoNotOptimize(analysis);
    }
}

void AnalyzeThirtyWeatherYears(benchmark::State& state) { analyzeWeatherYearsOfSet(state, 30); }
BENCHMARK(AnalyzeThirtyWeatherYears)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void AnalyzeTwelveWeatherYears(benchmark::State& state) { analyzeWeatherYearsOfSet(state, 12); }
BENCHMARK(AnalyzeTwelveWeatherYears)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void CalculateDirectly(benchmark::State& state) {
    const Json project = exampleProject();
    for (auto _ : state) {
        Json result = calculateProject(referenceData(), project);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(CalculateDirectly)->Unit(benchmark::kMillisecond);

// The input is copied in by the caller as a screen does; the answer is
// waited for on the manual main-thread queue.
void CalculateThroughPlanningJob(benchmark::State& state) {
    const Json input = Json{{"data", *referenceData()}, {"project", exampleProject()}};
    auto dispatcher = std::make_shared<ManualDispatcher>();
    for (auto _ : state) {
        BackgroundJob job;
        std::optional<Json> answer;
        runPlanningJob(job, dispatcher, "calculate", input, [&](Json r) { answer = std::move(r); },
                       [](std::exception_ptr error) { std::rethrow_exception(error); });
        dispatcher->runUntil([&] { return answer.has_value() && job.workerEnded(); });
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(CalculateThroughPlanningJob)->Unit(benchmark::kMillisecond);

// ---- layout variant searches ------------------------------------------------

// A rectangle of local (east, north) metres around the example's site.
Json localRectangle(double x0, double y0, double x1, double y1) {
    const LocalProjection projection = initLocalProjection({52.52, 13.405});
    Json polygon = Json::array();
    for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}}) {
        const LatLng p = projection.toLatLng({x, y});
        polygon.push_back(Json::array({p.lat, p.lng}));
    }
    return polygon;
}

Json layoutPlanner(const std::string& orientation) {
    Json planner = parseJson(R"({"version": 1, "spec": {"w": 1.134, "h": 1.762, "wp": 400},
        "margin": 0.3, "gap": 0.02, "layoutReady": false, "center": null, "address": null,
        "roofs": [], "obstacles": [], "layoutVersion": 2})");
    planner["orientation"] = orientation;
    return planner;
}

Json pitchedRoof(const std::string& id, double x0, double width, double depth, double azimuth) {
    const double c = std::cos(35.0 * 3.141592653589793 / 180.0);
    return Json{{"id", id}, {"name", "Dach " + id}, {"polygon", localRectangle(x0, 0, x0 + width, depth * c)},
                {"tilt", 35}, {"azimuth", azimuth}, {"mounting", "pitched"}};
}

// Main roof, garage and dormer-free rear face: about 60 modules in all.
Json threeRoofHouse() {
    Json planner = layoutPlanner("portrait");
    planner["roofs"].push_back(pitchedRoof("s", 0, 11, 7, 0));
    planner["roofs"].push_back(pitchedRoof("w", 14, 6, 5, 90));
    planner["roofs"].push_back(pitchedRoof("o", 22, 5, 4, -90));
    return planner;
}

void GenerateRoofAlternativesThreeRoofs(benchmark::State& state) {
    limitThreads(state);
    const Json planner = threeRoofHouse();
    std::size_t count = 0;
    for (auto _ : state) {
        Json alternatives = generateRoofLayoutAlternatives(planner);
        count = alternatives.size();
        benchmark::DoNotOptimize(alternatives);
    }
    state.counters["alternatives"] = static_cast<double>(count);
}
BENCHMARK(GenerateRoofAlternativesThreeRoofs)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The general search without costs: every alternative adopted and
// calculated energy-only for the main scenario.
void GeneralLayoutSearchWithoutCosts(benchmark::State& state) {
    limitThreads(state);
    Json input = Json::object();
    input["project"] = exampleProject();
    input["data"] = *referenceData();
    input["planner"] = threeRoofHouse();
    double tested = 0;
    for (auto _ : state) {
        Json answer = searchTableLayoutVariants(input, nullptr);
        tested = readNumber(answer["tested"]);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["tested"] = tested;
}
BENCHMARK(GeneralLayoutSearchWithoutCosts)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// 24 table configurations (two mountings, two orientations, three tilts,
// two table heights) on 1 ha with the 3D shading scene; progress after
// every variant. Rows 6 m apart keep every variant under the 1000 kWp one
// surface may hold.
void GroundTableSearchOneHectare(benchmark::State& state) {
    limitThreads(state);
    Json planner = layoutPlanner("auto");
    Json area = Json{{"id", "feld"}, {"name", "Feld"}, {"polygon", localRectangle(0, 0, 100, 100)}, {"tilt", 20},
                     {"azimuth", 0}, {"mounting", "ground"}, {"rowGap", 6.0}};
    area["table"] = Json{{"columns", 4}, {"rows", 2}, {"gap", 0.5}};
    planner["roofs"].push_back(area);
    // The example's figures with the ground records of a new ground project.
    Json project = exampleProject();
    const Json ground = ProjectDocumentService(referenceData(), project["installer"]).createProjectDocument("ground");
    for (const auto& [key, value] : ground.items()) {
        if (!project.contains(key)) project[key] = value;
    }
    project["system"]["installationType"] = "ground";
    project["system"]["inverterKw"] = 400.0;
    project["location"]["lat"] = 52.52;
    project["location"]["lon"] = 13.405;
    project["planner"] = planner;
    // Surveyed site evidence, reviewed last; the table variants keep the
    // area's name and outline, so the stamps stay current in every copy.
    Json& site = project["groundSite"];
    if (!site.is_object()) site = defaultGroundSiteEvidence();
    site["sourceKind"] = "survey";
    site["source"] = "Vermessung 2025";
    site["sourceDate"] = "2025-04-01";
    site["useReference"] = "Pachtvertrag";
    site["gridReference"] = "Netzauskunft 12";
    for (const char* kind : {"boundary", "use", "grid"}) {
        site[std::string(kind) + "Review"] = computeGroundEvidenceStamp(project, kind);
    }
    Json input = Json::object();
    input["project"] = project;
    input["data"] = *referenceData();
    input["planner"] = planner;
    input["groundTables"] = Json{{"roofIndex", 0}, {"mounting", "both"}, {"tilts", Json::array({15, 20, 25})},
                                 {"rows", Json::array({2, 3})}, {"rowGaps", Json::array({6.0})}, {"columns", 4},
                                 {"tableGap", 0.5}};
    double steps = 0;
    double tested = 0;
    for (auto _ : state) {
        Json answer = searchTableLayoutVariants(input, [&](const Json&) { ++steps; });
        tested = readNumber(answer["tested"]);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["tested"] = tested;
    state.counters["progressSteps"] = steps;
}
BENCHMARK(GroundTableSearchOneHectare)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

// ---- joint search of layout variants, inverters and storage sizes ---------

Json releasedArticle(Json article) {
    article["release"] = {{"status", "released"}, {"reviewer", "A. Prüfer"}, {"reviewedAt", "2026-03-01"},
                          {"documentVersion", "Rev. 3"}, {"reason", ""}, {"revision", 1},
                          {"fingerprint", fingerprintProduct(article)}};
    return article;
}

Json sampleModule() {
    return releasedArticle(parseJson(R"({
      "id": "mod-400", "sku": "SW-400", "name": "Sonnwerk 400", "unit": "Stück", "notes": "",
      "category": "module", "manufacturer": "Sonnwerk", "price": 120.5,
      "electrical": {"type": "module", "source": "Datenblatt Rev. 3", "checkedAt": "2026-01-10",
        "reviewed": true, "wp": 400, "width": 1.134, "height": 1.762, "voc": 48.0, "vmp": 40.0,
        "isc": 10.8, "imp": 10.0, "maxSeriesFuse": 20, "maxReverseCurrent": 0, "betaVoc": -0.26,
        "betaVmp": -0.3, "alphaIsc": 0.05, "maxSystemVoltage": 1500}})"));
}

// A 10 kW hybrid inverter with two trackers, under its own id.
Json sampleInverter(const std::string& id) {
    Json article = parseJson(R"({
      "sku": "HX-10", "unit": "Stück", "notes": "",
      "category": "inverter", "manufacturer": "Wandel", "price": 2400,
      "electrical": {"type": "inverter", "source": "Datenblatt 2025-11", "checkedAt": "2026-02-01",
        "reviewed": true, "acKw": 10.0, "maxPvKw": 15.0, "maxDcVoltage": 1000, "startVoltage": 150,
        "phases": 3, "hybrid": true,
        "trackers": [
          {"minV": 150, "maxV": 950, "maxI": 16, "maxIsc": 22, "inputI": 16, "inputIsc": 22, "inputs": 1, "maxPvKw": 7.5},
          {"minV": 150, "maxV": 950, "maxI": 16, "maxIsc": 22, "inputI": 16, "inputIsc": 22, "inputs": 2, "maxPvKw": 7.5}]}})");
    article["id"] = id;
    article["name"] = "Gerät " + id;
    return releasedArticle(std::move(article));
}

// The example with one south roof of the given width laid out, adopted and
// wired by the string design with the catalog's first inverter. The roof
// stays centred on one spot: the variants must share their site.
Json wiredHouse(double width, const Json& catalog) {
    Json planner = layoutPlanner("portrait");
    planner["roofs"].push_back(pitchedRoof("dach", -width / 2, width, 6, 0));
    planner = recomputePlannerLayout(std::move(planner));
    Json project = prepareAdoptedProject(exampleProject(), planner, PlannerAdoption{},
                                         FieldEditContext{*referenceData(), catalog});
    const Json& products = catalog["products"];
    const Json design = designStringsAndInverters(project, products[0], Json::array({products[1]}),
                                                  defaultDesignOptions(), catalog);
    project = applyStringDesignProposal(project, design, design["matches"][0], catalog);
    confirmPriceReview(project);
    return project;
}

// Two layout variants × (the entry's own inverter and three others) ×
// (the entry's own storage and five sizes) = 48 combinations.
void JointSearchFortyEightCombinations(benchmark::State& state) {
    limitThreads(state);
    Json catalog = Json{{"products", Json::array({sampleModule(), sampleInverter("inv-10")})}};
    Json settings = defaultOptimizationJob();
    settings["confirmed"] = true;
    settings["source"] = "Angebot Elektro Muster 2026";
    for (const char* id : {"inv-a", "inv-b", "inv-c"}) {
        catalog["products"].push_back(sampleInverter(id));
        settings["inverters"].push_back(
            Json{{"id", id}, {"costDelta", 500}, {"replacementCost", 1500}, {"source", "Angebot"}});
    }
    for (double capacity : {3.0, 5.0, 7.5, 10.0, 15.0}) {
        settings["storage"].push_back(
            Json{{"capacity", capacity}, {"power", capacity / 2}, {"cost", 1000 * capacity}, {"replacementCost", 0}});
    }
    Json input = Json::object();
    input["settings"] = settings;
    input["data"] = *referenceData();
    input["catalog"] = catalog;
    input["entries"] = Json::array({Json{{"id", "v1"}, {"name", "Schmal"}, {"project", wiredHouse(8, catalog)}},
                                    Json{{"id", "v2"}, {"name", "Breit"}, {"project", wiredHouse(11, catalog)}}});
    double rows = 0;
    double rejected = 0;
    for (auto _ : state) {
        Json result = searchSystemCombinations(input);
        rows = static_cast<double>(result["rows"].size());
        rejected = static_cast<double>(result["rejected"].size());
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = rows;
    state.counters["rejected"] = rejected;
}
BENCHMARK(JointSearchFortyEightCombinations)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

