// Interval import prices, the year's tariff costs and series conversions.
#include "engine/energy/price_series.hpp"

#include "engine/irradiance/day_calendar.hpp"

namespace vantero {

namespace {

constexpr std::size_t kHours = 8760;
// Four quarters for each of the 8,760 hours of a 365-day year.
constexpr std::size_t kQuarters = 35040;

double seriesMax(std::span<const double> s) {
    if (s.empty()) return 0.0;
    // Starts from the first value, not 0, so a series of negative values returns its true maximum.
    double peak = s[0];
    for (const double v : s) peak = v > peak ? v : peak;
    return peak;
}

// Walks the length of kwh, so pricesCt must be at least as long; computeTariffCosts checks this
// before calling.
double energyCostEuro(std::span<const double> kwh, std::span<const double> pricesCt) {
    double sum = 0.0;
    for (std::size_t i = 0; i < kwh.size(); ++i) sum += kwh[i] * pricesCt[i];
    return sum / 100.0;
}

}  // namespace

// Accepts one day or one year of prices, hourly or in quarters (24, 96, 8,760 or 35,040 values),
// and fits them to the balance axis. A missing or empty list gives the flat retail price; any
// other length is refused.
std::vector<double> buildPriceSeries(const Json& rules, std::size_t intervals, double retailPriceCt) {
    const Json& list = jsonAt(rules, "pricesCt");
    const std::size_t count = list.is_array() ? list.size() : 0;
    if (count == 0) return std::vector<double>(intervals, retailPriceCt);
    const bool hourlyPrices = count == 24 || count == kHours;
    const bool quarterPrices = count == 96 || count == kQuarters;
    if (!hourlyPrices && !quarterPrices) throw FormatError("Betriebsregeln ungültig.");

    std::vector<double> prices(count);
    for (std::size_t k = 0; k < count; ++k) prices[k] = list[k].is_number() ? list[k].get<double>() : 0.0;

    // Any interval count other than 35,040 is treated as an hourly balance.
    const bool quarterBalance = intervals == kQuarters;
    std::vector<double> series(intervals);
    for (std::size_t i = 0; i < intervals; ++i) {
        std::size_t k = i;
        if (hourlyPrices && quarterBalance) {
            k = i / 4;  // each hourly price covers its four quarters
        } else if (quarterPrices && !quarterBalance) {
            // An hour takes the price of its first quarter, as prices are
            // condensed everywhere else.
            k = 4 * i;
        }
        // The remainder repeats a daily list over the year. With 24 prices, quarter 101 lies in
        // hour 25 and takes price 1; with 96 prices, hour 25 gives k = 100 and takes price 4, the
        // quarter starting at 01:00.
        series[i] = prices[k % count];
    }
    return series;
}

TariffCosts computeTariffCosts(std::span<const double> consumptionKwh, std::span<const double> importKwh,
                               std::span<const double> pricesCt, double stepHours, double demandChargeEuroPerKw) {
    if (consumptionKwh.size() != importKwh.size() || consumptionKwh.size() != pricesCt.size() ||
        (stepHours != 1.0 && stepHours != 0.25)) {
        throw FormatError("Intervallraster ungültig.");
    }
    TariffCosts costs;
    // Interval energy becomes mean power: 2.5 kWh in a quarter are 10 kW.
    costs.peakBeforeKw = seriesMax(consumptionKwh) / stepHours;
    costs.peakAfterKw = seriesMax(importKwh) / stepHours;
    // The base case buys the whole consumption at the same prices and demand charge, so the
    // savings contain both energy and peak reduction. They turn negative when the import costs
    // more than that.
    costs.tariffBaseCost = energyCostEuro(consumptionKwh, pricesCt) + costs.peakBeforeKw * demandChargeEuroPerKw;
    costs.tariffImportCost = energyCostEuro(importKwh, pricesCt) + costs.peakAfterKw * demandChargeEuroPerKw;
    costs.tariffSavingsEuro = costs.tariffBaseCost - costs.tariffImportCost;
    return costs;
}

Json tariffCostsJson(const TariffCosts& costs) {
    Json record = Json::object();
    record["tariffBaseCost"] = costs.tariffBaseCost;
    record["tariffImportCost"] = costs.tariffImportCost;
    record["tariffSavingsEuro"] = costs.tariffSavingsEuro;
    record["peakBeforeKw"] = costs.peakBeforeKw;
    record["peakAfterKw"] = costs.peakAfterKw;
    return record;
}

// Splits energy, not power: 4 kWh become four times 1 kWh, so the total is kept.
std::vector<double> splitHourlyToQuarterHours(std::span<const double> hourly) {
    std::vector<double> quarters(4 * hourly.size());
    for (std::size_t i = 0; i < hourly.size(); ++i) {
        const double q = hourly[i] / 4.0;
        for (std::size_t k = 0; k < 4; ++k) quarters[4 * i + k] = q;
    }
    return quarters;
}

std::array<double, 12> sumMonthly(std::span<const double> hourly) {
    if (hourly.size() != kHours) throw FormatError("Intervallraster ungültig.");
    std::array<double, 12> sums{};
    std::size_t i = 0;
    for (int m = 0; m < 12; ++m) {
        // The index i runs on from month to month: January covers hours 0 to 743 and February
        // starts at 744. The length check above keeps the last month inside the series.
        const std::size_t end = i + 24 * static_cast<std::size_t>(kCommonMonthLengths[m]);
        for (; i < end; ++i) sums[m] += hourly[i];
    }
    return sums;
}

}  // namespace vantero
