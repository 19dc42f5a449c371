#pragma once
// The calculation repeated over the stored historical weather years of the
// site (location.weatherYears): one energy-only run of the main scenario
// per year with the plant, load and operation unchanged, and the spread of
// the yearly PV and useful energy as the result's weatherAnalysis.
#include <functional>
#include <string>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/calculation_inputs.hpp"
#include "engine/energy/study_cancel.hpp"

namespace vantero {

inline constexpr const char* kWeatherNormalization =
    "UTC-Stunden in Kalenderreihenfolge; 29. Februar entfernt, keine Skalierung der übrigen Tage. Alle Jahre auf "
    "demselben 365-Tage-Betriebskalender. Minutenversatz der Einstrahlung bleibt erhalten. DNI = horizontale "
    "Direktstrahlung / sin(PVGIS-Sonnenhöhe).";
inline constexpr const char* kWeatherLimits =
    "Historische Wetterstreuung bei unveränderter Anlage, Last und Betriebsführung. Keine Prognose und kein "
    "bankfähiger P50/P90-Nachweis. Modell-, Mess-, Ausfall- und Klimatrendunsicherheit sind nicht enthalten. Die "
    "Quantile beschreiben nur die geladenen Jahre.";
inline constexpr const char* kWeatherQuantileMethod =
    "Empirische Quantile Q10/Q50/Q90; lineare Interpolation bei (n−1) × p.";
inline constexpr const char* kWeatherSampleLarge =
    "Begrenzte historische Stichprobe; keine garantierten Überschreitungswahrscheinlichkeiten.";
inline constexpr const char* kWeatherSampleSmall = "Weniger als zehn Jahre: geringe Aussagekraft der Randquantile.";

// One year's calculation: calculateEnergyBalance in the program, a recorder
// in tests of the shading reuse.
using WeatherYearCalculation = std::function<Json(const Json& yearProject, const EnergyBalanceOptions& options)>;

// The weatherAnalysis record for a project (prepared and validated, with
// location.weatherYears) and its fresh calculation result. Shading results
// are reused per irradiance offset, starting with the result's own under
// the offset of location.weather. A failing year's error passes unchanged.
Json analyzeWeatherYears(const CalculationEngine& engine, const Json& project, const Json& result,
                         const CancelCheck& checkCancelled = {});
// calculateYear runs one year after the other, in year order.
Json analyzeWeatherYears(const Json& project, const Json& result, const WeatherYearCalculation& calculateYear,
                         const CancelCheck& checkCancelled = {});
// The same record with the years calculated side by side on the worker
// pool (the engine's way): calculateYear must depend on its arguments only
// and bear calls from several threads at once. Each year is handed the
// shading the one-by-one run would hand it; a year may be run more than
// once when a year's shading turns out other than expected.
Json analyzeWeatherYearsSideBySide(const Json& project, const Json& result, const WeatherYearCalculation& calculateYear,
                                   const CancelCheck& checkCancelled = {});

// The record over the rows of the years of weatherYears, in their order.
Json summarizeWeatherYears(const Json& rows, const Json& weatherYears);

// Lower-case hex SHA-256 of the canonical JSON list of the datasets'
// fingerprints, in order.
std::string weatherYearsFingerprint(const Json& weatherYears);

}  // namespace vantero
