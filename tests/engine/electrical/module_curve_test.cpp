// The module curve from its cell network: the uniform shortcut, bypassed
// stages and parallel half-cell paths.
#include <gtest/gtest.h>

#include "engine/electrical/electrical_design_checks.hpp"
#include "engine/electrical/module_curve.hpp"
#include "cell_network_fixture.hpp"
#include "yield_test_support.hpp"

namespace vantero {
namespace {

using testing_support::errorOf;

// The reference module's Pmp at 1000 W/m² and 25 °C is 293.7141205131 W (a
// bisection of the explicit diode equation).
Json network(int paths) { return testing_support::cellNetwork(paths); }

TEST(ModuleCurve, UniformModuleIsOneDiodeWithAllBypassesAtTheFloor) {
    for (const double g : {1000.0, 0.0}) {
        const IvCurve c = moduleCurveFromIrradiance(network(1), std::vector<double>(60, g), 25.0);
        EXPECT_EQ(c.voltages.back(), -1.5) << g;
    }
    const double p = moduleNetworkStcPowerW(network(2));
    EXPECT_LE(p, 293.7141205131 + 1e-6);
    EXPECT_GE(p, 293.7141205131 * (1 - 5e-4));
}

TEST(ModuleCurve, CellNetworkAgreesWithTheUniformModule) {
    // One cell a hair darker forces the cell-by-cell path: with two parallel
    // paths each cell carries half the photo current, and the module still
    // shows the whole module's short-circuit current and open circuit.
    for (const int paths : {1, 2}) {
        std::vector<double> g(60, 1000.0);
        g[7] = 999.999;
        const IvCurve c = moduleCurveFromIrradiance(network(paths), g, 25.0);
        EXPECT_NEAR(voltageAt(c, 0.0), 40.4205736577, 2e-3) << paths;
        EXPECT_NEAR(currentAt(c, 0.0), 9.5, 0.02) << paths;
        EXPECT_NEAR(findMaximumPowerPoint(c).power, 293.7141205131, 0.2) << paths;
    }
}

TEST(ModuleCurve, DarkCellBypassesItsStage) {
    const IvCurve lit = moduleCurveFromIrradiance(network(1), std::vector<double>(60, 1000.0), 25.0);
    std::vector<double> g(60, 1000.0);
    g[0] = 0.0;
    const IvCurve shaded = moduleCurveFromIrradiance(network(1), g, 25.0);
    // Above the dark cell's photo current (0 A) its stage sits on −bypass;
    // the other two stages carry on as in the lit module.
    for (const double current : {2.0, 5.0, 8.0})
        EXPECT_NEAR(voltageAt(shaded, current), 2.0 / 3.0 * voltageAt(lit, current) - 0.5, 0.01) << current;
    // Two thirds of the power, less the bypass diode.
    const double p = findMaximumPowerPoint(shaded).power;
    EXPECT_LT(p, 2.0 / 3.0 * 293.72);
    EXPECT_GT(p, 2.0 / 3.0 * 293.72 - 6.0);
}

TEST(ModuleCurve, RefusesAGridOfTheWrongSize) {
    EXPECT_EQ(errorOf([] { moduleCurveFromIrradiance(network(1), std::vector<double>(59, 1000.0), 25.0); }),
              "Einstrahlungsraster passt nicht zum Modul.");
    EXPECT_EQ(errorOf([] { moduleCurveFromIrradiance(network(1), std::vector<double>(60, 2500.0), 25.0); }),
              "Betriebsbedingungen der Diodenrechnung ungültig.");
    Json broken = network(1);
    broken["stages"][0][0][0] = 60;
    EXPECT_EQ(errorOf([&] { moduleCurveFromIrradiance(broken, std::vector<double>(60, 1000.0), 25.0); }),
              "Zellnummer: gültige Zahl von 0 bis 59 erforderlich.");
}

}  // namespace
}  // namespace vantero
