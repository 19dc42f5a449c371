#pragma once
// The calculation repeated over the stored historical weather years of the
// site: the spread of the useful energy from year to year.
#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"

namespace vantero {

// The weatherAnalysis record of a calculation result of the project.
Json analyzeWeatherYears(const CalculationEngine& engine, const Json& project, const Json& result);

}  // namespace vantero
