// The comparison with and without module optimizers, through a recorder in
// place of the full calculation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/energy/optimizer_comparison.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/study_fixture.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Three modules at 55 each plus 120 for accessories make an extra investment of 285. The mode is a
// parameter because the comparison accepts only "buck".
Json withOptimizers(const char* mode = "buck") {
    Json p = test::exampleStudyProject();
    Json optimizer = Json::object();
    optimizer["version"] = 1;
    optimizer["enabled"] = true;
    optimizer["confirmed"] = true;
    optimizer["mode"] = mode;
    optimizer["moduleKeys"] = Json::array({"0:0", "0:1", "0:2"});
    optimizer["unitCost"] = 55.0;
    optimizer["accessoryCost"] = 120;
    optimizer["priceSource"] = "Angebot Großhandel 03/2025";
    p["system"]["electricalYield"] = Json{{"enabled", true}, {"optimizer", optimizer}};
    return p;
}

// Answers a calculation with a PV total and an NPV that depend on whether
// the optimizers are on.
struct CalculationRecorder {
    // Keeps each project in the order it was calculated, so the tests can check which variant ran
    // first and whether a run happened at all.
    std::vector<Json> projects;
    Json operator()(const Json& project) {
        projects.push_back(project);
        const bool on = project["system"]["electricalYield"]["optimizer"]["enabled"] == true;
        Json result = Json::object();
        result["year1"] = Json{{"totals", {{"pv", on ? 9400.0 : 9000.0}}}};
        result["results"] = Json{{"mittel", {{"econ", {{"npv", on ? 6100.0 : 5900.5}}}}}};
        return result;
    }
};

TEST(OptimizerComparison, BothRunsExtraEnergyCostAndValue) {
    Json project = withOptimizers();
    confirmPriceReview(project);
    const Json before = project;
    // Handed over by reference; a copy would collect the projects itself and leave this one empty.
    CalculationRecorder recorder;
    std::vector<Json> steps;
    const Json result =
        compareWithoutOptimizers(project, std::ref(recorder), [&](const Json& step) { steps.push_back(step); });

    EXPECT_EQ(project, before);
    // Stops the test here if a run is missing, since the next lines index both entries.
    ASSERT_EQ(recorder.projects.size(), 2u);
    // The reference without optimizers runs first, and the project as given runs second.
    EXPECT_EQ(recorder.projects[0]["system"]["electricalYield"]["optimizer"]["enabled"], false);
    // Switching the optimizers off must not cost the reference its price confirmation, because the
    // NPV difference needs confirmed prices.
    EXPECT_TRUE(arePricesConfirmed(recorder.projects[0]));
    EXPECT_EQ(recorder.projects[1], project);
    EXPECT_EQ(steps, (std::vector<Json>{Json{{"message", "Referenz ohne Optimierer"}},
                                        Json{{"message", "Anlage mit Optimierern"}}}));

    std::vector<std::string> keys;
    for (const auto& [key, value] : result.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"without", "with", "extraKwh", "extraInvest", "deltaNpv"}));
    EXPECT_EQ(result["without"]["year1"]["totals"]["pv"], 9000.0);
    EXPECT_EQ(result["with"]["year1"]["totals"]["pv"], 9400.0);
    // 9400 - 9000 = 400 kWh and, below, 6100 - 5900.5 = 199.5. Both are "with" minus "without", so
    // a gain from the optimizers is positive.
    EXPECT_DOUBLE_EQ(result["extraKwh"].get<double>(), 400.0);
    EXPECT_DOUBLE_EQ(result["extraInvest"].get<double>(), 3 * 55.0 + 120.0);
    EXPECT_DOUBLE_EQ(result["deltaNpv"].get<double>(), 199.5);
}

TEST(OptimizerComparison, UnconfirmedPricesAndMissingCostGiveNull) {
    Json project = withOptimizers();
    // An unknown unit cost makes the whole extra investment null; the known 120 for accessories is
    // not reported as a partial sum. Both runs still take place and the extra energy is still
    // given.
    project["system"]["electricalYield"]["optimizer"]["unitCost"] = nullptr;
    CalculationRecorder recorder;
    // The progress callback may be null.
    const Json result = compareWithoutOptimizers(project, std::ref(recorder), nullptr);
    EXPECT_EQ(recorder.projects.size(), 2u);
    EXPECT_TRUE(result["deltaNpv"].is_null());
    EXPECT_TRUE(result["extraInvest"].is_null());
    EXPECT_DOUBLE_EQ(result["extraKwh"].get<double>(), 400.0);
    EXPECT_TRUE(result["with"].is_object());
}

TEST(OptimizerComparison, OnlyBuckOptimizersAreCompared) {
    Json off = withOptimizers();
    off["system"]["electricalYield"]["optimizer"]["enabled"] = false;
    Json none = test::exampleStudyProject();
    // Optimizers switched off, no optimizer record and another mode all end in the same message.
    const Json cases[] = {off, none, withOptimizers("fixedBus")};
    for (const Json& project : cases) {
        CalculationRecorder recorder;
        int steps = 0;
        EXPECT_EQ(sentenceOf([&] {
                      compareWithoutOptimizers(project, std::ref(recorder), [&](const Json&) { ++steps; });
                  }),
                  kOptimizerComparisonFixedVoltage);
        // The refusal comes before any work: no calculation has run and no progress step was
        // reported.
        EXPECT_TRUE(recorder.projects.empty());
        EXPECT_EQ(steps, 0);
    }
}

TEST(OptimizerComparison, CancelBeforeTheSecondRun) {
    CalculationRecorder recorder;
    // The check is called before each run. The first call passes, the second throws, so the
    // reference has been calculated and the run with optimizers has not. The exception reaches the
    // caller with its text unchanged.
    int checks = 0;
    EXPECT_EQ(sentenceOf([&] {
                  compareWithoutOptimizers(withOptimizers(), std::ref(recorder), nullptr, [&] {
                      if (++checks == 2) throw FormatError("abgebrochen");
                  });
              }),
              "abgebrochen");
    EXPECT_EQ(recorder.projects.size(), 1u);
}

}  // namespace
}  // namespace vantero
