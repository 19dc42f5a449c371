#pragma once
// The workspace steps that put hourly weather into the open project (or
// take it out again): each edits `location`, then markProjectChanged.
#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kWeatherAdoptedStatus = "Stundenwerte im Projekt gespeichert und offline verfügbar.";

// A checked site weather dataset of the project's position becomes the
// base year: location.weather, its monthly sums and its source text.
void adoptWeatherDataset(WorkspaceController& controller, const Json& dataset);
// A checked multi-year set becomes location.weatherYears; without a base
// year its first year becomes one. Refused while a manual specific yield
// is set.
void adoptWeatherYears(WorkspaceController& controller, const Json& weatherYears);
// Back to the reference monthly values of the position; the multi-year set
// stays.
void useReferenceMonthlyValues(WorkspaceController& controller);
// Takes the multi-year set out of the project; the cache keeps its files.
void removeWeatherYears(WorkspaceController& controller);

}  // namespace vantero
