// The last result of a project across a restart: taken back only while the
// inputs it was calculated from are those of the opened project.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "exports/quote_export_record.hpp"
#include "results/variant_comparison.hpp"
#include "workspace/files.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/stored_result.hpp"
#include "workspace/workspace_calculation.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero::test {
namespace {

namespace fs = std::filesystem;

// Stands in for the pipeline: a small result of the project it was given.
Json smallResult(const Json& message) {
    // Hands back the project it was given, so a test can tell which project a result belongs to.
    // The kwp of 7.25 is the mark by which the tests recognise this result.
    Json result = Json::object();
    result["project"] = message["project"];
    result["kwp"] = 7.25;
    result["results"] = Json::object();
    return result;
}

CalculationTask smallTask() {
    return [](const std::shared_ptr<const Json>&, Json message) { return smallResult(message); };
}

class StoredResult : public WorkspaceFixture {
protected:
    // The example project gives the calculation something to work on. Its id is kept because it
    // names the result file and must still be the open project's id after a restart.
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        createExampleProject(*controller);
        id = controller->projectId();
    }

    // Runs a calculation to its end: the dispatcher is worked until the completion callback has
    // fired, so the caller may look at the result at once. An empty error text stands for success.
    void calculate(CalculationTask task = smallTask()) {
        bool done = false;
        std::string error;
        recalculateProject(
            *controller,
            [&](std::exception_ptr e) {
                done = true;
                error = errorText(e);
            },
            std::move(task));
        ASSERT_TRUE(dispatcher->runUntil([&] { return done; }));
        ASSERT_EQ(error, "");
    }

    // Saves what is pending and starts the program again on the same folder.
    void restart() {
        // The save has to be finished before the controller goes, because the new one reads the
        // project back from disk. The old controller is released before start() so that the two do
        // not work on the same folder together. The id check makes sure that the same project was
        // opened again.
        bool saved = false;
        controller->awaitPendingSave([&](std::exception_ptr) { saved = true; });
        ASSERT_TRUE(dispatcher->runUntil([&] { return saved; }));
        controller.reset();
        start();
        ASSERT_EQ(controller->projectId(), id);
    }

    // Each company has its own folder; within it a project's result is stored as the project id
    // followed by ".json".
    fs::path resultsFolder() const { return support / kDefaultCompanyId / "results"; }

    std::string id;
};

TEST_F(StoredResult, AfterARestartOnlyWhileTheInputsAreThoseCalculated) {
    // Customer name and review stamp leave the result valid, while city, commissioning date and
    // planning purpose count as inputs. The first two edits change the document in place and then
    // report the change; the others go through setProjectField.
    struct Case {
        const char* name;
        std::function<void(WorkspaceController&)> edit;
        bool kept;
    } cases[] = {
        {"no edit", [](WorkspaceController&) {}, true},
        {"customer name",
         [](WorkspaceController& c) {
             c.project()["meta"]["customerName"] = "Familie Berg";
             c.markProjectChanged(false);
         },
         true},
        {"review confirmed",
         [](WorkspaceController& c) {
             c.project()["planningWorkflow"]["reviewStamp"] = std::string(64, 'a');
             c.markProjectChanged(false);
         },
         true},
        {"customer city",
         [](WorkspaceController& c) { c.setProjectField("meta.customerCity", "Kassel"); }, false},
        {"commissioning date",
         [](WorkspaceController& c) { c.setProjectField("system.commissioningDate", "2026-09-01"); }, false},
        {"planning purpose",
         [](WorkspaceController& c) {
             // Works on a copy of the section and writes it back whole, so the other workflow
             // values stay as they were.
             Json workflow = c.project()["planningWorkflow"];
             workflow["purpose"] = "customer";
             c.setProjectField("planningWorkflow", workflow);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one project and their edits add up. Calculating anew ties the stored
        // result to the state before this case's edit, so that edit alone decides whether it is
        // kept.
        calculate();
        c.edit(*controller);
        restart();
        EXPECT_EQ(controller->lastResult.has_value(), c.kept);
        // A result refused because of changed inputs is reported as outdated, not merely as
        // absent.
        EXPECT_EQ(controller->resultOutdated, !c.kept);
        if (c.kept) {
            const Json& result = *controller->lastResult;
            EXPECT_EQ(result["kwp"], 7.25);
            // The shown result carries the open project's customer data.
            EXPECT_EQ(result["project"]["meta"], controller->project()["meta"]);
            EXPECT_EQ(result["project"]["installer"], controller->currentCompanyProfile());
        }
    }
}

// Recording a quoting-tool export replaces the project (with the record)
// and must not make the result look outdated; survey records neither.
TEST_F(StoredResult, ExchangeAndSurveyRecordsKeepTheResult) {
    calculate();
    // The stamp stands for the inputs of the calculation. Equal stamps before and after show that
    // neither the export record nor the survey counts as one.
    const std::string stamp = calculationInputStamp(*controller);
    const Json planning = parseJson(R"({"source": {"application": "Vantero", "projectId": "p-1", "variantId": "v-1",
                                        "revisionId": "r-7", "edition": "standard"}, "exportId": "e-1"})");
    tick();
    // Passing the id makes this a new state of the same project. The result stays in memory and
    // its project part takes over the new record.
    controller->replaceCurrentProject(recordQuoteExport(controller->project(), planning, nullptr, nullptr), id);
    ASSERT_TRUE(controller->lastResult.has_value());
    EXPECT_FALSE(controller->resultOutdated);
    EXPECT_EQ((*controller->lastResult)["kwp"], 7.25);
    EXPECT_EQ((*controller->lastResult)["project"]["quoteRoundtrip"], controller->project()["quoteRoundtrip"]);
    EXPECT_EQ(calculationInputStamp(*controller), stamp);

    controller->project()["siteSurveys"] = Json::array({Json::object({{"id", "s-1"}})});
    EXPECT_EQ(calculationInputStamp(*controller), stamp);
}

// "Aktuelle Variante benennen" replaces the project with its new name: no
// figure changes, so the result stays current and carries the new name.
TEST_F(StoredResult, NamingTheVariantKeepsTheResult) {
    calculate();
    // The first pass gives the variant its name and the second replaces a name that is already
    // there; both must leave the result alone.
    for (const char* name : {"Mit Speicher", "Mit großem Speicher"}) {
        SCOPED_TRACE(name);
        tick();
        createNamedVariant(*controller, name);
        ASSERT_TRUE(controller->lastResult.has_value());
        EXPECT_FALSE(controller->resultOutdated);
        EXPECT_EQ((*controller->lastResult)["kwp"], 7.25);
        EXPECT_EQ((*controller->lastResult)["project"]["variant"]["name"], name);
    }
    // Up to here the result was the one in memory. The restart shows that the stored one also
    // still fits the renamed project, and that naming kept the project id.
    restart();
    ASSERT_TRUE(controller->lastResult.has_value());
    EXPECT_FALSE(controller->resultOutdated);
}

TEST_F(StoredResult, AnEditThatDropsTheResultMarksItOutdated) {
    calculate();
    EXPECT_FALSE(controller->resultOutdated);
    // Here the edit takes effect at once, without a restart: the result is dropped and marked
    // outdated until the next calculation clears the mark.
    controller->setProjectField("system.commissioningDate", "2026-09-01");
    EXPECT_FALSE(controller->lastResult.has_value());
    EXPECT_TRUE(controller->resultOutdated);
    calculate();
    EXPECT_FALSE(controller->resultOutdated);
}

TEST_F(StoredResult, ReopeningTheProjectShowsItsResultAndANewProjectHasNone) {
    calculate();
    const Json stored = *storedProject(id);
    tick();
    // Without an id the document opens as another project. It has never been calculated, so it has
    // no result and is not outdated either.
    controller->replaceCurrentProject(controller->documents().createProjectDocument());
    EXPECT_FALSE(controller->lastResult.has_value());
    EXPECT_FALSE(controller->resultOutdated);
    // Given its old id again, the project finds its stored result, since the document is the one
    // that was calculated.
    controller->replaceCurrentProject(stored, id);
    ASSERT_TRUE(controller->lastResult.has_value());
    EXPECT_EQ((*controller->lastResult)["kwp"], 7.25);
}

TEST_F(StoredResult, AnAnswerOvertakenByAnEditIsNotKept) {
    auto gate = std::make_shared<Gate>();
    bool done = false;
    recalculateProject(
        *controller, [&](std::exception_ptr) { done = true; },
        [gate](const std::shared_ptr<const Json>&, Json message) {
            gate->wait();
            return smallResult(message);
        });
    // Waits until the calculation is under way, so the edit below comes after it has started. The
    // gate holds the answer back until that edit is made; without it the answer could arrive first
    // and would rightly be kept.
    ASSERT_TRUE(dispatcher->runUntil([&] { return controller->calculating; }));
    controller->setProjectField("system.commissioningDate", "2026-09-01");
    gate->open();
    ASSERT_TRUE(dispatcher->runUntil([&] { return done; }));
    EXPECT_FALSE(controller->lastResult.has_value());
    // The late answer must not reach the disk either, where a later start could pick it up.
    EXPECT_FALSE(fs::exists(resultsFolder() / (id + ".json")));
    // No temporary file is left behind either.
    EXPECT_TRUE(!fs::exists(resultsFolder()) || fs::is_empty(resultsFolder()));
}

TEST_F(StoredResult, ADamagedFileMeansNoResult) {
    calculate();
    // Cut off in the middle of a value, as a broken write would leave it. The start must go on
    // without a result, and since no stamp can be compared, nothing is called outdated.
    writeTextFile(resultsFolder() / (id + ".json"), "{\"stamp\": ");
    restart();
    EXPECT_FALSE(controller->lastResult.has_value());
    EXPECT_FALSE(controller->resultOutdated);
}

TEST_F(StoredResult, DraftsLeftByAnEndedProgramGoAtTheNextStart) {
    calculate();
    // A draft bears the name of the result file with ".part-" and a number added. The start clears
    // those of the project it opens and leaves the finished file, so the result is still there.
    const fs::path draft = resultsFolder() / (id + ".json.part-3");
    const fs::path other = resultsFolder() / "other.json.part-3";
    writeTextFile(draft, "{");
    writeTextFile(other, "{");
    restart();
    EXPECT_FALSE(fs::exists(draft));
    EXPECT_TRUE(fs::exists(other));  // another project's, left to its own start
    EXPECT_TRUE(controller->lastResult.has_value());
}

TEST_F(StoredResult, DeletingTheProjectRemovesItsResult) {
    calculate();
    const fs::path file = resultsFolder() / (id + ".json");
    // Makes sure there was a file to remove; otherwise the last check would pass without proving
    // anything.
    ASSERT_TRUE(fs::exists(file));
    tick();
    controller->deleteSavedProject(id);
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace vantero::test
