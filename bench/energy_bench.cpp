// One operating year of storage dispatch under operating rules on both axes,
// and the interval balance check of a quarter-hour year.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/energy/energy_balance_check.hpp"
#include "engine/energy/storage_dispatch.hpp"

namespace {

using namespace vantero;

// A reproducible year: a midday PV bell of 10 kWp, a household load with
// morning and evening peaks, and a two-level tariff with cheap nights.
struct DispatchYear {
    std::vector<double> pv, load, prices;
    double stepHours;

    explicit DispatchYear(double step) : stepHours(step) {
        const std::size_t n = static_cast<std::size_t>(8760 / step);
        pv.resize(n);
        load.resize(n);
        prices.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double hour = std::fmod(static_cast<double>(i) * step, 24.0);
            const double day = std::floor(static_cast<double>(i) * step / 24.0);
            const double season = 0.55 + 0.45 * std::cos((day - 172.0) / 365.0 * 2.0 * M_PI);
            const double sun = std::max(0.0, std::cos((hour - 12.5) / 7.0 * M_PI / 2.0));
            const double cloud = 0.6 + 0.4 * std::sin(day * 1.7 + hour * 0.3);
            pv[i] = 10.0 * season * sun * cloud * step;
            const double peaks = 1.0 + 0.8 * std::exp(-std::pow(hour - 7.5, 2)) + 1.5 * std::exp(-std::pow(hour - 19.0, 2) / 2.0);
            load[i] = 0.35 * peaks * step;
            prices[i] = (hour < 6.0 || hour >= 22.0) ? 18.0 : 34.0;
        }
    }
};

DispatchStorage benchStorage() { return DispatchStorage{10.0, 5.0, 0.9}; }

DispatchRules benchRules() {
    DispatchRules rules;
    rules.peakTargetKw = 2.5;
    rules.reserveKwh = 2.0;
    rules.dischargeAboveCt = 30.0;
    rules.gridCharging = true;
    rules.gridChargeBelowCt = 20.0;
    rules.gridTargetFraction = 0.6;
    return rules;
}

SeriesMap dispatchYear(const DispatchYear& y) {
    return simulateStorageDispatch(y.pv, y.load, benchStorage(), benchRules(), false, 7.0, 1.0, 3.0, y.stepHours,
                                   0.0, y.prices);
}

void StorageDispatchQuarterHours(benchmark::State& state) {
    const DispatchYear year(0.25);
    for (auto _ : state) {
        SeriesMap result = dispatchYear(year);
        benchmark::DoNotOptimize(result.entries().data());
    }
}
BENCHMARK(StorageDispatchQuarterHours)->Unit(benchmark::kMicrosecond);

void StorageDispatchHours(benchmark::State& state) {
    const DispatchYear year(1.0);
    for (auto _ : state) {
        SeriesMap result = dispatchYear(year);
        benchmark::DoNotOptimize(result.entries().data());
    }
}
BENCHMARK(StorageDispatchHours)->Unit(benchmark::kMicrosecond);

void BalanceCheckQuarterHours(benchmark::State& state) {
    const SeriesMap result = dispatchYear(DispatchYear(0.25));
    for (auto _ : state) {
        EnergyBalanceRecord record = checkIntervalEnergyBalance(result, false);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BalanceCheckQuarterHours)->Unit(benchmark::kMicrosecond);

}  // namespace
