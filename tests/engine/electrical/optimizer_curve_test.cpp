// The optimizer output curve: ceiling, current wall, power cap, monotony.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/electrical/optimizer_curve.hpp"

namespace vantero {
namespace {

IvCurve referenceModule() {
    const Json p = Json::parse(R"({"il": 9.5, "io": 1e-10, "rsh": 300.0, "a": 1.6, "rs": 0.3, "alpha": 0.004,
                                   "bypass": 0.5})");
    DiodeCellState s = diodeCellParameters(p, 1000.0, 25.0);
    // Replaces the 0.5 V read from the JSON before the curve is built, so the curve ends at −1.5
    // V, the floor of three 0.5 V stages in series.
    s.bypassVoltage = 1.5;
    return ivCurveFromCell(s);
}

// Against the reference module (about 40.4 V open circuit, 293.7 W) the 60 V and 450 W limits do
// not bind; the 15 A output limit sets the current wall.
OptimizerLimits buck() {
    OptimizerLimits l;
    l.efficiency = 0.98;
    l.inputMinV = 8.0;
    l.inputMaxV = 60.0;
    l.inputMaxI = 15.0;
    l.inputMaxW = 450.0;
    l.outputMaxI = 15.0;
    l.outputMaxV = 60.0;
    return l;
}

TEST(OptimizerCurve, BuckStaysBelowTheModuleOpenCircuitAndStopsAtTheCurrentWall) {
    const IvCurve module = referenceModule();
    const OptimizerLimits limits = buck();
    const IvCurvePtr out = optimizerOutputCurve(module, limits);
    const double voc = voltageAt(module, 0.0);
    // 2 · 40.42 V · 1e-5 is about 0.0008 V, the distance the output is expected to keep below the
    // module's open circuit.
    const double margin = 2.0 * voc * 1e-5;
    EXPECT_NEAR(voltageAt(*out, 0.0), voc - margin, 1e-9);
    for (double v : out->voltages) EXPECT_LE(v, voc - margin + 1e-12);
    EXPECT_EQ(voltageAt(*out, 15.0 + 1e-7), -1000000.0);
    EXPECT_EQ(out->voltages.back(), -1000000.0);
    for (std::size_t j = 1; j < out->voltages.size(); ++j) EXPECT_LE(out->voltages[j], out->voltages[j - 1]);
    // The module's power less the conversion, at the string's best current.
    const MaximumPowerPoint m = findMaximumPowerPoint(*out);
    EXPECT_LE(m.current, 15.0 + 1e-7);
    // 293.714 W · 0.98 is 287.84 W. The result may fall up to 0.5 W short, but must not exceed it,
    // or the conversion would create power.
    EXPECT_NEAR(m.power, 293.7141205131 * 0.98, 0.5);
    EXPECT_LE(m.power, 293.7141205131 * 0.98);
}

TEST(OptimizerCurve, InputPowerCapLimitsEveryOutputPoint) {
    OptimizerLimits limits = buck();
    limits.inputMaxW = 200.0;
    const IvCurvePtr out = optimizerOutputCurve(referenceModule(), limits);
    for (std::size_t j = 0; j < out->currents.size(); ++j)
        EXPECT_LE(out->currents[j] * out->voltages[j], 200.0 * 0.98 + 1e-6) << j;
    EXPECT_NEAR(findMaximumPowerPoint(*out).power, 196.0, 0.05);
}

TEST(OptimizerCurve, FixedBusHoldsItsCeilingUntilThePowerRunsOut) {
    OptimizerLimits limits = buck();
    limits.fixedBus = true;
    limits.outputMaxV = 80.0;
    const Json settings = {{"mode", "fixedBus"}, {"efficiency", 0.98}, {"inputMinV", 8.0}, {"inputMaxV", 60.0},
                           {"inputMaxI", 15.0}, {"inputMaxW", 450.0}, {"outputMaxI", 15.0}, {"outputMaxV", 80.0}};
    const IvCurvePtr out = optimizerOutputCurve(referenceModule(), settings);
    // With a fixed bus the margin scales with the 80 V ceiling, not with the module's open
    // circuit: 0.0016 V.
    const double margin = 2.0 * 80.0 * 1e-5;
    // Up to P·η / 80 V the output holds the ceiling, above it the voltage
    // falls along the constant-power hyperbola.
    EXPECT_NEAR(voltageAt(*out, 1.0), 80.0 - margin, 1e-9);
    // The ceiling ends at 287.84 W / 80 V, about 3.6 A, so 1 A lies on the flat part and 10 A on
    // the hyperbola, at 28.784 V less the margin.
    EXPECT_NEAR(voltageAt(*out, 10.0), 293.7141205131 * 0.98 / 10.0 - margin, 2e-3);
    // The struct holds the same values as the JSON, so both overloads must give identical
    // currents.
    const IvCurvePtr same = optimizerOutputCurve(referenceModule(), limits);
    EXPECT_EQ(same->currents, out->currents);
}

}  // namespace
}  // namespace vantero
