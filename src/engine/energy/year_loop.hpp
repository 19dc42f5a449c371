#pragma once
// The middle of the calculation entry: every scenario over every operating
// year (ageing, AC limit, park chain or device conversion, the year's
// consumption, dispatch, balance proof and year totals), one cash flow per
// scenario, and the first year of "mittel" in full detail.
#include <array>
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/calculation_inputs.hpp"

namespace vantero {

struct ScenarioLoopResult {
    Json results = Json::object();  // scenario key → {scenario, energyByYear, econ}
    std::optional<Json> year1;      // built only when the list holds "mittel"
};

ScenarioLoopResult runScenarioLoop(const CalculationEngine& engine, const CalculationInputs& inputs);

// Years of ageing of the storage in operating year j (from 1): j − 1, or
// j − replaceYear from a replacement year on (replaceYear 0 = none).
int storageAgeYears(int j, double replaceYear);

// Month index (0 = January) of each of the 365 days, from the month lengths
// of a common year.
const std::array<int, 365>& dayMonthTable();
// 24 mean hourly values of an 8,760-value series over the days whose month
// is in months (indexes 0 … 11).
std::array<double, 24> averageDayProfile(const std::vector<double>& hourly, const std::vector<int>& months);

}  // namespace vantero
