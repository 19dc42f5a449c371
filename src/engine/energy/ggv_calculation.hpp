#pragma once
// The shared building supply in the calculation: the prepared building
// project, one demand series per participating unit, the split of every
// interval and the operator's result record.
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/series_map.hpp"
#include "engine/irradiance/day_calendar.hpp"

namespace vantero {

// The project itself while ggv.enabled is not true; else a copy whose
// building consumption is the summed unit demand.
Json prepareGgvCalculation(const Json& project);

// The participating units of the section, in list order.
Json listParticipatingGgvUnits(const Json& project);

// 8,760 kWh per hour of one unit: h0 or its measured profile scaled to its
// annualKwh, plus its lump-sum home charging.
std::vector<double> unitBaseLoadSeries(const CalculationEngine& engine, const Json& unit,
                                       const std::vector<DayRecord>& days);

// Per participating unit its series on the balance axis without wallbox:
// built once per calculation and reused by every operating year.
std::vector<std::vector<double>> buildGgvUnitBaseSeries(const CalculationEngine& engine, const Json& project,
                                                        const std::vector<DayRecord>& days, bool quarterHour);

// The year's unit series: the base series plus each unit's time-resolved
// wallbox, charged with its share of the PV (see buildGgvUnitLoadSeries).
std::vector<std::vector<double>> addGgvVehicleLoads(const Json& project,
                                                    const std::vector<std::vector<double>>& baseSeries,
                                                    const std::vector<double>& pv,
                                                    const std::vector<double>& prices, Json& vehicles,
                                                    Json& vehicleStates);

// One demand series (kWh per interval) per participating unit. vehicles
// receives the year's wallbox records; vehicleStates carries the vehicle
// states by unit id across the operating years of one scenario.
std::vector<std::vector<double>> buildGgvUnitLoadSeries(const CalculationEngine& engine, const Json& project,
                                                        const std::vector<DayRecord>& days,
                                                        const std::vector<double>& pv,
                                                        const std::vector<double>& prices, bool quarterHour,
                                                        Json& vehicles, Json& vehicleStates);

// Shares of one interval's available energy (kWh) by the "static" key
// (weights) or the "dynamic" key (demands); one pass, no redistribution.
std::vector<double> splitGgvIntervalEnergy(const std::vector<double>& demands, const std::vector<double>& weights,
                                           std::string_view allocation, double available);

// ggvAllocation of one year; feedCapKw 0 for none, stepHours 1.0 or 0.25.
Json allocateGgvEnergy(const Json& project, const SeriesMap& dispatch,
                       const std::vector<std::vector<double>>& unitSeries, double feedCapKw, double stepHours);

// The ggv record of a calculation result.
Json computeGgvResult(const Json& result, const CalculationEngine& engine);

}  // namespace vantero
