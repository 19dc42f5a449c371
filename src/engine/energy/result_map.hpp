#pragma once
// The assembly of the calculation result map from the prepared inputs, the
// scenario loop and the reference runs.
#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/calculation_inputs.hpp"
#include "engine/energy/year_loop.hpp"

namespace vantero {

// The result map with its keys in their fixed order; takes the project and
// the loop's records over. loop.year1 must be set.
Json assembleResultMap(const CalculationEngine& engine, CalculationInputs& inputs, ScenarioLoopResult& loop,
                       Json phaseComparison, Json noBattery);

// The calculationModel record.
Json describeCalculationModel(const CalculationInputs& inputs);

}  // namespace vantero
