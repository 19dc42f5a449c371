/*
 * Tests the backup screen, the startup error page, the theme, the licence list, the icons and the
 * main-thread helpers. The backup tests build the real widget over a FakeWorkspace, find its
 * children by object name, click them and read the outcome from the store, the fake's records or
 * the labels. ensureTestApplication() has to run before a widget is made. settleEvents() belongs
 * between work that finishes through the event loop and the checks on it.
 */
#include <QApplication>
#include <QCheckBox>
#include <QRegularExpression>
#include <QStyle>
#include <thread>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "document/format_error.hpp"
#include "fake_workspace.hpp"
#include "shell/app_theme.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "shell/licence_registry.hpp"
#include "shell/qt_main_thread.hpp"
#include "shell/startup_error_page.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/ui/backup_screen.hpp"

using namespace vantero;
using namespace vantero::testing;

namespace {

// Without a bar the result is an empty string, so a test expecting a message fails on the
// comparison, not on a null pointer.
QString snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    return bar ? bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text() : QString();
}

// The store is opened before the screen is built over the model. Members are destroyed in reverse
// order, so the screen goes before the model it refers to; keep that declaration order.
struct BackupFixture {
    FakeWorkspace model;
    std::unique_ptr<BackupScreen> screen;
    BackupFixture() {
        ensureTestApplication();
        model.store_ = openProjectStore(kInMemoryStorePath);
        screen = std::make_unique<BackupScreen>(model);
        screen->resize(900, 700);
        screen->show();
        settleEvents();
    }
    // Searches anew on each call, so no pointer to the switch is held across a click.
    QCheckBox* autoSwitch() const { return screen->findChild<QCheckBox*>(QStringLiteral("autoBackupSwitch")); }
};

}  // namespace

TEST(BackupScreen, AutomaticBackupSwitchWritesTheSetting) {
    BackupFixture f;
    EXPECT_TRUE(f.autoSwitch()->isChecked());  // unset counts as on
    f.autoSwitch()->click();
    // The setting is stored as the text "false" or "true". A missing key would be an empty
    // optional and match neither, so this also proves that the click wrote it.
    EXPECT_EQ(readSetting(f.model.store_, "autoBackup"), std::optional<std::string>("false"));
    EXPECT_FALSE(f.autoSwitch()->isChecked());
    f.autoSwitch()->click();
    EXPECT_EQ(readSetting(f.model.store_, "autoBackup"), std::optional<std::string>("true"));
    EXPECT_NE(f.screen->findChild<QLabel*>(QStringLiteral("noBackups")), nullptr);
    EXPECT_EQ(f.screen->findChild<QLabel*>(QStringLiteral("backupFolder"))->text(),
              QStringLiteral("Sicherungsordner: /tmp/vantero-support/musterfirma/backups"));
}

TEST(BackupScreen, BackupNowSavesFirstAndAFailedSaveWritesNoBackup) {
    BackupFixture f;
    f.screen->findChild<QPushButton*>(QStringLiteral("backupNow"))->click();
    settleEvents();
    ASSERT_EQ(f.model.manualBackups, std::vector<std::string>{"manuell"});
    // Named by its file; the folder is on the screen already.
    EXPECT_EQ(f.screen->message(), QStringLiteral("Sicherung erstellt: Vantero-test-manuell.sqlite"));
    EXPECT_FALSE(f.screen->busy());

    f.model.saveError = std::make_exception_ptr(FormatError("Projekt ungültig."));
    f.screen->findChild<QPushButton*>(QStringLiteral("backupNow"))->click();
    settleEvents();
    // Still the one backup from the first click: the second click ended at the failed save. A
    // backup made before saving would give 2.
    EXPECT_EQ(f.model.manualBackups.size(), 1u);
    EXPECT_EQ(snackText(f.screen.get()), QStringLiteral("Projekt ungültig."));
    // The failure path has to end the busy state as well, or the screen would stay locked after
    // one error.
    EXPECT_FALSE(f.screen->busy());
}

TEST(BackupScreen, FileRowShowsNameTimeAndSize) {
    ensureTestApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vantero-2024-05-01T10-00-00.000Z-manuell.sqlite"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1536000 bytes read as 1,5 with one decimal whether a megabyte counts as 1000000 bytes
    // (1,536) or 1048576 (about 1,46).
    file.write(QByteArray(1536000, '\0'));
    // Closing flushes the buffered bytes, so the size read from disk below is the full one.
    file.close();
    const QString subtitle = backupFileSubtitle(path.toStdString());
    EXPECT_TRUE(subtitle.endsWith(QStringLiteral(" · 1,5 MB"))) << subtitle.toStdString();
    // German local time, as every time the program shows.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}, \\d\\d:\\d\\d Uhr · "))
                    .match(subtitle)
                    .hasMatch())
        << subtitle.toStdString();

    FakeWorkspace model;
    model.store_ = openProjectStore(kInMemoryStorePath);
    // Set before the screen is built, because the test asks for no refresh afterwards.
    model.backupFiles = {path.toStdString()};
    BackupScreen screen(model);
    settleEvents();
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("noBackups")), nullptr);
    // Several labels can bear the name "rowTitle", so all of them are searched; findChild would
    // return just one.
    bool found = false;
    for (QLabel* label : screen.findChildren<QLabel*>(QStringLiteral("rowTitle")))
        found = found || label->text() == QStringLiteral("Vantero-2024-05-01T10-00-00.000Z-manuell.sqlite");
    EXPECT_TRUE(found);
}

TEST(StartupErrorPage, ShowsTheHeadingAndTheErrorAsSelectableText) {
    ensureTestApplication();
    // The test owns the page, and deleting it deletes its child labels too.
    std::unique_ptr<QWidget> page(buildStartupErrorPage(QStringLiteral("Datenbank gehört zu einem anderen Kundenbetrieb.")));
    auto* text = page->findChild<QLabel*>(QStringLiteral("startupErrorText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Vantero konnte nicht gestartet werden.\nDatenbank gehört zu einem anderen "
                                           "Kundenbetrieb."));
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(AppTheme, NotoSansFromTheAssetsAndLightOnly) {
    ensureTestApplication();
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Sans")));
    const AppTheme theme = buildAppTheme();
    EXPECT_EQ(theme.font.family(), QStringLiteral("Noto Sans"));
    EXPECT_EQ(theme.toolTipDelayMs, 500);
    // Lightness runs from 0 to 255, so a dark window colour fails here.
    EXPECT_GT(theme.palette.color(QPalette::Window).lightness(), 200);
    // From here the running application is asked, not the theme object built above: its font and
    // style must carry the same values.
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Noto Sans"));
    // Qt takes the tooltip delay from the style, so the 500 ms reach the user only through this
    // hint.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

TEST(LicenceRegistry, FiveEntriesReadWhenReached) {
    ensureTestApplication();
    registerLicenceTexts();
    // The second call must add nothing; otherwise the list would hold 10 entries instead of 5.
    registerLicenceTexts();
    const auto& entries = registeredLicences();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].package, QStringLiteral("Noto Sans"));
    EXPECT_EQ(entries[1].package, QStringLiteral("Roboto"));
    EXPECT_EQ(entries[2].package, QStringLiteral("Breeze Icons"));
    EXPECT_EQ(entries[3].package, QStringLiteral("demandlib"));
    EXPECT_EQ(entries[4].package, QStringLiteral("Vantero · Datengrundlagen"));
    // The icons' licence: their Debian copyright and the LGPL it names.
    const QString breeze = entries[2].text();
    EXPECT_TRUE(breeze.contains(QLatin1String("LGPL-3")));
    EXPECT_TRUE(breeze.contains(QLatin1String("GNU LESSER GENERAL PUBLIC LICENSE")));
    EXPECT_FALSE(entries[3].text().isEmpty());
    EXPECT_FALSE(entries[4].text().isEmpty());
}

// Every icon the program names was copied from the icon theme at build time.
TEST(AppIcons, EveryIconIsInTheAssets) {
    ensureTestApplication();
    // Covers every icon only while the enum values run without gaps from 0 and KindBalcony is the
    // last. An icon appended after it needs this bound moved.
    for (int i = 0; i <= static_cast<int>(AppIcon::KindBalcony); ++i) {
        const auto icon = static_cast<AppIcon>(i);
        const QString file = QString::fromStdString(assetsDirectory()) + QStringLiteral("/icons/") + appIconFileName(icon);
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        const QImage image = appIconPixmap(icon, 22).toImage();
        // One pixel that is not fully transparent is enough. This catches a file that exists but
        // renders to an empty picture, which the check on the path cannot see.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << file.toStdString();
    }
    // "Projekt" and "Dachplaner" are told apart.
    EXPECT_NE(appIconFileName(AppIcon::SectionProject), appIconFileName(AppIcon::SectionRoof));
}

TEST(QtMainThread, PostedWorkRunsQueuedAndTimersFireOnceUnlessCancelled) {
    ensureTestApplication();
    // Lives in the test's thread, and Qt delivers queued calls in the thread of their receiver.
    QObject receiver;
    QtMainThreadDispatcher dispatcher(&receiver);
    int ran = 0;
    std::thread worker([&]() { dispatcher.post([&]() { ++ran; }); });
    // After the join the post has surely been made, so 0 below means queued and not merely late.
    // It also keeps the read of the counter from racing with the worker.
    worker.join();
    EXPECT_EQ(ran, 0);  // queued, not run on the worker
    settleEvents();
    EXPECT_EQ(ran, 1);

    QtScheduler scheduler(&receiver);
    int fired = 0;
    scheduler.startOneShot(std::chrono::milliseconds(0), [&]() { ++fired; });
    // Adds 10 so that the sum tells the faults apart: 11 means the cancelled timer fired, 2 that
    // the first one fired twice.
    const auto cancelled = scheduler.startOneShot(std::chrono::milliseconds(0), [&]() { fired += 10; });
    scheduler.cancelTimer(cancelled);
    // Cancelling a timer that is already cancelled must do no harm, neither to the other timer nor
    // to the count of pending ones.
    scheduler.cancelTimer(cancelled);
    settleEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}
