/*
 * Binds the design checks to real functions in one shared table and computes a module's rated
 * power from its cell wiring. The power function is itself an entry of that table, so a validator
 * holding the table reaches it like the others.
 */
#include "engine/electrical/electrical_design_checks.hpp"

#include <vector>

#include "design/electrical_selection.hpp"
#include "design/module_groups.hpp"
#include "design/park_strings.hpp"
#include "design/product_checks.hpp"
#include "engine/electrical/iv_curve.hpp"
#include "engine/electrical/module_curve.hpp"

namespace vantero {

namespace {

Json applyProposal(const Json& project, const Json& designResult, const Json& proposal, const Json& catalog,
                   bool loadLimitAccepted) {
    return applyStringDesignProposal(project, designResult, proposal, catalog, loadLimitAccepted);
}

}  // namespace

double moduleNetworkStcPowerW(const Json& network) {
    const auto cells =
        static_cast<std::size_t>(readNumber(jsonAt(network, "rows")) * readNumber(jsonAt(network, "columns")));
    // Every cell gets the same irradiance, so a 6 × 10 network needs 60 entries.
    const std::vector<double> irradiance(cells, 1000.0);
    return findMaximumPowerPoint(moduleCurveFromIrradiance(network, irradiance, 25.0)).power;
}

const ElectricalDesignChecks& standardElectricalDesignChecks() {
    // Filled by position, so the entries must follow the field order of ElectricalDesignChecks.
    // Built on the first call and shared afterwards.
    static const ElectricalDesignChecks checks{
        &isElectricalSelectionCurrent,  &applyProposal,      &assignParkStrings,     &fingerprintParkStringInputs,
        &requireReleasedElectricalData, &fingerprintProduct, &collectStringSurfaces, &requireOptimizerStringFit,
        &moduleNetworkStcPowerW,
    };
    return checks;
}

}  // namespace vantero
