/*
 * Drives the main screen over a scripted workspace, whose fields are set by hand and whose
 * counters record the calculations, saves and backups the screen asked for. ScreenFixture builds
 * the application root over that model and shows its screen; a test then changes fields, calls
 * notify() where the screen has to hear of it, lets events settle and reads the widgets. Closing
 * saves through the event loop, so those tests wait real time and watch the screen with a
 * QPointer, since it may be deleted. Modal questions are answered by a helper armed before they
 * open.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include "document/format_error.hpp"
#include "document/planning_check.hpp"
#include "document/planning_workflow.hpp"
#include "document/ui/planning_checks_panel.hpp"
#include "fake_workspace.hpp"
#include "modal_dialog_answers.hpp"
#include "shell/app_root.hpp"
#include "shell/feedback.hpp"
#include "shell/german_number_field.hpp"
#include "shell/help_dialog.hpp"
#include "shell/jump_target.hpp"
#include "results/ui/report_version_chooser.hpp"
#include "shell/project_input_form.hpp"
#include "shell/report_page.hpp"
#include "shell/section_anchor.hpp"
#include "shell/workspace_navigation.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_screen.hpp"
#include "shell/workspace_sections.hpp"
#include "workspace/automatic_backup.hpp"

using namespace vantero;
using namespace vantero::testing;
using vantero::test::ModalDialogSeen;
using vantero::test::answerNextDialog;

namespace {

// Keeps the event loop turning for at least the given time, in slices of up to 10 ms, so that
// timers and queued work with a delay can run; a plain sleep would hold them up.
void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The model is declared before root and so is destroyed after it, since root works on it. screen
// is a plain pointer taken from root: it does not notice when the screen is deleted, so tests that
// close the screen copy it into a QPointer.
struct ScreenFixture {
    FakeWorkspace model;
    std::unique_ptr<AppRoot> root;
    WorkspaceScreen* screen = nullptr;

    explicit ScreenFixture(const std::string& kind = "rooftop") : model(kind) {
        // Qt needs the application object before the first widget is constructed, and AppRoot
        // brings widgets with it.
        ensureTestApplication();
        root = std::make_unique<AppRoot>(model);
        screen = root->screen();
        screen->resize(1280, 800);
        root->show();
        settleEvents();
    }
    QString snack() const {
        QFrame* bar = currentSnackBar(screen);
        return bar ? bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text() : QString();
    }
};

}  // namespace

// The rows stand on both sides of three limits. Navigation needs 951 and gives way to the chips at
// 950, the company name needs 1151, and the new project button keeps its text from 550 up. At 950,
// for example, there are chips, no company name and a labelled button.
TEST(WorkspaceScreen, NavigationAbove950AndChipsUpTo950) {
    ScreenFixture f;
    struct Case {
        int width;
        bool navigation;
        bool company;
        bool labelledNewProject;
    } cases[] = {{951, true, false, true}, {950, false, false, true}, {1150, true, false, true},
                 {1151, true, true, true},  {549, false, false, false}, {550, false, false, true}};
    for (const auto& c : cases) {
        f.screen->resize(c.width, 700);
        settleEvents();
        // A minimum size could hold the window wider than asked; the row would then test another
        // width than its own, so the test stops here.
        ASSERT_EQ(f.screen->width(), c.width);
        EXPECT_EQ(f.screen->navigation()->isVisible(), c.navigation) << c.width;
        EXPECT_EQ(f.screen->chips()->isVisible(), !c.navigation) << c.width;
        EXPECT_EQ(f.screen->companyLabel()->isVisible(), c.company) << c.width;
        EXPECT_EQ(f.screen->newProjectButton()->text().isEmpty(), !c.labelledNewProject) << c.width;
    }
    EXPECT_EQ(f.screen->companyLabel()->text(), QStringLiteral("Musterfirma Solar GmbH"));
    // Index 2 is shown as number 3. The chip and the tool tip have one space after the number, the
    // navigation entry two.
    EXPECT_EQ(f.screen->chips()->chip(2)->text(), QStringLiteral("3 Verschaltung"));
    EXPECT_EQ(f.screen->navigation()->entry(2)->text(), QStringLiteral("3  Verschaltung"));
    EXPECT_EQ(f.screen->navigation()->entry(2)->toolTip(), QStringLiteral("3 Verschaltung"));
}

TEST(WorkspaceScreen, NotificationKeepsTheSectionAndScrollsBackOnSelect) {
    ScreenFixture f;
    f.screen->selectWorkspaceSection(4);
    f.model.status_ = "Projekt lokal gespeichert.";
    // The field was set directly, so the screen learns of the new status through this call. The
    // call must update the label and leave section 4 open.
    f.model.notify();
    EXPECT_EQ(f.screen->sectionIndex(), 4);
    EXPECT_EQ(f.screen->statusLabel()->text(), QStringLiteral("Projekt lokal gespeichert."));
    f.screen->navigation()->entry(9)->click();
    EXPECT_EQ(f.screen->sectionIndex(), 9);
    EXPECT_EQ(f.screen->pageArea()->verticalScrollBar()->value(), 0);
}

// A running calculation disables the button and changes its text; the key must be just as idle, so
// neither the section nor the counter may move.
TEST(WorkspaceScreen, ControlEnterWhileCalculatingDoesNothing) {
    ScreenFixture f;
    f.screen->selectWorkspaceSection(4);
    f.model.calculating_ = true;
    f.model.notify();
    EXPECT_FALSE(f.screen->calculateButton()->isEnabled());
    EXPECT_EQ(f.screen->calculateButton()->text(), QStringLiteral("Berechnung …"));
    f.screen->activateWindow();
    // Sent straight to the screen as an event, past Qt's shortcut handling, unlike
    // pressInScreen(), which takes both ways.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(f.screen, &press);
    settleEvents();
    EXPECT_EQ(f.screen->sectionIndex(), 4);
    EXPECT_EQ(f.model.calculations, 0);
}

namespace {

// The shipped example as a hypothetical study: nothing is missing for a
// calculation.
Json exampleStudy(FakeWorkspace& model) {
    // The example is opened through the document service and returned; the caller has to put it
    // into the model's project_ itself.
    ProjectDocumentService service(model.referenceData(), model.currentCompanyProfile());
    Json p = service.openProjectDocument(model.referenceData()["exampleProject"]);
    p["planningWorkflow"] = defaultPlanningWorkflow(true);
    return p;
}

// A key press as the window system delivers it, shortcuts included.
void pressInScreen(WorkspaceScreen* screen, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // Keys go to the control that has the focus, as they would for a user. The screen stands in
    // when nothing has it.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : screen;
    QTest::keyClick(target, key, modifiers);
}

}  // namespace

// "Beenden", last in the project menu after a divider, with Strg+Q.
QAction* quitEntry(WorkspaceScreen* screen) {
    // Gives null when the button or its menu is missing, when no divider stands before the last
    // entry, or when the last entry has another text. The size check comes before the access to
    // the last but one action, which would otherwise lie outside a list of fewer than two.
    auto* button = screen->findChild<QToolButton*>(QStringLiteral("projectMenuButton"));
    if (button == nullptr || button->menu() == nullptr) return nullptr;
    const QList<QAction*> actions = button->menu()->actions();
    if (actions.size() < 2 || !actions[actions.size() - 2]->isSeparator()) return nullptr;
    return actions.back()->text() == QStringLiteral("Beenden") ? actions.back() : nullptr;
}

// Both ways of quitting must end the open edit first, then save once, then finish the backups
// once, and then close. Each way gets a new fixture because the one before has lost its screen.
TEST(WorkspaceScreen, BeendenAndControlQQuitAfterThePendingSave) {
    struct Road {
        const char* name;
        std::function<void(WorkspaceScreen*)> quit;
    } roads[] = {
        {"Strg+Q", [](WorkspaceScreen* screen) { pressInScreen(screen, Qt::Key_Q, Qt::ControlModifier); }},
        {"menu entry", [](WorkspaceScreen* screen) { quitEntry(screen)->trigger(); }},
    };
    for (const Road& road : roads) {
        ScreenFixture f;
        // Quitting may delete the screen; the QPointer turns null then, where the fixture's plain
        // pointer would dangle.
        QPointer<WorkspaceScreen> screen(f.screen);
        QAction* quit = quitEntry(screen);
        ASSERT_NE(quit, nullptr) << road.name;
        EXPECT_EQ(quit->shortcut(), QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q))) << road.name;
        // A number field in the middle of an edit: it stores at the edit's end.
        GermanNumberField::Config config;
        // The field starts at 4500 and 5200 is typed over it, so a stored 5200 can only be the new
        // entry.
        config.label = QStringLiteral("Jahresverbrauch");
        config.value = 4500;
        auto* field = new GermanNumberField(config, screen->pageFrame());
        screen->pageFrame()->layout()->addWidget(field);
        Json stored;
        // Starts at -1 so that a callback that never ran differs from one that ran before the
        // first save, which leaves 0.
        int savesWhenStored = -1;
        field->onChanged = [&](const Json& value) {
            stored = value;
            savesWhenStored = f.model.saves;
        };
        screen->activateWindow();
        // The field can take the keyboard focus only in an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
        field->lineEdit()->setFocus();
        // With everything selected the typed digits replace 4500; without it they would be added
        // to it.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("5200"));
        // Still null after the last digit: typing alone stores nothing, so the value has to come
        // from the end of the edit that quitting brings about.
        ASSERT_TRUE(stored.is_null());

        road.quit(screen);
        // The save and the backups finish over the event loop after the quit request, so their
        // counters are read after a wait.
        wait(200);
        EXPECT_EQ(stored, 5200) << road.name;
        EXPECT_EQ(savesWhenStored, 0) << road.name;  // typed, then saved
        EXPECT_EQ(f.model.saves, 1) << road.name;
        EXPECT_EQ(f.model.backupsFinished, 1) << road.name;
        // A closed screen may be deleted or just hidden; both count as closed.
        EXPECT_TRUE(screen.isNull() || !screen->isVisible()) << road.name;
    }
}

TEST(WorkspaceScreen, TheResultsPageOffersTheCalculationItHasNot) {
    ScreenFixture f;
    // Set before section 5 opens, so the page finds a project with no input missing and its button
    // can start the calculation at once.
    f.model.project_ = exampleStudy(f.model);
    f.screen->selectWorkspaceSection(5);
    settleEvents();
    auto* calculate = f.screen->findChild<QPushButton*>(QStringLiteral("resultsCalculate"));
    ASSERT_NE(calculate, nullptr);
    EXPECT_EQ(calculate->text(), QStringLiteral("Berechnen"));
    calculate->click();
    settleEvents();
    // The scripted model counts the request. The screen stays on the results page, where the
    // result would appear.
    EXPECT_EQ(f.model.calculations, 1);
    EXPECT_EQ(f.screen->sectionIndex(), 5);
}

// Errors come before warnings: with 2 errors and 3 warnings the headline speaks of the errors
// alone. One warning takes the singular, two the plural, and none at all gives the all-clear text.
TEST(PlanningChecksPanel, HeadlineByErrorsWarningsOrNone) {
    struct Case {
        int errors;
        int warnings;
        const char* headline;
    } cases[] = {{2, 3, "2 Fehler beheben"},
                 {0, 1, "1 offener Planungshinweis"},
                 {0, 2, "2 offene Planungshinweise"},
                 {0, 0, "Automatische Prüfungen ohne offene Warnung"}};
    for (const auto& c : cases) {
        // The list of issues stays empty on purpose of the table: the headline follows the two
        // counters and not the length of the list.
        const Json report{{"issues", Json::array()}, {"errors", c.errors}, {"warnings", c.warnings}, {"status", "x"}};
        EXPECT_EQ(planningChecksHeadline(report), QString::fromUtf8(c.headline));
    }
}

TEST(PlanningChecksPanel, ShowsTheReportOfTheOpenProjectWithOneCardPerIssue) {
    ScreenFixture f;
    f.screen->selectWorkspaceSection(7);
    settleEvents();
    auto* panel = f.screen->findChild<PlanningChecksPanel*>();
    ASSERT_NE(panel, nullptr);
    // The expected report is built from the model's own project, reference data and catalogue, so
    // the checks hold whichever issues the sample project raises.
    const Json report = buildPlanningCheck(f.model.project(), f.model.referenceData(), f.model.catalog(), false);
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("checksHeadline"))->text(), planningChecksHeadline(report));
    EXPECT_EQ(panel->findChildren<QFrame*>(QStringLiteral("issueCard")).size(),
              static_cast<qsizetype>(report["issues"].size()));
    // Errors open: the review cannot be confirmed.
    if (report["errors"].get<int>() > 0) {
        EXPECT_FALSE(panel->findChild<QPushButton*>(QStringLiteral("confirmReview"))->isEnabled());
    }
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("reviewLine"))->text(),
              QStringLiteral("Nach Prüfung der Hinweise den aktuellen Übergabestand bestätigen. Jede fachliche "
                             "Änderung macht diese Bestätigung ungültig."));
}

// Follows one issue from its card to the field it concerns: the click opens the section, the
// frame's jump target keeps the path, the banner repeats the message, and an anchor with that path
// marks itself.
TEST(PlanningChecksPanel, OpeningTheAcIssueFramesTheInverterField) {
    ScreenFixture f;
    // An inverter power of 0 raises the "ac" issue. It is set before section 7 opens, so the panel
    // is built with that card.
    f.model.project_["system"]["inverterKw"] = 0;
    f.screen->selectWorkspaceSection(7);
    settleEvents();
    QFrame* acCard = nullptr;
    // The cards share one object name, so the right one is found by its issueId property.
    for (QFrame* card : f.screen->findChildren<QFrame*>(QStringLiteral("issueCard")))
        if (card->property("issueId").toString() == QLatin1String("ac")) acCard = card;
    ASSERT_NE(acCard, nullptr);
    acCard->findChild<QPushButton*>(QStringLiteral("openIssue"))->click();
    settleEvents();
    EXPECT_EQ(f.screen->sectionIndex(), 3);
    // The target belongs to the page frame, not to a page, so it outlives the change from section
    // 7 to section 3.
    JumpTarget* target = f.screen->pageFrame()->jumpTarget();
    ASSERT_TRUE(target->path().has_value());
    EXPECT_EQ(*target->path(), QStringLiteral("system.inverterKw"));
    auto* banner = f.screen->findChild<QLabel*>(QStringLiteral("jumpBannerText"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), QStringLiteral("Keine AC-Leistungsgrenze: Die Erzeugung wird nicht durch eine eingegebene "
                                             "Wechselrichterleistung begrenzt."));
    // The field's anchor of the input form frames itself when it is built
    // on the opened page; the page's own anchor is not the target.
    auto* form = f.screen->pageFrame()->page();
    ASSERT_NE(qobject_cast<ProjectInputForm*>(form), nullptr);
    // This anchor is created after the jump. It can be framed only because the target path is
    // still kept, which is what a field built late relies on.
    auto* field = new SectionAnchor(QStringLiteral("system.inverterKw"), new QLabel(QStringLiteral("Wechselrichter")));
    form->layout()->addWidget(field);
    settleEvents();
    EXPECT_TRUE(field->isTarget());
    // Anchors whose names begin with "route." stand for a whole page. They must stay unframed
    // while a field is the target, or two frames would show at once.
    for (SectionAnchor* a : f.screen->findChildren<SectionAnchor*>())
        if (a->name().startsWith(QLatin1String("route."))) {
            EXPECT_FALSE(a->isTarget());
        }

    // "Hinweis schließen" removes banner and frame and keeps the section.
    f.screen->findChild<QPushButton*>(QStringLiteral("closeHint"))->click();
    // Closing the hint must reach the banner and the field together, since both follow the same
    // target.
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FALSE(field->isTarget());
    EXPECT_EQ(f.screen->sectionIndex(), 3);
}

TEST(PlanningChecksPanel, AJumpOutsideThePageFrameStillOpensTheSection) {
    ensureTestApplication();
    // -1 is no section, so it shows whether the callback ran at all.
    int opened = -1;
    QWidget loose;
    // The loose widget has no page frame above it and so no target to set. The section callback
    // must run all the same, with step 5.
    jumpToIssueTarget(&loose, [&](int step) { opened = step; }, 5, QStringLiteral("m"), QStringLiteral("route.5"));
    EXPECT_EQ(opened, 5);
}

// The page is tied to the variant group. A new project id with group g1 keeps the same page
// object; changing the group to g2 deletes it and builds another.
TEST(WorkspacePageFrame, VariantsPageFollowsTheVariantGroupNotTheVariant) {
    ScreenFixture f;
    WorkspacePageFrame* frame = f.screen->pageFrame();
    f.model.project_["variant"] = Json{{"groupId", "g1"}, {"name", "Ausgangsplanung"}};
    f.screen->selectWorkspaceSection(6);
    // Becomes null when the page is deleted, which is how the two halves of the test tell keeping
    // from replacing.
    QPointer<WorkspacePage> page = frame->page();
    f.model.projectId_ = "p2";  // another variant of the same group
    f.model.notify();
    settleEvents();
    EXPECT_EQ(frame->page(), page.data());
    f.model.project_["variant"]["groupId"] = "g2";
    f.model.notify();
    settleEvents();
    EXPECT_TRUE(page.isNull());
    EXPECT_NE(frame->page(), nullptr);
}

// A failed save must not lose work silently: the first answer cancels and the window stays, the
// second goes on and the window closes without the save.
TEST(WorkspaceScreen, ClosingAfterAFailedSaveAsksBeforeDiscarding) {
    ScreenFixture f;
    f.model.saveError = std::make_exception_ptr(FormatError("Speichern fehlgeschlagen."));
    ModalDialogSeen seen;
    // Armed before close(), because the question is modal and would otherwise wait for an answer
    // that nobody gives.
    answerNextDialog(QStringLiteral("Abbrechen"), &seen);
    f.screen->close();
    wait(300);
    EXPECT_TRUE(seen.asked);
    // The text of the save error stands inside the question, between the introduction and the
    // request to confirm.
    EXPECT_EQ(seen.message,
              QStringLiteral("Die letzten Änderungen konnten nicht gespeichert werden: Speichern fehlgeschlagen. "
                             "Trotzdem beenden?"));
    EXPECT_TRUE(f.screen->isVisible());
    // Backups come after a successful save, so a cancelled close must not have finished any.
    EXPECT_EQ(f.model.backupsFinished, 0);

    QPointer<WorkspaceScreen> screen(f.screen);
    // saveError is still set, so the second close fails to save as well and asks again.
    answerNextDialog(QStringLiteral("Fortfahren"));
    screen->close();
    wait(300);
    EXPECT_TRUE(screen.isNull() || !screen->isVisible());
}

TEST(WorkspaceScreen, ClosingFlushesTheSaveAndTheBackupsFirst) {
    ScreenFixture f;
    QPointer<WorkspaceScreen> screen(f.screen);
    // The first close is refused and only starts the save. The screen closes itself once save and
    // backups are done, so false here does not mean that the window stays open for good.
    EXPECT_FALSE(screen->close());  // waits for the save
    EXPECT_TRUE(screen->isVisible());
    wait(200);
    EXPECT_EQ(f.model.saves, 1);
    EXPECT_EQ(f.model.backupsFinished, 1);
    EXPECT_TRUE(screen.isNull() || !screen->isVisible());
}

// The backup's line below the status comes and goes while the user works:
// the bottom bar keeps its height, so its buttons and the page above stay
// where they were; a text longer than two lines is shortened, whole in the
// tool tip.
TEST(WorkspaceScreen, TheBackupLineBelowTheStatusMovesNothing) {
    ScreenFixture f;
    f.screen->resize(1366, 768);
    f.model.status_ = "Projekt lokal gespeichert.";
    f.model.notify();
    settleEvents();
    // The viewport is held and not the scroll area, because it is the part in which the page is
    // seen: a change in the bar's height would show in its size.
    const std::vector<QWidget*> held{
        f.screen->findChild<QWidget*>(QStringLiteral("bottomBar")),
        f.screen->findChild<QWidget*>(QStringLiteral("calculate")),
        f.screen->findChild<QWidget*>(QStringLiteral("nextStep")),
        f.screen->findChild<QWidget*>(QStringLiteral("previousStep")),
        f.screen->findChild<QScrollArea*>(QStringLiteral("pageArea"))->viewport(),
    };
    auto* status = f.screen->findChild<QLabel*>(QStringLiteral("statusText"));
    ASSERT_NE(status, nullptr);
    // Global coordinates catch a shift that comes from a parent, which a position relative to the
    // parent would miss.
    const auto placeOf = [](QWidget* w) { return QRect(w->mapToGlobal(QPoint()), w->size()); };
    std::vector<QRect> before;
    for (QWidget* w : held) {
        ASSERT_NE(w, nullptr);
        before.push_back(placeOf(w));
    }
    // Long enough to need more than two lines at this window width, so that the shortening has
    // something to do.
    const std::string longError = std::string(kBackupFailedPrefix) +
                                  "FileSystemException: Der Sicherungsordner /home/planer/Dokumente/Vantero/"
                                  "Sicherungen/Musterfirma/automatisch ist nicht beschreibbar, weil der Datenträger "
                                  "voll ist oder die Rechte fehlen; bitte einen anderen Ordner wählen.";
    struct Case {
        const char* name;
        bool running;
        std::string backupStatus;
        std::string error;
        bool shortened;
    };
    // The long failure stands between short texts, and the last row returns to the first one's
    // state: the bar must neither grow for the long text nor keep anything of it.
    const Case cases[] = {
        {"the backup runs", true, kBackupRunningStatus, "", false},
        {"the backup is done", false, kBackupCurrentStatus, "", false},
        {"the backup failed at length", false, longError, longError, true},
        {"the backup runs again", true, kBackupRunningStatus, "", false},
    };
    for (const Case& c : cases) {
        f.model.backupRunning_ = c.running;
        f.model.backupStatus_ = c.backupStatus;
        f.model.backupError_ = c.error;
        f.model.notify();
        settleEvents();
        for (std::size_t i = 0; i < held.size(); ++i) {
            // Compared with the places measured before the first row, not with the row before, so
            // small shifts cannot add up unnoticed.
            EXPECT_EQ(placeOf(held[i]), before[i]) << c.name << " · " << held[i]->objectName().toStdString();
        }
        const QString whole = QStringLiteral("Projekt lokal gespeichert.\n") + QString::fromStdString(c.backupStatus);
        // The backup line shows while a backup runs or after an error. A finished backup without
        // error has a status text too, but it stays out and the label holds the save message
        // alone.
        EXPECT_EQ(wholeText(status), (c.running || !c.error.empty()) ? whole : QStringLiteral("Projekt lokal gespeichert."))
            << c.name;
        // wholeText() gives the full text and text() what is drawn, so the two differ exactly when
        // something was cut.
        EXPECT_EQ(status->text() != wholeText(status), c.shortened) << c.name << ": " << status->text().toStdString();
        if (c.shortened) {
            EXPECT_TRUE(status->text().endsWith(QStringLiteral("…"))) << c.name;
        }
        // The tool tip carries the full text when the label is cut and is empty otherwise, as it
        // would just repeat the label.
        EXPECT_EQ(status->toolTip(), c.shortened ? whole : QString()) << c.name;
        // One line break at most means two lines at most: the status and the backup line.
        EXPECT_LE(status->text().count(QLatin1Char('\n')), 1) << c.name;
    }
}

TEST(HelpDialog, DataTextNamesTheCustomerAndItsDatabase) {
    // section(0, 1) takes the first two lines, leaving the rest of the text open. The path is made
    // of the storage folder, the customer id and the file name: "/s" and "c1" give
    // /s/c1/vantero.sqlite.
    EXPECT_EQ(helpDataText(QStringLiteral("c1"), QStringLiteral("/s")).section(QLatin1Char('\n'), 0, 1),
              QStringLiteral("Kundenkennung: c1\nDatenbank: /s/c1/vantero.sqlite"));
}

TEST(AppRoot, TheProgramWindowStartsInsideTheScreensFreeArea) {
    ensureTestApplication();
    FakeWorkspace model;
    AppRoot root(model);
    // Shows the window as well as sizing it; the fixture is not used here because it would set
    // 1280 by 800 itself.
    root.showFittedToScreen();
    settleEvents();
    WorkspaceScreen* window = root.screen();
    // The available geometry leaves out areas such as a task bar, so it can be smaller than the
    // screen.
    const QRect room = window->screen()->availableGeometry();
    EXPECT_LE(window->width(), room.width());
    EXPECT_LE(window->height(), room.height());
    // The bottom bar with "Berechnen" is inside the window.
    window->selectWorkspaceSection(3);
    settleEvents();
    QPushButton* calculate = window->calculateButton();
    // The button sits inside nested widgets, so its corner is translated into window coordinates
    // before the whole rectangle is compared.
    EXPECT_TRUE(window->rect().contains(QRect(calculate->mapTo(window, QPoint(0, 0)), calculate->size())));
}

// The report version chosen stays chosen when the planner leaves the report
// section and comes back: the chips show it and the export uses it.
TEST(WorkspaceScreen, ReportVersionChoiceOutlivesASectionChange) {
    ScreenFixture f;
    f.screen->selectWorkspaceSection(9);
    settleEvents();
    auto* page = f.screen->findChild<ReportPage*>();
    ASSERT_NE(page, nullptr);
    page->versionChooser()->detailedChip()->click();
    settleEvents();
    // Makes sure that the click switched to the detailed version; if it had not, the checks after
    // the return would say nothing about keeping a choice.
    ASSERT_FALSE(page->shortReport());
    f.screen->selectWorkspaceSection(0);
    settleEvents();
    f.screen->selectWorkspaceSection(9);
    settleEvents();
    // Looked up again because the page may have been rebuilt on the way; the earlier pointer must
    // not be used after the section has changed.
    page = f.screen->findChild<ReportPage*>();
    ASSERT_NE(page, nullptr);
    // The page's own state, which the export follows, and both chips must agree on the detailed
    // version.
    EXPECT_FALSE(page->shortReport());
    EXPECT_TRUE(page->versionChooser()->detailedChip()->isChecked());
    EXPECT_FALSE(page->versionChooser()->shortChip()->isChecked());
}
