// Layouts on request: one job per screen, answers shared and cached, and
// the drop rules of screen generation, edit revision and cache generation.
#include "planner/planner_screen_fixture.hpp"

#include "layout/module_selection.hpp"
#include "layout/planner_layout.hpp"

namespace vantero {
namespace {

using test::PlannerScreenFixture;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PlannerLayoutJobs : public PlannerScreenFixture {};

// Follows one planner through the first layout, a repeat from the cache and a repeat after
// adoption. The last part matters most: a cached answer changes nothing in the planner, yet asking
// for it must still take the adopted roof out of the project.
TEST_F(PlannerLayoutJobs, PlacingTwiceStartsOneJobAndStoresOneStepAndStillWithdrawsAnAdoption) {
    openWith(onePlanner());
    ASSERT_EQ(undoEntries(), 1u);

    relayoutPlanner(*screen);
    EXPECT_TRUE(screen->layoutBusy);
    relayoutPlanner(*screen);  // refused while busy
    // The generation counts started jobs, so 1 proves that the second request started none.
    EXPECT_EQ(screen->layoutJobGeneration, 1);
    finishLayout();
    EXPECT_EQ(screen->planner["layoutReady"], Json(true));
    EXPECT_TRUE(screen->planner["roofs"][0].contains("result"));
    EXPECT_EQ(undoEntries(), 2u);
    // The project holds the planner without results.
    EXPECT_EQ(storedPlanner()["layoutReady"], Json(true));
    // Results can be computed again, so the project stores only the flag and the inputs.
    EXPECT_FALSE(storedPlanner()["roofs"][0].contains("result"));

    relayoutPlanner(*screen);  // from the cache
    EXPECT_FALSE(screen->layoutBusy);
    EXPECT_EQ(screen->layoutJobGeneration, 1);
    // The cached answer equals what the screen already holds, so it must not add an empty undo
    // step.
    EXPECT_EQ(undoEntries(), 2u);

    adoptPlannerLayout(*screen);
    ASSERT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_EQ(adoptions, 1);
    EXPECT_TRUE(controller->project()["roof"].is_object());
    relayoutPlanner(*screen);
    EXPECT_EQ(screen->layoutJobGeneration, 1);
    // No job ran for this request, so the withdrawal cannot depend on one.
    EXPECT_TRUE(controller->project()["roof"].is_null());
}

// Placing modules raises an old planner to version 3, unless a manual layout was made under the
// old rules; then the version has to stay at 2 for the manual layout to keep its meaning.
TEST_F(PlannerLayoutJobs, TheLayoutVersionBecomesThreeOnlyWithoutManualLayouts) {
    // A removed module makes roof 0's manual layout, stamped at version 2.
    Json edited = editSelectedModules(recomputePlannerLayout(onePlanner(2)), 0, {0}, true);
    ASSERT_TRUE(edited["roofs"][0].contains("manualLayout"));
    // Takes the computed layout away, so that placing the modules really has work to do while the
    // manual layout remains.
    invalidateLayout(edited);
    const struct Case {
        const char* name;
        Json planner;
        int version;
    } cases[] = {{"automatic", onePlanner(2), 3}, {"manual", edited, 2}};
    for (const Case& c : cases) {
        openWith(c.planner);
        placeModules();
        EXPECT_EQ(screen->planner["layoutVersion"], Json(c.version)) << c.name;
        EXPECT_EQ(storedPlanner()["layoutVersion"], Json(c.version)) << c.name;
    }
}

TEST_F(PlannerLayoutJobs, DroppingManualLayoutsRebuildsTheGrid) {
    Json edited = editSelectedModules(recomputePlannerLayout(onePlanner(2)), 0, {0}, true);
    invalidateLayout(edited);
    openWith(edited);
    // With the second option set, the request drops the manual layout, and with it the reason to
    // stay at version 2.
    relayoutPlanner(*screen, RelayoutOptions{false, true});
    finishLayout();
    EXPECT_FALSE(screen->planner["roofs"][0].contains("manualLayout"));
    EXPECT_EQ(screen->planner["layoutVersion"], Json(3));
    // The full grid again, without the gap of the removed module.
    EXPECT_EQ(screen->planner["roofs"][0]["result"]["count"], Json(24));
}

// The job was started for an older state of the project. Its answer must not overwrite the
// planner, but it is still right for the planner it was computed from, so it is worth caching.
TEST_F(PlannerLayoutJobs, AnEditElsewhereDuringAJobDropsTheAnswer) {
    openWith(onePlanner());
    const Json before = screen->planner;
    const std::size_t entries = undoEntries();
    relayoutPlanner(*screen);
    editCustomer("Familie Anders");  // another workspace section
    finishLayout();
    EXPECT_FALSE(screen->layoutBusy);
    EXPECT_EQ(canonicalJson(screen->planner), canonicalJson(before));
    EXPECT_EQ(undoEntries(), entries);
    // Dropping an answer is silent; it is not a failure to report.
    EXPECT_TRUE(view.errors.empty());
    // The answer still entered the cache: asking again needs no job.
    relayoutPlanner(*screen);
    EXPECT_EQ(screen->layoutJobGeneration, 1);
    EXPECT_EQ(screen->planner["layoutReady"], Json(true));
}

// The computation belongs to the controller and not to the screen, so destroying the screen
// neither stops it nor leaves it with a place to deliver to.
TEST_F(PlannerLayoutJobs, AClosedScreenTakesNothingButTheCacheKeepsTheLayout) {
    openWith(onePlanner());
    relayoutPlanner(*screen);
    const Json planner = screen->planner;
    screen.reset();
    // With the screen gone, the wait watches the controller's list of running computations.
    ASSERT_TRUE(dispatcher->runUntil([this] { return controller->roofCache.running.empty(); }));
    EXPECT_EQ(controller->roofCache.layouts.size(), 1u);
    EXPECT_FALSE(storedPlanner()["layoutReady"] == Json(true));
}

// The second request joins the running computation instead of starting its own, and both callers
// are answered.
TEST_F(PlannerLayoutJobs, TwoRequestsForOnePlannerShareOneComputation) {
    Json planner = onePlanner(3);
    std::vector<Json> answers;
    const auto keep = [&answers](Json answer) { answers.push_back(std::move(answer)); };
    // FAIL returns from the function it stands in and so needs one without a return value, as this
    // lambda is.
    const auto fail = [](std::exception_ptr) { FAIL() << "layout failed"; };
    computeLayoutCached(*controller, planner, keep, fail);
    computeLayoutCached(*controller, planner, keep, fail);
    EXPECT_EQ(controller->roofCache.running.size(), 1u);
    // The callbacks hold a reference to answers, so the test waits here until both have been
    // called.
    ASSERT_TRUE(dispatcher->runUntil([&answers] { return answers.size() == 2; }));
    EXPECT_TRUE(controller->roofCache.running.empty());
    EXPECT_EQ(canonicalJson(answers[0]), canonicalJson(answers[1]));
    // Changing one answer must not show in the other; shared data would let one caller alter
    // another's planner.
    answers[0]["roofs"][0]["name"] = "eigene Kopie";
    EXPECT_NE(answers[1]["roofs"][0]["name"], Json("eigene Kopie"));
    EXPECT_EQ(controller->roofCache.layouts.size(), 1u);
}

// Clearing the cache does not cancel the computation. The caller still gets its answer, as it
// would otherwise wait forever, but the result belongs to the cache's old generation and is not
// kept.
TEST_F(PlannerLayoutJobs, AResetDuringAComputationStillAnswersButCachesNothing) {
    bool answered = false;
    computeLayoutCached(*controller, onePlanner(3), [&answered](Json) { answered = true; },
                        [](std::exception_ptr) { FAIL(); });
    controller->clearRoofComputationCache();
    ASSERT_TRUE(dispatcher->runUntil([&answered] { return answered; }));
    EXPECT_TRUE(controller->roofCache.layouts.empty());
}

TEST_F(PlannerLayoutJobs, AFailedRestoreLeavesTheLayoutNotReady) {
    // Two roofs on one spot: the layout refuses the overlap.
    Json planner = onePlanner();
    planner["roofs"].push_back(test::southRoof("roof-2", 10, 6));
    planner["layoutReady"] = true;
    openWith(planner);
    // Opening a planner stored as ready starts a job, because the results were not stored. The
    // flag is false until they are back, and after a failure it stays so.
    EXPECT_TRUE(screen->layoutBusy);
    EXPECT_EQ(screen->planner["layoutReady"], Json(false));
    finishLayout();
    EXPECT_EQ(screen->planner["layoutReady"], Json(false));
    EXPECT_FALSE(screen->planner["roofs"][0].contains("result"));
    ASSERT_EQ(view.errors.size(), 1u);
    // The refusal is both reported and left standing as the planner's message.
    EXPECT_EQ(screen->plannerMessage, view.errors[0]);
    EXPECT_FALSE(screen->plannerMessage.empty());
}

// The layout fails in the same way in both cases; only the word for the area follows the kind of
// installation.
TEST_F(PlannerLayoutJobs, AnAreaTooLargeIsNamedAsTheProjectsKindNamesIt) {
    // 400 × 330 m holds more squares of the module's side than the layout lays.
    const struct Case {
        const char* kind;
        const char* sentence;
    } cases[] = {{"rooftop", "Dachfläche zu groß; kleinere Teilflächen zeichnen."},
                 {"ground", "Freifläche zu groß; kleinere Teilflächen zeichnen."}};
    for (const Case& c : cases) {
        controller->project()["system"]["installationType"] = c.kind;
        Json planner = test::basePlanner(2, "portrait");
        planner["roofs"].push_back(test::southRoof("area-1", 400, 330, "flat", 0));
        openWith(planner);
        finishLayout();
        // Leaves only what the explicit request reports, so that exactly one error can be
        // expected.
        view.errors.clear();
        relayoutPlanner(*screen);
        finishLayout();
        ASSERT_EQ(view.errors.size(), 1u) << c.kind;
        EXPECT_EQ(view.errors[0], c.sentence) << c.kind;
        EXPECT_EQ(screen->plannerMessage, c.sentence) << c.kind;
    }
}

// Restoring results is not an edit: the flag and the 24 modules come back, but undo still holds
// only the entry from opening.
TEST_F(PlannerLayoutJobs, ARestoredReadyPlannerIsLaidOutWithoutANewStep) {
    Json planner = onePlanner();
    planner["layoutReady"] = true;
    openWith(planner);
    finishLayout();
    EXPECT_EQ(screen->planner["layoutReady"], Json(true));
    EXPECT_EQ(screen->planner["roofs"][0]["result"]["count"], Json(24));
    EXPECT_EQ(undoEntries(), 1u);
    // The screen's layout job on a failure without restoring keeps the planner.
    const Json before = screen->planner;
    runPlannerJob(*screen, [](PlannerAnswer, PlannerFailure failed) {
        // The failure is reported before the job function returns, so the checks need no wait.
        failed(std::make_exception_ptr(FormatError("Zuerst Dachflächen erfassen.")));
    });
    EXPECT_EQ(canonicalJson(screen->planner), canonicalJson(before));
    EXPECT_EQ(screen->plannerMessage, "Zuerst Dachflächen erfassen.");
    EXPECT_FALSE(screen->layoutBusy);
}

TEST_F(PlannerLayoutJobs, ARemovedModuleComesBackAsTheScreensPlannerAndIsCached) {
    openWith(onePlanner());
    placeModules();
    screen->selectedModules = {0};
    // The job captures the controller and a copy of the planner, and leaves the screen's own
    // members alone.
    WorkspaceController* owner = controller.get();
    const Json planner = screen->planner;
    runPlannerJob(*screen, [owner, planner](PlannerAnswer done, PlannerFailure failed) {
        requestRoofEdit(*owner, planner, 0, {0}, 0.0, 0.0, true, std::move(done), std::move(failed));
    });
    finishLayout();
    // 24 modules less the removed one.
    EXPECT_EQ(screen->planner["roofs"][0]["result"]["count"], Json(23));
    // Indices refer to the old list of modules; after a removal they could name different ones.
    EXPECT_TRUE(screen->selectedModules.empty());
    EXPECT_TRUE(storedPlanner()["roofs"][0].contains("manualLayout"));
    // The edited planner is itself the key, so asking for its layout later needs no new
    // computation.
    EXPECT_TRUE(takeCachedLayout(controller->roofCache, screen->planner).has_value());
}

}  // namespace
}  // namespace vantero
