#pragma once
// Import prices per interval, the year's tariff costs and the conversions
// between hourly, quarter-hour and monthly series.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The year's electricity bill with and without the plant at year-1 prices.
struct TariffCosts {
    double tariffBaseCost = 0.0;     // € for the whole consumption without the plant
    double tariffImportCost = 0.0;   // € for the remaining grid import
    double tariffSavingsEuro = 0.0;  // € base cost − import cost
    double peakBeforeKw = 0.0;       // kW highest interval power of the consumption
    double peakAfterKw = 0.0;        // kW highest interval power of the grid import
};

// n import prices in ct/kWh from rules.pricesCt (24/96 a day, 8,760/35,040 a
// year), the flat retailPriceCt (ct/kWh) when the list is missing or empty.
// Throws "Betriebsregeln ungültig." for a list of another length.
std::vector<double> buildPriceSeries(const Json& rules, std::size_t intervals, double retailPriceCt);
// Consumption and import in kWh per interval, prices in ct/kWh (all of one
// length), stepHours 1.0 or 0.25, demandChargeEuroPerKw in € per kW of the
// year's peak. Throws "Intervallraster ungültig.".
TariffCosts computeTariffCosts(std::span<const double> consumptionKwh, std::span<const double> importKwh,
                               std::span<const double> pricesCt, double stepHours, double demandChargeEuroPerKw);
// The tariff cost record {tariffBaseCost, tariffImportCost, tariffSavingsEuro,
// peakBeforeKw, peakAfterKw} in this order.
Json tariffCostsJson(const TariffCosts& costs);

// Each hourly energy v (kWh) becomes four quarter hours of v / 4.
std::vector<double> splitHourlyToQuarterHours(std::span<const double> hourly);
// Twelve monthly sums (unit of the values) of 8,760 hourly values over the
// 365-day year; throws "Intervallraster ungültig." for another length.
std::array<double, 12> sumMonthly(std::span<const double> hourly);

}  // namespace vantero
