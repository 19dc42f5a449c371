#pragma once
// The cell-level annual yield of the plant and the conversion of its device
// DC series to AC through the inverter efficiency curves.
#include <string>
#include <vector>

#include "document/json.hpp"
#include "engine/electrical/electrical_design_checks.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/series_map.hpp"
#include "engine/irradiance/hourly_weather.hpp"

namespace vantero {

// {devices (per inverter: dc kW and voltage V per hour, acKw), statistics
// (independentDcKwh, optimizerLossKwh, stringMismatchKwh, cableLossKwh,
// mpptLossKwh, residualLossKwh), model, limits, moduleSource,
// inverterSource, optimizer when planned}. shading: the shading result map.
// shading: null when none was computed. Runs the strict settings check first
// (with the given design checks; the standard ones otherwise).
Json computeElectricalYield(const Json& project, const CalculationEngine& engine, const HourlyWeather& weather,
                            const Json& shading);
Json computeElectricalYield(const Json& project, const CalculationEngine& engine, const HourlyWeather& weather,
                            const Json& shading, const ElectricalDesignChecks& checks);

// Hourly pv (after each device's AC limit), acClipping, conversionLoss and
// inverterAux in kWh per hour, every DC series scaled by factor first.
// inverter: system.electricalYield.inverter.
SeriesMap convertDevicesToAc(const Json& electricalResult, const Json& inverter, double factor);

// One ground-park inverter block: its AC series (as convertDevicesToAc) and
// its summed DC series (kWh per hour).
struct BlockAcResult {
    std::string blockId;
    SeriesMap ac;
    std::vector<double> dc;
};
std::vector<BlockAcResult> convertBlocksToAc(const Json& electricalResult, const Json& inverter, double factor);

}  // namespace vantero
