// The site documents built and saved on one core: the installation report
// of a 20-surface rooftop project with the electrician plan in scope, and
// the electrical pre-planning of a four-station park with its three studies.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/reports/adopted_layout_fixture.hpp"
#include "../tests/support/park_sheet_fixtures.hpp"
#include "asset_file.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "exports/document_builders.hpp"
#include "parks/electrical_studies.hpp"

using namespace vantero;

namespace {

// Reads both fonts on the first call and keeps them until the process ends; the two benchmarks
// share the one copy, so callers get a const reference.
const ExportFonts& fonts() {
    static const ExportFonts f{bench::readAssetFile("fonts/NotoSans-Regular.ttf"),
                               bench::readAssetFile("fonts/NotoSans-Bold.ttf")};
    return f;
}

// 20 roofs of 10 × 6 m side by side, adopted, with the plan selected.
Json twentySurfaceProject() {
    Json planner = test::basePlanner(2, "portrait");
    for (int i = 0; i < 20; ++i) {
        std::string id = "r";
        id += std::to_string(i);
        // The offset of 14 m leaves 4 m between roofs 10 m wide; the last one, r19, starts at 266
        // m. The ids must differ, as they tell the roofs apart.
        planner["roofs"].push_back(test::southRoof(id, 10, 6, "pitched", 30, i * 14.0, 0));
    }
    Json project = testing_support::adoptPlanner(planner);
    // Set on the project that adoptPlanner returns, since installer, project number and plan are
    // not part of the planner.
    project["installer"] = Json::object({{"name", "Sonnenbau GmbH"}});
    project["meta"]["projectNo"] = "2027-020";
    project["electricalDesign"] = defaultElectricalDesign();
    project["electricalDesign"]["enabled"] = true;
    return project;
}

Json parkWithStudies() {
    Json project = park_sheet_fixtures::fourStationMarketPark();
    Json design = defaultElectricalDesign();
    // The defaults come first and the park's own entries overwrite them key by key. A nested
    // object is replaced as a whole, not merged, so defaults inside it are lost.
    for (const auto& [key, value] : project["electricalDesign"].items()) design[key] = value;
    project["electricalDesign"] = design;
    // Reads its settings from the project, so the completed design must be stored there first.
    project["electricalDesign"]["singleLine"] = readSingleLineSettings(project);
    project["installer"] = Json::object({{"name", "Sonnenbau GmbH"}});
    Json studies = defaultElectricalStudies();
    studies["network"]["source"] = "Lastfall Mittag";
    Json branches = Json::array();
    // The stations form a chain: s1 hangs on "grid", s2 on s1, s3 on s2 and s4 on s3. For s = 1
    // the computed parent "s0" is discarded. Each branch has pKw -900, together -3600.
    for (int s = 1; s <= 4; ++s) {
        std::string id = "s";
        id += std::to_string(s);
        std::string parent = "s";
        parent += std::to_string(s - 1);
        branches.push_back(Json::object({{"id", id}, {"parent", s == 1 ? std::string("grid") : parent},
                                         {"kv", 20.0}, {"rOhm", 0.4}, {"xOhm", 0.3}, {"pKw", -900.0},
                                         {"qKvar", 0.0}, {"source", "Datenblatt"}}));
    }
    // Both assignments copy, so the branches must be complete before they go into the studies, and
    // the studies before they go into the project.
    studies["network"]["branches"] = branches;
    project["electricalDesign"]["studies"] = studies;
    return project;
}

void BM_InstallationReportTwentySurfaces(benchmark::State& state) {
    const Json project = twentySurfaceProject();
    const Json catalog = Json::object({{"products", Json::array()}});
    // An empty issue list with matching zero counts, so the report is built without findings.
    const Json check = Json::object({{"issues", Json::array()}, {"errors", 0}, {"warnings", 0}});
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string pdf = buildInstallationReportPdf(project, catalog, check, true, fonts());
        bytes = pdf.size();
        // Marks the PDF as used, so the compiler cannot drop the build; the byte count is kept for
        // the counter after the loop.
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_InstallationReportTwentySurfaces)->Unit(benchmark::kMillisecond);

void BM_ElectricalPrePlanningFourStationPark(benchmark::State& state) {
    // Merging the design and setting up the studies happens here, outside the timed loop.
    const Json project = parkWithStudies();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string pdf = buildElectricalPrePlanningPdf(project, fonts());
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ElectricalPrePlanningFourStationPark)->Unit(benchmark::kMillisecond);

}  // namespace
