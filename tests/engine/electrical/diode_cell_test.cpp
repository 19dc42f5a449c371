// The single-diode state and the voltage solve. Reference values: an
// independent Python evaluation of the De Soto and PVsyst formulas (the
// same as pvlib's calcparams_desoto / calcparams_pvsyst) and a 300-step
// bisection of the explicit diode equation for the voltages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/electrical/diode_cell.hpp"
#include "yield_test_support.hpp"

namespace vantero {
namespace {

using testing_support::edited;
using testing_support::errorOf;

// No model key is set, and the tests expect De Soto figures, so a record without the key is read
// as De Soto.
Json deSotoModule() {
    return Json::parse(R"({"il": 9.5, "io": 1e-10, "rsh": 300.0, "a": 1.6, "rs": 0.3, "alpha": 0.004,
                            "bypass": 0.5})");
}

Json pvsystModule() {
    Json p = deSotoModule();
    p["model"] = "pvsyst";
    p["gamma"] = 1.05;
    p["muGamma"] = -0.0003;
    p["rsh0"] = 1500.0;
    p["rshExp"] = 5.5;
    p["cellsSeries"] = 60;
    p["gref"] = 1000.0;
    p["tref"] = 25.0;
    p["eg"] = 1.12;
    // Has to agree with cellsSeries and gamma: RefusesBrokenInputs shows that a relative deviation
    // of 2e-6 is already refused, so changing either means recomputing this number.
    p["a"] = 1.618632484628375;  // 60 · 1.05 · k · 298.15 K
    return p;
}

// The allowed error scales with the expected value, since a fixed one could hide errors in
// saturation currents near 1e-10. An expected zero leaves no allowance and demands an exact zero.
void expectRelative(double actual, double expected, double tolerance = 1e-9) {
    // Infinity minus infinity is NaN, which would fail the comparison below even for a correct
    // result.
    if (std::isinf(expected)) {
        EXPECT_TRUE(std::isinf(actual));
        return;
    }
    EXPECT_NEAR(actual, expected, std::abs(expected) * tolerance) << "expected " << expected;
}

TEST(DiodeCellState, OperatingPointsMatchTheReferenceFormulas) {
    struct Case {
        const char* name;
        Json parameters;
        double irradiance, celsius;
        double il, io, rsh, a;
    };
    // De Soto's shunt resistance grows with 1 / irradiance and is infinite in the dark, while
    // PVsyst ends at the finite rsh0 of 1500.
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"De Soto 800 W/m², 45 °C", deSotoModule(), 800.0, 45.0, 7.664000000000001, 2.3488412203412496e-09, 375.0,
         1.707328525909777},
        {"De Soto 200 W/m², −10 °C", deSotoModule(), 200.0, -10.0, 1.8719999999999999, 1.3058162488638968e-13,
         1500.0, 1.4121750796578902},
        {"De Soto dark", deSotoModule(), 0.0, 25.0, 0.0, 1e-10, inf, 1.6},
        {"PVsyst 800 W/m², 45 °C", pvsystModule(), 800.0, 45.0, 7.664000000000001, 1.6770968185732512e-09,
         309.8690145643727, 1.7173411072529368},
        {"PVsyst dark", pvsystModule(), 0.0, 30.0, 0.0, 2.0867856044739037e-10, 1500.0, 1.643425974283554},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiodeCellState s = diodeCellParameters(c.parameters, c.irradiance, c.celsius);
        expectRelative(s.photoCurrent, c.il, 1e-12);
        expectRelative(s.saturationCurrent, c.io, 1e-9);
        expectRelative(s.shuntResistance, c.rsh, 1e-9);
        expectRelative(s.modifiedIdeality, c.a, 1e-9);
        EXPECT_DOUBLE_EQ(s.seriesResistance, 0.3);
        EXPECT_DOUBLE_EQ(s.bypassVoltage, 0.5);
        // The typed path gives the same state.
        const DiodeCellState typed = diodeStateAt(readDiodeReference(c.parameters), c.irradiance, c.celsius);
        // Compared exactly, not within a tolerance: both paths have to do the same arithmetic.
        EXPECT_EQ(typed.saturationCurrent, s.saturationCurrent);
        EXPECT_EQ(typed.modifiedIdeality, s.modifiedIdeality);
    }
}

// Sections lie in series and carry the same current, so il and io stay whole while the resistances
// and a are divided: 300 / 4 = 75, 1.6 / 4 = 0.4, 0.3 / 4 = 0.075.
TEST(DiodeCellState, SectionsDivideTheReferenceState) {
    const DiodeCellState s = diodeCellParameters(deSotoModule(), 1000.0, 25.0, 4);
    EXPECT_DOUBLE_EQ(s.photoCurrent, 9.5);
    EXPECT_DOUBLE_EQ(s.saturationCurrent, 1e-10);
    EXPECT_DOUBLE_EQ(s.shuntResistance, 75.0);
    EXPECT_DOUBLE_EQ(s.modifiedIdeality, 0.4);
    EXPECT_DOUBLE_EQ(s.seriesResistance, 0.075);
}

// An empty message means the input was accepted. The accepted rows sit exactly on the limits (0
// and 2000 W/m², −50 and 120 °C, 1 and 24 sections), so a limit turned from inclusive to exclusive
// fails here.
TEST(DiodeCellState, RefusesBrokenInputs) {
    struct Case {
        const char* name;
        Json parameters;
        double irradiance, celsius;
        int sections;
        std::string message;
    };
    const std::string operating = "Betriebsbedingungen der Diodenrechnung ungültig.";
    const Case cases[] = {
        {"irradiance above 2000", deSotoModule(), 2000.0001, 25.0, 1, operating},
        {"temperature below −50", deSotoModule(), 500.0, -50.0001, 1, operating},
        {"NaN irradiance", deSotoModule(), std::nan(""), 25.0, 1, operating},
        {"no sections", deSotoModule(), 500.0, 25.0, 0, operating},
        {"25 sections", deSotoModule(), 500.0, 25.0, 25, operating},
        {"model in other case", edited(deSotoModule(), "model", "PVsyst"), 500.0, 25.0, 1,
         "Unbekanntes Diodenmodell."},
        {"PVsyst a off the cell count", edited(pvsystModule(), "a", 1.618632484628375 * (1 + 2e-6)), 500.0, 25.0, 1,
         "PVsyst nNsVth passt nicht zu Zellzahl und Diodenfaktor."},
        {"edges accepted", deSotoModule(), 2000.0, 120.0, 24, ""},
        {"cold edge accepted", deSotoModule(), 0.0, -50.0, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] { diodeCellParameters(c.parameters, c.irradiance, c.celsius, c.sections); }),
                  c.message)
            << c.name;
    }
}

TEST(DiodeVoltageAtCurrent, MatchesTheDiodeEquation) {
    const DiodeCellState s = diodeCellParameters(deSotoModule(), 1000.0, 25.0);
    EXPECT_NEAR(diodeVoltageAtCurrent(s, 0.0), 40.4205736577, 1e-6);
    EXPECT_NEAR(diodeVoltageAtCurrent(s, 5.0), 37.7007372954, 1e-6);
    for (const double current : {-20.0, -1.0, 0.5, 3.0, 8.0, 9.4}) {
        const double v = diodeVoltageAtCurrent(s, current);
        // Voltage across the diode and shunt, before the drop over the series resistance; putting
        // it back into the explicit equation checks the solver without a second solver.
        const double x = v + current * s.seriesResistance;
        const double residual = s.photoCurrent - s.saturationCurrent * std::expm1(x / s.modifiedIdeality) -
                                x / s.shuntResistance - current;
        EXPECT_NEAR(residual, 0.0, 1e-9) << current;
    }
    EXPECT_GT(diodeVoltageAtCurrent(s, -1.0), diodeVoltageAtCurrent(s, 0.0));
}

TEST(DiodeVoltageAtCurrent, FloorsAtTheBypassVoltage) {
    DiodeCellState s = diodeCellParameters(deSotoModule(), 1000.0, 25.0);
    // Driven beyond what it carries at −Vb, the element sits exactly on −Vb.
    EXPECT_EQ(diodeVoltageAtCurrent(s, 50.0), -0.5);
    s.bypassVoltage = 0.0;
    // With the floor at 0 V, 9.4 A is still below the photocurrent of 9.5 A; the larger currents
    // would need a negative voltage and have to stop at the floor.
    for (const double current : {9.4, 9.6, 12.0, 1000.0}) EXPECT_GE(diodeVoltageAtCurrent(s, current), 0.0);
    // A dark element without shunt path still gives a finite voltage.
    const DiodeCellState dark = diodeCellParameters(deSotoModule(), 0.0, 25.0);
    // With infinite shunt resistance the diode alone takes the 1 A: 1.6 · ln(1e10) + 0.3 ≈ 37.1 V.
    EXPECT_TRUE(std::isfinite(diodeVoltageAtCurrent(dark, -1.0)));
    // A dark element can deliver no more than its saturation current of 1e-10 A, so 0.1 A drives
    // it to the floor.
    EXPECT_EQ(diodeVoltageAtCurrent(dark, 0.1), -0.5);
}

}  // namespace
}  // namespace vantero
