#pragma once
// The entry of the calculation engine: one project document in, the
// calculation result map out (model texts, connection and tariff, load and
// yield figures, shading and bifacial diagnostics, loss waterfall, first
// year in detail, every scenario over its operating years, and the runs
// without storage and on one and three phases). Pure: no files, no
// network, no screens.
#include "document/json.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/calculation_inputs.hpp"

namespace vantero {

// [the "mittel" entry of scenarios], or [] when the list has none: the
// scenarios of the runs that only need the main scenario.
Json mainScenarioOnly(const Json& scenarios);

// Throws a FormatError carrying one German sentence for every refusal.
Json calculateEnergyBalance(const CalculationEngine& engine, const Json& project,
                            const EnergyBalanceOptions& options = {});

}  // namespace vantero
