// The electrician plan PDF built and saved on one core: a rooftop plant
// with shared supply of 12 units in the full profile, and a four-station
// park.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/park_sheet_fixtures.hpp"
#include "../tests/support/rooftop_sheet_projects.hpp"
#include "asset_file.hpp"
#include "reports/electrician_plan_pdf.hpp"
#include "reports/report_theme.hpp"

using namespace vantero;

namespace {

const ExportFonts& fonts() {
    static const ExportFonts f{bench::readAssetFile("fonts/NotoSans-Regular.ttf"),
                               bench::readAssetFile("fonts/NotoSans-Bold.ttf")};
    return f;
}

void runPlan(benchmark::State& state, const Json& project) {
    std::size_t pages = 0, bytes = 0;
    for (auto _ : state) {
        DocumentInfo info;
        info.title = "Einpoliger Schaltplan - Netzbetreiber";
        PdfDocument document(buildReportTheme(fonts().regular, fonts().bold), info);
        buildElectricianPlanPdf(document, project, fonts(), "full", "auto");
        const std::string pdf = savePdfDocument(document);
        pages = document.pages().size();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["kB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_ElectricianPlanSharedSupply12Units(benchmark::State& state) {
    Json project = rooftop_sheet_projects::fixtureProject("rooftop-lv-open");
    project["ggv"] = rooftop_sheet_projects::ggvSection(12);
    project["meta"] = Json::object({{"customerName", "WEG Lindenweg"}, {"projectNo", "2027-017"}});
    runPlan(state, project);
}
BENCHMARK(BM_ElectricianPlanSharedSupply12Units)->Unit(benchmark::kMillisecond);

void BM_ElectricianPlanFourStationPark(benchmark::State& state) {
    runPlan(state, park_sheet_fixtures::fourStationMarketPark());
}
BENCHMARK(BM_ElectricianPlanFourStationPark)->Unit(benchmark::kMillisecond);

}  // namespace
