// The electrician plan PDF built and saved on one core: a rooftop plant
// with shared supply of 12 units in the full profile, and a four-station
// park.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/park_sheet_fixtures.hpp"
#include "../tests/support/single_line_fixtures.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "asset_file.hpp"
#include "reports/electrician_plan_pdf.hpp"
#include "reports/report_theme.hpp"

using namespace vantero;

namespace {

const ExportFonts& fonts() {
    // Both font files are read on the first call and kept for the process. Later documents reuse
    // the same bytes by reference.
    static const ExportFonts f{bench::readAssetFile("fonts/NotoSans-Regular.ttf"),
                               bench::readAssetFile("fonts/NotoSans-Bold.ttf")};
    return f;
}

// Shared driver for both plans. Each iteration makes a new theme and document, because the builder
// fills the document it is given, and saving is part of the measured time.
void runPlan(benchmark::State& state, const Json& project) {
    std::size_t pages = 0, bytes = 0;
    for (auto _ : state) {
        DocumentInfo info;
        info.title = "Einpoliger Schaltplan - Netzbetreiber";
        PdfDocument document(buildReportTheme(fonts().regular, fonts().bold), info);
        buildElectricianPlanPdf(document, project, fonts(), "full", "auto");
        const std::string pdf = savePdfDocument(document);
        // Page count and size are overwritten in each iteration, so the counters show the last
        // document. The project does not change between iterations.
        pages = document.pages().size();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pages"] = static_cast<double>(pages);
    // The size is divided by 1024, so a file of 512000 bytes shows as 500.
    state.counters["kB"] = static_cast<double>(bytes) / 1024.0;
}

// A house of 12 units entered one by one, each with its meter record,
// every fourth with a wallbox; AC battery, central grid protection, control.
Json sharedSupplyHouse() {
    // Meter records are kept apart from the units and keyed by unit id, so w3 in one has to be
    // spelled the same in the other.
    Json meters = Json::object();
    Json units = Json::array();
    for (int n = 1; n <= 12; ++n) {
        const std::string id = "w" + std::to_string(n);
        // Every third unit stays out, which leaves 8 of 12 participating. Units 4, 8 and 12 get a
        // vehicle below, so unit 12 has a wallbox without taking part.
        Json unit = Json::object({{"id", id}, {"name", "Wohnung " + std::to_string(n)}, {"annualKwh", 2400.0},
                                  {"participating", n % 3 != 0}, {"weight", 1}, {"retailPriceCt", 38.0}});
        if (n % 4 == 0) {
            unit["ev"] = Json::object({{"enabled", true}, {"kmPerYear", 12000}, {"kwhPer100km", 18},
                                       {"homeShare", 0.8}, {"mode", "evening"}});
        }
        units.push_back(std::move(unit));
        meters[id] = Json::object({{"meterId", "1ESY" + std::to_string(n)}, {"protection", "LS B32"},
                                   {"cableId", "NYM-J 5x10"}, {"protectionType", "auto"}});
    }
    Json project = single_line_fixtures::planProject(
        Json::object({{"unitMeters", meters}, {"naMode", "central"}, {"paveMode", "on"}, {"controllerMode", "on"}}),
        Json::object({{"metering", "ggv"}, {"voltageLevel", "lv"}, {"gridOperator", "Westnetz"}}));
    project["meta"] = Json::object({{"customerName", "WEG Lindenweg"}, {"projectNo", "2027-017"}});
    project["ggv"] = Json::object({{"enabled", true}, {"inputMode", "units"}, {"dataQuality", "estimate"},
                                   {"allocation", "dynamic"}, {"setupCost", 0}, {"localPriceCt", nullptr},
                                   {"meterCostYear", nullptr}, {"units", units},
                                   {"checks", Json::object({{"sameBuilding", true}, {"meters", true},
                                                            {"contracts", false}, {"allocation", false},
                                                            {"residualSupply", false}})}});
    project["battery"] = Json::object({{"enabled", true}, {"coupling", "ac"}, {"usableKwh", 20.0}});
    Json cables = Json::array();
    // The cable ids W1 to W6 differ from the unit ids w1 to w6 only in case.
    for (int n = 1; n <= 6; ++n) cables.push_back(newCableRecord("W" + std::to_string(n)));
    project["electricalDesign"]["cables"] = cables;
    // The settings are read from the project once supply, battery and cables are set, and the
    // result replaces the singleLine section. Run earlier, the read would be handed a project
    // without those sections.
    project["electricalDesign"]["singleLine"] = readSingleLineSettings(project);
    return single_line_fixtures::withAdoptedDesign(project, 3, Json::array());
}

// The project is built as an argument before runPlan starts its loop, so its construction is not
// timed.
void BM_ElectricianPlanSharedSupply12Units(benchmark::State& state) { runPlan(state, sharedSupplyHouse()); }
BENCHMARK(BM_ElectricianPlanSharedSupply12Units)->Unit(benchmark::kMillisecond);

void BM_ElectricianPlanFourStationPark(benchmark::State& state) {
    Json project = park_sheet_fixtures::fourStationMarketPark();
    // The same settings step as for the house, so both plans enter the builder with a singleLine
    // section that was read from the finished project.
    project["electricalDesign"]["singleLine"] = readSingleLineSettings(project);
    runPlan(state, project);
}
BENCHMARK(BM_ElectricianPlanFourStationPark)->Unit(benchmark::kMillisecond);

}  // namespace
