#pragma once
// The shading result of a project: per plant surface the hourly share of the
// direct beam that reaches the modules, from the adopted layout and the 3D
// scene of the site.
#include <vector>

#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/irradiance/day_calendar.hpp"

namespace vantero {

// {model, limits, ignored obstacles, surfaces} (readShadingResult reads it).
// Throws "Verschattung benötigt eine übernommene Modulbelegung.",
// "Verschattung passt nicht zur Anlagenkonfiguration. Dachbelegung erneut
// übernehmen." or "Teilflächen der Verschattung passen nicht zum Projekt.".
Json computeShading(const Json& project, const CalculationEngine& engine, const std::vector<DayRecord>& days);

}  // namespace vantero
