// The whole customer report built and saved from a calculation result:
// the detailed and the short report of the first presentation example,
// and a detailed report of 20 roofs of about 230 modules each (targets:
// detailed under 1 s, 20 surfaces under 3 s, short under 400 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "asset_file.hpp"
#include "document/project_document.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/energy_balance.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/local_projection.hpp"
#include "layout/planner_layout.hpp"
#include "layout/roof_face.hpp"
#include "presentation/example_projects.hpp"
#include "reports/customer_report.hpp"
#include "workspace/reference_data.hpp"

using namespace vantero;

namespace {

const Json& referenceData() {
    static const Json data = loadReferenceData(assetsDirectory());
    return data;
}

Json exampleResult() {
    static const Json result = runExampleCalculation(Json::object({{"data", referenceData()}, {"index", 0}}))[0];
    return result;
}

// The example with 20 roofs of 30 m × 17 m in a grid, laid out, adopted
// and calculated.
Json twentyRoofResult() {
    static const Json result = [] {
        Json project = buildExampleProject(referenceData(), 0);
        Json planner = project["planner"];
        const LocalProjection projection = initLocalProjection({51.2, 7.1});
        Json roofs = Json::array();
        for (int i = 0; i < 20; ++i) {
            const double east = (i % 5) * 40.0, north = (i / 5) * 30.0;
            Json points = Json::array();
            for (const LocalPoint p : {LocalPoint{east, north}, LocalPoint{east + 30, north},
                                       LocalPoint{east + 30, north + 17}, LocalPoint{east, north + 17}}) {
                const LatLng ll = projection.toLatLng(p);
                points.push_back(Json::array({ll.lat, ll.lng}));
            }
            RoofFaceOptions options;
            options.name = "Dach " + std::to_string(i + 1);
            options.tilt = Json(30);
            options.azimuth = Json(0);
            options.mounting = "pitched";
            roofs.push_back(newRoofFace(points, options));
        }
        planner["roofs"] = roofs;
        project = adoptLayoutIntoProject(project, recomputePlannerLayout(planner));
        // Above 100 kWp the feed-in rate is set by hand.
        project["economics"]["manualTariffEnabled"] = true;
        project["economics"]["feedInTariffManual"] = 6.5;
        const CalculationEngine engine(referenceData());
        return calculateEnergyBalance(engine, project);
    }();
    return result;
}

void buildReport(benchmark::State& state, const Json& result, bool compact) {
    const std::string regular = bench::readAssetFile("fonts/NotoSans-Regular.ttf");
    const std::string bold = bench::readAssetFile("fonts/NotoSans-Bold.ttf");
    for (auto _ : state) {
        ReportContextOptions options;
        options.compact = compact;
        options.installer = jsonAt(jsonAt(result, "project"), "installer");
        ReportContext context = initReportContext(result, regular, bold, options);
        benchmark::DoNotOptimize(buildCustomerReportDocument(context));
    }
}

void BM_DetailedReport(benchmark::State& state) { buildReport(state, exampleResult(), false); }
void BM_DetailedReportTwentyRoofs(benchmark::State& state) { buildReport(state, twentyRoofResult(), false); }
void BM_ShortReport(benchmark::State& state) { buildReport(state, exampleResult(), true); }

}  // namespace

BENCHMARK(BM_DetailedReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailedReportTwentyRoofs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortReport)->Unit(benchmark::kMillisecond);
