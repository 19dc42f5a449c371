#pragma once
// The consumption inputs of a project as interval series of one calculated
// year (365 days): standard load profiles, measured profiles, the flat heat
// pump and flat vehicle charging, and the switches to the quarter-hour axis.
#include <optional>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/irradiance/day_calendar.hpp"

namespace vantero {

// 8,760 kWh per hour summing to annualKwh (kWh/a), shaped by the reference
// profile (season × day type × hour; "h0" with its day-of-year dynamisation).
// Throws "Unbekanntes Lastprofil: <name>".
std::vector<double> standardLoadProfileSeries(const CalculationEngine& engine, std::string_view profile,
                                              const std::vector<DayRecord>& days, double annualKwh);
// The measured profile's 8,760 hourlyKwh (kWh per hour) scaled to annualKwh
// (kWh/a); validates the profile first.
std::vector<double> scaleMeasuredHourlyProfile(const Json& measured, double annualKwh);
// 35,040 kWh per quarter hour from consumption.measured.intervalKwh scaled by
// annualKwh / sum of hourlyKwh; nothing unless profile is "measured" and the
// measured profile holds intervalKwh.
std::optional<std::vector<double>> measuredIntervalSeries(const Json& consumption);
// 8,760 kWh per hour of a flat heat pump: annualKwh (kWh/a) split into space
// heating by month and hot water (dhwShare, fraction 0…1) by day.
std::vector<double> heatPumpProfileSeries(const CalculationEngine& engine, const std::vector<DayRecord>& days,
                                          double annualKwh, double dhwShare);
// 8,760 kWh per hour: annualKwh (kWh/a) spread evenly over the charging
// windows of mode ("evening" when the reference data lacks the mode).
std::vector<double> evChargingSeries(const CalculationEngine& engine, std::string_view mode,
                                     const std::vector<DayRecord>& days, double annualKwh);
// 8,760 kWh per hour of a shared-supply unit's home charging (ev block;
// mode "daytime" when absent).
std::vector<double> unitEvChargingSeries(const CalculationEngine& engine, const Json& unit,
                                         const std::vector<DayRecord>& days);

// consumption.management.enabled is true.
bool isOperatingRulesEnabled(const Json& project);
// consumption.timeline.enabled is true.
bool isTimelineEnabled(const Json& project);
// The shared supply is enabled and one of its units has a measured
// quarter-hour series or a vehicle model.
bool ggvNeedsQuarterHours(const Json& project);

}  // namespace vantero
