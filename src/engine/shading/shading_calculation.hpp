#pragma once
// The shading stage of the calculation: picks the approximate or the full
// 3D model (which hands tracker sites to the tracker model) and returns its
// shading result, per plant surface the hourly share of the direct beam
// that reaches the modules and, in the 3D models, the view values.
#include <vector>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/irradiance/day_calendar.hpp"

namespace vantero {

// The full 3D model is chosen by, in this order: an enabled electricalYield,
// planner.shadingModel "scene3d", module tables, a planner terrain grid.
bool usesScene3dShading(const Json& project);

// project: read only; days: the 365 day records of the calculated year.
// The result map of the chosen model (readShadingResult reads it). Throws
// the model's German sentence, e.g. "Verschattung benötigt eine übernommene
// Modulbelegung." or "Verschattung passt nicht zur Anlagenkonfiguration.
// Dachbelegung erneut übernehmen."; no partial result.
Json computeShading(const Json& project, const std::vector<DayRecord>& days);
// The calculation entry's form; the models read no reference data.
Json computeShading(const Json& project, const CalculationEngine& engine, const std::vector<DayRecord>& days);

}  // namespace vantero
