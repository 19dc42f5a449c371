#pragma once
// The shared building supply in the calculation: the prepared building
// project, one demand series per participating unit, the split of every
// interval and the operator's result record.
#include <vector>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/series_map.hpp"
#include "engine/irradiance/day_calendar.hpp"

namespace vantero {

// The project itself while ggv.enabled is not true; else a copy whose
// building consumption is the summed unit demand.
Json prepareGgvCalculation(const Json& project);

// One demand series (kWh per interval) per participating unit. vehicles
// receives the year's wallbox records; vehicleStates carries the vehicle
// states by unit id across the operating years of one scenario.
std::vector<std::vector<double>> buildGgvUnitLoadSeries(const CalculationEngine& engine, const Json& project,
                                                        const std::vector<DayRecord>& days,
                                                        const std::vector<double>& pv,
                                                        const std::vector<double>& prices, bool quarterHour,
                                                        Json& vehicles, Json& vehicleStates);

// ggvAllocation of one year; feedCapKw 0 for none, stepHours 1.0 or 0.25.
Json allocateGgvEnergy(const Json& project, const SeriesMap& dispatch,
                       const std::vector<std::vector<double>>& unitSeries, double feedCapKw, double stepHours);

// The ggv record of a calculation result.
Json computeGgvResult(const Json& result, const CalculationEngine& engine);

}  // namespace vantero
