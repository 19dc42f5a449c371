// Planning studies by kind: the dispatcher's refusals, the layout kinds,
// the storage sizes, the optimizer comparison and the calculation, and the
// worker round trip through a background job.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/format_error.hpp"
#include "engine/energy/battery_size_comparison.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/optimizer_comparison.hpp"
#include "engine/energy/planning_job_dispatch.hpp"
#include "engine/energy/study_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "layout/planner_fixture.hpp"
#include "results/planning_job.hpp"
#include "support/format_failure.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// The roof edits work on a planner that already has its layout, because they refer to modules by
// their index in the computed result.
Json laidPlanner() {
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::southRoof("a", 10, 6, "pitched", 0));
    return recomputePlannerLayout(planner);
}

// Kinds must match exactly: other capitals or a plural are unknown. In the worker message an
// unusable kind is reported as unknown, be it a number, a missing key or a message that is an
// array. With a known kind, a missing or non-object input gets the other sentence.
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
              kPlanningJobInputInvalid);
    EXPECT_EQ(sentenceOf([] { planningJobWorkerEntry(Json{{"kind", "roof-edit"}}); }), kPlanningJobInputInvalid);
}

TEST(PlanningJobDispatch, RoofKindsRunTheLayout) {
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::southRoof("a", 10, 6, "pitched", 0));
    const Json laid = planningJobWorkerEntry(Json{{"kind", "roof-layout"}, {"input", planner}});
    // The worker entry must add nothing to and take nothing from what the layout function returns
    // when called directly.
    EXPECT_EQ(laid, recomputePlannerLayout(planner));

    // Without dx and dy the selection stays where it is; with remove the
    // offsets do not matter.
    const Json kept = planningJobWorkerEntry(
        Json{{"kind", "roof-edit"}, {"input", {{"planner", laid}, {"index", 0}, {"indices", {0}}}}});
    // index picks the roof and indices the modules on it. A missing offset counts as no movement,
    // so the modules keep their places.
    EXPECT_EQ(kept["roofs"][0]["result"]["plane"]["modules"], laid["roofs"][0]["result"]["plane"]["modules"]);
    const Json removed = planningJobWorkerEntry(Json{
        {"kind", "roof-edit"},
        {"input", {{"planner", laid}, {"index", 0}, {"indices", {1, 0, 1}}, {"dx", 90}, {"dy", "x"}, {"remove", true}}}});
    // Module 1 is named twice but removed once, so the count drops by 2 and not by 3. The order of
    // the indices does not matter either.
    EXPECT_EQ(removed["roofs"][0]["result"]["count"], laid["roofs"][0]["result"]["count"].get<int>() - 2);
    // A fractional index is refused. Converting it to an integer would quietly edit roof 0.
    EXPECT_EQ(sentenceOf([&] {
                  planningJobWorkerEntry(
                      Json{{"kind", "roof-edit"}, {"input", {{"planner", laid}, {"index", 0.5}, {"indices", {0}}}}});
              }),
              kPlanningJobInputInvalid);
}

TEST(PlanningJob, AnswersOnTheMainThreadAndKeepsTheInput) {
    // The callbacks run while the test drives this queue with runUntil, so the test thread plays
    // the main thread.
    auto dispatcher = std::make_shared<ManualDispatcher>();
    const Json laid = laidPlanner();
    const Json input = Json{{"planner", laid}, {"index", 0}, {"indices", {0}}, {"remove", true}};
    // Kept for the comparison at the end: the edit removes a module in the answer, while the
    // caller's input must stay as it was.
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
    // An unknown kind does not throw out of the call. It reaches the failure callback as an
    // exception_ptr, which has to be rethrown to read its message.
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

// Two sizes to compare, one of them without any storage. The number of options is the total that
// the progress reports show. The reference data is copied into the input, since a job receives a
// single JSON value.
Json sizesInput() {
    Json input = Json::object();
    input["data"] = *test::studyReferenceData();
    input["project"] = test::exampleStudyProject();
    input["options"] = Json::array({Json{{"capacity", 0}, {"power", 0}}, Json{{"capacity", 5}, {"power", 3}}});
    return input;
}

// Counts what the worker posts to the main thread.
class CountingDispatcher final : public MainThreadDispatcher {
public:
    // Counts first and then hands the work to the inner queue, which the test drives itself.
    void post(std::function<void()> work) override {
        ++posts;
        queue.post(std::move(work));
    }
    ManualDispatcher queue;
    // Atomic because the worker thread increments it through post while the test thread reads it.
    std::atomic<int> posts = 0;
};

TEST(PlanningJobDispatch, BatterySizesReportTheirProgressOnlyWhenRunDirectly) {
    std::vector<Json> steps;
    const Json result = dispatchPlanningJob("battery-sizes", sizesInput(), [&](const Json& s) { steps.push_back(s); });
    // One report per size, sent with the number finished so far: 1 of 2, then 2 of 2. Running
    // without a progress callback must give the same result.
    EXPECT_EQ(steps, (std::vector<Json>{Json{{"tested", 1}, {"total", 2}}, Json{{"tested", 2}, {"total", 2}}}));
    EXPECT_EQ(result, compareBatterySizes(sizesInput(), nullptr));

    // Through the worker the same study posts no more than a study without
    // any progress: only its answer and its end.
    const auto postsOf = [](const std::string& kind, const Json& input) {
        auto dispatcher = std::make_shared<CountingDispatcher>();
        BackgroundJob job;
        std::optional<Json> answer;
        runPlanningJob(job, dispatcher, kind, input, [&](Json r) { answer = std::move(r); },
                       [](std::exception_ptr) { FAIL() << "no failure expected"; });
        // Waiting for the answer alone could read the counter before the end of the worker has
        // been posted, and the two counts would then differ by chance.
        EXPECT_TRUE(dispatcher->queue.runUntil([&] { return answer.has_value() && job.workerEnded(); }));
        return std::make_pair(dispatcher->posts.load(), answer.value_or(Json()));
    };
    const auto [sizePosts, sizeAnswer] = postsOf("battery-sizes", sizesInput());
    // The roof edit serves as the yardstick because it reports no progress. Comparing with it
    // avoids fixing the number of posts a job needs.
    const auto [editPosts, editAnswer] =
        postsOf("roof-edit", Json{{"planner", laidPlanner()}, {"index", 0}, {"indices", {0}}});
    EXPECT_EQ(sizeAnswer, result);
    EXPECT_EQ(sizePosts, editPosts);
}

TEST(PlanningJobDispatch, CancelStopsTheStudyBetweenSteps) {
    int checks = 0;
    const Json message = Json{{"kind", "battery-sizes"}, {"input", sizesInput()}};
    EXPECT_EQ(sentenceOf([&] {
                  // The second argument is called between steps and cancels by throwing. Here the
                  // second call throws; its exception must come out unchanged, and a count of
                  // exactly 2 shows that the study did not go on.
                  planningJobWorkerEntry(message, [&] {
                      if (++checks == 2) throw FormatError("abgebrochen");
                  });
              }),
              "abgebrochen");
    EXPECT_EQ(checks, 2);
}

TEST(PlanningJobDispatch, OptimizerCompareNeedsEnabledOptimizers) {
    const auto ignore = [](const Json&) {};
    Json input = Json{{"data", *test::studyReferenceData()}, {"project", test::exampleStudyProject()}};
    // The example project runs without optimizers, so there is nothing to compare and the study is
    // refused with its own sentence.
    EXPECT_EQ(sentenceOf([&] { dispatchPlanningJob("optimizer-compare", input, ignore); }),
              kOptimizerComparisonFixedVoltage);
    for (const char* kind : {"optimizer-compare", "battery-sizes", "calculate"}) {
        // Here data is missing and project is a number. The three study kinds answer with the
        // general input sentence, before any sentence of their own.
        EXPECT_EQ(sentenceOf([&] { dispatchPlanningJob(kind, Json{{"project", 3}}, ignore); }), kPlanningJobInputInvalid)
            << kind;
    }
}

// Compares three routes to one result: the direct call, the dispatcher, and the job on the worker
// thread.
TEST(PlanningJob, CalculateRunsInFullOnTheWorker) {
    const Json project = test::exampleStudyProject();
    const Json direct = calculateProject(test::studyReferenceData(), project);
    const Json input = Json{{"data", *test::studyReferenceData()}, {"project", project}};
    const Json dispatched = dispatchPlanningJob("calculate", input, [](const Json&) {});
    // The marker says that no earlier energy result was taken over.
    EXPECT_EQ(dispatched["_energyReused"], false);
    // Comparing the written text also covers the order of the keys.
    EXPECT_EQ(writeJson(dispatched), writeJson(direct));

    auto dispatcher = std::make_shared<ManualDispatcher>();
    BackgroundJob job;
    std::optional<Json> answer;
    runPlanningJob(job, dispatcher, "calculate", input, [&](Json r) { answer = std::move(r); },
                   [](std::exception_ptr) { FAIL() << "no failure expected"; });
    ASSERT_TRUE(dispatcher->runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(writeJson(*answer), writeJson(direct));
}

}  // namespace
}  // namespace vantero
