/*
 * Checks the electrical evaluation of a cable: length, resistance, voltage drop, losses,
 * protection conditions and short-circuit section. evaluateCableRun takes a cable record and
 * returns figures together with an ordered list of German issue sentences, while impossible input
 * raises FormatError. Cables with laying segments are computed piece by piece and summed.
 * evaluateCableRunOrOpen gives the same results and refusals, except that a segmented cable
 * without operating current yields null. The order of issues is part of what is tested, since many
 * expectations look at the first or last entry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "design/cable_run.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/format_error.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

constexpr const char* kApproximated = "Leiterwiderstand theoretisch angenähert; Herstellerwert R20 ergänzen.";

// The base case for most tests: 10 mm² over 100 m at 20 A. Everything else comes from
// newCableRecord, including copper, three-phase supply, 400 V and 70 °C, so changed defaults there
// would shift the worked numbers below.
Json copperCable() {
    Json cable = newCableRecord("k1");
    cable["section"] = 10.0;
    cable["length"] = 100.0;
    cable["current"] = 20.0;
    cable["dropLimit"] = 5.0;
    return cable;
}

// An empty result means the evaluation did not throw; issues listed in a normal result do not show
// up here.
std::string failureOf(const Json& cable) {
    try {
        evaluateCableRun(cable);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

Json segment(double length, double section, double izBase, int parallel) {
    return Json{{"length", length},         {"section", section},       {"temperature", 20.0},
                {"r20OhmKm", 1.0},          {"reactance", 0.1},         {"izBase", izBase},
                {"temperatureFactor", 1.0}, {"groupFactor", 0.5},       {"installationFactor", 1.0},
                {"parallel", parallel},     {"source", "Datenblatt"},   {"installation", "Erde"}};
}

// Without length and current the result stops at three members, and a single sentence replaces the
// detailed issue list.
TEST(CableRun, FreshRecordIsIncomplete) {
    EXPECT_EQ(writeJson(evaluateCableRun(newCableRecord("k"))),
              R"({"complete":false,"length":0.0,"issues":["Länge, Betriebsstrom und Betriebsspannung ergänzen."]})");
}

TEST(CableRun, RouteLengthOverridesLengthAndTakesAllowance) {
    Json cable = copperCable();
    // The legs measure 5 m (3-4-5 triangle) and 12 m, so the route gives 17 m and the entered 100
    // m is ignored. The allowance is a percentage on top: 17 × 1.10 = 18.7.
    cable["route"] = Json::parse("[[0,0,0],[3,4,0],[3,4,12]]");
    EXPECT_DOUBLE_EQ(readNumber(evaluateCableRun(cable)["length"]), 17.0);
    cable["allowance"] = 10.0;
    EXPECT_NEAR(readNumber(evaluateCableRun(cable)["length"]), 18.7, 1e-12);
}

TEST(CableRun, CopperThreePhaseWorkedExample) {
    Json cable = copperCable();
    const Json result = evaluateCableRun(cable);
    EXPECT_TRUE(result["complete"].get<bool>());
    // 0.0175 × 100 / 10 = 0.175 Ω at 20 °C, then × (1 + 0.00393 × 50) for 70 °C gives 0.2093875 Ω.
    EXPECT_NEAR(readNumber(result["resistanceOhm"]), 0.2093875, 1e-12);
    // The drop is √3 × 20 A × 0.2093875 Ω = 7.2534 V with a power factor of 1, which is 1.8133 %
    // of 400 V. The loss counts three conductors: 3 × 20² × 0.2093875 = 251.265 W.
    EXPECT_NEAR(readNumber(result["dropV"]), 7.2534, 1e-4);
    EXPECT_NEAR(readNumber(result["dropPercent"]), 1.8133, 1e-4);
    EXPECT_NEAR(readNumber(result["lossW"]), 251.265, 1e-3);
    EXPECT_TRUE(result["shortCircuitSection"].is_null());
    // The complete list in its expected order. No drop issue appears, because 1.81 % is below the
    // limit of 5 %.
    EXPECT_EQ(result["issues"], Json::parse(R"([
        "Korrigierte Strombelastbarkeit Iz fehlt.", "Schutzbemessungsstrom In fehlt.",
        "Auslösestrom I2 des Schutzorgans fehlt.",
        "Kurzschlussstrom, Abschaltzeit und Werkstoff-/Isolationsfaktor k fehlen.",
        "Verlegebedingungen und Datenquelle fehlen.",
        "Leiterwiderstand theoretisch angenähert; Herstellerwert R20 ergänzen."])"));

    // Now 1.81 % exceeds the limit, and the drop issue takes first place ahead of the missing
    // data.
    cable["dropLimit"] = 1.0;
    EXPECT_EQ(evaluateCableRun(cable)["issues"][0], "Gewählte Spannungsänderungsgrenze überschritten.");

    cable["circuit"] = "dc";
    cable["cosPhi"] = 0.5;  // ignored for direct current
    const Json dc = evaluateCableRun(cable);
    // Direct current runs out and back, so the factor is 2 for both: 2 × 20 × 0.2093875 = 8.3755 V
    // and 2 × 400 × 0.2093875 = 167.51 W.
    EXPECT_NEAR(readNumber(dc["dropV"]), 8.3755, 1e-4);
    EXPECT_NEAR(readNumber(dc["lossW"]), 167.51, 1e-2);
}

TEST(CableRun, AluminiumSinglePhaseWithReactiveTerm) {
    Json cable = newCableRecord("k");
    cable["circuit"] = "ac1";
    cable["material"] = "al";
    cable["section"] = 16.0;
    cable["temperature"] = 20.0;
    cable["length"] = 50.0;
    cable["voltage"] = 230.0;
    cable["current"] = 10.0;
    cable["cosPhi"] = 0.9;
    const Json inductive = evaluateCableRun(cable);
    // 0.0282 × 50 / 16 = 0.088125 Ω; at 20 °C there is no temperature correction.
    EXPECT_NEAR(readNumber(inductive["resistanceOhm"]), 0.088125, 1e-12);
    // 2 × 10 × (0.088125 × 0.9 + 0.004 × 0.43589) = 1.6211 V, where 0.004 Ω is 0.08 Ω/km over 50 m
    // and 0.43589 is the sine belonging to a cosine of 0.9.
    EXPECT_NEAR(readNumber(inductive["dropV"]), 1.6211, 1e-4);
    EXPECT_NEAR(readNumber(inductive["lossW"]), 17.625, 1e-9);

    // A negative sign subtracts the reactive part, so the drop falls from about 1.621 V to 1.551
    // V.
    cable["reactiveSign"] = -1;
    const double reactive = 0.08 * 0.05 * std::sqrt(1.0 - 0.81);
    EXPECT_NEAR(readNumber(evaluateCableRun(cable)["dropV"]), 2.0 * 10.0 * (0.088125 * 0.9 - reactive), 1e-12);
}

TEST(CableRun, ProtectionChecks) {
    struct Case {
        const char* name;
        double iz, in, i2;
        const char* expected;  // first issue after the drop check, or "" for none of these
    };
    // Ib is 20 A from copperCable. Both conditions include their limits: In may equal Ib and Iz,
    // and I2 may reach 1.45 × 20 = 29.0 but not 29.01. An In of 0 counts as missing, not as a
    // violated condition.
    const Case cases[] = {
        {"Ib = In = Iz passes", 20.0, 20.0, 29.0, ""},
        {"In above Iz", 20.0, 25.0, 29.0, "Bedingung Ib ≤ In ≤ Iz nicht erfüllt."},
        {"Ib above In", 30.0, 16.0, 29.0, "Bedingung Ib ≤ In ≤ Iz nicht erfüllt."},
        {"I2 above 1.45 Iz", 20.0, 20.0, 29.01, "Bedingung I2 ≤ 1,45 × Iz nicht erfüllt."},
        {"only In missing", 20.0, 0.0, 29.0, "Schutzbemessungsstrom In fehlt."},
    };
    for (const Case& c : cases) {
        Json cable = copperCable();
        cable["iz"] = c.iz;
        cable["in"] = c.in;
        cable["i2"] = c.i2;
        // The drop stays within its limit here, so the first issue belongs to the protection
        // checks or to whatever follows them.
        const Json issues = evaluateCableRun(cable)["issues"];
        if (*c.expected) {
            EXPECT_EQ(issues[0], c.expected) << c.name;
        } else {
            EXPECT_EQ(issues[0], "Kurzschlussstrom, Abschaltzeit und Werkstoff-/Isolationsfaktor k fehlen.") << c.name;
        }
    }
}

TEST(CableRun, AdiabaticMinimumSection) {
    Json cable = copperCable();
    cable["faultKa"] = 6.0;
    cable["tripSeconds"] = 0.1;
    cable["k"] = 115.0;
    cable["section"] = 16.0;
    cable["r20OhmKm"] = 1.15;
    cable["installation"] = "Erde";
    cable["source"] = "Tabelle";
    const Json result = evaluateCableRun(cable);
    // √0.1 × 6000 A / 115 = 16.4988 mm², just above the chosen 16 mm². With r20OhmKm, installation
    // and source filled in, their issues no longer follow this one.
    EXPECT_NEAR(readNumber(result["shortCircuitSection"]), 16.4988, 1e-4);
    EXPECT_EQ(result["issues"].back(), "Adiabatischer Mindestquerschnitt überschreitet die Auswahl.");
    EXPECT_NE(result["issues"].back(), kApproximated);
}

TEST(CableRun, ParallelSegmentsShareCurrentAndSum) {
    Json cable = copperCable();
    cable["in"] = 40.0;
    cable["i2"] = 58.0;
    cable["segments"] = Json::array({segment(30.0, 10.0, 100.0, 2), segment(20.0, 16.0, 60.0, 2)});
    const Json result = evaluateCableRun(cable);
    ASSERT_EQ(result["sections"].size(), 2u);

    double resistance = 0.0;
    double loss = 0.0;
    // The per-section figures describe one conductor. Two in parallel halve the resistance and
    // double the loss, giving 0.015 + 0.010 = 0.025 Ω and 18 + 12 = 30 W in total.
    for (const Json& section : result["sections"]) {
        resistance += readNumber(section["resistanceOhm"]) / 2.0;
        loss += readNumber(section["lossW"]) * 2.0;
        EXPECT_EQ(section["parallel"], 2);
    }
    // One conductor of the first segment: 1 Ω/km at 20 °C over 30 m carries 10 A.
    EXPECT_NEAR(readNumber(result["sections"][0]["resistanceOhm"]), 0.03, 1e-12);
    EXPECT_NEAR(readNumber(result["sections"][0]["lossW"]), 3.0 * 100.0 * 0.03, 1e-9);
    EXPECT_NEAR(readNumber(result["resistanceOhm"]), resistance, 1e-12);
    EXPECT_NEAR(readNumber(result["lossW"]), loss, 1e-9);
    EXPECT_NEAR(readNumber(result["reactanceOhm"]), 0.1 * 0.05 / 2.0, 1e-12);
    // The weakest segment decides: 60 A from the second against 100 A from the first.
    EXPECT_DOUBLE_EQ(readNumber(result["weakestIz"]), 60.0);
    EXPECT_DOUBLE_EQ(readNumber(result["sections"][1]["correctedIz"]), 60.0);
    // The segment lengths add up to 50 m and replace the cable's own 100 m.
    EXPECT_DOUBLE_EQ(readNumber(result["length"]), 50.0);
    EXPECT_TRUE(result["shortCircuitSection"].is_null());
    EXPECT_EQ(std::string(result["issues"][0]).rfind("Abschnitt 1: ", 0), 0u);
    EXPECT_EQ(result["assumption"],
              "Parallele Leiter gleicher Länge, Bauart und Impedanz mit gleichmäßiger Stromaufteilung; Anordnung "
              "und gegenseitige Beeinflussung fachlich prüfen.");
}

TEST(CableRun, SegmentRefusals) {
    Json many = copperCable();
    many["segments"] = Json::array();
    // One segment more than the permitted 24.
    for (int i = 0; i < 25; ++i) many["segments"].push_back(segment(1.0, 10.0, 50.0, 1));
    EXPECT_EQ(failureOf(many), "Höchstens 24 Verlegeabschnitte.");

    Json routed = copperCable();
    routed["segments"] = Json::array({segment(1.0, 10.0, 50.0, 1)});
    routed["route"] = Json::parse("[[0,0,0],[1,0,0]]");
    EXPECT_EQ(failureOf(routed),
              "Bei Verlegeabschnitten die Gesamttrasse entfernen und ihre Längen auf die Abschnitte verteilen.");

    Json fractional = copperCable();
    fractional["segments"] = Json::array({segment(1.0, 10.0, 50.0, 1)});
    fractional["segments"][0]["parallel"] = 1.5;
    EXPECT_FALSE(failureOf(fractional).empty());

    Json idle = copperCable();
    idle["current"] = 0.0;
    idle["segments"] = Json::array({segment(1.0, 10.0, 50.0, 1)});
    EXPECT_EQ(failureOf(idle), "Verlegeabschnitt: Betriebsstrom und Spannung ergänzen.");
    // Lists that keep such a cable get null; a malformed segment is still refused.
    EXPECT_TRUE(evaluateCableRunOrOpen(idle).is_null());
    fractional["current"] = 0.0;
    EXPECT_EQ(testing_support::sentenceOf([&] { evaluateCableRunOrOpen(fractional); }), failureOf(fractional));
    EXPECT_EQ(testing_support::sentenceOf([&] { evaluateCableRunOrOpen(routed); }), failureOf(routed));
    idle["current"] = 10.0;
    EXPECT_EQ(evaluateCableRunOrOpen(idle), evaluateCableRun(idle));
    EXPECT_EQ(evaluateCableRunOrOpen(copperCable()), evaluateCableRun(copperCable()));

    // An empty segment list means an ordinary cable, so the result has no sections member.
    Json empty = copperCable();
    empty["segments"] = Json::array();
    EXPECT_FALSE(evaluateCableRun(empty).contains("sections"));
}

}  // namespace
}  // namespace vantero
