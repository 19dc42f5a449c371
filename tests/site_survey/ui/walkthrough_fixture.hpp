/*
 * Builds a SurveyWalkthroughScreen around a real SurveyStoreWorker and SurveySession, while
 * dialogs, file pickers, the PDF builder and the adopt step give scripted answers. A test calls
 * open() first, which saves a document through the worker, creates the session from the result and
 * shows the screen. The helpers then act on its widgets, and settle() drives the ManualDispatcher
 * and the Qt event loop until saves, screen work and thumbnails are finished. Session, screen and
 * the recorded outcomes are fixture members, so each test starts with its own temporary store.
 */
#pragma once
// The walkthrough screen over a real store thread with scripted dialogs and
// file pickers, for the tests that drive it through its own widgets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "document/image_fixture.hpp"
#include "shell/app_theme.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/input_guard.hpp"
#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_transfer.hpp"
#include "site_survey/ui/completion_check_card.hpp"
#include "site_survey/ui/photos_and_notes_section.hpp"
#include "site_survey/ui/survey_fields_dialog.hpp"
#include "site_survey/ui/survey_media_preview.hpp"
#include "site_survey/ui/survey_question_field.hpp"
#include "site_survey/ui/survey_walkthrough_screen.hpp"
#include "workspace/temp_dir.hpp"

#include "support/wheel_over.hpp"
#include "survey_ui_application.hpp"

namespace vantero {
namespace {

// Pages start (p01), usage (p02, not shown), roof (p03), media (p04),
// closing (p05).
SurveyTemplate walkthroughTemplate() {
    // Keys in fieldOptions join the section's position in this list with the field id: roof stands
    // third, so its field flaeche is p03_flaeche. Adding or moving a section in front of it
    // therefore means renaming these keys, and photoMotifs refers to sections by id instead.
    return surveyTemplateFromText(R"({
      "version": "test-w",
      "sections": [
        {"id": "start", "title": "Objekt", "intro": "Angaben zum Objekt.", "blocks": [
          {"kind": "fields_row", "args": [[["projekt", "Projekt"], ["zaehler", "Zählerstand"]]]},
          {"kind": "checks", "args": [[["zugang", "Zugang geklärt"]]]},
          {"kind": "choice", "args": ["art", "Gebäudeart", ["EFH", "MFH"]]},
          {"kind": "box", "args": ["notiz", "Notiz"]},
          {"kind": "callout", "args": ["Sicherheit", "Nur begehbare Flächen betreten."]}]},
        {"id": "usage", "title": "Nutzung", "intro": "u", "blocks": []},
        {"id": "roof", "title": "Dach", "intro": "Ein Blatt je Dachfläche.", "repeatable": true, "blocks": [
          {"kind": "fields_row", "args": [[["flaeche", "Fläche"], ["neigung", "Neigung"]]]}]},
        {"id": "media", "title": "Fotos", "intro": "Alle Dateien.", "blocks": []},
        {"id": "closing", "title": "Abschluss", "intro": "Zum Schluss.", "blocks": []}
      ],
      "fieldOptions": {
        "p01_projekt": {"required": true},
        "p01_zaehler": {"input": "number", "min": 0, "max": 999999, "unit": "kWh"},
        "p01_zugang": {"required": true},
        "p03_flaeche": {"required": true}
      },
      "photoMotifs": [
        {"id": "ansicht", "label": "Ansicht", "section": "start", "required": true},
        {"id": "dach", "label": "Dachfläche", "section": "roof", "required": true}
      ],
      "statuses": {"recorded": "Erfasst", "open": "Offen", "inaccessible": "Nicht zugänglich", "notApplicable": "Entfällt"},
      "evidence": {"measured": "Gemessen", "observed": "Gesehen", "unknown": "Unbekannt"},
      "references": []
    })");
}

struct ScriptedDialogs final : SurveyMediaDialogs {
    // Answers for chooseOption, used up from the front, one per call. An entry of nullopt answers
    // one call with no choice, and an exhausted list gives the same answer, so a test queues as
    // many entries as it expects questions.
    std::vector<std::optional<std::size_t>> choices;
    std::optional<std::string> dictated;
    std::optional<std::size_t> chooseOption(QWidget*, const QString&, const QStringList&) override {
        if (choices.empty()) return std::nullopt;
        auto answer = choices.front();
        choices.erase(choices.begin());
        return answer;
    }
    std::optional<std::string> recordVoiceNote(QWidget*) override { return std::nullopt; }
    std::optional<std::string> dictate(QWidget*) override { return dictated; }
};

// The test sets open and save before the action that asks for a file; left unset, both come back
// as nullopt. The name and MIME type of the latest save request are kept in suggested and mimeType
// for checking.
struct Files final : FileDialogs {
    std::optional<QString> open;
    std::optional<QString> save;
    QString suggested;
    QString mimeType;
    std::optional<QString> saveFile(QWidget*, const QString& name, const QString& mime) override {
        suggested = name;
        mimeType = mime;
        return save;
    }
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override { return open; }
    std::optional<QString> pickFolder(QWidget*, const QString&) override { return std::nullopt; }
};

[[maybe_unused]] std::string walkthroughSnack(QWidget* screen) {
    QFrame* snack = currentSnackBar(screen);
    // No snack bar and a snack bar with only empty labels both give "", so an empty result does
    // not tell the two apart.
    if (!snack) return "";
    for (QLabel* label : snack->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) return label->text().toStdString();
    }
    return "";
}

// Runs the next modal dialog's script once it is open.
template <class Dialog>
void whenWalkthroughModal(std::function<void(Dialog*)> script) {
    // The zero timer fires only when an event loop runs, which for a modal dialog is the nested
    // loop of its exec(). Call this before the click that opens the dialog, because that click
    // does not return until the dialog closes.
    QTimer::singleShot(0, [script] {
        // The cast gives null both when no modal widget is open and when it is of another type;
        // the assertion then leaves just this lambda and the script is skipped.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        script(dialog);
    });
}

class Walkthrough : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureSurveyUiApplication();
        setFileDialogs(&files);
    }
    void TearDown() override {
        // The screen goes first because dialogs is declared after it and would otherwise be
        // destroyed while the screen still holds its address. The global file dialog pointer is
        // cleared before files ends with the fixture.
        screen.reset();
        setFileDialogs(nullptr);
    }

    // Stores the survey, then opens the screen on it.
    // realPdf: the program's own survey PDF instead of the counting stand-in.
    void open(Json document = newSurveyDocument("test-w"), bool realPdf = false) {
        StoredSurvey stored{document};
        bool done = false;
        // The record returned by the save replaces the local one, so the session starts from what
        // the store handed back and not from the raw input document.
        runOnSurveyStore<StoredSurvey>(
            *worker, [stored](SurveyStore& store) { return saveSurvey(store, stored); },
            [&](StoredSurvey result, std::exception_ptr error) {
                ASSERT_FALSE(error);
                stored = std::move(result);
                done = true;
            });
        ASSERT_TRUE(dispatcher->runUntil([&] { return done; }));
        session = std::make_unique<SurveySession>(worker, walkthroughTemplate(), stored);
        SurveyWalkthroughOperations operations;
        // Answers within the call, with a null exception pointer for success. With realPdf this
        // function is removed below, so pdfBuilds stays 0 in those tests.
        operations.buildPdf = [this](SurveySession&, std::function<void(std::string, std::exception_ptr)> d) {
            ++pdfBuilds;
            d("%PDF-1.7 survey", nullptr);
        };
        if (realPdf) operations.buildPdf = nullptr;
        // Keeps what the screen hands over for adoption and reports success at once, so a test can
        // compare adopted and adoptedFiles afterwards.
        operations.adopt = [this](QWidget*, const Json& survey, const SurveyFiles& f, SurveyDone d) {
            adopted = survey;
            adoptedFiles = f;
            d(nullptr);
        };
        screen = std::make_unique<SurveyWalkthroughScreen>(*session, operations, &dialogs);
        // The program's look, for the grabs.
        const AppTheme theme = buildAppTheme();
        screen->setPalette(theme.palette);
        screen->setStyleSheet(theme.styleSheet);
        screen->resize(1440, 900);
        screen->show();
    }
    void settle() {
        // All four conditions must hold together, since a finished save or thumbnail can queue
        // further work on the dispatcher.
        EXPECT_TRUE(dispatcher->runUntil([&] {
            return session->pendingSaves() == 0 && !screen->state()->busy() && !screen->thumbnails().loading() &&
                   dispatcher->queued() == 0;
        }));
        dispatcher->runPending();
        // Widgets added to a shown page show through the event loop.
        QCoreApplication::processEvents();
        // processEvents() does not carry out deleteLater() requests made outside a running event
        // loop, so they are delivered explicitly. Otherwise replaced widgets would still turn up
        // in findChildren(), for example in cards().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const Json& stored() { return session->stored().document; }
    // Key by key, umlauts too (QTest::keyClicks takes ASCII only).
    void type(QWidget* input, const QString& text) {
        input->setFocus();
        for (const QChar c : text) {
            // The key code is 0 and the character travels in the event's text, which is what Qt's
            // line and text edits insert.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(input, &press);
        }
    }
    void goTo(const std::string& id) {
        // The loop does not stop at a match: if several pages share the id, the last one ends up
        // shown. An unknown id leaves the page as it is and only settles.
        for (std::size_t k = 0; k < screen->pages().size(); ++k) {
            if (screen->pages()[k]["id"] == id) screen->goToSection(k);
        }
        settle();
    }
    // Clicks the real chip and returns the id of the last entry in roofs, relying on new sheets
    // being appended. The count check catches a click that added none or more than one.
    std::string addSheet() {
        const std::size_t before = session->document()["roofs"].size();
        screen->addRoofChip()->click();
        settle();
        EXPECT_EQ(session->document()["roofs"].size(), before + 1);
        return session->document()["roofs"].back()["id"].get<std::string>();
    }
    QString writeFile(const std::string& name, const std::string& bytes) {
        const auto path = dir.path() / name;
        // The temporary stream closes at the end of this statement, so the file is complete on
        // return. Binary mode keeps line feed bytes unchanged on Windows.
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path.string());
    }
    std::vector<QFrame*> cards() {
        std::vector<QFrame*> out;
        if (!screen->photosSection()) return out;
        // The widgets belong to the section; fetch them again after settle(), which may delete
        // replaced ones.
        for (QFrame* f : screen->photosSection()->findChildren<QFrame*>("mediaCard")) out.push_back(f);
        return out;
    }
    QPushButton* sectionButton(const char* name) {
        return screen->photosSection() ? screen->photosSection()->findChild<QPushButton*>(name) : nullptr;
    }
    // The stored record of a conflicting write from elsewhere.
    void conflictFromAnotherWindow() {
        StoredSurvey other = session->stored();
        bool done = false;
        // Writes straight through the store and drops the returned record, so the session is not
        // told and keeps its older one. The 0 only satisfies the int result type.
        runOnSurveyStore<int>(
            *worker, [other](SurveyStore& store) { saveSurvey(store, other); return 0; },
            [&](int, std::exception_ptr) { done = true; });
        ASSERT_TRUE(dispatcher->runUntil([&] { return done; }));
    }

    // Declared first so that it is destroyed last, after the worker whose store lies in this
    // directory. The dispatcher likewise precedes the worker, whose initializer uses it, and the
    // session precedes the screen that refers to it.
    test::TempDir dir;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::shared_ptr<SurveyStoreWorker> worker =
        std::make_shared<SurveyStoreWorker>(dispatcher, surveyStoreKey("demo"), dir.path());
    std::unique_ptr<SurveySession> session;
    std::unique_ptr<SurveyWalkthroughScreen> screen;
    ScriptedDialogs dialogs;
    Files files;
    int pdfBuilds = 0;
    Json adopted;
    SurveyFiles adoptedFiles;
};

}  // namespace
}  // namespace vantero
