/*
 * Defines a three-argument analyzeWeatherYears whose whole body is the VANTERO_PENDING macro.
 */
#include "document/pending.hpp"
#include "engine/energy/weather_years.hpp"

namespace vantero {

Json analyzeWeatherYears(const CalculationEngine&, const Json&, const Json&) { VANTERO_PENDING("analyzeWeatherYears"); }

}  // namespace vantero
