#pragma once
// The checks of the electrical design that the strict yield-settings
// validation borrows. The validators take them as a table so that the
// project validation uses the real ones and a test can stand in for a
// neighbour that is expensive to set up.
#include <string>

#include "document/json.hpp"

namespace vantero {

struct ElectricalDesignChecks {
    bool (*isElectricalSelectionCurrent)(const Json& project);
    Json (*applyStringDesignProposal)(const Json& project, const Json& designResult, const Json& proposal,
                                      const Json& catalog, bool loadLimitAccepted);
    Json (*assignParkStrings)(const Json& project, const Json& module, const Json& parkEquipment, const Json& options);
    std::string (*fingerprintParkStringInputs)(const Json& project, const Json& module, const Json& parkEquipment,
                                               const Json& options);
    Json (*requireReleasedElectricalData)(const Json& article);
    std::string (*fingerprintProduct)(const Json& article);
    Json (*collectStringSurfaces)(const Json& project, const Json& moduleElectrical);
    void (*requireOptimizerStringFit)(const Json& optimizer, const Json& moduleElectrical,
                                      const Json& inverterElectrical, double vocCold, double iscHot);
    // Maximum power of the module cell network at 1000 W/m² on every cell and 25 °C.
    double (*moduleStcPowerW)(const Json& network);
};

// The real checks of the design, layout and yield subsystems.
const ElectricalDesignChecks& standardElectricalDesignChecks();

// moduleCurveFromIrradiance at 1000 W/m² and 25 °C, then its unlimited MPP.
double moduleNetworkStcPowerW(const Json& network);

}  // namespace vantero
