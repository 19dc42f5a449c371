// The workspace screen over the real controller, for the steps and keys that
// open the planner, "Verschaltung" and analysis pages: those pages edit
// through the controller and are only built over it.
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "document/planning_check.hpp"
#include "document/planning_workflow.hpp"
#include "document/project_document.hpp"
#include "controller_screen.hpp"
#include "modal_dialog_answers.hpp"
#include "shell/app_root.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/help_dialog.hpp"
#include "shell/jump_target.hpp"
#include "shell/workspace_navigation.hpp"
#include "shell/workspace_page.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_screen.hpp"
#include "shell/workspace_sections.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

// Every test starts with a shown screen of 1280 by 800. Tests change the project through c(), and
// settleEvents() then gives the screen time to follow before its widgets are read.
class ControllerScreen : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1280, 800)); }
    // Gives an empty string when no snack bar is up, so it can also be used in failure messages
    // without a check.
    QString snack() const {
        QFrame* bar = currentSnackBar(screen);
        return bar ? bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text() : QString();
    }
    // The shipped example as a hypothetical study: nothing is missing for a
    // calculation.
    void openExampleStudy() {
        Json p = c().referenceData()["exampleProject"];
        p["planningWorkflow"] = defaultPlanningWorkflow(true);
        tick();
        c().replaceCurrentProject(p);
        settleEvents();
    }
};

// Each row names the buttons a section shows. Sections 5 and 11 have no next button; 5 offers the
// review in its place. After the table, the buttons are clicked to see where they lead.
TEST_F(ControllerScreen, StepButtonsOfSectionsZeroFiveAndEleven) {
    struct Case {
        int section;
        bool previous;
        QString next;  // empty: no "Weiter" button
        bool review;
        bool calculate;
    } cases[] = {
        {0, false, QStringLiteral("Weiter: Dachplaner"), false, false},
        {3, true, QStringLiteral("Weiter: Produkte & Preise"), false, true},
        {5, true, QString(), true, true},
        {7, true, QStringLiteral("Weiter: Montageunterlagen"), false, false},
        {11, true, QString(), false, false},
    };
    // Inside this loop c is the table row and hides the fixture's c(), so the controller cannot be
    // reached by that name here.
    for (const auto& c : cases) {
        screen->selectWorkspaceSection(c.section);
        settleEvents();
        EXPECT_EQ(screen->previousButton()->isVisible(), c.previous) << c.section;
        EXPECT_EQ(screen->nextButton()->isVisible(), !c.next.isEmpty()) << c.section;
        // "Produkte & Preise" contains an ampersand, which Qt reads as a mnemonic mark in button
        // texts, so the expected label goes through buttonText() before it is compared.
        if (!c.next.isEmpty()) {
            EXPECT_EQ(screen->nextButton()->text(), buttonText(c.next)) << c.section;
        }
        EXPECT_EQ(screen->reviewButton()->isVisible(), c.review) << c.section;
        EXPECT_EQ(screen->calculateButton()->isVisible(), c.calculate) << c.section;
    }
    // The review button leads from 5 straight to 7, past 6. The previous button then goes one step
    // back from where the screen is, to 6, and not to where it came from.
    screen->selectWorkspaceSection(5);
    screen->reviewButton()->click();
    EXPECT_EQ(screen->sectionIndex(), 7);
    screen->previousButton()->click();
    EXPECT_EQ(screen->sectionIndex(), 6);
    screen->selectWorkspaceSection(0);
    screen->nextButton()->click();
    EXPECT_EQ(screen->sectionIndex(), 1);
    EXPECT_EQ(screen->pageTitle()->text(), QStringLiteral("Dachplaner"));
}

TEST_F(ControllerScreen, GroundProjectNamesTheAreaPlannerAndEmptyCustomerReadsNewProject) {
    ProjectDocumentService service(c().referenceData(), c().currentCompanyProfile());
    // Time moves on before the document is created, so that it gets an id of its own.
    tick();
    c().replaceCurrentProject(service.createProjectDocument("ground"));
    settleEvents();
    // Index 1 is shown as number 2. The navigation entry has two spaces after the number, the chip
    // one.
    EXPECT_EQ(screen->navigation()->entry(1)->text(), QStringLiteral("2  Flächenplaner"));
    EXPECT_EQ(screen->chips()->chip(1)->text(), QStringLiteral("2 Flächenplaner"));
    EXPECT_EQ(screen->nextButton()->text(), QStringLiteral("Weiter: Flächenplaner"));
    // The name is emptied in place, so the screen has to be told through markProjectChanged();
    // navigation and page header must both fall back to the same substitute text.
    c().project()["meta"]["customerName"] = "";
    c().markProjectChanged(false);
    settleEvents();
    EXPECT_EQ(screen->navigation()->customerLabel()->text(), QStringLiteral("Neues Projekt"));
    EXPECT_EQ(screen->pageCustomer()->text(), QStringLiteral("Neues Projekt"));
    screen->selectWorkspaceSection(1);
    EXPECT_EQ(screen->pageTitle()->text(), QStringLiteral("Flächenplaner"));
}

TEST_F(ControllerScreen, CalculateWithMissingInputsOpensTheirSectionAndDoesNotCalculate) {
    screen->selectWorkspaceSection(3);
    // Read before the click, as the expectation for what follows. An empty list would let the
    // calculation start and leave nothing to check here.
    const auto missing = missingPlanningInputs(c().project());
    ASSERT_FALSE(missing.empty());
    screen->calculateButton()->click();
    settleEvents();
    EXPECT_FALSE(c().calculating);
    EXPECT_FALSE(c().lastResult.has_value());
    // The first missing input decides both the section opened and the name that follows the prefix
    // in the message.
    EXPECT_EQ(screen->sectionIndex(), stepForMissingInput(missing.front()));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Für die Berechnung noch ergänzen: ") +
                                   QString::fromStdString(missing.front())));
}

TEST_F(ControllerScreen, ControlEnterCalculatesFromEverySection) {
    openExampleStudy();
    ASSERT_TRUE(missingPlanningInputs(c().project()).empty());
    // Keyboard focus and shortcuts need an active window, so the test waits for it before it sends
    // keys.
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    for (int section = 0; section < kSectionCount; ++section) {
        // Qt has two codes for this key: Key_Return on the main block and Key_Enter on the number
        // pad. Both must calculate.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(section);
            screen->selectWorkspaceSection(section);
            settleEvents();
            // As after a click into the page: its first control has the focus.
            QWidget* page = screen->pageFrame()->page();
            ASSERT_NE(page, nullptr);
            for (QWidget* w : page->findChildren<QWidget*>()) {
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                    w->setFocus(Qt::MouseFocusReason);
                    break;
                }
            }
            // Cleared for each key press, so that a result found below cannot come from the round
            // before.
            c().lastResult.reset();
            // The key goes to the focused control, which might take it for itself; the screen is
            // the target when nothing has the focus.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : screen;
            QTest::keyClick(target, key, Qt::ControlModifier);
            // The calculation starts after the pending save, on a worker.
            ASSERT_TRUE(dispatcher->runUntil(
                [&] { return !c().calculating && (c().lastResult.has_value() || currentSnackBar(screen)); }));
            settleEvents();
            EXPECT_TRUE(c().lastResult.has_value()) << snack().toStdString();
            EXPECT_EQ(screen->sectionIndex(), 5);
        }
    }
}

TEST_F(ControllerScreen, ExpertOptionsStayOpenAcrossSectionsAndKeyedPagesFollowTheProject) {
    WorkspacePageFrame* frame = screen->pageFrame();
    QPushButton* expert = nullptr;
    // The chips share one object name; the chipRole property tells them apart.
    for (QPushButton* b : frame->findChildren<QPushButton*>(QStringLiteral("choiceChip")))
        if (b->property("chipRole").toString() == QLatin1String("expert")) expert = b;
    ASSERT_NE(expert, nullptr);
    expert->click();
    // The open state is read from the frame's jump target and not from the page, so it must
    // survive the change of section.
    screen->selectWorkspaceSection(2);
    EXPECT_TRUE(frame->jumpTarget()->expertOpen());
    EXPECT_TRUE(expert->isChecked());

    screen->selectWorkspaceSection(1);
    // QPointer becomes null when the page is deleted, which lets the test tell a refreshed page
    // from a replaced one.
    QPointer<WorkspacePage> planner = frame->page();
    c().markProjectChanged(false);
    settleEvents();
    EXPECT_EQ(frame->page(), planner.data());  // same project: refreshed in place
    ProjectDocumentService service(c().referenceData(), c().currentCompanyProfile());
    tick();  // a new project id
    c().replaceCurrentProject(service.createProjectDocument());
    settleEvents();
    EXPECT_TRUE(planner.isNull());  // another project: a new page
    EXPECT_NE(frame->page(), nullptr);
}

TEST_F(ControllerScreen, HelpOpensTheAnalysisSectionOfTheYieldStep) {
    const auto& steps = helpGuideSteps();
    ASSERT_EQ(steps.size(), 11u);
    EXPECT_EQ(steps[4].title, QStringLiteral("Elektrischer Ertrag, Optimierer und Unsicherheit"));
    EXPECT_EQ(steps[4].section, 11);
    // showHelpDialog() blocks in a modal loop, so the click is scheduled before the call and runs
    // inside that loop. A failed ASSERT leaves just this lambda, not the whole test.
    QTimer::singleShot(50, [&]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("helpDialog"));
        auto buttons = dialog->findChildren<QPushButton*>(QStringLiteral("openGuideSection"));
        ASSERT_EQ(buttons.size(), 11);
        // The buttons stand in the order of the steps: button 4 belongs to steps[4] and so opens
        // section 11.
        buttons[4]->click();
    });
    showHelpDialog(*screen);
    EXPECT_EQ(screen->sectionIndex(), 11);
    EXPECT_EQ(screen->pageTitle()->text(), QStringLiteral("Analyse & Projektakte"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The scripted workspace is not a real controller, so asking for one must throw and not hand back
// a page owner that cannot edit.
TEST(WorkspacePage, APageThatEditsThroughTheControllerRefusesAScriptedWorkspace) {
    vantero::testing::FakeWorkspace scripted;
    EXPECT_THROW(requirePageController(scripted), std::logic_error);
}

}  // namespace
}  // namespace vantero
