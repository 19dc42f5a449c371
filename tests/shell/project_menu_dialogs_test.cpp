// The new-project wizard, the saved projects dialog and the project menu on
// a started workspace, offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QCursor>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "fake_workspace.hpp"
#include "modal_dialog_answers.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/new_project_wizard.hpp"
#include "shell/project_menu.hpp"
#include "shell/saved_projects_dialog.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/workspace_fixture.hpp"

using namespace vantero;
using vantero::test::ModalDialogSeen;
using vantero::test::answerNextDialog;

namespace {

// Starts a workspace for the tests below. A test either hands parts of the controller to a single
// dialog, or moves the whole controller into a ControllerModel and drives a screen; after that
// move it must reach the controller through the model.
class ProjectMenuDialogs : public test::WorkspaceFixture {
protected:
    // Qt needs the application object before the first widget is built, so it comes first; start()
    // runs last, on the base fixture that is then ready.
    void SetUp() override {
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        start();
    }
};

// Walks the wizard forward, into two refusals, back and forward again. The result stays empty and
// the window open until a click on the last step finds the values in order.
TEST_F(ProjectMenuDialogs, TheWizardChecksItsValuesAndKeepsTheTextsBetweenSteps) {
    NewProjectWizard wizard(controller->documents());
    wizard.show();
    auto* title = wizard.findChild<QLabel*>(QStringLiteral("wizardTitle"));
    auto* step = wizard.findChild<QLabel*>(QStringLiteral("wizardStep"));
    EXPECT_EQ(title->text(), QStringLiteral("Was möchten Sie planen?"));
    EXPECT_EQ(step->text(), QStringLiteral("Schritt 1 von 2"));
    EXPECT_TRUE(wizard.kindCard("home")->isChecked());
    EXPECT_EQ(wizard.primaryButton()->text(), QStringLiteral("Weiter"));

    wizard.primaryButton()->click();
    EXPECT_EQ(title->text(), QStringLiteral("Die wichtigsten Angaben"));
    EXPECT_EQ(step->text(), QStringLiteral("Schritt 2 von 2"));
    EXPECT_EQ(wizard.primaryButton()->text(), QStringLiteral("Planung beginnen"));
    wizard.nameField()->setText(QStringLiteral("Familie Sonne"));
    // A single point before three digits can be read as 4500 or as 4.5, so this text has to be
    // refused and not guessed at.
    wizard.consumptionField()->setText(QStringLiteral("4.500"));
    wizard.priceField()->setText(QStringLiteral("0,35"));
    wizard.monthField()->setText(QStringLiteral("2026-02"));
    wizard.primaryButton()->click();
    EXPECT_FALSE(wizard.result().has_value());
    EXPECT_TRUE(wizard.isVisible());
    // The lone point is told as such, with both readings, under its field.
    QLabel* consumptionError = wizard.fieldErrorLabel("annualKwh");
    // Stops here on a missing label, since the checks below read through the pointer.
    ASSERT_NE(consumptionError, nullptr);
    // The wizard's current error is the label under the field itself; the general label
    // "wizardError" stays hidden.
    EXPECT_EQ(wizard.errorLabel(), consumptionError);
    EXPECT_EQ(shownRefusal(consumptionError),
              QStringLiteral("Jahresverbrauch: Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen "
                             "mit Komma (9,000). Bitte 4500 oder 4,5 eingeben."));
    EXPECT_TRUE(consumptionError->isVisible());
    EXPECT_FALSE(wizard.findChild<QLabel*>(QStringLiteral("wizardError"))->isVisible());

    // Another field's change leaves it; mending the consumption takes it away at once.
    wizard.nameField()->setText(QString(161, QLatin1Char('x')));
    EXPECT_TRUE(consumptionError->isVisible());
    // The space is accepted as thousands separator. The error goes with the change of the text,
    // before the button is clicked again.
    wizard.consumptionField()->setText(QStringLiteral("4 500"));
    EXPECT_FALSE(consumptionError->isVisible());
    EXPECT_TRUE(shownRefusal(consumptionError).isEmpty());
    // The consumption now passes, so the 161 characters of the name, one over the limit of 160,
    // are what holds the wizard back.
    wizard.primaryButton()->click();
    EXPECT_EQ(wizard.errorLabel(), wizard.fieldErrorLabel("name"));
    EXPECT_EQ(shownRefusal(wizard.errorLabel()), QStringLiteral("Projektname: Text mit höchstens 160 Zeichen erforderlich."));
    EXPECT_TRUE(wizard.errorLabel()->isVisible());

    // "Zurück" clears the error and keeps the texts.
    wizard.nameField()->setText(QStringLiteral("Familie Sonne"));
    wizard.backButton()->click();
    EXPECT_TRUE(shownRefusal(wizard.errorLabel()).isEmpty());
    // The first click only returns to the second step, where the text is found as it was left; the
    // second click below hands in the values.
    wizard.primaryButton()->click();
    EXPECT_EQ(wizard.consumptionField()->text(), QStringLiteral("4 500"));
    wizard.primaryButton()->click();
    ASSERT_TRUE(wizard.result().has_value());
    EXPECT_FALSE(wizard.isVisible());
    const Json& project = *wizard.result();
    // "4 500" is stored as the number 4500, and the price typed as 0,35 is stored times one
    // hundred, as 35.
    EXPECT_TRUE(numberIs(project["consumption"]["annualKwh"], 4500));
    EXPECT_TRUE(numberIs(project["economics"]["electricityPrice"], 35));
    EXPECT_EQ(project["meta"]["customerName"], Json("Familie Sonne"));
}

// Follows the full feed-in switch: while it is on, consumption and price are not asked, and the
// hint changes along with the fields. A second wizard then takes the way round the details.
TEST_F(ProjectMenuDialogs, AGroundParkWithFullFeedInHidesConsumptionAndPrice) {
    NewProjectWizard wizard(controller->documents());
    wizard.show();
    wizard.kindCard("ground")->click();
    EXPECT_TRUE(wizard.kindCard("ground")->isChecked());
    EXPECT_FALSE(wizard.kindCard("home")->isChecked());
    wizard.primaryButton()->click();
    // The switch comes already checked for this kind; the test has not touched it.
    EXPECT_TRUE(wizard.fullFeedInSwitch()->isVisible());
    EXPECT_TRUE(wizard.fullFeedInSwitch()->isChecked());
    EXPECT_FALSE(wizard.consumptionField()->isVisible());
    EXPECT_FALSE(wizard.priceField()->isVisible());
    // No price asked, so no sentence about the price.
    auto* hint = wizard.findChild<QLabel*>(QStringLiteral("wizardDetailsHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Zusätzliche Verbraucher, Finanzierung und technische Details finden Sie "
                                           "unter „Anlage & Verbrauch“."));
    // Switching off takes effect on the open step, without going back and forth.
    wizard.fullFeedInSwitch()->setChecked(false);
    EXPECT_TRUE(wizard.consumptionField()->isVisible());
    EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Strompreis ohne Grundgebühr. ")));

    // A fresh wizard, so that nothing chosen above carries over. The empty project is made from
    // the first step: the kind still sets its values, here one phase, while the customer name
    // stays empty.
    NewProjectWizard empty(controller->documents());
    empty.show();
    empty.kindCard("balcony")->click();
    empty.emptyProjectButton()->click();
    ASSERT_TRUE(empty.result().has_value());
    EXPECT_TRUE(numberIs((*empty.result())["system"]["phases"], 1));
    EXPECT_EQ((*empty.result())["meta"]["customerName"], Json(""));
}

// Saves the started project first, so the dialog lists it too: the number of rows is the number
// passed to storeProjects plus one.
class SavedProjectsScreen : public ProjectMenuDialogs {
protected:
    void SetUp() override {
        ProjectMenuDialogs::SetUp();
        controller->saveProjectNow();
    }
    // Writes copies of the open project that differ in customer name and id. The names count from
    // 0 and the ids from 1000, so "Kunde 1" is stored as p1001. The open project stays as it is,
    // because a copy is changed.
    void storeProjects(int count) {
        Json project = controller->project();
        for (int i = 0; i < count; ++i) {
            project["meta"]["customerName"] = test::numbered("Kunde ", i);
            writeProjectMap(controller->store(), test::numbered("p", 1000 + i), project);
        }
    }
    // Expects a row with a title label; the pointer is not checked.
    static QString rowTitle(QWidget* row) {
        return row->findChild<QLabel*>(QStringLiteral("projectRowTitle"))->text();
    }
};

// One project more than the first load shows: 100 rows and the button, then 101 rows after one
// click. With nothing left to load, the accessor gives a null pointer, so the button has to be
// fetched anew after the click.
TEST_F(SavedProjectsScreen, OneHundredRowsAndTheButtonForMore) {
    storeProjects(100);  // 101 with the open project
    SavedProjectsDialog dialog(*controller);
    dialog.show();
    EXPECT_EQ(dialog.rowWidgets().size(), 100);
    ASSERT_NE(dialog.moreButton(), nullptr);
    EXPECT_EQ(dialog.moreButton()->text(), QStringLiteral("Weitere Projekte laden"));
    dialog.moreButton()->click();
    EXPECT_EQ(dialog.rowWidgets().size(), 101);
    EXPECT_EQ(dialog.moreButton(), nullptr);
}

TEST_F(SavedProjectsScreen, SearchDeleteAndChoose) {
    storeProjects(3);
    SavedProjectsDialog dialog(*controller);
    dialog.show();
    EXPECT_EQ(dialog.searchField()->placeholderText(), QStringLiteral("Kunde, Projektnummer oder Adresse suchen"));
    // Two texts in a row without time passing stand for typing. The list still has its 4 rows (3
    // stored here and the open project) until the delay has run, and then it follows the last
    // text.
    dialog.searchField()->setText(QStringLiteral("Kunde"));
    dialog.searchField()->setText(QStringLiteral("Kunde 1"));
    EXPECT_EQ(dialog.rowWidgets().size(), 4);
    // The delay runs on the test's scheduler, so it is advanced by hand and costs no real waiting.
    scheduler.advance(kProjectSearchDelay);
    ASSERT_EQ(dialog.rowWidgets().size(), 1);
    EXPECT_EQ(rowTitle(dialog.rowWidgets()[0]), QStringLiteral("Kunde 1"));

    // "Abbrechen" keeps the row; the question names the project.
    ModalDialogSeen seen;
    // The answer is arranged before the click, because the question is modal and the click does
    // not return until it is closed. For the same reason the message can be read right after it.
    answerNextDialog(QStringLiteral("Abbrechen"), &seen);
    dialog.rowWidgets()[0]->findChild<QToolButton*>(QStringLiteral("deleteProject"))->click();
    EXPECT_EQ(seen.message, QStringLiteral("Projekt „Kunde 1“ endgültig aus der lokalen Datenbank löschen?"));
    EXPECT_EQ(dialog.rowWidgets().size(), 1);
    EXPECT_EQ(dialog.rowWidgets()[0]->findChild<QToolButton*>(QStringLiteral("deleteProject"))->toolTip(),
              QStringLiteral("Projekt löschen"));

    answerNextDialog(QStringLiteral("Fortfahren"));
    dialog.rowWidgets()[0]->findChild<QToolButton*>(QStringLiteral("deleteProject"))->click();
    // Lets pending events run before the list is looked at again.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.rowWidgets().isEmpty());
    // The empty text is one page of a stack. Checking the current page shows that the dialog has
    // switched to it, which the text alone would not.
    auto* content = qobject_cast<QStackedWidget*>(dialog.emptyText()->parentWidget());
    EXPECT_EQ(content->currentWidget(), dialog.emptyText());
    EXPECT_EQ(dialog.emptyText()->text(), QStringLiteral("Keine passenden Projekte."));
    // Checks the store itself and not just the list: p1001 is the id of "Kunde 1".
    EXPECT_EQ(storedProject("p1001"), std::nullopt);

    // Clearing the search waits for the same delay. Of the 4 projects one is deleted, so 3 come
    // back.
    dialog.searchField()->clear();
    scheduler.advance(kProjectSearchDelay);
    ASSERT_EQ(dialog.rowWidgets().size(), 3);
    // The rows are buttons: a click records the id and closes the dialog, and the id is read from
    // the closed dialog.
    qobject_cast<QPushButton*>(dialog.rowWidgets()[0])->click();
    ASSERT_TRUE(dialog.chosenProjectId().has_value());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProjectMenuDialogs, TheMenuOfTheWorkspaceScreenCreatesANewProject) {
    controller->saveProjectNow();
    // Copied before the controller is moved away, to compare with the new project's id.
    const std::string old = controller->projectId();
    tick();
    ControllerModel model(std::move(controller));
    WorkspaceScreen screen(model);
    screen.show();
    // Starts away from section 0, so that the check at the end shows a real change of section.
    screen.selectWorkspaceSection(3);
    // The wizard runs modally inside runProjectMenuAction, so its answer is queued beforehand and
    // fires from the wizard's own event loop. An ASSERT in here leaves only the lambda, not the
    // test.
    QTimer::singleShot(20, [] {
        auto* wizard = qobject_cast<NewProjectWizard*>(QApplication::activeModalWidget());
        ASSERT_NE(wizard, nullptr);
        wizard->kindCard("balcony")->click();
        wizard->emptyProjectButton()->click();
    });
    runProjectMenuAction(screen, QStringLiteral("new"));
    WorkspaceController& c = *model.workspaceController();
    EXPECT_NE(c.projectId(), old);
    EXPECT_EQ(c.project()["system"]["installationType"], Json("balcony"));
    EXPECT_EQ(screen.sectionIndex(), 0);
}

// A project made from the menu opens its first page at the top, not at the
// place the previous project's page was read at; with the pointer resting
// on the page, where the page place would hold the control under it.
TEST_F(ProjectMenuDialogs, ANewOrExampleProjectOpensItsPageAtTheTop) {
    useShippedFormFields();
    controller->saveProjectNow();
    ControllerModel model(std::move(controller));
    WorkspaceScreen screen(model);
    screen.resize(1366, 768);
    screen.show();
    vantero::testing::settleEvents();
    auto* area = screen.findChild<QScrollArea*>(QStringLiteral("pageArea"));
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    struct Case {
        const char* name;
        int section;
        QString key;
        // Called just before the menu action to queue the answer to its dialog; null where the
        // action needs no answer.
        std::function<void()> answer;
    } cases[] = {
        {"Beispielprojekt vom Projekt aus", 0, QStringLiteral("example"), nullptr},
        {"Beispielprojekt von Anlage & Verbrauch aus", 3, QStringLiteral("example"), nullptr},
        {"Leeres Projekt aus dem Assistenten", 0, QStringLiteral("new"),
         [] {
             QTimer::singleShot(20, [] {
                 auto* wizard = qobject_cast<NewProjectWizard*>(QApplication::activeModalWidget());
                 ASSERT_NE(wizard, nullptr);
                 wizard->emptyProjectButton()->click();
             });
         }},
    };
    // The cases share one screen, each starting from the project the previous one made. That is
    // why the id to compare with is read anew in each round.
    for (const Case& c : cases) {
        screen.selectWorkspaceSection(c.section);
        vantero::testing::settleEvents();
        // On a page that hardly scrolls, a bar at 0 would prove nothing.
        ASSERT_GT(bar->maximum(), 200) << c.name;
        bar->setValue(bar->maximum() / 2);
        vantero::testing::settleEvents();
        // setPos takes screen coordinates, so the middle of the viewport is mapped first.
        QCursor::setPos(area->viewport()->mapToGlobal(area->viewport()->rect().center()));
        vantero::testing::settleEvents();
        const std::string before = model.workspaceController()->projectId();
        tick();
        if (c.answer) c.answer();
        runProjectMenuAction(screen, c.key);
        vantero::testing::settleEvents();
        // Gives timers due within these 50 ms their turn, so that a late move of the page would
        // show in the value read below.
        QTest::qWait(50);
        vantero::testing::settleEvents();
        EXPECT_NE(model.workspaceController()->projectId(), before) << c.name;
        EXPECT_EQ(screen.sectionIndex(), 0) << c.name;
        EXPECT_EQ(bar->value(), 0) << c.name;
    }
}

// A notice with an action acts on the project it was shown for: it goes
// when another project is opened, its undo offer still held or lapsed,
// and stays while the same project is edited on.
TEST_F(ProjectMenuDialogs, ANoticeAboutTheProjectGoesWhenAnotherProjectOpens) {
    controller->saveProjectNow();
    ControllerModel model(std::move(controller));
    WorkspaceScreen screen(model);
    screen.resize(1366, 768);
    screen.show();
    vantero::testing::settleEvents();
    const QString text = QStringLiteral("Ebenfalls geändert: Wechselrichterleistung AC 900 kW → 0 kW.");
    struct Case {
        const char* name;
        // What the offer's check below answers: true while undoing is still possible, false once
        // it has lapsed.
        bool offerHolds;
        // Another project is opened; else the open one is edited.
        bool anotherProject;
    } cases[] = {
        {"„Rückgängig“ noch angeboten, Beispielprojekt angelegt", true, true},
        {"„Rückgängig“ verfallen, Beispielprojekt angelegt", false, true},
        {"dasselbe Projekt weiter bearbeitet", true, false},
    };
    for (const Case& c : cases) {
        // The action is empty because the test does not trigger it. The answer is copied into the
        // check, which therefore does not depend on the loop's variable when it is asked later.
        showUndoSnackBar(&screen, text, QStringLiteral("Rückgängig"), [] {},
                         [holds = c.offerHolds] { return holds; });
        vantero::testing::settleEvents();
        QFrame* shown = currentSnackBar(&screen);
        ASSERT_NE(shown, nullptr) << c.name;
        tick();
        if (c.anotherProject) {
            runProjectMenuAction(screen, QStringLiteral("example"));
        } else {
            model.workspaceController()->setProjectField("meta.customerName", Json("Familie Weiter"));
        }
        vantero::testing::settleEvents();
        QFrame* now = currentSnackBar(&screen);
        // The old frame may be gone by now, so its pointer is only compared. If both are equal,
        // the frame is the current one and can be asked whether it is visible.
        const bool stays = now == shown && now->isVisible();
        EXPECT_EQ(stays, !c.anotherProject) << c.name;
        // Nothing else in the window still reads the notice either.
        bool readable = false;
        // Looks through the labels by name, so a second frame with the same text would be found as
        // well.
        for (QLabel* label : screen.findChildren<QLabel*>(QStringLiteral("snackBarText")))
            readable = readable || (label->isVisible() && label->text() == text);
        EXPECT_EQ(readable, !c.anotherProject) << c.name;
    }
}

// "Projekte öffnen" from the menu of the top bar and Control + O: the
// dialog lists the stored projects and the chosen one becomes the open
// project under its own id, while the save of the open project runs.
TEST_F(SavedProjectsScreen, ProjectsOpenFromTheMenuAndTheShortcut) {
    // Two copies with ids and names of their own, one for each way into the dialog.
    Json chosen = controller->project();
    chosen["meta"]["customerName"] = "Familie Wahl";
    writeProjectMap(controller->store(), "p-wahl", chosen);
    Json other = controller->project();
    other["meta"]["customerName"] = "Familie Zweit";
    writeProjectMap(controller->store(), "p-zweit", other);
    editCustomer("Familie Offen");  // a save is due when the menu opens
    const std::string first = controller->projectId();
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.show();
    screen.activateWindow();
    // The shortcut further down reaches the screen only while its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    screen.selectWorkspaceSection(3);

    // Picks the row of this customer in the next saved projects dialog.
    std::function<void(const QString&, bool*)> pickNext = [&pickNext](const QString& customer, bool* shown) {
        // The name is captured by copy, since the caller's temporary is gone when the timer fires.
        QTimer::singleShot(20, [=, &pickNext]() {
            auto* dialog = qobject_cast<SavedProjectsDialog*>(QApplication::activeModalWidget());
            // The dialog is not up yet: try again in another 20 ms.
            if (dialog == nullptr) return pickNext(customer, shown);
            *shown = true;
            for (QWidget* row : dialog->rowWidgets()) {
                if (row->findChild<QLabel*>(QStringLiteral("projectRowTitle"))->text() == customer) {
                    return qobject_cast<QPushButton*>(row)->click();
                }
            }
            // Without a matching row the dialog is closed all the same, or its modal loop would
            // keep the test waiting.
            dialog->reject();
        });
    };

    QAction* entry = nullptr;
    auto* menuButton = screen.findChild<QToolButton*>(QStringLiteral("projectMenuButton"));
    ASSERT_NE(menuButton, nullptr);
    for (QAction* a : menuButton->menu()->actions()) {
        if (a->text() == QStringLiteral("Projekte öffnen")) entry = a;
    }
    ASSERT_NE(entry, nullptr);
    bool shown = false;
    // Queued before the trigger, because the dialog holds up the call until it is closed.
    pickNext(QStringLiteral("Familie Wahl"), &shown);
    entry->trigger();
    // The switch need not be done when the dialog closes, so the dispatcher runs until the id has
    // changed.
    ASSERT_TRUE(dispatcher->runUntil([&] { return c.projectId() == "p-wahl"; }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(c.project()["meta"]["customerName"], Json("Familie Wahl"));
    EXPECT_EQ(screen.sectionIndex(), 0);
    // The project left behind was stored with its last edit.
    ASSERT_TRUE(storedProject(first).has_value());
    EXPECT_EQ((*storedProject(first))["meta"]["customerName"], Json("Familie Offen"));

    // Reset, so that the check below speaks for the second dialog alone.
    shown = false;
    pickNext(QStringLiteral("Familie Zweit"), &shown);
    // The dialog had taken the activation, so the window gets it back before the key is sent.
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    QTest::keyClick(&screen, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(dispatcher->runUntil([&] { return c.projectId() == "p-zweit"; }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(c.project()["meta"]["customerName"], Json("Familie Zweit"));
    // Lets a save still under way finish before the screen and the model are destroyed.
    ASSERT_TRUE(dispatcher->runUntil([&] { return !c.saveRunning(); }));
}

}  // namespace
