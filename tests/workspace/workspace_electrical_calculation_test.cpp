// "Berechnen" on a started workspace for a rooftop with the cell-level
// electrical model: the checks before the run re-apply the adopted design
// against the catalog, and the answer carries the electrical model.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/electrical_rooftop_fixture.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/workspace_calculation.hpp"
#include "workspace/worker_gate.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero::test {
namespace {

class WorkspaceElectricalCalculation : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        createExampleProject(*controller);  // a stored project the rooftop replaces
    }

    // "Berechnen" on the rooftop with its catalog; the failure's text or "".
    std::string calculate(const Rooftop& r) {
        controller->setCatalog(r.catalog);
        controller->setProject(r.electrical);
        controller->markProjectChanged(true);
        bool done = false;
        std::string error;
        recalculateProject(*controller, [&](std::exception_ptr failure) {
            done = true;
            error = errorText(failure);
        });
        EXPECT_TRUE(dispatcher->runUntil([&] { return done; }));
        return error;
    }
};

TEST_F(WorkspaceElectricalCalculation, RooftopCalculatesWithTheCellLevelModel) {
    const Rooftop r = rooftop();
    EXPECT_EQ(calculate(r), "");
    EXPECT_EQ(controller->status(), kStatusCalculated);
    ASSERT_TRUE(controller->lastResult.has_value());
    const Json& result = *controller->lastResult;
    EXPECT_TRUE(result["calculationModel"].contains("electrical"));
    EXPECT_GT(result["year1"]["totals"]["pv"].get<double>(), 0.0);
    EXPECT_TRUE(result["year1"]["totals"]["balance"]["passed"].get<bool>());
    // The design still holds: the checks leave the settings and the wiring.
    EXPECT_EQ(controller->project()["system"]["electricalYield"], r.electrical["system"]["electricalYield"]);
    EXPECT_EQ(controller->project()["electrical"]["selected"], r.electrical["electrical"]["selected"]);
    // The calculated project was saved as it stands.
    const std::optional<Json> stored = storedProject(controller->projectId());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["system"]["electricalYield"], r.electrical["system"]["electricalYield"]);
    // What the workspace shows is what the pipeline gives for that project.
    Json direct = calculateProject(studyReferenceData(), controller->project());
    EXPECT_EQ(writeJson(result["year1"]), writeJson(direct["year1"]));
}

// With a storage chosen from the catalog the workspace's checks pass with
// the catalog, and so must the calculation's own strict check of the design.
TEST_F(WorkspaceElectricalCalculation, RooftopWithCatalogStorageCalculates) {
    const Rooftop r = rooftopWithCatalogStorage();
    EXPECT_EQ(calculate(r), "");
    EXPECT_EQ(controller->status(), kStatusCalculated);
    ASSERT_TRUE(controller->lastResult.has_value());
    const Json& result = *controller->lastResult;
    EXPECT_TRUE(result["calculationModel"].contains("electrical"));
    const Json& totals = result["year1"]["totals"];
    EXPECT_TRUE(totals["balance"]["passed"].get<bool>());
    EXPECT_GT(totals["batteryLoss"].get<double>(), 0.0);
    EXPECT_EQ(result["project"]["compatibilityStatus"]["status"], "compatible");
    EXPECT_EQ(controller->project()["electrical"]["selected"], r.electrical["electrical"]["selected"]);
    // The same figures as the pipeline gives with the whole catalog.
    Json direct = calculateProject(studyReferenceData(), controller->project(), nullptr, {}, r.catalog);
    EXPECT_EQ(writeJson(result["year1"]), writeJson(direct["year1"]));
}

}  // namespace
}  // namespace vantero::test
