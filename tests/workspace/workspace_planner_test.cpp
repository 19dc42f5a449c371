// The controller's planner steps: storing after an edit, and adopting a
// ready layout in place or as a new variant.
#include <gtest/gtest.h>

#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "support/format_failure.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Checks how the controller takes over planner state: storing it after an edit, and adopting a
// ready layout into the project or as a named variant. Each test starts from readyPlanner(), whose
// layout is already computed, and compares the project before and after the call. Refused calls
// must throw their sentence and leave the project's canonical JSON unchanged.
class WorkspacePlanner : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
    }

    // The recompute comes last because it places modules on the roofs present at that moment; a
    // roof pushed afterwards would have no layout.
    static Json readyPlanner() {
        Json planner = test::basePlanner(3, "portrait");
        planner["roofs"].push_back(test::southRoof("roof-1", 10, 6));
        return recomputePlannerLayout(std::move(planner));
    }
};

TEST_F(WorkspacePlanner, StoringWritesThePlannerWithoutResultsAndRemembersTheLayout) {
    // Seeds a roof, so the null check below proves that storing cleared it.
    controller->project()["roof"] = Json{{"surfaces", Json::array()}};
    const auto revision = controller->editRevision();
    const Json planner = readyPlanner();
    controller->storePlannerState(planner);
    const Json& stored = controller->project()["planner"];
    EXPECT_FALSE(stored["roofs"][0].contains("result"));
    EXPECT_EQ(stored["layoutReady"], Json(true));
    EXPECT_TRUE(controller->project()["roof"].is_null());
    EXPECT_EQ(controller->editRevision(), revision + 1);
    // The results left out of the project stay in this cache, keyed by the planner as it was
    // passed in.
    ASSERT_EQ(controller->roofCache.layouts.size(), 1u);
    EXPECT_EQ(controller->roofCache.layouts[0].first, plannerCacheKey(planner));
}

TEST_F(WorkspacePlanner, APlannerTheRulesRefuseIsNotStored) {
    // A valid planner is stored first, so a partial overwrite by the refused one would show.
    controller->storePlannerState(readyPlanner());
    const std::string before = canonicalJson(controller->project());
    const auto revision = controller->editRevision();
    Json planner = readyPlanner();
    // Just past the upper limit of 10, with everything else still valid.
    planner["margin"] = 11;
    EXPECT_EQ(sentenceOf([&] { controller->storePlannerState(planner); }),
              "Randabstand: gültige Zahl von 0 bis 10 erforderlich.");
    EXPECT_EQ(canonicalJson(controller->project()), before);
    EXPECT_EQ(controller->editRevision(), revision);
}

TEST_F(WorkspacePlanner, AdoptionReplacesTheProjectOrMakesANamedVariant) {
    const std::string id = controller->projectId();
    PlannerAdoption adoption;
    adoption.invest = 15000;
    controller->adoptPlannerResult(readyPlanner(), adoption);
    EXPECT_EQ(controller->projectId(), id);
    EXPECT_EQ(controller->project()["system"]["moduleCount"], Json(24));
    EXPECT_EQ(controller->project()["economics"]["invest"], Json(15000));
    EXPECT_TRUE(controller->project()["roof"].is_object());
    // Read through a second connection without pumping the dispatcher, so adoption must have saved
    // before it returned.
    ASSERT_TRUE(storedProject(id).has_value());
    EXPECT_EQ((*storedProject(id))["system"]["moduleCount"], Json(24));

    // Ids come from the clock, so without this step the variant could get an id already in use.
    tick();
    // The name given as third argument is what makes a variant; the call above without it kept the
    // project's id.
    controller->adoptPlannerResult(readyPlanner(), PlannerAdoption{}, std::string("Südvariante"));
    EXPECT_NE(controller->projectId(), id);
    EXPECT_EQ(controller->project()["variant"]["name"], Json("Südvariante"));
    EXPECT_TRUE(controller->project()["roof"].is_object());
}

TEST_F(WorkspacePlanner, ARefusedAdoptionChangesNothing) {
    const std::string before = canonicalJson(controller->project());
    Json planner = readyPlanner();
    // Takes away the ready layout but keeps the roof, so the refusal concerns the missing
    // placement.
    invalidateLayout(planner);
    EXPECT_EQ(sentenceOf([&] { controller->adoptPlannerResult(planner); }), "Zuerst Module platzieren.");
    EXPECT_EQ(canonicalJson(controller->project()), before);
}

}  // namespace
}  // namespace vantero
