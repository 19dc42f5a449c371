// The longest tables of the customer report pages built and laid out: a
// 40-year payment overview, a 200-unit participant table and a 30-year
// weather provenance table (target: each under 150 ms on one core).
#include <benchmark/benchmark.h>

#include <string>

#include "asset_file.hpp"
#include "reports/economics_pages.hpp"
#include "reports/evidence_pages.hpp"
#include "reports/ggv_pages.hpp"

using namespace vantero;

namespace {

// The file is read on the first call, which falls into the first timed round of layOut. Later
// calls return the same string, which stays valid until the program ends.
const std::string& regularFont() {
    static const std::string bytes = bench::readAssetFile("fonts/NotoSans-Regular.ttf");
    return bytes;
}

const std::string& boldFont() {
    static const std::string bytes = bench::readAssetFile("fonts/NotoSans-Bold.ttf");
    return bytes;
}

// The part shared by the three results. Each caller adds its own table to a fresh copy, and the
// empty location is there for weatherResult to fill.
Json baseResult() {
    Json project = Json::object({{"meta", Json::object({{"projectNo", "P-17"}, {"date", "2026-12-01"}})},
                                 {"economics", Json::object({{"priceBasis", "gross"}})},
                                 {"location", Json::object()}});
    return Json::object({{"project", project}, {"horizon", 40}, {"year1", Json::object({{"totals", Json::object({{"pv", 1e5}})}})}});
}

Json paymentResult() {
    Json rows = Json::array();
    // The running sum starts at minus the equity of 25000 set below, so the two have to be changed
    // together.
    double cum = -25000;
    for (int year = 1; year <= 40; ++year) {
        // The first year gives 1790 and a sum of -23210, the second 1780 and -21430. The sum turns
        // positive in year 15, at 800. The value follows this formula and is not added up from the
        // other columns.
        const double cf = 1800 - 10.0 * year;
        cum += cf;
        // Years 15 and 30 carry a note and a replacement cost; the other years have an empty list
        // and 0.
        Json notes = year % 15 == 0 ? Json::array({"Wechselrichtertausch"}) : Json::array();
        rows.push_back(Json::object({{"year", year}, {"savings", 1300.5 + year}, {"feedRevenue", 510.25}, {"opex", 150},
                                     {"replacement", year % 15 == 0 ? 1500 : 0}, {"debt", 0}, {"terminalDebt", 0},
                                     {"cf", cf}, {"cum", cum}, {"notes", notes}}));
    }
    Json result = baseResult();
    result["results"] = Json::object({{"mittel", Json::object({{"econ", Json::object({{"equity", 25000}, {"rows", rows}})}})}});
    return result;
}

Json participantResult() {
    Json rows = Json::array();
    for (int i = 0; i < 200; ++i) {
        // Consumption and allocation grow together, so their difference stays at the 1600 given as
        // grid: 2500 - 900 for the first unit, 2699 - 1099 for the last.
        rows.push_back(Json::object({{"name", "Wohnung " + std::to_string(i + 1)}, {"annualKwh", 2500 + i}, {"allocated", 900 + i},
                                     {"grid", 1600}, {"savings", 120.4 + i}}));
    }
    Json result = baseResult();
    result["ggv"] = Json::object({{"inputMode", "units"}, {"localPriceCt", 27.5}, {"rows", rows}});
    return result;
}

Json weatherResult() {
    Json rows = Json::array(), years = Json::array();
    // The loop covers 1995 to 2024, which are 30 years. The first year, last year and count
    // written below must agree with it.
    for (int y = 1995; y < 2025; ++y) {
        rows.push_back(Json::object({{"year", y}, {"pvKwh", 10000 + y}, {"ghiKwhM2", 1100.25}, {"removedLeapDayGhiKwhM2", 1.25},
                                     {"interpolatedHours", 2}, {"balancePassed", true}}));
        // This list goes into the project's location and the rows above into weatherAnalysis.
        // Filling both in one loop gives each row a source record of the same year.
        years.push_back(Json::object({{"year", y}, {"provider", "PVGIS"}, {"meteoDatabase", "ERA5"}, {"acquisition", "Abruf"},
                                      {"fetchedAt", "2026-11-02T09:00:00Z"}, {"sourceUrl", "https://re.jrc.ec.europa.eu/api/v5_3/seriescalc"},
                                      {"rawSha256", std::string(64, 'a')}, {"fingerprint", std::string(64, 'b')}}));
    }
    Json stats = Json::object({{"mean", 10000}, {"max", 10600}});
    Json result = baseResult();
    result["project"]["location"]["weatherYears"] = Json::object({{"years", years}});
    result["weatherAnalysis"] = Json::object({{"firstYear", 1995}, {"lastYear", 2024}, {"count", 30}, {"pv", stats},
                                              {"useful", stats}, {"normalization", "365 Tage je Jahr."},
                                              {"datasetFingerprint", std::string(64, 'c')}, {"rows", rows}});
    return result;
}

// Times context, report and section together. Both objects are made anew in each round, because a
// section adds to the report it is given and pages would otherwise pile up.
template <typename Build>
void layOut(benchmark::State& state, const Json& result, Build build) {
    int pages = 0;
    for (auto _ : state) {
        ReportContext context = initReportContext(result, regularFont(), boldFont());
        ReportBuild report(context, {"Kundenbericht", "Vantero", "", ""});
        build(report);
        pages = static_cast<int>(report.document().pages().size());
    }
    // Each round lays out the same result, so the page count of the last one is reported.
    state.counters["pages"] = pages;
}

void BM_PaymentOverview40Years(benchmark::State& state) {
    // The result is built before layOut is entered and lives until it returns, so making the rows
    // is not timed.
    layOut(state, paymentResult(), [](ReportBuild& build) { addPaymentOverviewSection(build); });
}
BENCHMARK(BM_PaymentOverview40Years)->Unit(benchmark::kMillisecond);

void BM_ParticipantTable200Units(benchmark::State& state) {
    layOut(state, participantResult(), [](ReportBuild& build) { addGgvOperatorSection(build); });
}
BENCHMARK(BM_ParticipantTable200Units)->Unit(benchmark::kMillisecond);

// Each year's source record brings two strings of 64 characters, the length of a SHA-256 digest in
// hex, so this result has far longer texts than the other two.
void BM_WeatherProvenance30Years(benchmark::State& state) {
    layOut(state, weatherResult(), [](ReportBuild& build) { addYieldAuditSections(build); });
}
BENCHMARK(BM_WeatherProvenance30Years)->Unit(benchmark::kMillisecond);

}  // namespace
