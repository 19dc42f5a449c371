// The preparation of compared configurations for the quoting tool on a
// started workspace with the example project: the storage ids, the row
// rules of both modes, the checks between the steps and what the prepared
// projects carry. The calculation is replaced by a quick stand-in except
// where a test says otherwise; worker answers arrive when the test runs
// the manual dispatcher.
#include "handover/configuration_export.hpp"

#include <gtest/gtest.h>

#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "handover/configuration_fixture.hpp"
#include "results/variant_comparison.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"
#include "workspace/workspace_variants.hpp"

namespace vantero {
namespace {

using test::quickPreparation;
using test::storageRow;

// Shared with the callbacks, so an answer that arrives during TearDown still has a place to be
// written after the test body has ended.
struct Outcome {
    bool done = false;
    std::shared_ptr<ConfigurationExportJob> job;
    std::string error;
    std::vector<std::string> statuses;
};

class ConfigurationPreparation : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        createExampleProject(*controller);
        openId = controller->projectId();
    }
    void TearDown() override {
        // The order matters: a worker waiting at the gate cannot notice a cancellation, so the
        // gate opens first. Then the run is cancelled and the dispatcher works until it has
        // finished, before the base class takes the workspace down.
        gate->open();
        if (run) cancelConfigurationExportRun(*run);
        dispatcher->runUntil([this] { return !run || run->finished; });
        WorkspaceFixture::TearDown();
    }

    // With storage set, the given rows are compared. Without it they are ignored and the
    // controller's own variantResults pointer is passed, which the run can later compare with the
    // current one.
    std::shared_ptr<Outcome> prepare(Json rows, bool storage, ConfigurationPreparationTask task = quickPreparation()) {
        auto outcome = std::make_shared<Outcome>();
        const auto shared = storage ? std::make_shared<const Json>(std::move(rows)) : controller->variantResults;
        // The check for wanted reads the member at the time of the call, so a test can close the
        // dialog in the middle of a run. The data sheet client factory throws, which keeps these
        // tests off the network.
        run = prepareConfigurationExport(
            *controller, shared, storage, [this] { return wanted; },
            [outcome](const std::string& text) { outcome->statuses.push_back(text); },
            [outcome](std::shared_ptr<ConfigurationExportJob> job, std::exception_ptr error) {
                outcome->done = true;
                outcome->job = std::move(job);
                outcome->error = test::errorText(error);
            },
            std::move(task), [] () -> std::unique_ptr<DatasheetHttpClient> { throw std::runtime_error("kein Netz"); });
        return outcome;
    }
    void finish(const std::shared_ptr<Outcome>& outcome) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // an unfinished outcome.
        ASSERT_TRUE(dispatcher->runUntil([&] { return outcome->done; }));
    }

    Json storageRows(std::initializer_list<double> sizes) const {
        Json rows = Json::array();
        for (double kwh : sizes) {
            // Size 0 becomes a switched-off battery; 10 becomes a row with id "10" and the name
            // "Speicher 10".
            rows.push_back(storageRow(controller->project(), formatKwh(kwh), kwh > 0, kwh));
        }
        return rows;
    }
    // The cast drops decimals, so 7.5 and 7 would get the same row id; the tests pass whole sizes.
    static std::string formatKwh(double kwh) { return std::to_string(static_cast<int>(kwh)); }

    // The open variant and `extra` saved variants of its group as the
    // comparison's rows, the open one last.
    std::vector<std::string> variantRows(int extra) {
        // The first id is the project opened in SetUp, followed by the new variants in the order
        // they were made. Ids of variants from an earlier call are not in the list.
        std::vector<std::string> ids{openId};
        for (int i = 0; i < extra; ++i) {
            tick();
            // The counter is a member so that names go on across calls: the first variant is
            // "Variante 2", and a second call in the same test starts at "Variante 3".
            controller->createVariant("Variante " + std::to_string(++variantsMade + 1));
            ids.push_back(controller->projectId());
        }
        // Saved before listing, so that edits of the open variant are in the store as well.
        controller->saveProjectNow();
        Json rows = Json::array();
        // Takes in the whole group, so a second call with extra = 1 yields three rows although it
        // returns two ids.
        for (const GroupVariant& entry : controller->listGroupVariants()) {
            rows.push_back(Json{{"id", entry.id}, {"name", entry.name}, {"project", entry.project}});
        }
        controller->variantResults = std::make_shared<const Json>(std::move(rows));
        return ids;
    }

    std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
    std::shared_ptr<ConfigurationExportRun> run;
    std::string openId;
    bool wanted = true;
    int variantsMade = 0;
};

TEST(StorageConfigurationId, DependsOnTheProjectIdAndTheUsableCapacityOnly) {
    struct Case {
        const char* name;
        bool enabled;
        Json usableKwh;
        std::string id;
    };
    // sha256sum of {"capacity":10,"projectId":"p1"} and of capacity 0.
    const std::string ten = "battery-f92bf638e8fc382429845c5d60fb4f33";
    const std::string none = "battery-7b00858927bd954857f0fef840001232";
    // Whole and real 10 must give one id, as both mean the same capacity. A switched-off battery
    // counts as 0 whatever its usableKwh says, so it shares the id of the 0 kWh case.
    const std::vector<Case> cases = {
        {"10 kWh", true, 10, ten},
        {"10.0 kWh written as a real", true, 10.0, ten},
        {"switched off counts as 0", false, 10, none},
        {"0 kWh", true, 0, none},
    };
    for (const Case& c : cases) {
        // The meta entry is not part of the hashed text above, so matching ids show that other
        // project content has no influence.
        const Json project = Json{{"battery", {{"enabled", c.enabled}, {"usableKwh", c.usableKwh}}}, {"meta", {{"x", 1}}}};
        EXPECT_EQ(storageConfigurationId("p1", project), c.id) << c.name;
    }
    EXPECT_NE(storageConfigurationId("p2", Json{{"battery", {{"enabled", true}, {"usableKwh", 10}}}}), ten);
}

TEST(ConfigurationRowCount, BothModesTakeTwoUpToTheirLimit) {
    struct Case {
        bool storage;
        int rows;
        bool passes;
    };
    // Storage sizes pass from 2 to 8 rows, saved variants from 2 to 4; the cases sit on both sides
    // of each limit.
    const std::vector<Case> cases = {{true, 1, false},  {true, 2, true},  {true, 8, true},  {true, 9, false},
                                     {false, 1, false}, {false, 2, true}, {false, 4, true}, {false, 5, false},
                                     {false, 0, false}};
    for (const Case& c : cases) {
        Json rows = Json::array();
        for (int i = 0; i < c.rows; ++i) rows.push_back(Json{{"id", "r" + std::to_string(i)}});
        std::string sentence;
        try {
            checkConfigurationRowCount(rows, c.storage);
        } catch (const FormatError& error) {
            sentence = error.what();
        }
        EXPECT_EQ(sentence, c.passes ? "" : kCompareTwoConfigurationsFirst)
            << (c.storage ? "sizes " : "variants ") << c.rows;
    }
    // Three rows are within the storage limit, so only the repeated id "a" can be the reason for
    // the refusal.
    const Json twice = Json::array({Json{{"id", "a"}}, Json{{"id", "b"}}, Json{{"id", "a"}}});
    EXPECT_THROW(
        {
            try {
                checkConfigurationRowCount(twice, true);
            } catch (const FormatError& error) {
                EXPECT_STREQ(error.what(), kConfigurationExportedTwice);
                // Thrown again so that the outer EXPECT_THROW also checks the type; the inner
                // catch alone would let a call without any error pass.
                throw;
            }
        },
        FormatError);
}

TEST_F(ConfigurationPreparation, EightStorageSizesBecomeProjectsOfTheOpenGroup) {
    // Text and revision number are both kept: the text shows a changed content, the number also an
    // edit that was undone again.
    const std::string before = canonicalJson(controller->project());
    const std::int64_t revision = controller->editRevision();
    const auto outcome = prepare(storageRows({0, 4, 6, 8, 10, 12, 15, 20}), true);
    finish(outcome);
    ASSERT_EQ(outcome->error, "");
    ASSERT_EQ(outcome->job->prepared.size(), 8u);
    // The fifth size in the list, 10 kWh, stands for the others.
    const Json& ten = outcome->job->prepared[4];
    EXPECT_EQ(ten["id"], storageConfigurationId(openId, ten["project"]));
    // The project joins the group of the open one and takes the row's name as its variant name.
    EXPECT_EQ(writeJson(ten["project"]["variant"]),
              writeJson(Json{{"groupId", variantGroupId(controller->project(), openId)}, {"name", "Speicher 10"}}));
    // Storage sizes carry no revision, unlike the saved variants tested further down.
    EXPECT_FALSE(ten["project"].contains("revisionInfo"));
    // The installer is the current company profile.
    EXPECT_EQ(canonicalJson(ten["project"]["installer"]), canonicalJson(controller->currentCompanyProfile()));
    EXPECT_TRUE(ten["project"]["compatibilityStatus"].is_object());
    // A status joins position, count, row name and step.
    EXPECT_EQ(outcome->statuses.front(), "1/8 · Speicher 0 · Planung berechnen …");
    EXPECT_EQ(outcome->statuses.back(), "8/8 · Speicher 20 · Planung berechnen …");
    // The open project is left as it was.
    EXPECT_EQ(canonicalJson(controller->project()), before);
    EXPECT_EQ(controller->editRevision(), revision);

    // A second export of the same comparison names the sizes alike.
    const auto again = prepare(storageRows({0, 4, 6, 8, 10, 12, 15, 20}), true);
    finish(again);
    ASSERT_EQ(again->error, "");
    // Equal ids matter because they depend only on project and capacity, so a repeated export
    // points to the same configurations.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(again->job->prepared[i]["id"], outcome->job->prepared[i]["id"]);
}

TEST_F(ConfigurationPreparation, RowsThatCannotBeExportedAreRefusedBeforeAnyCalculation) {
    Json project = controller->project();
    Json unadopted = storageRow(project, "8", true, 8);
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::southRoof("a", 10, 6, "pitched", 0));
    // This row has a computed planner layout but no roof taken over from it, which is the state
    // the last case refuses.
    unadopted["project"]["planner"] = recomputePlannerLayout(planner);
    unadopted["project"].erase("roof");
    struct Case {
        const char* name;
        Json rows;
        std::string error;
    };
    // Nine sizes are one above the limit. The two capacity cases have different row ids but equal
    // capacities: 8 and 8.0 are the same number, and two switched-off batteries both count as 0.
    const std::vector<Case> cases = {
        {"one size", storageRows({8}), kCompareTwoConfigurationsFirst},
        {"nine sizes", storageRows({0, 1, 2, 3, 4, 5, 6, 7, 8}), kCompareTwoConfigurationsFirst},
        {"same row id twice", Json::array({storageRow(project, "a", true, 4), storageRow(project, "a", true, 8)}),
         kConfigurationExportedTwice},
        {"same capacity", Json::array({storageRow(project, "a", true, 8), storageRow(project, "b", true, 8.0)}),
         kStorageSizeExportedTwice},
        {"two sizes switched off", Json::array({storageRow(project, "a", false, 8), storageRow(project, "b", false, 10)}),
         kStorageSizeExportedTwice},
        {"layout not adopted", Json::array({storageRow(project, "0", false, 0), unadopted}),
         "Speicher 8: Dachbelegung zuerst übernehmen."},
    };
    for (const Case& c : cases) {
        // Atomic because the task may run on a worker thread. It must stay 0, since the rows are
        // checked before the first configuration is handed to the task.
        std::atomic<int> calls{0};
        const auto outcome = prepare(c.rows, true,
                                     [&calls](const ConfigurationWorkerInput&, const Json& entry, const auto&,
                                              const CancelCheck&) {
                                         ++calls;
                                         return entry;
                                     });
        finish(outcome);
        EXPECT_EQ(outcome->error, c.error) << c.name;
        EXPECT_FALSE(outcome->job) << c.name;
        EXPECT_EQ(calls.load(), 0) << c.name;
    }
}

TEST_F(ConfigurationPreparation, SavedVariantsTwoAndFourPassAndCarryTheirNewestRevision) {
    // Three extra variants and the original make four rows, the upper limit for saved variants.
    std::vector<std::string> ids = variantRows(3);
    const auto outcome = prepare(Json(), false);
    finish(outcome);
    ASSERT_EQ(outcome->error, "");
    ASSERT_EQ(outcome->job->prepared.size(), 4u);
    ProjectStore store = readStore();
    for (const Json& prepared : outcome->job->prepared) {
        const std::string id = prepared["id"].get<std::string>();
        // The expected revision is read from the store for each id, not from the row.
        EXPECT_EQ(canonicalJson(prepared["project"]["revisionInfo"]), canonicalJson(latestRevisionInfo(store, id)));
    }
    EXPECT_EQ(outcome->job->stamps.size(), 4u);

    // The first two rows are cut out to test the lower limit with the same group.
    Json two = Json::array({(*controller->variantResults)[0], (*controller->variantResults)[1]});
    controller->variantResults = std::make_shared<const Json>(std::move(two));
    const auto pair = prepare(Json(), false);
    finish(pair);
    EXPECT_EQ(pair->error, "");
}

TEST_F(ConfigurationPreparation, AVariantNoLongerInTheGroupIsRefused) {
    const std::vector<std::string> ids = variantRows(2);
    // The deletion drops the comparison; its rows as the page still held them.
    const std::shared_ptr<const Json> rows = controller->variantResults;
    // ids[1] is the first variant made and not the open one, which is ids[2].
    controller->deleteSavedProject(ids[1]);
    controller->variantResults = rows;
    const auto outcome = prepare(Json(), false);
    finish(outcome);
    EXPECT_EQ(outcome->error, kVariantNotInGroup);
}

// Each change arrives while the first configuration waits at the gate; the
// check after its step ends the run.
TEST_F(ConfigurationPreparation, ChangesDuringThePreparationEndIt) {
    struct Case {
        const char* name;
        bool storage;
        std::function<void(const std::vector<std::string>&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"edit of the open project", true, [this](const auto&) { editCustomer("Neu"); }, kConfigurationExportChanged},
        {"new revision of a compared variant", false,
         [this](const std::vector<std::string>& ids) {
             // variantRows left the new variant open, so ids[0] is a stored project that is not
             // open. Saving it straight through the store leaves the open project unedited, and
             // only the check of stored revisions can end the run.
             Json other = storedProject(ids[0]).value();
             other["meta"]["customerName"] = "Anderswo";
             ProjectStore store = readStore();
             tick();
             saveProjectTransaction(store, ids[0], other);
         },
         kStoredVariantChanged},
        {"new comparison", false,
         [this](const auto&) {
             // The rows are equal but the pointer is new; the run still ends, so it is the
             // comparison object that counts and not its content.
             controller->variantResults = std::make_shared<const Json>(*controller->variantResults);
         },
         kConfigurationExportChanged},
        {"dialog closed", true, [this](const auto&) { wanted = false; }, "Vorgang abgebrochen."},
    };
    for (const Case& c : cases) {
        wanted = true;
        // The case before opened its gate, so each one needs a new closed gate to hold its worker.
        gate = std::make_shared<test::Gate>();
        const std::vector<std::string> ids = c.storage ? std::vector<std::string>{} : variantRows(1);
        // For the variant cases the storage rows passed here are ignored.
        const auto outcome = prepare(storageRows({0, 8}), c.storage, quickPreparation(gate));
        // The first status shows that the worker has reached the first configuration. Waiting for
        // done as well ends the wait early when the rows were refused, and the next check then
        // prints the reason.
        ASSERT_TRUE(dispatcher->runUntil([&] { return !outcome->statuses.empty() || outcome->done; })) << c.name;
        ASSERT_FALSE(outcome->done) << c.name << ": " << outcome->error;
        // The change has to come before the gate opens, or the run could finish without meeting
        // it.
        c.change(ids);
        gate->open();
        finish(outcome);
        EXPECT_EQ(outcome->error, c.error) << c.name;
        EXPECT_FALSE(outcome->job) << c.name;
    }
}

TEST_F(ConfigurationPreparation, ACancelledRunAnswersOnceWithTheCancellation) {
    const auto outcome = prepare(storageRows({0, 8}), true, quickPreparation(gate));
    ASSERT_TRUE(dispatcher->runUntil([&] { return !outcome->statuses.empty(); }));
    cancelConfigurationExportRun(*run);
    // The answer comes from the cancel call itself, before the dispatcher runs again and while the
    // worker still waits at the gate.
    EXPECT_TRUE(outcome->done);
    EXPECT_EQ(outcome->error, "Vorgang abgebrochen.");
    gate->open();
    // The worker is allowed to end after the cancellation. A second answer would overwrite the
    // error text, which the last check would show.
    dispatcher->runUntil([&] { return run->job->workerEnded(); });
    EXPECT_EQ(outcome->error, "Vorgang abgebrochen.");
}

}  // namespace
}  // namespace vantero
