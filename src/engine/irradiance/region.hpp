#pragma once
// Whether a site lies in the federal state with the two further holidays.
#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"

namespace vantero {

// The location's own nrw flag wins; else the first reference city of the
// same name decides; else the coordinate box (bounds exclusive).
bool isNrwLocation(const CalculationEngine& engine, const Json& location);

}  // namespace vantero
