// The store side of saving and the synchronous saves on the main connection.
#include <gtest/gtest.h>

#include "support/format_failure.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using test::errorText;

// Each test body starts after start() has run on top of the inherited SetUp, so controller already
// holds a current project.
class ProjectSave : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
    }

    // Builds the request for saveProjectInBackground. The token has to match what the test wrote
    // under kPendingSaveSetting, and a companyId other than the default makes the worker refuse.
    Json message(const std::string& token, const std::string& companyId = kDefaultCompanyId) {
        Json m = Json::object();
        m["project"] = controller->project();
        m["path"] = storePath();
        m["id"] = controller->projectId();
        m["token"] = token;
        m["companyId"] = companyId;
        return m;
    }
};

TEST_F(ProjectSave, TheWorkerCommitsOnlyWithItsTokenAndForTheCurrentProject) {
    ProjectStore store = readStore();
    const std::string id = controller->projectId();
    const std::string text = writeJson(controller->project());

    // The store expects "t1", so a worker holding "t0" is refused.
    writeSetting(store, kPendingSaveSetting, "t1");
    EXPECT_FALSE(storeProjectIfCurrent(store, "t0", id, text, "Kunde"));
    // The token now fits, which leaves the different current project as the reason for the
    // refusal.
    writeSetting(store, kCurrentProjectSetting, "anderes-projekt");
    EXPECT_FALSE(storeProjectIfCurrent(store, "t1", id, text, "Kunde"));
    EXPECT_EQ(loadStoredProject(store, id), std::nullopt);

    // An absent current project does not count as a mismatch. The commit goes through, uses up the
    // token and records the saved id as current.
    deleteSetting(store, kCurrentProjectSetting);
    EXPECT_TRUE(storeProjectIfCurrent(store, "t1", id, text, "Kunde"));
    EXPECT_EQ(readSetting(store, kPendingSaveSetting), std::nullopt);
    EXPECT_EQ(readSetting(store, kCurrentProjectSetting), std::optional<std::string>(id));
}

TEST_F(ProjectSave, SavingAnUnchangedProjectAddsNoVersionAndStillAnswersSaved) {
    const ProjectStore store = readStore();
    Json answer;
    // A successful commit deletes the token, so each round has to write a new one. The project
    // content is the same in both rounds.
    for (const char* token : {"a1", "a2"}) {
        writeSetting(store, kPendingSaveSetting, token);
        answer = saveProjectInBackground(message(token), controller->referenceData());
        EXPECT_EQ(answer["saved"], Json(true));
    }
    EXPECT_EQ(versionCount(controller->projectId()), 1);
    // The answer comes from the second save, yet it describes the version that the first one
    // created.
    EXPECT_EQ(answer["revisionInfo"]["reason"], Json("Projekt angelegt"));
    EXPECT_EQ(answer["revisionInfo"]["project_id"], Json(controller->projectId()));
    EXPECT_EQ(answer["revisionInfo"]["name"], Json("Unbenanntes Projekt"));
}

TEST_F(ProjectSave, AWorkerOfAnotherCompanyIsRefused) {
    const ProjectStore store = readStore();
    writeSetting(store, kPendingSaveSetting, "b1");
    EXPECT_EQ(testing_support::sentenceOf([&] { saveProjectInBackground(message("b1", "fremd"), controller->referenceData()); }),
              kCompanySwitched);
    // The refusal leaves the pending token in place.
    EXPECT_EQ(readSetting(store, kPendingSaveSetting), std::optional<std::string>("b1"));
}

TEST_F(ProjectSave, ASynchronousSaveWinsOverABackgroundSaveInFlight) {
    auto gate = std::make_shared<test::Gate>();
    // The gate holds the background save back until open(), so the synchronous save runs while the
    // other is still pending.
    controller->setSaveTask(gatedSave(gate));
    editCustomer("Hintergrund");
    passAutosaveDelay();
    dispatcher->runPending();
    // Without a pending token no background save would be under way, and the rest would prove
    // nothing about the overlap.
    ASSERT_TRUE(setting(kPendingSaveSetting).has_value());

    editCustomer("Sofort");
    controller->saveProjectNow();
    EXPECT_EQ(controller->status(), kStatusSaved);
    gate->open();
    waitForSave();
    // The late worker found no token and committed nothing.
    EXPECT_EQ(storedProject(controller->projectId()).value()["meta"]["customerName"], Json("Sofort"));
    // A second version would mean that "Hintergrund" had been committed as well.
    EXPECT_EQ(versionCount(controller->projectId()), 1);
}

TEST_F(ProjectSave, ASynchronousSaveAfterAFailedAutosaveReportsSuccess) {
    // An invalid purpose makes the autosave fail, which leaves both a failure status and a stored
    // error for the next save to clear.
    controller->project()["planningWorkflow"]["purpose"] = "falsch";
    controller->markProjectChanged(false);
    passAutosaveDelay();
    waitForSave();
    ASSERT_EQ(controller->status(), std::string(kStatusSaveFailedPrefix) + "Planungszweck ungültig.");

    controller->project()["planningWorkflow"]["purpose"] = "customer";
    controller->saveProjectNow();
    EXPECT_EQ(controller->status(), kStatusSaved);
    EXPECT_EQ(controller->lastSaveError(), nullptr);
    EXPECT_TRUE(storedProject(controller->projectId()).has_value());
}

TEST_F(ProjectSave, ReplacingTheProjectStoresItFirstAndSwitchesAfterTheCommit) {
    const std::string oldId = controller->projectId();
    const auto revision = controller->editRevision();
    const auto variantRevision = controller->variantRevision();
    Json next = controller->documents().createProjectDocument();
    next["meta"]["customerName"] = "Familie Neu";
    tick();
    controller->replaceCurrentProject(next);
    EXPECT_NE(controller->projectId(), oldId);
    EXPECT_EQ(controller->status(), kStatusSaved);
    // Both counters go up across the switch, so values noted for the old project no longer match.
    EXPECT_GT(controller->editRevision(), revision);
    EXPECT_GT(controller->variantRevision(), variantRevision);
    EXPECT_EQ(storedProject(controller->projectId()).value()["meta"]["customerName"], Json("Familie Neu"));
    EXPECT_EQ(setting(kCurrentProjectSetting), std::optional<std::string>(controller->projectId()));

    const std::string id = controller->projectId();
    // With "x" passed for both ids the call is refused before it changes anything: the current
    // project stays and nothing is stored under "x".
    EXPECT_EQ(testing_support::sentenceOf([&] { controller->replaceCurrentProject(next, std::string("x"), std::string("x")); }),
              kSaveDeletesNewProject);
    EXPECT_EQ(controller->projectId(), id);
    EXPECT_EQ(storedProject("x"), std::nullopt);
}

}  // namespace
}  // namespace vantero
