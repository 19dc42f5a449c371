/*
 * Checks the feedback the shell gives its user: snack bars, yes/no questions, the logo preview,
 * and saving or picking files. The widget tests act on a real shown window and then look up the
 * resulting widgets by object name. Bar timers are fired by hand through the meta-object system
 * instead of being waited for, so only the short polling for modal dialogs costs real time. An
 * answer to a modal dialog has to be scheduled before the call that opens it, because that call
 * returns only once the dialog is closed. The file tests install a scripted dialog object that
 * lives on the test's stack, and take it out again with a null pointer before it goes out of
 * scope.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "document/format_error.hpp"
#include "fake_workspace.hpp"
#include "modal_dialog_answers.hpp"
#include "scripted_file_dialogs.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/workspace_action.hpp"

using namespace vantero;
using namespace vantero::testing;
using vantero::test::ModalDialogSeen;
using vantero::test::answerNextDialog;

namespace {

// No bar gives an empty string, so a table row can expect "" for "nothing shown" without a
// separate check.
QString snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    if (!bar) return {};
    return bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text();
}

}  // namespace

TEST(ErrorSnackBar, ShowsTheSentenceWithoutTheTypePrefixForSevenSeconds) {
    ensureTestApplication();
    QWidget window;
    window.resize(800, 600);
    window.show();
    showErrorSnackBar(&window, FormatError("Bitte zuerst das aktuelle Projekt berechnen."));
    EXPECT_EQ(snackText(&window), QStringLiteral("Bitte zuerst das aktuelle Projekt berechnen."));
    auto* timer = currentSnackBar(&window)->findChild<QTimer*>(QStringLiteral("snackBarTimer"));
    ASSERT_NE(timer, nullptr);
    // The interval is in milliseconds, so 7000 are the seven seconds of the test's name.
    EXPECT_EQ(timer->interval(), 7000);
    EXPECT_TRUE(timer->isActive());

    // Only the first occurrence goes; a later one inside the sentence stays.
    showErrorSnackBar(&window, std::runtime_error("Speichern fehlgeschlagen: FormatException: a FormatException: b"));
    // The sentence holds "FormatException: " twice. Taking out the first leaves "Speichern
    // fehlgeschlagen: a FormatException: b", which also shows that the prefix is found in the
    // middle of a text and not just at its start.
    EXPECT_EQ(snackText(&window), QStringLiteral("Speichern fehlgeschlagen: a FormatException: b"));
    settleEvents();
    // A second error replaces the bar of the first instead of stacking on it. The count is taken
    // after the events have settled, so that a replaced bar whose deletion is deferred is not
    // counted.
    EXPECT_EQ(window.findChildren<QFrame*>(QStringLiteral("snackBar")).size(), 1);
}

TEST(ErrorSnackBar, ClosedScreenShowsNothing) {
    ensureTestApplication();
    // QPointer turns null when its widget is deleted, so the call below receives a null parent and
    // not a dangling one.
    QPointer<QWidget> gone = new QWidget();
    delete gone.data();
    EXPECT_NO_THROW(showErrorSnackBar(gone.data(), FormatError("x")));
}

TEST(WorkspaceAction, CatchesEveryErrorAndShowsIt) {
    ensureTestApplication();
    QWidget window;
    window.show();
    // The return value tells whether the action ran through: false after a throw, true for the
    // empty action below.
    EXPECT_FALSE(runWorkspaceAction(&window, []() { throw FormatError("Datei ist zu groß."); }));
    EXPECT_EQ(snackText(&window), QStringLiteral("Datei ist zu groß."));
    // An int is no std::exception, so this passes only if the runner also catches types outside
    // that hierarchy.
    EXPECT_FALSE(runWorkspaceAction(&window, []() { throw 42; }));
    EXPECT_TRUE(runWorkspaceAction(&window, []() {}));

    // A late failure after the screen closed is dropped.
    auto* screen = new QWidget();
    // The callback is made while the screen lives and called after its deletion, so it has to
    // notice by itself that the screen is gone. The failure travels as an exception_ptr, the way a
    // late result would hand it over, without a throw at this spot.
    auto done = workspaceActionDone(screen);
    delete screen;
    EXPECT_NO_THROW(done(std::make_exception_ptr(FormatError("spät"))));
}

TEST(WorkspaceAction, AnExportRefusedForOpenFindingsOffersTheJumpToThem) {
    ensureTestApplication();
    struct Case {
        const char* name;
        // A null pointer stands for an export that succeeded, as in the row "done".
        std::exception_ptr error;
        const char* text;    // the snack bar's, "" for none
        const char* action;  // its button's, "" for none
        bool succeeded;
    };
    // The first two rows are both a FormatError and differ only in their sentence, so the jump
    // button must depend on which refusal it is, not on the error's type.
    const Case cases[] = {
        {"open findings", std::make_exception_ptr(FormatError("Fehler in der Planungsprüfung zuerst beheben.")),
         "Fehler in der Planungsprüfung zuerst beheben.", "Zur Planungsprüfung", false},
        {"another refusal", std::make_exception_ptr(FormatError("Dachbelegung zuerst übernehmen.")),
         "Dachbelegung zuerst übernehmen.", "", false},
        {"done", nullptr, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(800, 600);
        window.show();
        std::vector<int> opened;
        bool succeeded = false;
        // exportActionDone only builds the completion callback; the trailing call with c.error
        // runs it at once. Both lambdas write to locals of this loop pass, so each row starts with
        // an empty list and a false flag.
        exportActionDone(&window, [&opened](int section) { opened.push_back(section); },
                         [&succeeded] { succeeded = true; })(c.error);
        EXPECT_EQ(snackText(&window).toStdString(), c.text);
        EXPECT_EQ(succeeded, c.succeeded);
        QFrame* bar = currentSnackBar(&window);
        // On success there is no bar at all, so the button lookup has to allow for null.
        auto* action = bar ? bar->findChild<QPushButton*>(QStringLiteral("snackBarAction")) : nullptr;
        EXPECT_EQ(action ? action->text().toStdString() : std::string(), c.action);
        if (!action) continue;
        action->click();
        // Comparing the whole vector checks the section and also that one click opens it exactly
        // once.
        EXPECT_EQ(opened, std::vector<int>{kPlanningCheckSection});
    }
}

// An offer to undo shows its button only while it can be taken up, looked at
// again after each input and each second; the text stays for its time, and
// an offer that holds is held past it and works.
TEST(UndoSnackBar, TheButtonShowsOnlyWhileTheOfferHoldsAndTheTextStaysForItsTime) {
    ensureTestApplication();
    struct Case {
        const char* name;
        bool lapses;
        // How the offer is looked at again: a key pressed, else the second's look.
        bool byInput;
        bool comesBack;  // the offer can be taken up again (an undo elsewhere went back)
    };
    const Case cases[] = {
        {"nothing since, a key pressed", false, true, false},
        {"nothing since, the second's look", false, false, false},
        {"lapsed, a key pressed", true, true, false},
        {"lapsed, the second's look", true, false, false},
        {"lapsed and possible again", true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QWidget window;
        window.resize(800, 600);
        // The keys go to this field and not to the bar, so the bar has to notice input made
        // elsewhere in the window.
        auto* field = new QLineEdit(&window);
        window.show();
        // The bar asks for this flag through the lambda below, which holds it by reference.
        // Changing it alone does nothing visible; the button follows at the bar's next look.
        bool offered = true;
        int undone = 0;
        showUndoSnackBar(&window, QStringLiteral("„Prüfung“ aufgehoben."), QStringLiteral("Rückgängig"),
                         [&undone] { ++undone; }, [&offered] { return offered; });
        QFrame* bar = currentSnackBar(&window);
        ASSERT_NE(bar, nullptr);
        QPushButton* button = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
        ASSERT_NE(button, nullptr);
        // Changed only after the bar is up with its button, so the row tests an offer that lapses
        // while shown, not one that was never valid.
        offered = !k.lapses;
        if (k.byInput) {
            QTest::keyClick(field, Qt::Key_5);
        } else {
            auto* poll = bar->findChild<QTimer*>(QStringLiteral("undoOfferPoll"));
            ASSERT_NE(poll, nullptr);
            EXPECT_EQ(poll->interval(), kUndoSnackBarRecheckMs);
            // Emits the timer's signal directly, which stands in for the second passing.
            QMetaObject::invokeMethod(poll, "timeout");
        }
        settleEvents();
        // In the last row the flag goes false, key 5 makes the bar look and hide the button, then
        // the flag goes true and key 6 makes it look again and show it.
        if (k.comesBack) {
            offered = true;
            QTest::keyClick(field, Qt::Key_6);
            settleEvents();
        }
        // The same pointer as before: the bar is updated in place, not replaced by a new one.
        ASSERT_EQ(currentSnackBar(&window), bar);
        EXPECT_EQ(snackText(&window), QStringLiteral("„Prüfung“ aufgehoben."));
        const bool holds = !k.lapses || k.comesBack;
        // isHidden tells whether the button itself was hidden, regardless of whether its parents
        // are on screen.
        EXPECT_EQ(button->isHidden(), !holds);
        auto* timer = bar->findChild<QTimer*>(QStringLiteral("snackBarTimer"));
        ASSERT_NE(timer, nullptr);
        // Ends the bar's display time by hand. What follows depends on holds: a lapsed offer goes,
        // a valid one stays.
        QMetaObject::invokeMethod(timer, "timeout");
        settleEvents();
        if (!holds) {
            // Its time is up and it offers nothing: it goes.
            EXPECT_EQ(currentSnackBar(&window), nullptr);
            EXPECT_EQ(undone, 0);
            continue;
        }
        // Held past its time while it can be taken up, and taken up once.
        ASSERT_EQ(currentSnackBar(&window), bar);
        button->click();
        settleEvents();
        EXPECT_EQ(undone, 1);
        EXPECT_EQ(currentSnackBar(&window), nullptr);
    }
}

TEST(ConfirmAction, AnswersByButtonAndCountsEscapeAsNo) {
    ensureTestApplication();
    QWidget window;
    window.show();
    ModalDialogSeen seen;
    // Has to come before confirmAction, which blocks until the dialog is answered.
    answerNextDialog(QStringLiteral("Fortfahren"), &seen);
    EXPECT_TRUE(confirmAction(&window, QStringLiteral("Wirklich?")));
    EXPECT_EQ(seen.title, QStringLiteral("Bitte bestätigen"));
    EXPECT_EQ(seen.message, QStringLiteral("Wirklich?"));
    answerNextDialog(QStringLiteral("Abbrechen"));
    EXPECT_FALSE(confirmAction(&window, QStringLiteral("Wirklich?")));
    answerNextDialog(QString());
    EXPECT_FALSE(confirmAction(&window, QStringLiteral("Wirklich?")));
}

// Presses key in the next modal dialog once it took its focus.
void pressInNextDialog(Qt::Key key, QString* focused) {
    // Polls every 10 ms by scheduling itself again until a modal QDialog is up, then waits 30 ms
    // more for the focus to settle. The timers fire inside the dialog's own event loop, so this is
    // called before the dialog opens. The pointer is copied into the lambdas, so the string behind
    // it must outlive the dialog.
    QTimer::singleShot(10, [=]() {
        if (!qobject_cast<QDialog*>(QApplication::activeModalWidget())) return pressInNextDialog(key, focused);
        QTimer::singleShot(30, [=]() {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeModalWidget();
            // Noted before the key is sent, since the key may close the dialog and take the button
            // with it.
            if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget())) *focused = button->text();
            // Tab only moves the focus, so the button it reached is noted in place of the first
            // one and then pressed with Return to close the dialog.
            if (key == Qt::Key_Tab) {
                QTest::keyClick(target, Qt::Key_Tab);
                target = QApplication::focusWidget();
                if (auto* button = qobject_cast<QPushButton*>(target)) *focused = button->text();
                QTest::keyClick(target, Qt::Key_Return);
                return;
            }
            QTest::keyClick(target, key);
        });
    });
}

// Enter answers yes only where yes loses nothing: a question whose yes
// throws input away or deletes opens on "Abbrechen", so Enter and Esc keep
// everything, and only a key on "Fortfahren" itself answers yes.
TEST(ConfirmAction, EnterAnswersYesOnlyWhereNothingIsLost) {
    ensureTestApplication();
    QWidget window;
    window.show();
    struct Case {
        const char* name;
        bool losesData;
        Qt::Key key;  // Tab: to the next button, then Enter there
        bool answer;
        const char* focused;  // the button with the focus, where it matters
    };
    const Case cases[] = {
        {"harmless, Enter", false, Qt::Key_Return, true, nullptr},
        {"harmless, Esc", false, Qt::Key_Escape, false, nullptr},
        {"loses data, Enter", true, Qt::Key_Return, false, "Abbrechen"},
        {"loses data, keypad Enter", true, Qt::Key_Enter, false, "Abbrechen"},
        {"loses data, Esc", true, Qt::Key_Escape, false, "Abbrechen"},
        {"loses data, Tab to Fortfahren and Enter", true, Qt::Key_Tab, true, "Fortfahren"},
    };
    for (const Case& c : cases) {
        QString focused;
        pressInNextDialog(c.key, &focused);
        const QString question = QStringLiteral("Die Eingaben wurden nicht gespeichert. Verwerfen?");
        // For the Tab row, confirmLoss opens on "Abbrechen", Tab moves to "Fortfahren" and Return
        // there gives true, while a plain Return in the same dialog gives false.
        const bool answer = c.losesData ? confirmLoss(&window, question) : confirmAction(&window, question);
        EXPECT_EQ(answer, c.answer) << c.name;
        if (c.focused) {
            EXPECT_EQ(focused.toStdString(), c.focused) << c.name;
        }
    }
}

TEST(CompanyLogoPreview, SunBrokenOrPicture) {
    ensureTestApplication();
    struct Case {
        Json logo;
        const char* state;
    } cases[] = {
        {Json(""), "sun"},
        {Json(nullptr), "sun"},
        {Json("kein Daten-URI"), "broken"},
        {Json("data:image/png;base64,AAAA"), "broken"},
        {Json("data:image/svg+xml;base64,PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHdpZHRoPSI0IiBoZWlnaHQ9"
              "IjIiPjxyZWN0IHdpZHRoPSI0IiBoZWlnaHQ9IjIiLz48L3N2Zz4="),
         "image"},
    };
    for (const auto& c : cases) {
        // The preview is built without a parent, so the test owns it and deletes it after each
        // row.
        std::unique_ptr<QLabel> preview(buildCompanyLogoPreview(c.logo));
        // The state is read from a dynamic property on the label, so no pixels need comparing.
        EXPECT_EQ(preview->property("logoState").toString(), QString::fromLatin1(c.state)) << writeJson(c.logo);
        // The size is the same for the sun, the broken mark and a picture, so a layout around it
        // does not shift with the logo.
        EXPECT_EQ(preview->size(), QSize(128, 64));
    }
}

TEST(IsNotBlankText, WhiteSpaceOnlyIsBlank) {
    EXPECT_FALSE(isNotBlankText("  \t\n"));
    EXPECT_FALSE(isNotBlankText(""));
    EXPECT_TRUE(isNotBlankText(" a "));
}

TEST(SaveJsonWithDialog, WritesIndentedJsonWithoutTrailingBreakAndCancelWritesNothing) {
    ensureTestApplication();
    test::ScriptedFileDialogs dialogs;
    // Only the address is handed over, so it has to be taken back before dialogs leaves its scope.
    setFileDialogs(&dialogs);
    const QString path = QDir::temp().filePath(QStringLiteral("vantero-save-json-test.json"));
    // Removes a file left by an earlier run, which could otherwise pass for the one written here.
    QFile::remove(path);
    dialogs.answer = path;
    const Json value = Json{{"a", 35.0}, {"b", Json::array({1, "ü"})}};
    QWidget window;
    window.show();
    EXPECT_TRUE(saveJsonWithDialog(&window, QStringLiteral("Vantero-Projekt.json"), value));
    // The snack bar names the file that was written.
    ASSERT_NE(currentSnackBar(&window), nullptr);
    EXPECT_EQ(currentSnackBar(&window)->findChild<QLabel*>(QStringLiteral("snackBarText"))->text(),
              QStringLiteral("Gespeichert: vantero-save-json-test.json"));
    // The suggested name differs from the chosen path, so the snack bar text above proves that the
    // chosen file is named and not the suggestion.
    EXPECT_EQ(dialogs.suggested, QStringLiteral("Vantero-Projekt.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string written = file.readAll().toStdString();
    EXPECT_EQ(written, writeJsonIndented(value));
    // A whole-numbered double keeps its decimal point in the file: 35.0 is not shortened to 35.
    EXPECT_NE(written.find("35.0"), std::string::npos);
    EXPECT_NE(written.back(), '\n');
    file.close();
    QFile::remove(path);
    dialogs.answer.reset();
    // An answer without a value stands for a cancelled dialog. The file was removed just before,
    // so its absence afterwards shows that cancelling wrote nothing.
    EXPECT_FALSE(saveJsonWithDialog(nullptr, QStringLiteral("x.json"), value));
    EXPECT_FALSE(QFile::exists(path));
    setFileDialogs(nullptr);
}

// A write that fails half way keeps the file that was there and leaves no
// part file; the message is German. The file size limit makes the write fail
// even for root.
TEST(SaveBytesWithDialog, AFailedWriteKeepsTheOldFileAndSaysSoInGerman) {
    ensureTestApplication();
    test::ScriptedFileDialogs dialogs;
    setFileDialogs(&dialogs);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Bericht.pdf"));
    {
        // The inner scope closes the old file, which also flushes it, before the save under test
        // replaces it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    // Turns a thrown error into its text. No error gives an empty string, which fails the
    // comparisons below, so a save that wrongly succeeds is noticed too.
    auto sentenceOf = [&](const std::string& bytes) {
        try {
            saveBytesWithDialog(nullptr, QStringLiteral("Bericht.pdf"), bytes, QStringLiteral("application/pdf"));
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // The folder "fehlt" does not exist, so this save fails at the start, while the one below
    // fails in the middle of writing.
    dialogs.answer = folder.filePath(QStringLiteral("fehlt/Bericht.pdf"));
    EXPECT_EQ(sentenceOf("%PDF"), "Datei konnte nicht gespeichert werden: Bericht.pdf");

    dialogs.answer = path;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write return an error instead, so this must come before the limit is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered; with the hard limit untouched, the process may raise it
    // again afterwards. The 65536 bytes written below are well past 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string sentence = sentenceOf(std::string(64 * 1024, 'x'));
    // The limit and the signal handler hold for the whole process, so both are put back before the
    // result is checked and before another test writes a file.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(sentence, "Datei konnte nicht gespeichert werden: Bericht.pdf");
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("alt"));
    // Hidden files are listed as well, so a part file with a leading dot would also be found.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Bericht.pdf")});
    setFileDialogs(nullptr);
}

TEST(PickTextFile, RefusesAFileAboveTheLimit) {
    ensureTestApplication();
    test::ScriptedFileDialogs dialogs;
    setFileDialogs(&dialogs);
    const QString path = QDir::temp().filePath(QStringLiteral("vantero-pick-test.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(11, 'x'));
    file.close();
    dialogs.answer = path;
    // The limit is inclusive: 11 bytes pass with a limit of 11 and are refused with 10.
    EXPECT_EQ(pickTextFile(nullptr, {QStringLiteral("txt")}, 11), std::string(11, 'x'));
    try {
        pickTextFile(nullptr, {QStringLiteral("txt")}, 10);
        // Reached only if the call above did not throw; without it, a missing refusal would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Datei ist zu groß.");
    }
    dialogs.answer.reset();
    // A cancelled choice gives an empty optional, which keeps it apart from an empty file and from
    // the error for a file that is too large.
    EXPECT_FALSE(pickTextFile(nullptr).has_value());
    QFile::remove(path);
    setFileDialogs(nullptr);
}
