// Costs of the energy kernels that every calculation runs: the load profile
// of a year and the cash flow of a scenario with both rates of return.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/energy/cash_flow.hpp"
#include "engine/energy/cash_flow_model.hpp"
#include "engine/energy/consumption_series.hpp"
#include "workspace/reference_data.hpp"

namespace {

using vantero::Json;

Json thirtyYears() {
    Json years = Json::array();
    for (int j = 0; j < 30; ++j) {
        const double f = std::pow(0.995, j);
        years.push_back({{"pv", 9500.0 * f}, {"selfUse", 3100.0 * f}, {"feed", 6400.0 * f}, {"imp", 1900.0},
                         {"load", 5000.0}});
    }
    return years;
}

Json loanEconomics() {
    return vantero::parseJson(R"({"invest":14500,"investBattery":6500,"investOther":900,"loanShare":0.6,
        "loanRate":0.045,"loanYears":15,"electricityPrice":34,"priceIncrease":0.02,"feedInTariff":7.94,
        "postEegValue":5,"eegYears":20,"negPriceShare":0.05,"opexRate":0.01,"opexFixed":120,"opexInflation":0.02,
        "inverterYear":15,"inverterCost":1800,"batteryReplaceYear":16,"batteryReplaceCost":4200,"discountRate":0.03,
        "co2Factor":0.38})");
}

// JSON records in, the econ record with 30 rows out.
void BM_CashFlow30Years(benchmark::State& state) {
    const Json years = thirtyYears();
    const Json economics = loanEconomics();
    for (auto _ : state) benchmark::DoNotOptimize(vantero::computeCashFlow(years, economics, true));
}
BENCHMARK(BM_CashFlow30Years)->Unit(benchmark::kMicrosecond);

// The typed year loop with both rates of return, without the JSON around it.
void BM_CashFlow30YearsTyped(benchmark::State& state) {
    const vantero::CashFlowInputs inputs = vantero::readCashFlowInputs(loanEconomics());
    std::vector<vantero::YearEnergy> years;
    for (const Json& record : thirtyYears()) years.push_back(vantero::readYearEnergy(record));
    for (auto _ : state) benchmark::DoNotOptimize(vantero::runCashFlow(inputs, years));
}
BENCHMARK(BM_CashFlow30YearsTyped)->Unit(benchmark::kMicrosecond);

void BM_StandardLoadProfileSeries(benchmark::State& state) {
    const vantero::CalculationEngine engine(vantero::loadReferenceData(vantero::assetsDirectory()));
    const std::vector<vantero::DayRecord> days = vantero::buildDayCalendar(2025, false);
    for (auto _ : state) benchmark::DoNotOptimize(vantero::standardLoadProfileSeries(engine, "h0", days, 4000.0));
}
BENCHMARK(BM_StandardLoadProfileSeries)->Unit(benchmark::kMicrosecond);

}  // namespace
