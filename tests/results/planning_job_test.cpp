// Planning studies by kind: the dispatcher's refusals, the two layout
// kinds, and the worker round trip through a background job.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "document/format_error.hpp"
#include "engine/energy/planning_job_dispatch.hpp"
#include "layout/planner_layout.hpp"
#include "layout/planner_fixture.hpp"
#include "results/planning_job.hpp"
#include "support/format_failure.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

Json laidPlanner() {
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::southRoof("a", 10, 6, "pitched", 0));
    return recomputePlannerLayout(planner);
}

TEST(PlanningJobDispatch, RefusesUnknownKindsAndBadMessages) {
    const auto ignore = [](const Json&) {};
    for (const char* kind : {"", "Roof-Layout", "roof-layouts", "berechnen"}) {
        EXPECT_EQ(sentenceOf([&] { dispatchPlanningJob(kind, Json::object(), ignore); }), kUnknownPlanningJob)
            << kind;
    }
    EXPECT_EQ(sentenceOf([] { planningJobWorkerEntry(Json{{"kind", 3}, {"input", Json::object()}}); }),
              kUnknownPlanningJob);
    EXPECT_EQ(sentenceOf([] { planningJobWorkerEntry(Json{{"input", Json::object()}}); }), kUnknownPlanningJob);
    EXPECT_EQ(sentenceOf([] { planningJobWorkerEntry(Json::array()); }), kUnknownPlanningJob);
    EXPECT_EQ(sentenceOf([] { planningJobWorkerEntry(Json{{"kind", "roof-layout"}, {"input", "planner"}}); }),
              kPlanningJobInputNotMap);
    EXPECT_EQ(sentenceOf([] { planningJobWorkerEntry(Json{{"kind", "roof-edit"}}); }), kPlanningJobInputNotMap);
}

TEST(PlanningJobDispatch, RoofKindsRunTheLayout) {
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::southRoof("a", 10, 6, "pitched", 0));
    const Json laid = planningJobWorkerEntry(Json{{"kind", "roof-layout"}, {"input", planner}});
    EXPECT_EQ(laid, recomputePlannerLayout(planner));

    // Without dx and dy the selection stays where it is; with remove the
    // offsets do not matter.
    const Json kept = planningJobWorkerEntry(
        Json{{"kind", "roof-edit"}, {"input", {{"planner", laid}, {"index", 0}, {"indices", {0}}}}});
    EXPECT_EQ(kept["roofs"][0]["result"]["plane"]["modules"], laid["roofs"][0]["result"]["plane"]["modules"]);
    const Json removed = planningJobWorkerEntry(Json{
        {"kind", "roof-edit"},
        {"input", {{"planner", laid}, {"index", 0}, {"indices", {1, 0, 1}}, {"dx", 90}, {"dy", "x"}, {"remove", true}}}});
    EXPECT_EQ(removed["roofs"][0]["result"]["count"], laid["roofs"][0]["result"]["count"].get<int>() - 2);
    EXPECT_EQ(sentenceOf([&] {
                  planningJobWorkerEntry(
                      Json{{"kind", "roof-edit"}, {"input", {{"planner", laid}, {"index", 0.5}, {"indices", {0}}}}});
              }),
              kPlanningJobInputNotMap);
}

TEST(PlanningJob, AnswersOnTheMainThreadAndKeepsTheInput) {
    auto dispatcher = std::make_shared<ManualDispatcher>();
    const Json laid = laidPlanner();
    const Json input = Json{{"planner", laid}, {"index", 0}, {"indices", {0}}, {"remove", true}};
    const Json before = input;

    BackgroundJob job;
    std::optional<Json> answer;
    runPlanningJob(job, dispatcher, "roof-edit", input, [&](Json result) { answer = std::move(result); },
                   [](std::exception_ptr) { FAIL() << "no failure expected"; });
    ASSERT_TRUE(dispatcher->runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ((*answer)["roofs"][0]["result"]["count"], laid["roofs"][0]["result"]["count"].get<int>() - 1);
    EXPECT_EQ(input, before);

    BackgroundJob refused;
    std::string failure;
    runPlanningJob(refused, dispatcher, "unbekannt", Json::object(), [](Json) { FAIL() << "no result expected"; },
                   [&](std::exception_ptr error) {
                       try {
                           std::rethrow_exception(error);
                       } catch (const FormatError& e) {
                           failure = e.what();
                       }
                   });
    ASSERT_TRUE(dispatcher->runUntil([&] { return !failure.empty(); }));
    EXPECT_EQ(failure, kUnknownPlanningJob);
}

}  // namespace
}  // namespace vantero
