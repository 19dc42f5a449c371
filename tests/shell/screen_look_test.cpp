// What a user sees on the real workspace over a fresh store: German texts,
// times and Qt dialogs, lists that refresh in place, and a layout that
// holds still.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "exports/ui/handover_screen.hpp"
#include "reports/svg_text.hpp"
#include "fake_workspace.hpp"
#include "shell/app_root.hpp"
#include "shell/application_setup.hpp"
#include "shell/controller_model.hpp"
#include "shell/dialog_look.hpp"
#include "shell/feedback.hpp"
#include "shell/german_time.hpp"
#include "shell/project_menu.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_navigation.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_screen.hpp"
#include "shell/workspace_sections.hpp"
#include "site_survey/ui/site_survey_screen.hpp"
#include "workspace/ui/backup_screen.hpp"
#include "controller_screen.hpp"
#include "workspace/workspace_fixture.hpp"

using namespace vantero;

namespace {

void wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    return bar ? bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text() : QString();
}

// German time for the tests that read times: the fixture's instant, read
// with the system clock's German offset, on a machine set to Berlin.
struct BerlinTime {
    struct GermanOffsetClock final : Clock {
        const Clock& instant = activeClock();
        std::int64_t nowMicros() const override { return instant.nowMicros(); }
        std::int32_t localOffsetSeconds(std::int64_t micros) const override { return germanOffsetSeconds(micros); }
    } clock;
    ScopedClock scoped{clock};
    std::string previous;
    BerlinTime() {
        if (const char* tz = std::getenv("TZ")) previous = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    ~BerlinTime() {
        if (previous.empty()) unsetenv("TZ");
        else setenv("TZ", previous.c_str(), 1);
        tzset();
    }
};

QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// A started workspace with one saved project in a temporary store, shown
// in the real workspace screen.
class ScreenLook : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1440, 900)); }
    BackupScreen* openBackupScreen() {
        runProjectMenuAction(*screen, QStringLiteral("restore"));
        vantero::testing::settleEvents();
        return screen->findChild<BackupScreen*>();
    }
};

// The rows a user sees on the page: shown, not just not yet deleted.
int visibleRows(QWidget* page) {
    int rows = 0;
    for (QWidget* row : page->findChildren<QWidget*>(QStringLiteral("listRow")))
        if (row->isVisibleTo(page)) ++rows;
    return rows;
}

}  // namespace

TEST_F(ScreenLook, AnActionErrorReadsAsItsSentenceInTheSnackBar) {
    runWorkspaceAction(screen, [] { throw FormatError("Dachfläche fehlt."); });
    EXPECT_EQ(snackText(screen), QStringLiteral("Dachfläche fehlt."));
    EXPECT_EQ(errorSnackBarText(std::logic_error("no workspace controller")), QStringLiteral("no workspace controller"));
}

TEST_F(ScreenLook, SurveyModuleOpensOverTheWorkspaceWithItsOwnTitleBar) {
    runProjectMenuAction(*screen, QStringLiteral("vorort"));
    vantero::testing::settleEvents();
    QWidget* page = screen->currentFullScreenPage();
    ASSERT_NE(page, nullptr);
    auto* home = page->findChild<SiteSurveyScreen*>();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isVisible());
    EXPECT_FALSE(page->findChild<QFrame*>(QStringLiteral("topBar"), Qt::FindDirectChildrenOnly)->isVisible());
    EXPECT_TRUE(home->backButton()->isVisible());
    home->backButton()->click();
    vantero::testing::settleEvents();
    EXPECT_EQ(screen->currentFullScreenPage(), nullptr);
}

// The hand-over section's "Vantero Vor-Ort" entry opens the same module and
// shows the section again once it is closed.
TEST_F(ScreenLook, HandoverSurveyEntryOpensTheSurveyModule) {
    screen->selectWorkspaceSection(8);
    vantero::testing::settleEvents();
    auto* handover = screen->findChild<HandoverScreen*>();
    ASSERT_NE(handover, nullptr);
    auto* entry = handover->findChild<QWidget*>(QStringLiteral("handoverSurveyEntry"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    vantero::testing::settleEvents();
    QWidget* page = screen->currentFullScreenPage();
    ASSERT_NE(page, nullptr);
    auto* home = page->findChild<SiteSurveyScreen*>();
    ASSERT_NE(home, nullptr);
    home->backButton()->click();
    vantero::testing::settleEvents();
    EXPECT_EQ(screen->currentFullScreenPage(), nullptr);
    EXPECT_TRUE(handover->isVisible());
}

// A button text with "&" shows the ampersand: no button, entry or switch of
// any section or of the backup screen carries a shortcut mark.
TEST_F(ScreenLook, AmpersandsAreShownNotTakenAsShortcutMarks) {
    model->createManualBackup("manuell");
    QStringList marked;
    auto sweep = [&](QWidget* root) {
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (!QKeySequence::mnemonic(b->text()).isEmpty()) marked << b->text();
        for (QMenu* menu : root->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (!QKeySequence::mnemonic(a->text()).isEmpty()) marked << a->text();
    };
    for (int i = 0; i < kSectionCount; ++i) {
        screen->selectWorkspaceSection(i);
        vantero::testing::settleEvents();
        sweep(screen);
    }
    BackupScreen* backups = openBackupScreen();
    ASSERT_NE(backups, nullptr);
    bool restoreButton = false;
    for (QPushButton* b : backups->findChildren<QPushButton*>(QStringLiteral("restoreBackup")))
        restoreButton = restoreButton || b->text() == QStringLiteral("Prüfen && wiederherstellen");
    EXPECT_TRUE(restoreButton);
    sweep(screen);
    EXPECT_TRUE(marked.isEmpty()) << marked.join(QStringLiteral(" | ")).toStdString();
}

TEST(GermanTime, StoredInstantsReadAsGermanLocalTime) {
    BerlinTime berlin;
    struct Case {
        const char* name;
        std::string stored;
        QString shown;
    } cases[] = {
        {"winter", "2026-12-17T00:50:12.345Z", QStringLiteral("17.12.2026, 01:50 Uhr")},
        {"summer", "2026-07-01T10:00:00.000Z", QStringLiteral("01.07.2026, 12:00 Uhr")},
        {"offset", "2026-12-17T01:50:00+01:00", QStringLiteral("17.12.2026, 01:50 Uhr")},
        {"day before in UTC", "2026-12-16T23:30:00Z", QStringLiteral("17.12.2026, 00:30 Uhr")},
        {"no instant", "gestern", QStringLiteral("gestern")},
    };
    for (const Case& c : cases) EXPECT_EQ(formatGermanDateTime(c.stored), c.shown) << c.name;
}

// The backup list and the saved versions read their times the same way.
TEST_F(ScreenLook, BackupFilesAndSavedVersionsShowGermanTimes) {
    BerlinTime berlin;
    model->createManualBackup("manuell");
    BackupScreen* backups = openBackupScreen();
    ASSERT_NE(backups, nullptr);
    // The fixture's clock stands at 2026-03-15T12:00:00Z: 13:00 in Berlin.
    QStringList subtitles;
    for (QLabel* s : backups->findChildren<QLabel*>(QStringLiteral("rowSubtitle"))) subtitles << s->text();
    ASSERT_EQ(subtitles.size(), 2) << subtitles.join(QStringLiteral(" | ")).toStdString();
    bool version = false;
    bool file = false;
    const QRegularExpression german(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}, \\d\\d:\\d\\d Uhr · "));
    for (const QString& s : subtitles) {
        EXPECT_TRUE(german.match(s).hasMatch()) << s.toStdString();
        version = version || s == QStringLiteral("15.03.2026, 13:00 Uhr · Projekt angelegt");
        file = file || s.endsWith(QLatin1String(" KB"));
    }
    EXPECT_TRUE(version) << subtitles.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(file);
}

// A refresh while an action of the page runs (the busy state, the
// controller's notices) updates the rows; it never adds a second set.
TEST_F(ScreenLook, RefreshingTheBackupListWhileAnActionRunsShowsEachRowOnce) {
    model->createManualBackup("manuell");
    BackupScreen* backups = openBackupScreen();
    ASSERT_NE(backups, nullptr);
    const int rows = visibleRows(backups);
    ASSERT_EQ(rows, 2);  // one backup file, one saved version
    QWidget* versionRow = nullptr;
    for (QWidget* row : backups->findChildren<QWidget*>(QStringLiteral("listRow")))
        if (row->findChild<QToolButton*>(QStringLiteral("restoreVersion"))) versionRow = row;
    int during = -1;
    backups->runBusyAction([&]() {
        c().markProjectChanged(false);  // the controller notifies while the action waits
        backups->refresh();
        during = visibleRows(backups);
    });
    EXPECT_EQ(during, rows);
    EXPECT_EQ(visibleRows(backups), rows);
    vantero::testing::settleEvents();
    // The row of the version that stayed is the same widget, updated.
    bool kept = false;
    for (QWidget* row : backups->findChildren<QWidget*>(QStringLiteral("listRow"))) kept = kept || row == versionRow;
    EXPECT_TRUE(kept);
    EXPECT_EQ(backups->findChildren<QWidget*>(QStringLiteral("listRow")).size(), rows);
}

// The restore question shows its whole warning: every wrapped text gets
// the height it needs at the dialog's width.
TEST_F(ScreenLook, TheRestoreQuestionGrowsToItsText) {
    const auto file = model->createManualBackup("manuell");
    bool checked = false;
    QTimer::singleShot(20, [&]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_GE(dialog->width(), 600);
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->wordWrap()) continue;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            EXPECT_TRUE(dialog->rect().contains(QRect(label->mapTo(dialog, QPoint(0, 0)), label->size())))
                << label->text().toStdString();
        }
        checked = true;
        dialog->reject();
    });
    const Json verified = {{"projects", 1}, {"products", 12}, {"versions", 3}};
    EXPECT_FALSE(buildRestoreConfirmDialog(screen, file, verified,
                                           QStringLiteral("Musterfirma Solar GmbH & Söhne Photovoltaik")));
    EXPECT_TRUE(checked);
}

TEST_F(ScreenLook, ALongCustomerNameTakesOneElidedLineInTheNavigation) {
    WorkspaceNavigation* nav = screen->navigation();
    const int shortHeight = nav->customerLabel()->height();
    const int firstEntry = nav->entry(0)->y();
    const std::string name = "Familie Müller-Lüdenscheidt und Partner Photovoltaik GmbH & Co. KG, Niederlassung Süd";
    model->setProjectField("meta.customerName", Json(name));
    vantero::testing::settleEvents();
    QLabel* label = nav->customerLabel();
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_FALSE(label->text().contains(QLatin1Char('\n')));
    EXPECT_EQ(label->toolTip(), QString::fromStdString(name));
    EXPECT_EQ(label->height(), shortHeight);
    EXPECT_EQ(nav->entry(0)->y(), firstEntry);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
}

// At 900 px the chips wrap: each one whole and inside the window.
TEST_F(ScreenLook, SectionChipsWrapAt900PixelsWithoutBeingCut) {
    screen->resize(900, 700);
    vantero::testing::settleEvents();
    WorkspaceChips* chips = screen->chips();
    ASSERT_TRUE(chips->isVisible());
    for (int i = 0; i < kSectionCount; ++i) {
        QPushButton* chip = chips->chip(i);
        EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->text().toStdString();
        EXPECT_TRUE(QRect(QPoint(0, 0), chips->size()).contains(chip->geometry())) << chip->text().toStdString();
        EXPECT_LE(inWindow(chip).right(), screen->width()) << chip->text().toStdString();
    }
}

// A snack bar covers neither the page's fields nor the step buttons.
TEST_F(ScreenLook, TheSnackBarCoversNoField) {
    for (int width : {1440, 900}) {
        screen->resize(width, 900);
        vantero::testing::settleEvents();
        showSnackBar(screen, QStringLiteral("Projekt lokal gespeichert."));
        vantero::testing::settleEvents();
        QFrame* bar = currentSnackBar(screen);
        ASSERT_NE(bar, nullptr);
        const QRect barRect = inWindow(bar);
        auto* page = screen->findChild<QScrollArea*>(QStringLiteral("pageArea"));
        EXPECT_FALSE(barRect.intersects(inWindow(page->viewport())))
            << width << " bar y " << barRect.top() << " h " << barRect.height() << " page bottom "
            << inWindow(page->viewport()).bottom();
        for (QPushButton* b : screen->findChildren<QPushButton*>()) {
            if (b->isVisible() && b->parentWidget() && b->parentWidget()->objectName() == QLatin1String("bottomBar")) {
                EXPECT_FALSE(barRect.intersects(inWindow(b))) << b->text().toStdString();
            }
        }
    }
}

// Opening an issue from "Planungsprüfung" shows its hint; closing the hint
// moves nothing under the pointer.
TEST_F(ScreenLook, TheJumpHintMovesNoField) {
    c().project()["system"]["inverterKw"] = 0;
    c().markProjectChanged(false);
    screen->selectWorkspaceSection(7);
    vantero::testing::settleEvents();
    QPushButton* open = nullptr;
    for (QFrame* card : screen->findChildren<QFrame*>(QStringLiteral("issueCard")))
        if (card->property("issueId").toString() == QLatin1String("ac"))
            open = card->findChild<QPushButton*>(QStringLiteral("openIssue"));
    ASSERT_NE(open, nullptr);
    open->click();
    wait(400);  // the scroll to the field has ended
    auto* banner = screen->findChild<QLabel*>(QStringLiteral("jumpBannerText"));
    ASSERT_TRUE(banner->isVisible());
    QWidget* page = screen->pageFrame()->page();
    const QPoint before = page->mapTo(screen, QPoint(0, 0));
    screen->findChild<QPushButton*>(QStringLiteral("closeHint"))->click();
    wait(100);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(page->mapTo(screen, QPoint(0, 0)), before);
}

TEST(QtGermanTexts, MessageBoxButtonsReadGerman) {
    vantero::testing::ensureTestApplication();
    ASSERT_TRUE(loadQtGermanTexts(*qApp));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    // Qt's German texts carry their own shortcut marks ("&Ja").
    auto shown = [&](QMessageBox::StandardButton b) { return box.button(b)->text().remove(QLatin1Char('&')); };
    EXPECT_EQ(shown(QMessageBox::Cancel), QStringLiteral("Abbrechen"));
    EXPECT_EQ(shown(QMessageBox::Yes), QStringLiteral("Ja"));
    EXPECT_EQ(shown(QMessageBox::No), QStringLiteral("Nein"));
}

// On a German desktop Qt's start leaves LC_NUMERIC German: rounding then
// lost its decimals and drawings got decimal commas.
TEST(FileNumbers, StayInCFormUnderAGermanDesktopLocale) {
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed here";
    keepFileNumbersInCForm();
    EXPECT_EQ(roundHalfAwayFromZero(2.25, 1), 2.3);
    std::string svg;
    appendFixedText(svg, 0.0, 2);
    EXPECT_EQ(svg, "0.00");
    std::setlocale(LC_NUMERIC, "C");
}

// A modal dialog dims the window behind it while it is open.
TEST(DialogLook, AModalDialogDimsItsWindowUntilItCloses) {
    vantero::testing::ensureTestApplication();
    installDialogLook(*qApp);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QDialog dialog(&window);
    QWidget* dim = nullptr;
    QRect dimRect;
    QTimer::singleShot(20, [&]() {
        dim = dialogDimLayer(&dialog);
        if (dim) dimRect = dim->geometry();
        dialog.reject();
    });
    dialog.exec();
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dimRect, window.rect());
    EXPECT_EQ(dialogDimLayer(&dialog), nullptr);
}
