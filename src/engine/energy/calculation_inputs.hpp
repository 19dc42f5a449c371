#pragma once
// The first half of the calculation entry: the normalised project, the
// calendar, weather, consumption and PV series of the calculated year, the
// working economics, the feed-in remuneration and the interval prices,
// prepared once for the scenario and operating-year loop.
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/irradiance/day_calendar.hpp"
#include "engine/irradiance/hourly_weather.hpp"

namespace vantero {

// The refusals of a feed-in rate the reference data cannot give.
inline constexpr const char* kTariffEstimated =
    "Inbetriebnahme außerhalb der hinterlegten EEG-Zeiträume. Geprüfte manuelle Vergütung erforderlich.";
inline constexpr const char* kTariffAboveClasses = "Über 100 kWp: Einspeiseerlös manuell festlegen.";

// The named options of calculateEnergyBalance.
struct EnergyBalanceOptions {
    // The scenarios to calculate (must hold "mittel"); none for the project's.
    std::optional<Json> scenarios;
    // An earlier shading result to reuse; used only when shading is needed.
    const Json* shading = nullptr;
    // An earlier cell-level yield result; used only with the electrical model.
    const Json* electrical = nullptr;
    bool withPhaseComparison = true;
    bool withNoBatteryReference = true;
    // One operating year, no cash flow, no reference runs.
    bool energyOnly = false;
};

struct CalculationInputs {
    Json project;  // normalised and strictly validated
    int year = 0;  // calculated year: commissioningYear + 1
    std::vector<DayRecord> days;
    HourlyWeather weather;

    // Hourly synthetic consumption, kWh per hour.
    std::vector<double> baseLoad;
    std::vector<double> heatPumpLoad;
    std::vector<double> evLoad;
    // The building's consumption on the balance axis (kWh per interval).
    std::vector<double> buildingLoad;
    // Shared supply: each participating unit's series on the balance axis
    // without wallbox, the same in every operating year.
    std::vector<std::vector<double>> ggvUnitBase;

    double kwp = 0.0;                  // kWp, sum over system.surfaces
    std::optional<Json> storage;       // the battery record while enabled
    double exportLimitKw = 0.0;        // kW at the grid connection, 0 = none
    bool groundPark = false;
    bool marketPark = false;
    bool electricalModel = false;

    std::optional<Json> shading;       // shading result map
    std::optional<Json> electrical;    // cell-level yield result map

    std::vector<double> pvSeries;      // kWh per hour before any AC limit, rear side included
    std::vector<std::vector<double>> parkSurfaceSeries;  // parks: one hourly series per surface
    Json cableResistances = Json::object();
    Json pvAudit = Json::object();
    std::vector<double> frontSeries;                   // kWh per hour without rear side
    std::optional<std::vector<double>> unshadedSeries;  // kWh per hour, only with shading
    double baseSpecificYield = 0.0;    // kWh/kWp
    double overrideFactor = 1.0;

    Json economics;                    // the working copy
    bool unpaidExport = false;
    double feedInTariffCt = 0.0;       // ct/kWh
    Json tariffInfo;
    int horizon = 1;                   // operating years
    Json scenarios;

    bool quarterHour = false;
    double stepHours = 1.0;            // 1.0 or 0.25
    std::optional<Json> timeline;      // consumption.timeline while enabled
    std::optional<Json> operatingRules;  // consumption.management while enabled
    std::vector<double> prices;        // ct/kWh per interval

    EnergyBalanceOptions options;      // scenarios left out
};

// The export limit at the grid connection in kW (0 = none): for a ground
// park its connection (electricalDesign.exportKw), at most 60 % of kwp with
// system.feedInLimit; for any other plant 60 % of kwp with the limit, else none.
double exportLimitKw(const Json& project, double kwp);

// Runs every step before the loop; throws the German sentence of the first
// refusal (validation, tariff checks, profiles).
CalculationInputs prepareCalculationInputs(const CalculationEngine& engine, const Json& project,
                                           const EnergyBalanceOptions& options);

}  // namespace vantero
