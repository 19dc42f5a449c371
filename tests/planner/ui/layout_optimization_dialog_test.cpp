// The layout optimisation dialog offscreen: what it shows for rooftop and
// ground projects, the request it sends (captured by a task of the test),
// cancelling, the revision checks and the adoption of an answer.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/energy/price_status.hpp"
#include "layout/layout_variant_search.hpp"
#include "support/park_fixtures.hpp"
#include "planner/area_from_dimensions.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "planner/ui/dialog_screenshots.hpp"
#include "planner/ui/layout_optimization_dialog.hpp"
#include "workspace/worker_gate.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

using test::keepScreenshot;

// Drives the layout optimisation dialog by the object names of its controls and checks its state,
// its texts and the answer it leaves. A search runs as a job: a click starts it, the test turns
// the dispatcher until the dialog is no longer busy, and only then reads the result. Depending on
// the test the job is a task that records the request and returns a prepared answer, one that runs
// until cancelled, or the real search. Some tests skip the job and hand an answer straight to the
// dialog. The dialog remembers the project revision it opened with, so edits made after that lead
// to refusals.
void settle() {
    // Several rounds, because handling one event can post another, such as the layout request that
    // follows a resize.
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// What the test's search task saw and answers.
struct CapturedSearch {
    // Held by the task while it copies. The tests do without it: they set answer and gate before a
    // search starts and read the request after it has ended.
    std::mutex mutex;
    // The input of the latest run; stays null until a search has started.
    Json request;
    Json answer;
    // When set, the task waits here before it answers, which gives a test time to change the
    // project during a search. Null means no wait.
    std::shared_ptr<test::Gate> gate;
    int runs = 0;
};

// The task shares ownership of the captured state, so the state stays valid for a worker that
// outlives the test's own pointer.
JobTask capturingTask(std::shared_ptr<CapturedSearch> captured) {
    return [captured](const Json& input, const JobProgress& progress, const CancellationToken&) -> std::any {
        std::shared_ptr<test::Gate> gate;
        Json answer;
        {
            // The lock covers only the copying. Waiting at the gate with the mutex held would
            // block everyone else who needs it for as long as the gate is closed.
            std::lock_guard<std::mutex> lock(captured->mutex);
            captured->request = input;
            ++captured->runs;
            gate = captured->gate;
            answer = captured->answer;
        }
        // Reported ahead of the wait, so progress can arrive while the search is held at the gate.
        progress(Json{{"tested", 1}, {"stage", "Varianten geprüft"}});
        if (gate) gate->wait();
        return answer;
    };
}

// Reports one variant, then runs until it is told to stop.
JobTask runUntilCancelled(std::shared_ptr<std::atomic<bool>> ended) {
    return [ended](const Json&, const JobProgress& progress, const CancellationToken& cancel) -> std::any {
        progress(Json{{"tested", 3}, {"stage", "Varianten geprüft"}});
        while (!cancel.isCancelled()) std::this_thread::yield();
        // Set before the next line, which leaves the function by an exception. The test reads the
        // flag to learn that the worker has noticed the cancellation.
        ended->store(true);
        cancel.throwIfCancelled();
        return Json();
    };
}

// Builds one alternative with fixed figures; only goal, power, costs and planner vary. The costs
// do not scale with the power: at 10.4 kWp they are still 18000 in total and 1800 per kWp.
Json choice(const std::string& goal, double kwp, bool withCost, const Json& planner = Json()) {
    Json c = Json{{"goal", goal}, {"detail", "Höchste Leistung der geprüften Raster"}, {"planner", planner},
                  {"count", 20}, {"kwp", kwp}, {"pv", 9000.0}, {"clipping", 0.0}, {"shadingLoss", 0.02},
                  {"electricalStatus", "offen"}, {"electricalReason", "Modul und Wechselrichter für die Stringprüfung auswählen."},
                  {"inverterKw", 10.0}, {"rows", 4}, {"tables", 5}};
    // Without costs the three keys are present but null, so a reader of the answer finds the same
    // keys either way.
    c["cost"] = withCost ? Json(18000.0) : Json();
    c["npv"] = withCost ? Json(4000.0) : Json();
    c["specificCost"] = withCost ? Json(1800.0) : Json();
    return c;
}

// The number tested is independent of the number of choices, as in a search that offers only its
// best. The baseline stands apart from the choices, with an empty goal and 9.8 kWp.
Json answerWith(int tested, Json choices, bool costs) {
    return Json{{"tested", tested}, {"hasCosts", costs}, {"flatRoof", false}, {"groundTables", false},
                {"baseline", choice("", 9.8, costs)}, {"electricalChecked", false}, {"choices", std::move(choices)}};
}

class LayoutOptimizationDialogTest : public test::PlannerScreenFixture {
protected:
    void SetUp() override {
        test::prepareDialogTestApplication();
        PlannerScreenFixture::SetUp();
        // A fresh object for each test, so no request, answer or gate carries over.
        captured = std::make_shared<CapturedSearch>();
    }

    // Only the second roof's mounting varies; the first keeps the default of southRoof. With
    // "flat" the dialog offers its area settings, with "pitched" it offers none.
    Json rooftopPlanner(const std::string& secondMounting) {
        Json planner = test::basePlanner();
        planner["roofs"].push_back(test::southRoof("a", 8, 6));
        planner["roofs"].push_back(test::southRoof("b", 9, 7, secondMounting, 10, 20, 0));
        return planner;
    }

    // Changes the open project as well as returning a planner, so it has to run before the dialog
    // is built. As an argument of openDialog it does.
    Json groundPlanner() {
        controller->project()["system"]["installationType"] = "ground";
        Json planner = test::basePlanner();
        planner["roofs"].push_back(newGroundAreaFromPolygon(test::rectangle(0, 0, 30, 20), "Feld Nord"));
        return planner;
    }

    // An empty task selects the capturing one. The dialog has no parent, so the returned pointer
    // is its only owner and a test can replace or destroy it at will.
    std::unique_ptr<LayoutOptimizationDialog> openDialog(const Json& planner, JobTask task = {}) {
        return std::make_unique<LayoutOptimizationDialog>(*controller, planner, nullptr,
                                                          task ? std::move(task) : capturingTask(captured));
    }

    // Returns null when no child has that type and name. Several tests use this to show that a
    // control is not offered, so a caller that goes on to use the pointer must expect the control
    // to exist.
    template <class W>
    static W* find(LayoutOptimizationDialog& dialog, const QString& name) {
        return dialog.findChild<W*>(name);
    }

    // setText does not emit textEdited, so the signal is sent by hand to look like typing. A
    // missing field ends only this helper, not the test that called it.
    static void type(LayoutOptimizationDialog& dialog, const QString& name, const QString& text) {
        QLineEdit* edit = find<QLineEdit>(dialog, name);
        ASSERT_NE(edit, nullptr) << name.toStdString();
        edit->setText(text);
        emit edit->textEdited(text);
    }

    // Setting the index in code does not emit activated, which Qt reserves for a choice by the
    // user, so it is sent by hand.
    static void choose(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    static QString errorText(LayoutOptimizationDialog& dialog) { return find<QLabel>(dialog, "error")->text(); }

    // Turns the dispatcher until the dialog is idle. A timeout fails the test but returns only
    // from this helper, so the caller's next checks still run.
    void finishSearch(LayoutOptimizationDialog& dialog) {
        // A real search: a slow, busy machine may need far more than the usual wait.
        ASSERT_TRUE(dispatcher->runUntil([&] { return !dialog.state().busy; }, std::chrono::minutes(3)));
    }

    std::shared_ptr<CapturedSearch> captured;
};

TEST_F(LayoutOptimizationDialogTest, RooftopWithoutFlatRoofsShowsNoAreaSettings) {
    auto dialog = openDialog(rooftopPlanner("pitched"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Dachbelegung optimieren"));
    EXPECT_EQ(find<QCheckBox>(*dialog, "areaSwitch"), nullptr);
    EXPECT_EQ(find<QComboBox>(*dialog, "area"), nullptr);
    EXPECT_EQ(find<QLineEdit>(*dialog, "gap"), nullptr);
    EXPECT_EQ(find<QPushButton>(*dialog, "angle:10"), nullptr);
    find<QPushButton>(*dialog, "search")->click();
    finishSearch(*dialog);
    // No answer was prepared, so the task returned null; only the request counts here. It must
    // lack both blocks when there is neither a flat roof nor a ground area.
    EXPECT_FALSE(captured->request.contains("flatRoof"));
    EXPECT_FALSE(captured->request.contains("groundTables"));
}

TEST_F(LayoutOptimizationDialogTest, DeselectedAnglesStayListedAndTheSearchRefuses) {
    // Gives the project an AC power, so that the real search gets past that check and refuses
    // because of the angles.
    controller->project()["system"]["inverterKw"] = 10.0;
    auto dialog = openDialog(rooftopPlanner("flat"), layoutVariantSearchTask());
    ASSERT_NE(find<QCheckBox>(*dialog, "areaSwitch"), nullptr);
    EXPECT_TRUE(find<QCheckBox>(*dialog, "areaSwitch")->isChecked());
    // 10 and 15 are the angles selected at the start; clicking both leaves none.
    find<QPushButton>(*dialog, "angle:10")->click();
    find<QPushButton>(*dialog, "angle:15")->click();
    EXPECT_TRUE(dialog->state().rackingAnglesDeg.empty());
    // All six chips must still be there: a deselected angle has to remain available for choosing
    // again.
    for (int angle : {5, 10, 15, 20, 25, 30}) {
        QPushButton* chip = find<QPushButton>(*dialog, QStringLiteral("angle:%1").arg(angle));
        ASSERT_NE(chip, nullptr) << angle;
        EXPECT_FALSE(chip->isChecked()) << angle;
    }
    find<QPushButton>(*dialog, "search")->click();
    finishSearch(*dialog);
    EXPECT_EQ(errorText(*dialog).toStdString(), "Ein bis sechs zulässige Aufständerungswinkel wählen.");
    EXPECT_FALSE(dialog->state().result.has_value());
    // A refusal leaves the dialog ready for another attempt.
    EXPECT_TRUE(find<QPushButton>(*dialog, "search")->isEnabled());
}

TEST_F(LayoutOptimizationDialogTest, GroundRequestTakesTheTypedGapsAndAForeignInverterOnce) {
    auto dialog = openDialog(groundPlanner());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Freiflächen · Modultische und Varianten"));
    EXPECT_EQ(find<QCheckBox>(*dialog, "areaSwitch"), nullptr);
    ASSERT_NE(find<QPushButton>(*dialog, "rows:6"), nullptr);
    EXPECT_EQ(find<QPushButton>(*dialog, "rows:6")->text(), QStringLiteral("6 Reihen"));
    // The semicolon separates the gaps and the comma is the decimal mark, so this must arrive as
    // 3.0 and 4.5.
    type(*dialog, "gap", QStringLiteral("3 ; 4,5"));
    QComboBox* inverter = find<QComboBox>(*dialog, "inverter");
    // Entry 0 is the empty choice, so the first real inverter sits at index 1 and two entries are
    // the minimum.
    ASSERT_GE(inverter->count(), 2);
    choose(inverter, 1);
    // Two rows are selected from the start; adding three gives the [2, 3] expected below.
    find<QPushButton>(*dialog, "rows:3")->click();
    captured->answer = answerWith(4, Json::array({choice("Maximaler Jahresertrag", 10.2, false)}), false);
    find<QPushButton>(*dialog, "search")->click();
    // Checked straight after the click, before the dispatcher turns, so the locking cannot depend
    // on a message from the worker.
    EXPECT_FALSE(find<QPushButton>(*dialog, "search")->isEnabled());
    EXPECT_EQ(find<QPushButton>(*dialog, "search")->text(), QStringLiteral("Alternativen werden berechnet …"));
    EXPECT_FALSE(find<QLineEdit>(*dialog, "gap")->isEnabled());
    finishSearch(*dialog);
    const Json& tables = captured->request["groundTables"];
    EXPECT_EQ(tables["rowGaps"], (Json::array({3.0, 4.5})));
    EXPECT_EQ(tables["rows"], (Json::array({2, 3})));
    EXPECT_EQ(tables["roofIndex"], 0);
    // An inverter chosen in the dialog enters the request as a single unit, identified by the id
    // behind the combo entry.
    EXPECT_EQ(captured->request["inverterUnits"], 1);
    EXPECT_EQ(captured->request["inverter"]["id"].get<std::string>(),
              inverter->itemData(1).toString().toStdString());
    // The headline counts what the search evaluated, the baseline included.
    EXPECT_EQ(find<QLabel>(*dialog, "headline")->text().left(26), QStringLiteral("4 Varianten verglichen. Be"));
    EXPECT_TRUE(find<QLineEdit>(*dialog, "gap")->isEnabled());
    // Any input change drops the result.
    find<QPushButton>(*dialog, "rows:3")->click();
    // The old result belonged to other rows, so it must not stay open for adoption.
    EXPECT_FALSE(dialog->state().result.has_value());
}

TEST_F(LayoutOptimizationDialogTest, CancellingKeepsTheInputs) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto dialog = openDialog(rooftopPlanner("flat"), runUntilCancelled(ended));
    type(*dialog, "gap", QStringLiteral("0,8"));
    find<QPushButton>(*dialog, "angle:25")->click();
    find<QPushButton>(*dialog, "search")->click();
    // Once the count has arrived the worker is known to be running, so the cancellation below
    // meets a search in progress.
    ASSERT_TRUE(dispatcher->runUntil([&] { return dialog->state().tested == 3; }));
    EXPECT_EQ(find<QLabel>(*dialog, "tested")->text(), QStringLiteral("3 Varianten geprüft"));
    find<QPushButton>(*dialog, "cancel")->click();
    // The dialog is free at once, without waiting for the worker to stop.
    EXPECT_FALSE(dialog->state().busy);
    EXPECT_EQ(errorText(*dialog).toStdString(), "Berechnung abgebrochen.");
    EXPECT_EQ(find<QLineEdit>(*dialog, "gap")->text(), QStringLiteral("0,8"));
    // The starting angles 10 and 15 plus the 25 clicked above.
    EXPECT_EQ(dialog->state().rackingAnglesDeg, (std::set<int>{10, 15, 25}));
    EXPECT_TRUE(find<QPushButton>(*dialog, "search")->isEnabled());
    // The worker ends at its next check; nothing of it reaches the dialog.
    ASSERT_TRUE(dispatcher->runUntil([&] { return ended->load(); }));
    // Delivers whatever the ended worker may have posted; the message afterwards must still be the
    // one from the cancellation.
    dispatcher->runPending();
    EXPECT_EQ(errorText(*dialog).toStdString(), "Berechnung abgebrochen.");
}

// The inverter field says "optional" exactly when the search runs without
// it: while the project has an AC power of its own.
TEST_F(LayoutOptimizationDialogTest, TheInverterFieldIsOptionalOnlyWhereTheSearchRunsWithoutIt) {
    struct Case {
        const char* name;
        double projectAcKw;
        const char* label;
    } cases[] = {
        {"no AC power in the project", 0.0, "Wechselrichter für Stringprüfung"},
        {"the project's AC power", 10.0, "Wechselrichter für Stringprüfung (optional)"},
    };
    for (const Case& c : cases) {
        // Set before the dialog is built, which takes its label from this value.
        controller->project()["system"]["inverterKw"] = c.projectAcKw;
        auto dialog = openDialog(rooftopPlanner("flat"), layoutVariantSearchTask());
        EXPECT_EQ(find<QLabel>(*dialog, "inverterLabel")->text().toStdString(), c.label) << c.name;
        // Makes sure no inverter is preselected; otherwise the second half would not show a search
        // running without one.
        ASSERT_EQ(find<QComboBox>(*dialog, "inverter")->currentData().toString(), QString()) << c.name;
        // No angle chosen: a search that runs ends at its first candidate.
        for (int angle : std::set<int>(dialog->state().rackingAnglesDeg)) {
            // The loop goes over a copy of the set, because each click removes an angle from the
            // dialog's own.
            find<QPushButton>(*dialog, QStringLiteral("angle:%1").arg(angle))->click();
        }
        find<QPushButton>(*dialog, "search")->click();
        finishSearch(*dialog);
        // With no angle left both cases end early, but for different reasons. At 0.0 the search
        // stops for the missing AC power; at 10.0 it passes that check, so this particular message
        // must not appear.
        const bool refusedForTheInverter = errorText(*dialog).toStdString() == kLayoutSearchNoAcPower;
        EXPECT_EQ(refusedForTheInverter, c.projectAcKw == 0.0) << c.name;
    }
}

// Closed and opened again for the same project, the dialog shows what was
// set; another project opens it with its own values.
TEST_F(LayoutOptimizationDialogTest, OpenedAgainItKeepsItsInputs) {
    // Kept outside the block, because the dialog it is read from is gone by the time it is
    // compared.
    QString inverterId;
    {
        auto dialog = openDialog(rooftopPlanner("flat"));
        type(*dialog, "gap", QStringLiteral("0,8"));
        find<QPushButton>(*dialog, "angle:25")->click();
        // From 10 and 15, adding 25 and removing 10 leaves 15 and 25. Both a new and a dropped
        // angle must be remembered.
        find<QPushButton>(*dialog, "angle:10")->click();
        QComboBox* inverter = find<QComboBox>(*dialog, "inverter");
        ASSERT_GE(inverter->count(), 2);
        choose(inverter, 1);
        inverterId = inverter->itemData(1).toString();
        find<QCheckBox>(*dialog, "economics")->click();
        type(*dialog, "fixedCost", QStringLiteral("1.500"));
        type(*dialog, "moduleCost", QStringLiteral("210"));
        // Closed without an answer, then destroyed at the end of the block, so the inputs found
        // later cannot come from this object.
        dialog->reject();
    }
    auto again = openDialog(rooftopPlanner("flat"));
    EXPECT_EQ(find<QLineEdit>(*again, "gap")->text(), QStringLiteral("0,8"));
    EXPECT_EQ(again->state().rackingAnglesDeg, (std::set<int>{15, 25}));
    EXPECT_TRUE(find<QPushButton>(*again, "angle:25")->isChecked());
    EXPECT_FALSE(find<QPushButton>(*again, "angle:10")->isChecked());
    EXPECT_EQ(find<QComboBox>(*again, "inverter")->currentData().toString(), inverterId);
    EXPECT_TRUE(find<QCheckBox>(*again, "economics")->isChecked());
    EXPECT_EQ(find<QLineEdit>(*again, "fixedCost")->text(), QStringLiteral("1.500"));
    EXPECT_EQ(find<QLineEdit>(*again, "moduleCost")->text(), QStringLiteral("210"));
    again->reject();

    // Only the id changes, not the project's content, so this shows that the remembered inputs go
    // by the id.
    controller->setProjectId("anderes-projekt");
    auto other = openDialog(rooftopPlanner("flat"));
    // The starting values again: nothing of the other project's gap, angles or costs shows here.
    EXPECT_EQ(find<QLineEdit>(*other, "gap")->text(), QStringLiteral("0,4"));
    EXPECT_EQ(other->state().rackingAnglesDeg, (std::set<int>{10, 15}));
    EXPECT_FALSE(find<QCheckBox>(*other, "economics")->isChecked());
}

// The error line stands between the button and the cards: a refusal of the
// search or of an answer is scrolled into view.
TEST_F(LayoutOptimizationDialogTest, ARefusalIsScrolledIntoView) {
    auto dialog = openDialog(rooftopPlanner("flat"), layoutVariantSearchTask());
    // Low enough that the content has to scroll; in a tall window the error line could be in view
    // without any scrolling.
    dialog->resize(1000, 260);
    dialog->show();
    settle();
    auto* area = dialog->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QLabel* error = find<QLabel>(*dialog, "error");
    // A label scrolled out of sight still counts as visible in Qt. So its rectangle is also mapped
    // into the viewport and has to lie inside it completely.
    const auto shown = [&] {
        return error->isVisible() &&
               area->viewport()->rect().contains(QRect(error->mapTo(area->viewport(), QPoint()), error->size()));
    };
    // Scrolled to the search button's row, its foot at the foot of the view.
    QPushButton* search = find<QPushButton>(*dialog, "search");
    // Puts the foot of the view 2 pixels below the foot of the button. With a button at 700, 30
    // high, and a viewport of 240 the value is 492, so the view ends at 732 and the line below the
    // button is out of sight.
    area->verticalScrollBar()->setValue(search->mapTo(area->widget(), QPoint()).y() + search->height() -
                                        area->viewport()->height() + 2);
    search->click();
    finishSearch(*dialog);
    settle();
    // The project has no AC power and no inverter was chosen, so the real search refuses.
    EXPECT_EQ(errorText(*dialog).toStdString(), kLayoutSearchNoAcPower);
    EXPECT_TRUE(shown());

    // The answer's headline and cards.
    {
        // A second dialog with the capturing task, since the first one runs the real search and is
        // needed again afterwards.
        auto answered = openDialog(rooftopPlanner("flat"));
        answered->resize(1000, 260);
        answered->show();
        settle();
        auto* view = answered->findChild<QScrollArea*>();
        QPushButton* run = find<QPushButton>(*answered, "search");
        view->verticalScrollBar()->setValue(run->mapTo(view->widget(), QPoint()).y() + run->height() -
                                            view->viewport()->height() + 2);
        captured->answer = answerWith(4, Json::array({choice("Maximale Leistung", 10.2, false),
                                                      choice("Weniger Montagereihen", 9.9, false)}),
                                      false);
        run->click();
        finishSearch(*answered);
        settle();
        QLabel* headline = find<QLabel>(*answered, "headline");
        ASSERT_NE(headline, nullptr);
        // After a successful search the headline has to be in view, where the error line was after
        // the refusal.
        EXPECT_TRUE(view->viewport()->rect().contains(
            QRect(headline->mapTo(view->viewport(), QPoint()), headline->size())));
        answered->reject();
    }

    // An answer refused with the error line far above the card.
    dialog->showResult(answerWith(3, Json::array({choice("Maximaler Jahresertrag", 10.2, false)}), false));
    settle();
    // Moves the project on after the dialog opened, which makes the adoption below a refusal.
    controller->markProjectChanged(true);
    QPushButton* adopt = find<QPushButton>(*dialog, "adopt:0");
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // Confirms that the line is out of view before the click. Without this the last check could
    // pass with no scrolling at all.
    ASSERT_FALSE(shown());
    adopt->click();
    settle();
    EXPECT_EQ(errorText(*dialog).toStdString(), kProjectChangedBeforeAnswer);
    EXPECT_TRUE(shown());
    dialog->reject();
}

TEST_F(LayoutOptimizationDialogTest, ProjectChangesAreRefused) {
    // Holds the search in its task, so that the edit below falls between start and answer.
    captured->gate = std::make_shared<test::Gate>();
    captured->answer = answerWith(3, Json::array({choice("Maximaler Jahresertrag", 10.2, false)}), false);
    auto dialog = openDialog(groundPlanner());
    find<QPushButton>(*dialog, "search")->click();
    editCustomer("Während der Suche");
    // Has to come before finishSearch, which would otherwise wait for a worker that is still held
    // at the gate.
    captured->gate->open();
    finishSearch(*dialog);
    EXPECT_EQ(errorText(*dialog).toStdString(), "Projekt wurde verändert. Vergleich erneut öffnen.");
    // The search itself ended normally, but its answer belongs to an earlier state of the project
    // and is dropped.
    EXPECT_FALSE(dialog->state().result.has_value());

    // Changed before answering: both answers are refused and the dialog stays.
    dialog = openDialog(groundPlanner());
    // Handed over directly, without a search, so the edit that follows comes after the result and
    // before the user's decision.
    dialog->showResult(answerWith(3, Json::array({choice("Maximaler Jahresertrag", 10.2, false)}), false));
    editCustomer("Vor der Antwort");
    find<QPushButton>(*dialog, "adopt:0")->click();
    EXPECT_EQ(errorText(*dialog).toStdString(), "Projekt verändert. Vergleich erneut öffnen.");
    find<QPushButton>(*dialog, "saveVariant:0")->click();
    EXPECT_EQ(errorText(*dialog).toStdString(), "Projekt unverändert lassen und einen Variantennamen eingeben.");
    EXPECT_FALSE(dialog->answer().has_value());
    // 0 is also the value of QDialog::Rejected, so this shows only that the dialog was not
    // accepted.
    EXPECT_EQ(dialog->result(), 0);

    // Unchanged, but a blank name.
    dialog = openDialog(groundPlanner());
    dialog->showResult(answerWith(3, Json::array({choice("Maximaler Jahresertrag", 10.2, false)}), false));
    // Only blanks, which must count as no name. The message is the same as for a changed project,
    // as it names both conditions.
    type(*dialog, "variantName", QStringLiteral("   "));
    find<QPushButton>(*dialog, "saveVariant:0")->click();
    EXPECT_EQ(errorText(*dialog).toStdString(), "Projekt unverändert lassen und einen Variantennamen eingeben.");
    EXPECT_FALSE(dialog->answer().has_value());
}

TEST_F(LayoutOptimizationDialogTest, EconomicsShowCostLinesAndTheCostAdoption) {
    auto dialog = openDialog(groundPlanner());
    // setChecked emits toggled but not clicked, so the cost fields have to appear from the change
    // of state alone.
    find<QCheckBox>(*dialog, "economics")->setChecked(true);
    ASSERT_NE(find<QLineEdit>(*dialog, "groundTableCost"), nullptr);
    Json choices = Json::array();
    for (const char* goal : {"Bester Kapitalwert", "Maximaler Jahresertrag", "Niedrigste spezifische Kosten"})
        choices.push_back(choice(goal, 10.4, true));
    dialog->showResult(answerWith(7, choices, true));
    dialog->resize(1000, 900);
    keepScreenshot(*dialog, "layout-optimization-ground-costs.png");
    // The names count from zero, so this is the third card and must yield the third goal below.
    QPushButton* adopt = find<QPushButton>(*dialog, "adopt:2");
    ASSERT_NE(adopt, nullptr);
    EXPECT_EQ(adopt->text(), QStringLiteral("Belegung und PV-Kosten übernehmen"));
    // The cost line has no name of its own, so all labels of the card are searched for its
    // beginning.
    bool costLine = false;
    for (QLabel* label : find<QWidget>(*dialog, "card:0")->findChildren<QLabel*>())
        costLine = costLine || label->text().startsWith(QStringLiteral("PV-Kosten 18.000 € · Kapitalwert 4.000 € · "
                                                                        "Gesamtinvestition 1.800 €/kWp"));
    EXPECT_TRUE(costLine);
    EXPECT_TRUE(find<QLabel>(*dialog, "closingNote")->text().startsWith(
        QStringLiteral("Übernehmen ersetzt die Belegung und PV-Investition.")));
    adopt->click();
    ASSERT_TRUE(dialog->answer().has_value());
    EXPECT_EQ((*dialog->answer())["goal"], "Niedrigste spezifische Kosten");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(LayoutOptimizationDialogTest, SavedAsVariantKeepsTheOriginalProject) {
    // Through the field rules, which add the ground site evidence.
    controller->setProjectField("system.installationType", Json("ground"));
    // The same area as in groundPlanner, built here because that helper writes the installation
    // type directly into the project.
    Json planner = test::basePlanner();
    planner["roofs"].push_back(newGroundAreaFromPolygon(test::rectangle(0, 0, 30, 20), "Feld Nord"));
    openWith(planner);
    placeModules();
    // The original must have been saved before the comparison, as it is read back from storage
    // rather than from the open project.
    passAutosaveDelay();
    waitForSave();
    const std::string originalId = controller->projectId();
    const std::optional<Json> before = storedProject(originalId);
    ASSERT_TRUE(before.has_value()) << test::errorText(controller->lastSaveError()) << controller->status();

    // The answer carries the planner that is open now, so the variant is saved with a real layout
    // instead of the null planner the other answers use.
    captured->answer = answerWith(2, Json::array({choice("Maximaler Jahresertrag", 10.2, false, screen->planner)}),
                                  false);
    auto dialog = openDialog(deepCopyJson(screen->planner));
    EXPECT_EQ(find<QLineEdit>(*dialog, "gap") != nullptr, true);
    find<QPushButton>(*dialog, "search")->click();
    finishSearch(*dialog);
    EXPECT_EQ(find<QLineEdit>(*dialog, "variantName")->text(), QStringLiteral("Tischvariante 2"));
    // The blanks around the name must be gone in the answer.
    type(*dialog, "variantName", QStringLiteral("  Tische Süd  "));
    find<QPushButton>(*dialog, "saveVariant:0")->click();
    ASSERT_TRUE(dialog->answer().has_value());
    EXPECT_EQ((*dialog->answer())["variantName"], "Tische Süd");

    // The dialog only leaves an answer; the variant is created here. The revision from the opening
    // goes along, so the adoption can tell whether the project has moved on since.
    adoptOptimizationAnswer(*screen, *dialog->answer(), dialog->state().openRevision);
    EXPECT_TRUE(view.errors.empty()) << view.errors.front();
    // The new variant becomes the open project, and the group then holds two: the original and
    // this one.
    EXPECT_NE(controller->projectId(), originalId);
    EXPECT_EQ(controller->listGroupVariants().size(), 2u);
    const std::optional<Json> original = storedProject(originalId);
    ASSERT_TRUE(original.has_value());
    // Compared with the copy read before the dialog opened, so a change that reached the stored
    // original would show.
    EXPECT_EQ((*original)["planner"], (*before)["planner"]);
    EXPECT_EQ((*original)["system"], (*before)["system"]);
    EXPECT_EQ(jsonAt(*original, "roof"), jsonAt(*before, "roof"));
    EXPECT_TRUE(jsonAt(controller->project(), "roof").is_object());
}

// The real search on a reviewed ground project with confirmed prices: the
// ground-table comparison with costs offers its three goals.
TEST_F(LayoutOptimizationDialogTest, GroundTableComparisonWithCosts) {
    // Starts from the example project of the reference data in place of the fixture's own project.
    Json example = controller->documents().openProjectDocument(jsonAt(controller->referenceData(), "exampleProject"));
    controller->setProject(example);
    controller->setProjectField("system.installationType", Json("ground"));
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::withTable(test::southRoof("g", 26, 16, "ground", 20), 3, 2, 0.5, 2.5));
    planner["roofs"][0]["name"] = "Feld West";
    openWith(planner);
    placeModules();
    park_fixtures::reviewGroundSiteEvidence(controller->project());
    controller->project()["economics"]["manualTariffEnabled"] = true;
    controller->project()["economics"]["feedInTariffManual"] = 6.5;
    // Comes after the tariff is written, so that the prices being confirmed include it.
    confirmPriceReview(controller->project());
    // The lines above write into the project directly, so the change is announced here. It must
    // happen before the dialog opens, or the search result would be refused as belonging to an
    // earlier state.
    controller->markProjectChanged();

    auto dialog = openDialog(deepCopyJson(screen->planner), layoutVariantSearchTask());
    find<QCheckBox>(*dialog, "economics")->setChecked(true);
    type(*dialog, "fixedCost", QStringLiteral("5000"));
    type(*dialog, "moduleCost", QStringLiteral("260"));
    type(*dialog, "groundTableCost", QStringLiteral("45"));
    type(*dialog, "eastWestTableCost", QStringLiteral("52,5"));
    find<QPushButton>(*dialog, "search")->click();
    finishSearch(*dialog);
    // Prints the dialog's own message on failure, as a refusal by the real search would otherwise
    // be hard to explain.
    ASSERT_TRUE(dialog->state().result.has_value()) << dialog->state().errorText;
    const Json& result = *dialog->state().result;
    EXPECT_EQ(result["groundTables"], true);
    EXPECT_EQ(result["hasCosts"], true);
    ASSERT_EQ(result["choices"].size(), 3u);
    EXPECT_EQ(find<QPushButton>(*dialog, "adopt:0")->text(), QStringLiteral("Belegung und PV-Kosten übernehmen"));
    EXPECT_NE(find<QPushButton>(*dialog, "saveVariant:2"), nullptr);
    // The number comes from the result, because how many variants the real search tests is not
    // fixed here.
    EXPECT_TRUE(find<QLabel>(*dialog, "headline")->text().startsWith(
        QString::number(result["tested"].get<int>()) + QStringLiteral(" Varianten verglichen.")));
    // The whole scrolling content, cards included.
    QScrollArea* scroll = dialog->findChild<QScrollArea*>();
    // Grows the content to its full size; a picture of the dialog would end at the edge of the
    // scroll view.
    scroll->widget()->adjustSize();
    keepScreenshot(*scroll->widget(), "layout-optimization-ground-search.png");
}

}  // namespace
}  // namespace vantero
