// The route study screen over a started workspace holding a ground park
// with two stations: the study entered through the screen's own lists and
// fields, run in the real worker, adopted into a stored variant. Runs that
// the test must hold open are answered by hand (a manual job runner).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <deque>

#include "parks/route_study_adoption.hpp"
#include "parks/ui/route_study_screen.hpp"
#include "results/analysis_workspace.hpp"
#include "results/planning_stamp.hpp"
#include "shell/field_list.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "support/number_field_typing.hpp"
#include "support/park_fixtures.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"
#include "support/test_application.hpp"

namespace vantero {
namespace {

// Qt allows one application object per process, so an existing one is reused and a new one is made
// only when none is found. The statics matter: QApplication keeps a reference to argc and uses
// argv for its whole life, so neither may be a plain local.
QApplication& parksUiApplication() {
    static int argc = 1;
    static char name[] = "vantero-parks-ui-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance());
        return existing ? existing : vantero::test::newTestApplication(argc, argv);
    }();
    return *app;
}

// A run caught by the manual runner instead of being executed. The test inspects kind and input,
// then calls one of the callbacks to play the worker's answer at a moment of its choosing.
struct PendingRun {
    std::string kind;
    Json input;
    PlanningResultCallback onResult;
    JobFailureCallback onFailure;
};

// Builds a node with its height fixed at 0.0, which is why the adopted routes end each point in
// 0.0.
Json node(const char* id, double x, double y) { return Json::object({{"id", id}, {"x", x}, {"y", y}, {"z", 0.0}}); }

// Every corridor has the same rates per metre, so expected costs follow from lengths alone: 30 m
// of MV cable give 30 × 20 = 600, 40 m of AC cable give 40 × 10 = 400, and each metre of trench
// adds 5.
Json corridor(const char* from, const char* to) {
    return Json::object({{"from", from}, {"to", to}, {"acEuroM", 10.0}, {"mvEuroM", 20.0}, {"trenchEuroM", 5.0},
                         {"source", "Genehmigung 2025"}});
}

// Keeps the screen, the held runs and the name dialog's answer together so that tests can steer
// each of them. The screen works on the controller of the base fixture, so it must be built after
// start() and destroyed before the base tears down.
class RouteStudyScreenTest : public test::WorkspaceFixture {
protected:
    // Held by pointer so that a test can destroy the screen while callbacks in runs are still
    // waiting.
    std::unique_ptr<RouteStudyScreen> screen;
    std::vector<PendingRun> runs;
    // The name the screen proposed to the dialog; it stays empty as long as the dialog has not
    // been asked.
    std::optional<std::string> preset;
    // What the dialog answers. Resetting it to nullopt plays a cancelled dialog.
    std::optional<std::string> answeredName = std::string("Trassen A");

    void SetUp() override {
        parksUiApplication();
        WorkspaceFixture::SetUp();
        start();
        Json project = park_fixtures::calculableGroundPark(controller->referenceData()["exampleProject"]);
        // A copy of the first station with its own id, name and MV cable. With one block, the
        // second station gives the study two assignments to compare instead of one.
        Json second = project["groundPark"]["stations"][0];
        second["id"] = "s2";
        second["name"] = "Station 2";
        second["mvCableId"] = "mv2";
        project["groundPark"]["stations"].push_back(second);
        project["electricalDesign"]["cables"].push_back(park_fixtures::parkCable("mv2", 20000.0));
        controller->replaceCurrentProject(project);
        // The screen hands out each edited record through this callback. Without the write into
        // the open project, the stored "routing" section would fall behind the screen's record.
        screen = std::make_unique<RouteStudyScreen>(*controller, defaultRouteStudy(), [this](const Json& record) {
            // What the analysis workspace does with an edited input.
            Json& open = controller->project();
            open["analysisWorkspace"] = analysisWorkspaceWithRecord(open, "routing", record);
            controller->markProjectChanged(false);
        });
        // Answers the naming step at once, so no dialog waits for a user, and keeps the proposed
        // name for checking.
        screen->setNameDialog([this](const std::string& name) {
            preset = name;
            return answeredName;
        });
    }
    void TearDown() override {
        // The screen holds on to the controller, so it goes before the base fixture ends.
        // Resetting is harmless when a test has already closed the screen.
        screen.reset();
        // The export test installs a pointer to a local of its own body, which is gone by now;
        // clearing it keeps later tests from reaching it.
        setFileDialogs(nullptr);
        WorkspaceFixture::TearDown();
    }
    // Must be called before the run button is clicked. From then on a run only lands in runs, and
    // the screen stays running until the test calls a callback.
    void useManualRunner() {
        screen->setJobRunner([this](BackgroundJob&, const std::string& kind, Json input, PlanningResultCallback onResult,
                                    JobFailureCallback onFailure) {
            runs.push_back({kind, std::move(input), std::move(onResult), std::move(onFailure)});
        });
    }
    // Adds entries through the list's own add button, with a runner that answers each dialog with
    // the next entry in order. The loop ends because every click is expected to reach the runner,
    // which removes one entry.
    static void addEntries(RepeatableEntryList* list, std::deque<Json> entries) {
        list->setDialogRunner([&entries](const std::vector<FieldSpec>&, const Json&, const QString&,
                                         const FieldsCheck&) -> std::optional<Json> {
            Json next = entries.front();
            entries.pop_front();
            return next;
        });
        while (!entries.empty()) list->addButton()->click();
        // The first runner refers to the local deque, so it has to be replaced before this
        // function returns. The new one answers every later dialog as cancelled.
        list->setDialogRunner([](const std::vector<FieldSpec>&, const Json&, const QString&,
                                 const FieldsCheck&) -> std::optional<Json> { return std::nullopt; });
    }
    // G —100 m— C; s1 on J 30 m off C, s2 on D 100 m off C; block g1 on B1 40 m off J.
    void enterStudy() {
        test::retypeNumberField(qobject_cast<GermanNumberField*>(screen->fields()->control("source")),
                                QStringLiteral("Vermessung 2025"));
        test::retypeNumberField(qobject_cast<GermanNumberField*>(screen->fields()->control("gridNode")),
                                QStringLiteral("G"));
        test::retypeNumberField(qobject_cast<GermanNumberField*>(screen->fields()->control("collectorNode")),
                                QStringLiteral("C"));
        addEntries(screen->nodeList(),
                   {node("G", 0, 0), node("C", 100, 0), node("J", 100, 30), node("B1", 100, 70), node("D", 200, 0)});
        addEntries(screen->edgeList(),
                   {corridor("G", "C"), corridor("C", "J"), corridor("J", "B1"), corridor("C", "D")});
        // Fills stations and blocks from the project, including capacity and power. The nodes and
        // the fixed costs are still to be entered below.
        screen->takeOverButton()->click();
        // Copies, so changing them leaves the screen's record alone; the values reach it only
        // through the edits in the loop below.
        Json stations = screen->record()["stations"];
        stations[0]["node"] = "J";
        stations[0]["fixedEuro"] = 5000.0;
        stations[1]["node"] = "D";
        stations[1]["fixedEuro"] = 9000.0;
        Json blocks = screen->record()["blocks"];
        blocks[0]["node"] = "B1";
        // Each entry edited as the list's dialog answers it.
        for (auto [list, entries] : {std::pair{screen->stationList(), stations}, std::pair{screen->blockList(), blocks}}) {
            for (int i = 0; i < list->rowCount(); ++i) {
                // Captured by value because this runner stays installed after the loop, unlike the
                // one in addEntries that refers to a local.
                const Json answer = entries[static_cast<std::size_t>(i)];
                list->setDialogRunner([answer](const std::vector<FieldSpec>&, const Json&, const QString&,
                                               const FieldsCheck&) -> std::optional<Json> { return answer; });
                list->rowButton(i)->click();
            }
        }
    }
    // Expects the box to be unticked, since the click toggles it and an unconfirmed study is
    // refused. A failed ASSERT leaves only this helper, not the calling test, so callers that
    // depend on a result check resultShown() themselves.
    void runForReal() {
        screen->confirmedBox()->click();
        screen->runButton()->click();
        ASSERT_TRUE(dispatcher->runUntil([&] { return !screen->running(); }));
    }
    // Finds the cable by id in the open project. The reference points into that project, so it
    // should not be kept across an adoption or replacement. An unknown id throws and names itself
    // instead of yielding an empty value to compare.
    const Json& cable(const std::string& id) const {
        for (const Json& entry : controller->project()["electricalDesign"]["cables"]) {
            if (entry["id"] == id) return entry;
        }
        throw std::runtime_error("no cable " + id);
    }
};

TEST_F(RouteStudyScreenTest, EnterRunAndAdoptIntoAStoredVariant) {
    // Shown for the enabled park while the input has no stations and blocks.
    EXPECT_FALSE(screen->takeOverButton()->isHidden());
    enterStudy();
    EXPECT_TRUE(screen->takeOverButton()->isHidden());
    EXPECT_EQ(screen->record()["stations"][0]["capacityKw"], 250.0);
    EXPECT_EQ(screen->record()["blocks"][0]["powerKw"], 200.0);
    EXPECT_EQ(controller->project()["analysisWorkspace"]["routing"], screen->record());
    EXPECT_EQ(screen->record()["confirmed"], false);

    screen->confirmedBox()->click();
    screen->runButton()->click();
    EXPECT_TRUE(screen->running());
    EXPECT_FALSE(screen->runButton()->isEnabled());
    EXPECT_EQ(screen->runButton()->text(), "Stationszuordnungen werden geprüft …");
    ASSERT_TRUE(dispatcher->runUntil([&] { return !screen->running(); }));
    EXPECT_EQ(screen->failureText(), "");
    ASSERT_TRUE(screen->resultShown());
    EXPECT_EQ(screen->runButton()->text(), "Stationen und Leitungswege vergleichen");
    // s1: collector 2000 + station 5000 + MV 600 + AC 400 + earthworks 500 + 150 + 200.
    EXPECT_EQ(screen->summaryText(),
              "2 mögliche Zuordnungen geprüft · günstigste 8.850 € · 170,0 m gemeinsame Trassenlänge");
    // The three lengths add up to the shared trench: 100 + 30 + 40 = 170 m. Station s2 does not
    // appear, as its fixed cost of 9000 alone exceeds the winning total of 8850.
    const std::vector<std::pair<QString, QString>> lines = {{"Sammelleitung", "100,0 m · C → G"},
                                                            {"MS-Leitung · s1 → s1", "30,0 m · J → C"},
                                                            {"NS-Leitung · g1 → s1", "40,0 m · B1 → J"}};
    EXPECT_EQ(screen->routeLines(), lines);

    // Taken as a copy, because adopting switches the controller to the new variant and the base
    // project is needed again below.
    const std::string before = controller->projectId();
    tick();
    screen->adoptButton()->click();
    // The fixture's clock stands at 12:00 UTC without offset.
    EXPECT_EQ(preset, "Trassenvergleich 12:0");
    ASSERT_NE(controller->projectId(), before);
    EXPECT_EQ(controller->listGroupVariants().size(), 2u);
    // The routes are the node positions entered before: B1 to J for the AC cable, J to C for the
    // MV cable.
    EXPECT_EQ(cable("ac1")["route"], parseJson("[[100.0,70.0,0.0],[100.0,30.0,0.0]]"));
    EXPECT_EQ(cable("mv1")["route"], parseJson("[[100.0,30.0,0.0],[100.0,0.0,0.0]]"));
    EXPECT_EQ(cable("col")["source"], "Vermessung 2025 · Trassenvariante, Auslegung erneut prüfen");
    // The only block went to s1, so the variant no longer holds s2.
    EXPECT_EQ(controller->project()["groundPark"]["stations"].size(), 1u);
    // Reads the variant back from storage, since the open project alone would not show that it was
    // saved.
    const std::optional<Json> stored = storedProject(controller->projectId());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["electricalDesign"]["cables"], controller->project()["electricalDesign"]["cables"]);
    // The project the study ran on stays as it was.
    const std::optional<Json> base = storedProject(before);
    ASSERT_TRUE(base.has_value());
    EXPECT_EQ((*base)["groundPark"]["stations"].size(), 2u);
}

TEST_F(RouteStudyScreenTest, TheTakeOverNeedsAnEnabledParkAndAnEmptyInput) {
    Json input = defaultRouteStudy();
    // A single block without node or power already counts as input and hides the button.
    input["blocks"] = Json::array({Json::object({{"id", "g1"}, {"node", ""}, {"powerKw", nullptr}})});
    screen->setRecord(input);
    EXPECT_TRUE(screen->takeOverButton()->isHidden());
    screen->setRecord(defaultRouteStudy());
    EXPECT_FALSE(screen->takeOverButton()->isHidden());
    controller->project()["groundPark"]["enabled"] = false;
    controller->markProjectChanged(false);
    // The park was switched off in the project behind the screen's back, so the record is handed
    // in again before the button is checked.
    screen->setRecord(defaultRouteStudy());
    EXPECT_TRUE(screen->takeOverButton()->isHidden());
}

TEST_F(RouteStudyScreenTest, TheEngineRefusalShowsAtTheFoot) {
    enterStudy();
    // Started without ticking the box: the button still accepts the click, and the refusal arrives
    // as the outcome of the run.
    screen->runButton()->click();
    ASSERT_TRUE(dispatcher->runUntil([&] { return !screen->running(); }));
    EXPECT_EQ(screen->failureText(), "Zulässige Korridore, Standortflächen, Bezugssystem und Kosten bestätigen.");
    EXPECT_FALSE(screen->resultShown());
}

TEST_F(RouteStudyScreenTest, TheCheckBoxKeepsTheInputAndEveryOtherEditUnticksIt) {
    enterStudy();
    const Json entered = screen->record();
    screen->confirmedBox()->click();
    // Comparing the whole record shows that the tick changes "confirmed" and nothing else.
    Json expected = entered;
    expected["confirmed"] = true;
    EXPECT_EQ(screen->record(), expected);
    test::retypeNumberField(qobject_cast<GermanNumberField*>(screen->fields()->control("source")),
                            QStringLiteral("Vermessung 2026"));
    EXPECT_EQ(screen->record()["confirmed"], false);
    EXPECT_FALSE(screen->confirmedBox()->isChecked());
    EXPECT_EQ(screen->record()["source"], "Vermessung 2026");
}

TEST_F(RouteStudyScreenTest, AnEditDuringTheRunDropsItsAnswer) {
    enterStudy();
    screen->confirmedBox()->click();
    useManualRunner();
    screen->runButton()->click();
    // Guards the index below; without a caught run, runs[0] would be out of range.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].kind, "routing");
    EXPECT_EQ(runs[0].input["settings"], screen->record());
    EXPECT_EQ(runs[0].input["project"], controller->project());
    Json edited = screen->record();
    edited["edges"][0]["trenchEuroM"] = 6.0;
    screen->updateRouteStudyInput(edited);
    // A successful answer, yet it belongs to the input before the trench cost went from 5 to 6.
    // The screen must end the run and report the change instead of showing the result.
    runs[0].onResult(Json::object({{"cost", 1.0}}));
    EXPECT_FALSE(screen->running());
    EXPECT_EQ(screen->failureText(), "Projekt oder Korridore geändert; neu berechnen.");
    EXPECT_FALSE(screen->resultShown());
}

TEST_F(RouteStudyScreenTest, AStaleResultHidesShowsAgainOnUndoAndRefusesTheAdoption) {
    enterStudy();
    runForReal();
    ASSERT_TRUE(screen->resultShown());
    const Json current = screen->record();
    Json edited = current;
    edited["edges"][1]["acEuroM"] = 11.0;
    screen->updateRouteStudyInput(edited, true);
    EXPECT_FALSE(screen->resultShown());
    EXPECT_THROW(screen->createRouteVariant(), FormatError);
    // EXPECT_THROW checks only the type, so a second call is made to read the message.
    try {
        screen->createRouteVariant();
    } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "Planstand geändert.");
    }
    // No new run happens here: the earlier result was only hidden and returns once the input
    // matches the one it was computed for.
    screen->updateRouteStudyInput(current, true);
    EXPECT_TRUE(screen->resultShown());
    // A project edit outside the analysis section hides it too.
    editCustomer("Neue Kundin");
    // The customer was edited past the screen, so its unchanged record is set again to make it
    // compare the result with the project.
    screen->setRecord(screen->record());
    EXPECT_FALSE(screen->resultShown());
    EXPECT_EQ(controller->listGroupVariants().size(), 1u);
}

TEST_F(RouteStudyScreenTest, CancellingTheNameDialogCreatesNothingAndKeepsTheResult) {
    enterStudy();
    runForReal();
    answeredName.reset();
    const std::string id = controller->projectId();
    screen->adoptButton()->click();
    EXPECT_EQ(controller->projectId(), id);
    EXPECT_EQ(controller->listGroupVariants().size(), 1u);
    EXPECT_TRUE(screen->resultShown());
}

TEST_F(RouteStudyScreenTest, ARefusedAdoptionLeavesTheOpenProject) {
    enterStudy();
    Json blocks = screen->record()["blocks"];
    // The study itself still succeeds with block and station on one node; only the adoption
    // refuses it.
    blocks[0]["node"] = "J";  // on the node of s1
    Json input = screen->record();
    input["blocks"] = blocks;
    screen->updateRouteStudyInput(input);
    runForReal();
    ASSERT_TRUE(screen->resultShown());
    const Json before = controller->project();
    EXPECT_THROW(screen->createRouteVariant(), FormatError);
    // The direct call above lets the error through, while the button has to absorb it and leave
    // the project as it was.
    screen->adoptButton()->click();
    EXPECT_EQ(controller->project(), before);
    EXPECT_EQ(controller->listGroupVariants().size(), 1u);
}

TEST_F(RouteStudyScreenTest, ExportsInputAndResult) {
    enterStudy();
    runForReal();
    test::ScriptedFileDialogs dialogs;
    dialogs.answer = QDir(QString::fromStdString(dir.path().string())).filePath(QStringLiteral("studie.json"));
    setFileDialogs(&dialogs);
    screen->exportButton()->click();
    EXPECT_EQ(dialogs.suggested, "Vantero-Trassenstudie.json");
    const Json file = parseJson(readTextFile(dir.path() / "studie.json"));
    EXPECT_EQ(file["input"], screen->record());
    // One block and two stations make two possible assignments.
    EXPECT_EQ(file["result"]["assignmentsTested"], 2);
    EXPECT_EQ(file["result"]["projectStamp"], computePlanningStamp(controller->project()));
}

TEST_F(RouteStudyScreenTest, AnAnswerAfterTheScreenClosedIsDropped) {
    enterStudy();
    screen->confirmedBox()->click();
    useManualRunner();
    screen->runButton()->click();
    ASSERT_EQ(runs.size(), 1u);
    screen.reset();
    // The callbacks live in runs and so outlast the screen. Both are called, although a run has
    // one outcome, to cover either path; the test passes if neither touches the destroyed screen
    // in a way that crashes or throws.
    runs[0].onResult(Json::object({{"cost", 1.0}}));
    runs[0].onFailure(std::make_exception_ptr(FormatError("spät")));
    SUCCEED();
}

}  // namespace
}  // namespace vantero
