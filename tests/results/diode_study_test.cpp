// The diode study on De Soto modules: input checks in order, the zero
// case, mismatch under partial shading and the dispatcher's "diode" job.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/energy/planning_job_dispatch.hpp"
#include "results/analysis_workspace.hpp"
#include "results/diode_study.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// A complete parameter set that passes the range checks. It feeds the study records and, in the
// shading test, the cell functions directly.
Json module() {
    return Json::parse(R"({"il": 9.5, "io": 1e-10, "rs": 0.3, "rsh": 300.0, "a": 1.6, "alpha": 0.004,
                           "bypass": 0.5})");
}

// Starts from the default record, which is refused as it stands, and fills in what the checks
// demand. Settings not assigned here keep their defaults, so a change to those defaults reaches
// most tests of the study.
Json study(Json irradiances) {
    Json record = defaultDiodeStudy();
    record["source"] = "Hersteller-Fit 2024, 3 Bypassdioden";
    record["object"] = "String 1";
    record["irradiances"] = std::move(irradiances);
    record["module"] = module();
    return record;
}

Json uniform(int count, double g) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(g);
    return list;
}

// The default record breaks several rules at once and must report the missing source first. The
// other records are valid up to the rule they are meant to break, which fixes the order of the
// checks.
TEST(DiodeStudy, RefusesIncompleteInputsInOrder) {
    struct Case {
        const char* name;
        Json record;
        const char* message;
    };
    Json emptyModule = study(uniform(3, 1000.0));
    // Puts the unfilled module back; il is then the first parameter to be refused.
    emptyModule["module"] = defaultDiodeStudy()["module"];
    Json badIrradiance = study(uniform(3, 1000.0));
    badIrradiance["irradiances"][1] = 2500.0;
    // Five sub-strings cannot be split into whole modules of three, so they get the same sentence
    // as an empty list.
    const Case cases[] = {
        {"default record", defaultDiodeStudy(),
         "Parameterquelle, Modulzell-/Bypassaufbau und untersuchten String angeben."},
        {"no irradiances", study(Json::array()), "Vollständige Module mit allen seriellen Teilstrings erfassen."},
        {"five of three", study(uniform(5, 800.0)), "Vollständige Module mit allen seriellen Teilstrings erfassen."},
        {"empty module", emptyModule, "Diodenparameter il: gültige Zahl von 0,001 bis 1.000 erforderlich."},
        {"irradiance range", badIrradiance,
         "Teilstring-Einstrahlung: gültige Zahl von 0 bis 2.000 erforderlich."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { runDiodeStudy(c.record); }), c.message) << c.name;
    }
}

TEST(DiodeStudy, AllDarkGivesZerosAndCurveAtZeroAmps) {
    const Json result = runDiodeStudy(study(uniform(6, 0.0)));
    // Comparing the written text also pins the number types: the electrical values are reals
    // (0.0), the count of bypassed sub-strings is an integer (0).
    EXPECT_EQ(writeJson(Json::object({{"current", result["current"]},
                                      {"voltage", result["voltage"]},
                                      {"power", result["power"]},
                                      {"bypassed", result["bypassed"]}})),
              R"({"current":0.0,"voltage":0.0,"power":0.0,"bypassed":0})");
    EXPECT_EQ(result["individualPower"].get<double>(), 0.0);
    EXPECT_EQ(result["mismatchW"].get<double>(), 0.0);
    // Even without light the curve keeps its full number of points; they all lie at the origin
    // instead of being dropped.
    ASSERT_EQ(result["curve"].size(), 121u);
    for (const Json& point : result["curve"]) {
        EXPECT_EQ(point["current"].get<double>(), 0.0);
        EXPECT_NEAR(point["voltage"].get<double>(), 0.0, 1e-6);
    }
    EXPECT_TRUE(result["scope"].get<std::string>().starts_with("Silizium-De-Soto-Eindiodenmodell;"));
}

TEST(DiodeStudy, UniformStringHasNoMismatch) {
    const Json result = runDiodeStudy(study(uniform(9, 1000.0)));
    EXPECT_EQ(result["bypassed"].get<int>(), 0);
    EXPECT_GT(result["power"].get<double>(), 0.0);
    // The tolerance grows with the result: a mismatch of up to 0.1 percent of the string power
    // passes as none.
    EXPECT_NEAR(result["mismatchW"].get<double>(), 0.0, 1e-3 * result["power"].get<double>());
    EXPECT_NEAR(result["power"].get<double>(),
                result["current"].get<double>() * result["voltage"].get<double>(), 1e-9);
    // Keys in the order of the result map.
    std::vector<std::string> keys;
    // Json keeps insertion order, so this also guards the order in which the study writes its
    // result.
    for (const auto& [key, value] : result.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"current", "voltage", "power", "bypassed", "individualPower",
                                              "mismatchW", "curve", "scope"}));
}

// One of 30 sub-strings gets a fifth of the light. The string can either run at the small current
// of that sub-string or bypass it and lose its voltage; with 29 others at full light, bypassing
// has to win.
TEST(DiodeStudy, ShadedSubStringEitherLimitsCurrentOrIsBypassed) {
    Json irradiances = uniform(30, 1000.0);
    irradiances[4] = 200.0;
    const Json result = runDiodeStudy(study(irradiances));
    const double power = result["power"].get<double>();
    EXPECT_GT(result["mismatchW"].get<double>(), 0.0);
    // Bypassing the shaded sub-string keeps nearly the full current.
    EXPECT_EQ(result["bypassed"].get<int>(), 1);
    // More than 8 A is far beyond what the shaded sub-string can carry, so the operating point
    // cannot be the limited one.
    EXPECT_GT(result["current"].get<double>(), 8.0);
    // The global maximum beats the operating point limited by the shaded photo current.
    std::vector<DiodeCellState> states;
    const DiodeReference reference = readDiodeReference(module());
    // The cell states are rebuilt without the study. The arguments 25.0 and 3 are written out
    // here, so they have to follow if the study's defaults change.
    for (const Json& g : irradiances) states.push_back(diodeStateAt(reference, g.get<double>(), 25.0, 3));
    double limited = 0.0;
    // Scans in steps of 1 mA up to the shaded photo current. The sub-strings are in series, so
    // they share the current and their voltages add up; the best product is the yield without a
    // bypass.
    for (double i = 0.0; i <= states[4].photoCurrent; i += 0.001) {
        double v = 0.0;
        for (const DiodeCellState& s : states) v += diodeVoltageAtCurrent(s, i);
        limited = std::max(limited, i * v);
    }
    EXPECT_GE(power, limited);
}

TEST(DiodeStudy, StringMppRefusesBadSizes) {
    EXPECT_EQ(sentenceOf([] { computeStringCurveMpp({}); }), "Stringgröße oder MPP-Auflösung ungültig.");
    // Default-built states are enough, because the size alone must lead to the refusal.
    EXPECT_EQ(sentenceOf([] { computeStringCurveMpp(std::vector<DiodeCellState>(1201)); }),
              "Stringgröße oder MPP-Auflösung ungültig.");
}

TEST(DiodeStudy, RunsAsPlanningJobWithoutChangingTheInput) {
    const Json input = study(uniform(3, 900.0));
    // Snapshot taken before the job, so that a change to the input shows up. The direct run below
    // uses the snapshot as well and stays independent of what the job did.
    const Json before = deepCopyJson(input);
    const Json result = dispatchPlanningJob("diode", input, {}, [] { return false; });
    EXPECT_TRUE(jsonEquals(input, before));
    EXPECT_EQ(canonicalJson(result), canonicalJson(runDiodeStudy(before)));
}

}  // namespace
}  // namespace vantero
