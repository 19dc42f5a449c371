// I-V curves: checks, interpolation, series and parallel combination,
// simplification and the constrained maximum power point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/electrical/iv_curve.hpp"
#include "yield_test_support.hpp"

namespace vantero {
namespace {

using testing_support::errorOf;

IvCurvePtr shared(IvCurve c) { return std::make_shared<const IvCurve>(std::move(c)); }

// A straight curve from (0, voc) to (isc, 0), then down to −10 V.
IvCurvePtr line(double isc, double voc) {
    return shared(buildIvCurve({0.0, isc, isc + 1.0}, {voc, 0.0, -10.0}));
}

DiodeCellState referenceModule() {
    const Json p = Json::parse(R"({"il": 9.5, "io": 1e-10, "rsh": 300.0, "a": 1.6, "rs": 0.3, "alpha": 0.004,
                                   "bypass": 0.5})");
    return diodeCellParameters(p, 1000.0, 25.0);
}

TEST(IvCurve, BuildChecksLengthOrderAndFiniteness) {
    struct Case {
        const char* name;
        std::vector<double> currents, voltages;
        std::string message;
    };
    const std::string points = "Kennlinie benötigt mindestens zwei Punkte.";
    const std::string monotone = "Kennlinie muss endlich und monoton sein.";
    const Case cases[] = {
        {"one point", {0.0}, {1.0}, points},
        {"lengths differ", {0.0, 1.0}, {1.0}, points},
        {"repeated current", {0.0, 1.0, 1.0}, {2.0, 1.0, 0.0}, monotone},
        {"NaN", {0.0, std::nan("")}, {1.0, 0.0}, monotone},
        {"infinite voltage", {0.0, 1.0}, {std::numeric_limits<double>::infinity(), 0.0}, monotone},
        {"rise above 1e-8", {0.0, 1.0}, {1.0, 1.0 + 2e-8}, monotone},
        {"rise of exactly 1e-8", {0.0, 1.0}, {1.0, 1.0 + 1e-8}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { buildIvCurve(c.currents, c.voltages); }), c.message) << c.name;
}

TEST(IvCurve, InterpolatesInBothDirections) {
    const IvCurve c = buildIvCurve({0.0, 1.0, 2.0, 3.0, 4.0}, {10.0, 8.0, -1.0, -1.0, -2.0});
    EXPECT_DOUBLE_EQ(voltageAt(c, 0.5), 9.0);
    EXPECT_DOUBLE_EQ(voltageAt(c, -1.0), 12.0);  // first segment extended
    EXPECT_DOUBLE_EQ(voltageAt(c, 6.0), -4.0);   // last segment extended
    EXPECT_DOUBLE_EQ(currentAt(c, 9.0), 0.5);
    EXPECT_DOUBLE_EQ(currentAt(c, 12.0), -1.0);  // extrapolated above the first voltage
    EXPECT_DOUBLE_EQ(currentAt(c, -5.0), 4.0);   // the last current, no extrapolation
    // The flat stretch at −1 V: its low end, or its high end on request.
    EXPECT_DOUBLE_EQ(currentAt(c, -1.0, false), 2.0);
    EXPECT_DOUBLE_EQ(currentAt(c, -1.0, true), 3.0);
    const IvCurve flat = buildIvCurve({0.0, 1.0}, {5.0, 5.0});
    EXPECT_DOUBLE_EQ(currentAt(flat, 6.0), 0.0);
}

TEST(IvCurve, CellCurveReachesTheBypassFloorAndTheReferenceMpp) {
    const DiodeCellState s = referenceModule();
    const IvCurve c = ivCurveFromCell(s);
    EXPECT_LE(c.currents.size(), 139u);
    EXPECT_EQ(c.voltages.back(), -0.5);
    EXPECT_NEAR(voltageAt(c, 0.0), 40.4205736577, 1e-6);
    // Pmp of the reference module, 293.7141205131 W: never above it, at most
    // 0.05 % below.
    const double p = findMaximumPowerPoint(c).power;
    EXPECT_LE(p, 293.7141205131 + 1e-6);
    EXPECT_GE(p, 293.7141205131 * (1 - 5e-4));
}

TEST(IvCurve, SeriesCountsMembersByIdentityAndFloorsAtTheBypass) {
    const IvCurvePtr a = line(10.0, 40.0);
    const IvCurvePtr b = line(5.0, 40.0);
    const IvCurvePtr twice = combineSeries(std::vector<IvCurvePtr>{a, a});
    EXPECT_DOUBLE_EQ(voltageAt(*twice, 2.5), 60.0);
    const IvCurvePtr withResistance = combineSeries(std::vector<IvCurvePtr>{a, b}, 2.0);
    EXPECT_DOUBLE_EQ(voltageAt(*withResistance, 2.5), 30.0 + 20.0 - 5.0);

    const IvCurvePtr bypassed = combineSeries(std::vector<IvCurvePtr>{a, b}, 0.0, 0.5);
    for (double v : bypassed->voltages) EXPECT_GE(v, -0.5);
    // The sum runs from 6 V at 6 A to −50 V at 10 A; it crosses −0.5 V at
    // 6 + 4 · 6.5 / 56 A, which is kept as an exact point on the floor.
    const double knee = 6.0 + 4.0 * 6.5 / 56.0;
    EXPECT_NEAR(currentAt(*bypassed, -0.5), knee, 1e-12);
    EXPECT_NEAR(voltageAt(*bypassed, knee), -0.5, 1e-12);
    EXPECT_EQ(voltageAt(*bypassed, 10.5), -0.5);

    EXPECT_EQ(errorOf([&] { combineSeries(std::vector<IvCurvePtr>{}); }), "Seriennetz ungültig.");
    EXPECT_EQ(errorOf([&] { combineSeries(std::vector<IvCurvePtr>{a}, -0.1); }), "Seriennetz ungültig.");
}

TEST(IvCurve, ParallelAddsCurrentsAndReturnsASingleMemberItself) {
    const IvCurvePtr a = line(10.0, 40.0);
    const IvCurvePtr b = line(6.0, 30.0);
    EXPECT_EQ(combineParallel(std::vector<IvCurvePtr>{a}).get(), a.get());
    const IvCurvePtr both = combineParallel(std::vector<IvCurvePtr>{a, b});
    EXPECT_NEAR(currentAt(*both, 15.0), 6.25 + 3.0, 1e-9);
    // Above its open circuit the weaker member is driven backwards (−1 A).
    EXPECT_NEAR(currentAt(*both, 35.0), 1.25 - 1.0, 1e-9);
    EXPECT_EQ(errorOf([&] { combineParallel(std::vector<IvCurvePtr>{}); }), "Parallelnetz ist leer.");
}

TEST(IvCurve, SimplifyKeepsTheShapeWithinTolerance) {
    const IvCurve c = ivCurveFromCell(referenceModule());
    const IvCurve s = simplifyIvCurve(c);
    EXPECT_LT(s.currents.size(), c.currents.size());
    EXPECT_EQ(s.currents.front(), c.currents.front());
    EXPECT_EQ(s.currents.back(), c.currents.back());
    const double tolerance = std::abs(voltageAt(c, 0.0)) * 1e-5;
    for (std::size_t j = 0; j < c.currents.size(); ++j)
        EXPECT_LE(std::abs(voltageAt(s, c.currents[j]) - c.voltages[j]), tolerance + 1e-12) << j;
}

TEST(MaximumPowerPoint, HonoursTheLimits) {
    // P = I · (40 − 4·I): free maximum 100 W at 5 A, 20 V.
    const IvCurve c = buildIvCurve({0.0, 10.0, 11.0}, {40.0, 0.0, -10.0});
    struct Case {
        const char* name;
        double minV, maxV, maxI, maxP;
        double power, current, voltage;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"free", 0.0, inf, inf, inf, 100.0, 5.0, 20.0},
        {"voltage ceiling", 0.0, 16.0, inf, inf, 96.0, 6.0, 16.0},
        {"voltage floor", 32.0, inf, inf, inf, 64.0, 2.0, 32.0},
        {"current cap", 0.0, inf, 2.5, inf, 75.0, 2.5, 30.0},
        // 4·I² − 40·I + 64 = 0: roots 2 A (32 V) and 8 A (8 V); the higher voltage wins.
        {"power cap", 0.0, inf, inf, 64.0, 64.0, 2.0, 32.0},
        {"power cap, only the low root in the window", 0.0, 16.0, inf, 64.0, 64.0, 8.0, 8.0},
        {"window misses the curve", 50.0, 60.0, inf, inf, 0.0, 0.0, 0.0},
    };
    for (const Case& k : cases) {
        const MaximumPowerPoint m = findMaximumPowerPoint(c, k.minV, k.maxV, k.maxI, k.maxP);
        EXPECT_NEAR(m.power, k.power, 1e-7) << k.name;
        EXPECT_NEAR(m.current, k.current, 1e-9) << k.name;
        EXPECT_NEAR(m.voltage, k.voltage, 1e-9) << k.name;
    }
    EXPECT_EQ(errorOf([&] { findMaximumPowerPoint(c, 20.0, 10.0); }), "MPP-Grenzen ungültig.");
    EXPECT_EQ(errorOf([&] { findMaximumPowerPoint(c, -1.0); }), "MPP-Grenzen ungültig.");
    EXPECT_EQ(errorOf([&] { findMaximumPowerPoint(c, 0.0, inf, -1.0); }), "MPP-Grenzen ungültig.");
}

TEST(MaximumPowerPoint, ZeroWithoutPositiveCurrentAndHigherVoltageOnTies) {
    const IvCurve reverse = buildIvCurve({-5.0, -1.0}, {50.0, 40.0});
    const MaximumPowerPoint none = findMaximumPowerPoint(reverse);
    EXPECT_EQ(none.power, 0.0);
    EXPECT_EQ(none.current, 0.0);
    EXPECT_EQ(none.voltage, 0.0);
    // A flat stretch at 10 V up to 1 A, then a vertical-ish drop: the two
    // segment ends 1 A · 10 V and (1 + 1e-12) A · (10 − 1e-11) V tie within
    // 1e-9 W; the point with the higher voltage is kept.
    const IvCurve tie = buildIvCurve({0.0, 1.0, 1.0 + 1e-12, 2.0}, {10.0, 10.0, 10.0 - 1e-11, -20.0});
    const MaximumPowerPoint m = findMaximumPowerPoint(tie);
    EXPECT_NEAR(m.power, 10.0, 1e-9);
    EXPECT_EQ(m.voltage, 10.0);
}

}  // namespace
}  // namespace vantero
