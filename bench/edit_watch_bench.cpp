// What the edit watch spends on one user action: the verdict at the end of
// an edit (the copy the next edit is compared with, the confirmations held
// before and after, the watched values outside the target and whether
// only ticks changed) on the example house and on a project with a large
// planner. The keystrokes inside a field's edit cost nothing of this; only
// its end pays it once.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "example_project.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/building_check.hpp"
#include "single_line/metering_stamp.hpp"
#include "workspace/held_confirmations.hpp"
#include "workspace/user_value_changes.hpp"

namespace vantero {
namespace {

const std::vector<FormFieldDefinition>& benchWatchedValues() {
    static const std::vector<FormFieldDefinition> watched = [] {
        std::ifstream in(assetsDirectory() + "/form_fields.json");
        std::stringstream text;
        text << in.rdbuf();
        return watchedUserValues(readFormFieldDefinitions(parseJson(text.str())));
    }();
    return watched;
}

// The example with an approved metering concept, a confirmed roof check and
// `roofs` planner areas of 24 corners each.
Json watchedProject(int roofs) {
    Json p = bench::exampleProject();
    Json planner = Json::object({{"roofs", Json::array()}, {"obstacles", Json::array()}, {"margin", 0.3}});
    for (int r = 0; r < roofs; ++r) {
        Json polygon = Json::array();
        for (int k = 0; k < 24; ++k) polygon.push_back(Json::array({51.0 + r * 1e-4 + k * 1e-6, 7.0 + k * 1e-6}));
        planner["roofs"].push_back(Json::object(
            {{"id", "roof-" + std::to_string(r)}, {"name", "Dach " + std::to_string(r)}, {"polygon", polygon}, {"tilt", 30}}));
    }
    p["planner"] = planner;
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    plan["metering"] = "surplus";
    plan["meteringReference"] = "MK-4711";
    plan["meteringApproved"] = true;
    p["electricalDesign"] = plan;
    p["electricalDesign"]["meteringStamp"] = computeMeteringStamp(p);
    p["browserWorkflow"] = defaultBuildingCheck();
    p["browserWorkflow"]["stamp"] = buildingCheckStamp(p);
    return p;
}

void BM_EditVerdict(benchmark::State& state) {
    const Json before = watchedProject(static_cast<int>(state.range(0)));
    Json after = before;
    after["economics"]["investOther"] = 900;
    const std::vector<std::string> targets{"economics.investOther"};
    for (auto _ : state) {
        Json next = after;  // the copy the next edit is compared with
        const bool onlyTicks = changedOnlyConfirmations(before, after);
        const auto cleared = clearedConfirmations(before, after);
        const auto values = changedUserValues(before, after, targets, benchWatchedValues(), *bench::referenceData());
        benchmark::DoNotOptimize(next);
        benchmark::DoNotOptimize(onlyTicks);
        benchmark::DoNotOptimize(cleared);
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_EditVerdict)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantero
