// What ties a configuration export to its planning state: the job's
// snapshot and check, the progress texts, the extras of a prepared
// configuration and the dialog state after the preparation.
#include "results/configuration_export_job.hpp"

#include <gtest/gtest.h>

#include "document/format_error.hpp"
#include "reports/adopted_layout_fixture.hpp"
#include "reports/roof_plan_snapshot.hpp"
#include "support/format_failure.hpp"
#include "workspace/background_job.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Sets up one project with two variants, the second of them open, and a row list naming both.
// Tests take a job from variantJob, change something in the workspace and ask check whether the
// export may still go on.
class ConfigurationExport : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        // The first id has to be read before createVariant, because afterwards projectId returns
        // the new variant.
        start();
        firstId = controller->projectId();
        tick();
        controller->createVariant("Variante 2");
        secondId = controller->projectId();
        controller->variantResults = std::make_shared<const Json>(
            Json::array({Json{{"id", firstId}, {"name", "Ausgangsplanung"}}, Json{{"id", secondId}, {"name", "Variante 2"}}}));
    }

    // Takes a snapshot of the current workspace and a stamp for each of the two variants, so it
    // must be called before the change a test wants detected.
    ConfigurationExportJob variantJob() {
        ConfigurationExportJob job;
        // The callback reads wanted each time it is asked, so a test can withdraw the export after
        // the job was built.
        initConfigurationExportJob(job, *controller, controller->variantResults, false, [this] { return wanted; },
                                   [](const std::string&) {});
        recordVariantStamp(job, firstId);
        recordVariantStamp(job, secondId);
        return job;
    }

    // Turns the outcome into text: empty for unchanged, "cancelled" for a withdrawn export,
    // otherwise the message of the FormatError. Other exception types pass through and fail the
    // test.
    std::string check(const ConfigurationExportJob& job) {
        try {
            verifyConfigurationExportUnchanged(job);
        } catch (const BackgroundJobCancelled&) {
            return "cancelled";
        } catch (const FormatError& error) {
            return error.what();
        }
        return "";
    }

    std::string firstId;
    std::string secondId;
    // Answer to the job's question whether its result is still needed; false leads to a
    // cancellation, not to an error message.
    bool wanted = true;
};

TEST_F(ConfigurationExport, TheJobTakesTheWorkspaceAsItIs) {
    const ConfigurationExportJob job = variantJob();
    EXPECT_EQ(job.controller, controller.get());
    EXPECT_EQ(job.rows, controller->variantResults);
    EXPECT_FALSE(job.storageSizes);
    EXPECT_EQ(job.editRevision, controller->editRevision());
    EXPECT_EQ(job.projectId, secondId);
    EXPECT_EQ(canonicalJson(job.catalog), canonicalJson(controller->catalog()));
    EXPECT_EQ(canonicalJson(job.companyProfile), canonicalJson(controller->currentCompanyProfile()));
    EXPECT_EQ(job.startedAtMicros, clock.nowMicros());
    EXPECT_TRUE(job.prepared.empty());
    EXPECT_TRUE(job.records.empty());
    ASSERT_EQ(job.stamps.size(), 2u);
    EXPECT_NE(job.stamps[0].second, "null");
    EXPECT_EQ(check(job), "");
}

// Each case builds a new job and then makes one change. The controller is shared by all cases, so
// its changes add up and only what happens after the snapshot may count.
TEST_F(ConfigurationExport, ChangesOfTheWorkspaceEndTheExport) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"dialog closed or comparison replaced", [this] { wanted = false; }, "cancelled"},
        {"edit", [this] { editCustomer("Neu"); }, kConfigurationExportChanged},
        {"new row list", [this] { controller->refreshResultSnapshotMeta(); }, kConfigurationExportChanged},
        {"rows dropped", [this] { controller->variantResults.reset(); }, kConfigurationExportChanged},
        {"catalog",
         [this] {
             Json catalog = controller->catalog();
             catalog["products"] = Json::array();
             controller->setCatalog(catalog);
         },
         kConfigurationExportChanged},
        {"company data", [this] { controller->raiseCompanyRevision(); }, kConfigurationExportChanged},
    };
    for (const Case& c : cases) {
        wanted = true;
        // The case that drops the rows leaves a null pointer behind. An empty list is put in its
        // place so that the following job starts from existing rows and its own change alone ends
        // it.
        if (!controller->variantResults) {
            controller->variantResults = std::make_shared<const Json>(Json::array());
        }
        const ConfigurationExportJob job = variantJob();
        c.change();
        EXPECT_EQ(check(job), c.outcome) << c.name;
    }
}

// Both ways a save can happen after the snapshot: the open project is saved unedited and keeps its
// stamp, then the other variant is stored with new content.
TEST_F(ConfigurationExport, AStoredVariantSavedAgainFailsASaveWithoutChangesDoesNot) {
    const ConfigurationExportJob job = variantJob();
    controller->saveProjectNow();
    EXPECT_EQ(check(job), "");

    Json other = storedProject(firstId).value();
    other["meta"]["customerName"] = "Anderswo";
    ProjectStore store = readStore();
    tick();
    // This write goes straight to the store and not through the controller, so the open project
    // sees no edit and the stamp of the first variant is what reveals it.
    saveProjectTransaction(store, firstId, other);
    EXPECT_EQ(check(job), kStoredVariantChanged);
}

// With the storage flag set, dropping the controller's variant rows has no effect, whereas the
// same step ends a variant export. The progress callback is left empty, so the check has to manage
// without it.
TEST_F(ConfigurationExport, StorageSizesIgnoreTheVariantRowsAndHaveNoStamps) {
    auto rows = std::make_shared<const Json>(Json::array({Json{{"id", "s1"}}, Json{{"id", "s2"}}}));
    ConfigurationExportJob job;
    initConfigurationExportJob(job, *controller, rows, true, [] { return true; }, {});
    controller->variantResults.reset();
    EXPECT_EQ(check(job), "");
    EXPECT_TRUE(job.stamps.empty());
}

TEST_F(ConfigurationExport, ExtrasOfAPreparedConfiguration) {
    // A record without meters yields an empty object for the kinds and null for the aerial source,
    // so both keys are present in any case.
    const Json none = buildConfigurationExtras(controller->project(), Json::object(), controller->mapSources());
    EXPECT_EQ(writeJson(none), R"({"aerialSource":null,"meterKinds":{}})");

    // The id m1 occurs twice, as building and later as generation; the later entry wins.
    const Json record = parseJson(R"({"planning":{"ggv":{"meters":[
        {"id":"m1","kind":"building"},{"id":"m2","kind":"unit"},{"id":"m1","kind":"generation"}]}}})");
    const Json extras = buildConfigurationExtras(controller->project(), record, controller->mapSources());
    EXPECT_EQ(writeJson(extras["meterKinds"]), R"({"m1":"generation","m2":"unit"})");

    // The first source whose box holds the roof plan's centre.
    const Json roofs = testing_support::adoptedThreeRoofProject();
    const Json center = buildRoofPlanSnapshot(roofs).value()["center"];
    const double c0 = center[0].get<double>(), c1 = center[1].get<double>();
    Json sources = Json::array();
    // The boxes are built around the centre (c0, c1). The first begins one unit beyond it in both
    // directions and so misses it, the second encloses it, and the third has it exactly on its
    // lower corner.
    sources.push_back(Json{{"id", "fern"}, {"bbox", Json::array({c0 + 1, c1 + 1, c0 + 2, c1 + 2})}});
    sources.push_back(Json{{"id", "nah"}, {"bbox", Json::array({c0 - 1, c1 - 1, c0 + 1, c1 + 1})}});
    sources.push_back(Json{{"id", "auch"}, {"bbox", Json::array({c0, c1, c0 + 1, c1 + 1})}});
    EXPECT_EQ(buildConfigurationExtras(roofs, Json::object(), sources)["aerialSource"]["id"], "nah");
    // Removing index 1 takes out the current match each time: first "nah", leaving "auch", which
    // shows that a centre on the edge counts as inside, then "auch", leaving only the box that
    // misses the centre and thus null.
    sources.erase(1);
    EXPECT_EQ(buildConfigurationExtras(roofs, Json::object(), sources)["aerialSource"]["id"], "auch");
    sources.erase(1);
    EXPECT_TRUE(buildConfigurationExtras(roofs, Json::object(), sources)["aerialSource"].is_null());
}

TEST_F(ConfigurationExport, ProgressTextsAndTheDialogStateAfterThePreparation) {
    EXPECT_EQ(configurationProgressPrefix(2, 3, Json{{"name", "Variante 2"}}), "2/3 · Variante 2");

    bool shown = true;
    int rebuilds = 0;
    ConfigurationExportDialogState state;
    // The callbacks refer to the local variables, so the test can close the dialog later and count
    // the redraws.
    state.shown = [&] { return shown; };
    state.rebuild = [&] { ++rebuilds; };
    beginConfigurationPreparation(state);
    EXPECT_TRUE(state.busy);
    EXPECT_EQ(state.progressText, kPreparingConfigurations);
    // The reporter joins the configuration's prefix and the step text with a middle dot and
    // triggers the redraw counted below.
    configurationStepReporter(state, "1/2 · Süd")("Datenblätter laden …");
    EXPECT_EQ(state.progressText, "1/2 · Süd · Datenblätter laden …");
    EXPECT_EQ(rebuilds, 1);

    auto job = std::make_shared<ConfigurationExportJob>(variantJob());
    job->prepared.push_back(Json{{"id", firstId}, {"project", controller->project()}, {"prepared", Json::object()}});
    // A null exception pointer means success: the job is kept and one set of extras is built for
    // its one prepared configuration.
    finishConfigurationPreparation(state, job, nullptr, controller->mapSources());
    EXPECT_FALSE(state.busy);
    EXPECT_EQ(state.job, job);
    ASSERT_EQ(state.extras.size(), 1u);
    EXPECT_EQ(state.errorText, "");

    beginConfigurationPreparation(state);
    // After a cancellation the dialog shows a fixed sentence asking to reopen the comparison, and
    // neither the job nor the extras of the earlier success survive.
    finishConfigurationPreparation(state, job, std::make_exception_ptr(BackgroundJobCancelled()), Json::array());
    EXPECT_EQ(state.errorText, kComparisonChangedReopen);
    EXPECT_EQ(state.job, nullptr);
    EXPECT_TRUE(state.extras.empty());

    beginConfigurationPreparation(state);
    // The leading "FormatException: " is removed, so the dialog shows only the sentence itself.
    finishConfigurationPreparation(state, job, std::make_exception_ptr(FormatError("FormatException: Kein Modul.")),
                                   Json::array());
    EXPECT_EQ(state.errorText, "Kein Modul.");
    EXPECT_FALSE(state.busy);

    // A closed dialog is left alone.
    beginConfigurationPreparation(state);
    shown = false;
    updateConfigurationExportStatus(state, "1/2 · Süd");
    finishConfigurationPreparation(state, job, std::make_exception_ptr(FormatError("x")), Json::array());
    EXPECT_TRUE(state.busy);
    EXPECT_EQ(state.progressText, kPreparingConfigurations);
    // Still the one redraw from the step reporter, so neither beginning nor finishing a
    // preparation redraws by itself; the caller has to do that.
    EXPECT_EQ(rebuilds, 1);
}

}  // namespace
}  // namespace vantero
