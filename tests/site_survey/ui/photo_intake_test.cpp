// Photo, document, voice note and office query flows against a real store
// thread, with scripted pickers and choice dialogs.
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>

#include "document/format_error.hpp"
#include "document/image_fixture.hpp"
#include "shell/feedback.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "site_survey/survey_fixtures.hpp"
#include "site_survey/survey_media.hpp"
#include "site_survey/ui/photo_intake.hpp"
#include "site_survey/ui/survey_fields_dialog.hpp"
#include "site_survey/ui/survey_screen_action.hpp"
#include "site_survey/ui/survey_walkthrough_state.hpp"
#include "workspace/temp_dir.hpp"

#include "survey_ui_application.hpp"

namespace vantero {
namespace {

// Runs the intake flows for photos, documents, voice notes and office queries from the first
// question to the stored survey document. The fixture replaces the file picker and the media
// dialogs with scripted ones and keeps a real store worker on a temporary directory. A flow goes
// through run, which pumps the dispatcher by hand until the runner is idle and hands back the
// failure text. After that the tests compare the stored document, the questions asked and how
// often the picker opened. Answers have to be scripted before run is called, because the flow asks
// for them while it is under way.
struct ScriptedMediaDialogs final : SurveyMediaDialogs {
    std::vector<std::optional<std::size_t>> choices;
    std::vector<QString> asked;
    std::optional<std::string> recording;
    // Answers are used up from the front, one per question. An empty list counts as a cancelled
    // dialog, so a question the test did not expect ends the flow instead of blocking it.
    std::optional<std::size_t> chooseOption(QWidget*, const QString& title, const QStringList& options) override {
        asked.push_back(title + ": " + options.join(", "));
        if (choices.empty()) return std::nullopt;
        auto answer = choices.front();
        choices.erase(choices.begin());
        return answer;
    }
    std::optional<std::string> recordVoiceNote(QWidget*) override { return recording; }
};

// Stands in for the file picker. whileOpen runs after the call is counted and before the answer is
// returned, so a test can look at the state the survey has while the picker is open.
struct CountingFileDialogs final : FileDialogs {
    std::optional<QString> answer;
    int opened = 0;
    QString label;
    std::function<void()> whileOpen;
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(QWidget*, const QString& typeLabel, const QStringList&) override {
        ++opened;
        label = typeLabel;
        if (whileOpen) whileOpen();
        return answer;
    }
    std::optional<QString> pickFolder(QWidget*, const QString&) override { return std::nullopt; }
};

class PhotoIntake : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureSurveyUiApplication();
        // Installs a pointer to a fixture member in a program-wide setting; TearDown resets it
        // before that member is destroyed.
        setFileDialogs(&files);
        page->screen = screen.get();
        page->dialogs = &dialogs;
    }
    void TearDown() override { setFileDialogs(nullptr); }

    QString writeFile(const std::string& name, const std::string& bytes) {
        const auto path = dir.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path.string());
    }
    // Runs the flow through the runner; the snack text of a failure, or "".
    std::string run(const std::function<void(SurveyDone)>& flow) {
        // A new runner for each call starts out idle, so the busy flag of an earlier flow cannot
        // make runSurveyAction refuse this one.
        std::string failure;
        auto runner = std::make_shared<SurveyActionRunner>();
        runner->showFailure = [&](const std::string& text) { failure = text; };
        EXPECT_TRUE(runSurveyAction(runner, flow));
        // The flow finishes through the dispatcher, so nothing moves on unless it is pumped here.
        // The runPending that follows handles what is still queued once busy has been cleared.
        EXPECT_TRUE(dispatcher->runUntil([&] { return !runner->busy; }));
        dispatcher->runPending();
        return failure;
    }
    std::string addRoof() {
        std::string id;
        // The id arrives through the callback, and an empty id means that it has not come yet. The
        // lambda writes to a local, so the wait has to end before this method returns.
        addRoofSheet(page->session, [&](std::string roofId, std::exception_ptr) { id = roofId; });
        EXPECT_TRUE(dispatcher->runUntil([&] { return !id.empty(); }));
        return id;
    }
    // Reads the stored version, not the session's working document. Tests that expect no change at
    // all compare session.document() and pendingSaves() instead.
    const Json& stored() { return page->session.stored().document; }

    // Members are built in this order and destroyed in reverse: the worker takes the dispatcher
    // and the directory's path, and the session inside page takes the worker. Moving one of them
    // up would hand over something not yet built.
    test::TempDir dir;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::shared_ptr<SurveyStoreWorker> worker =
        std::make_shared<SurveyStoreWorker>(dispatcher, surveyStoreKey("demo"), dir.path());
    std::unique_ptr<QWidget> screen = std::make_unique<QWidget>();
    std::shared_ptr<SurveyWalkthroughState> page = std::make_shared<SurveyWalkthroughState>(
        SurveySession(worker, survey_test::smallTemplate(), StoredSurvey{survey_test::newSurvey()}), "media");
    ScriptedMediaDialogs dialogs;
    CountingFileDialogs files;
};

TEST_F(PhotoIntake, MediaPageMotifOfTheRoofAsksForTheSheet) {
    const std::string roof = addRoof();
    files.answer = writeFile("IMG_7.webp", testing::makeJpeg(6, 4));
    // Option 1 of the three motifs is "Dachfläche", and option 0 is the one sheet that addRoof
    // made. The second question comes up only because the motif belongs to a roof.
    dialogs.choices = {1, 0};
    // Stored while the picker is open: the chosen values wait in pendingCapture.
    Json capture;
    // Takes a copy, since the finished flow removes pendingCapture from the document again.
    files.whileOpen = [&] { capture = stored()["pendingCapture"]; };
    EXPECT_EQ(run([&](SurveyDone finish) { addSurveyPhoto(page, false, finish); }), "");
    EXPECT_EQ(dialogs.asked, (std::vector<QString>{"Welches Motiv wird aufgenommen?: Ansicht, Dachfläche, Detail",
                                                   "Zu welchem Dachblatt gehört das Foto?: Dachblatt 1"}));
    ASSERT_EQ(stored()["media"].size(), 1u);
    const Json& record = stored()["media"][0];
    EXPECT_EQ(record["section"], "roof");
    EXPECT_EQ(record["roofId"], roof);
    EXPECT_EQ(record["motif"], "dach");
    EXPECT_EQ(record["mime"], "image/jpeg");  // the content decides over ".webp"
    EXPECT_EQ(record["name"], "IMG_7.webp");
    EXPECT_FALSE(stored().contains("pendingCapture"));
    EXPECT_EQ(capture, Json::object({{"section", "roof"}, {"roofId", roof}, {"motif", "dach"}}));
}

TEST_F(PhotoIntake, MotifChoiceCanBeCancelled) {
    // The program's own choice dialog, dismissed by its button or by Esc.
    page->dialogs = &qtSurveyMediaDialogs();
    // Both ways out are checked against the same expectations: no failure text, no picker, an
    // unchanged document and no save.
    const std::function<void(QDialog*)> dismissals[] = {
        [](QDialog* dialog) {
            auto* cancel = dialog->findChild<QPushButton*>("cancel");
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), "Abbrechen");
            cancel->click();
        },
        [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
    };
    const Json before = page->session.document();
    for (const auto& dismiss : dismissals) {
        QString title;
        // Queued before the flow starts, because the modal dialog blocks run. The timer fires
        // inside the dialog's own event loop, where the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            dismiss(dialog);
            // A dialog still open here would block the test for good.
            if (dialog->isVisible()) dialog->done(QDialog::Rejected);
        });
        EXPECT_EQ(run([&](SurveyDone finish) { addSurveyPhoto(page, false, finish); }), "");
        EXPECT_EQ(title, "Welches Motiv wird aufgenommen?");
        EXPECT_EQ(files.opened, 0);
        EXPECT_EQ(page->session.document(), before);
        EXPECT_EQ(page->session.pendingSaves(), 0);
    }
}

TEST_F(PhotoIntake, RoofPhotoWithoutSheetFailsBeforeThePickerOpens) {
    // The page is the roof page, but no sheet has been added or selected, so the flow has no roof
    // to attach the photo to.
    page->pageId = "roof";
    dialogs.choices = {0};
    EXPECT_EQ(run([&](SurveyDone finish) { addSurveyPhoto(page, true, finish); }),
              "Zuerst ein Dachblatt anlegen und auswählen.");
    // The user must not pick a file that would then be refused, so the missing sheet is reported
    // before the picker opens and before pendingCapture is written.
    EXPECT_EQ(files.opened, 0);
    EXPECT_FALSE(page->session.document().contains("pendingCapture"));
    EXPECT_EQ(page->session.pendingSaves(), 0);
}

TEST_F(PhotoIntake, CancelledOrRefusedPickLeavesNoPendingCaptureStored) {
    page->pageId = "closing";  // no motif here: no dialog
    // One row per way a pick can come to nothing: no file, one byte too many, wrong content. The
    // oversized file consists of 0xFF bytes and is no photo either, yet the size message is
    // expected, so the size is judged first.
    struct Case {
        const char* name;
        std::optional<std::string> file;
        const char* failure;
    } cases[] = {
        {"cancelled", std::nullopt, ""},
        {"one byte over", std::string(kMaxSurveyOriginalBytes + 1, '\xFF'),
         "Ein Foto darf höchstens 20 MB groß sein."},
        {"no photo", std::string("GIF89a-------"), "Bitte ein JPEG-, PNG-, WebP- oder HEIC-Foto verwenden."},
    };
    for (const Case& c : cases) {
        files.answer = c.file ? std::optional<QString>(writeFile("f.gif", *c.file)) : std::nullopt;
        EXPECT_EQ(run([&](SurveyDone finish) { addSurveyPhoto(page, false, finish); }), c.failure) << c.name;
        EXPECT_TRUE(dialogs.asked.empty());
        EXPECT_FALSE(stored().contains("pendingCapture")) << c.name;
        EXPECT_TRUE(stored()["media"].empty()) << c.name;
    }
    // Exactly 20 MB is taken.
    files.answer = writeFile("Foto.jpg", std::string("\xFF\xD8\xFF", 3) + std::string(kMaxSurveyOriginalBytes - 3, 'x'));
    // The three JPEG start bytes plus the limit minus 3 filler bytes make exactly the limit. The
    // filler is not a decodable image, so the start of the file is enough for it to be taken.
    EXPECT_EQ(run([&](SurveyDone finish) { addSurveyPhoto(page, false, finish); }), "");
    ASSERT_EQ(stored()["media"].size(), 1u);
    EXPECT_EQ(stored()["media"][0]["section"], "closing");
    EXPECT_EQ(stored()["media"][0]["motif"], "");
}

TEST_F(PhotoIntake, DocumentsAndVoiceNotes) {
    files.answer = writeFile("Plan.pdf", "%PDF-1.4 x");
    EXPECT_EQ(run([&](SurveyDone finish) { addSurveyDocument(page, finish); }), "");
    EXPECT_EQ(files.label, "Unterlagen");
    files.answer = writeFile("Gross.pdf", std::string(kMaxSurveyOriginalBytes + 1, 'p'));
    // One byte over the limit is refused and must leave no record, which is why the count below is
    // 3 and not 4.
    EXPECT_EQ(run([&](SurveyDone finish) { addSurveyDocument(page, finish); }),
              "Unterlage größer als 20 MB.");
    const std::string roof = addRoof();
    page->pageId = "roof";
    page->selectedRoofId = roof;
    dialogs.recording = std::string("RIFF....");
    EXPECT_EQ(run([&](SurveyDone finish) { addVoiceNote(page, finish); }), "");
    // selectedRoofId stays set on purpose: a note taken on the start page must still get an empty
    // roofId.
    page->pageId = "start";
    EXPECT_EQ(run([&](SurveyDone finish) { addVoiceNote(page, finish); }), "");
    const Json& media = stored()["media"];
    ASSERT_EQ(media.size(), 3u);
    EXPECT_EQ(media[0]["mime"], "application/pdf");
    EXPECT_EQ(media[0]["section"], "media");
    EXPECT_EQ(media[0]["name"], "Plan.pdf");
    EXPECT_EQ(media[1]["mime"], "audio/wav");
    EXPECT_EQ(media[1]["roofId"], roof);
    EXPECT_EQ(media[2]["roofId"], "");
    EXPECT_EQ(media[2]["section"], "start");
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the rest of the name open.
    EXPECT_EQ(media[2]["name"].get<std::string>().rfind("Sprachnotiz-", 0), 0u);
}

// Answers the next modal fields dialog.
void answerFieldsDialog(const QString& text, const QString& author, QString* authorShown) {
    // Captures by copy because the timer fires after this function has returned. authorShown is
    // copied as a pointer, so the caller's string has to live until the dialog has been answered.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<SurveyFieldsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        *authorShown = dialog->field("author")->toPlainText();
        dialog->field("text")->setPlainText(text);
        dialog->field("author")->setPlainText(author);
        dialog->findChild<QPushButton*>("accept")->click();
    });
}

TEST_F(PhotoIntake, OfficeQueriesRememberTheAuthorAndSkipBlankQuestions) {
    QString shown;
    // A question of blanks alone is dropped along with its author: the next dialog still shows an
    // empty name, although "KM" was entered here.
    answerFieldsDialog("   ", "KM", &shown);
    EXPECT_EQ(run([&](SurveyDone finish) { addOfficeQuery(page, "p01_projekt", "Projekt", finish); }), "");
    EXPECT_TRUE(page->session.document()["team"]["officeNotes"].empty());
    EXPECT_EQ(page->session.pendingSaves(), 0);
    answerFieldsDialog("Wer hat den Schlüssel?", "KM", &shown);
    run([&](SurveyDone finish) { addOfficeQuery(page, "p01_projekt", "Projekt", finish); });
    EXPECT_EQ(shown, "");
    // The name shown comes from the previous question; the padded " KM " typed now plays no part
    // in the check on shown.
    answerFieldsDialog("Zweite Frage", " KM ", &shown);
    run([&](SurveyDone finish) { addOfficeQuery(page, "start", "Start", finish); });
    EXPECT_EQ(shown, "KM");
    const Json& notes = stored()["team"]["officeNotes"];
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]["field"], "p01_projekt");
    EXPECT_EQ(notes[0]["author"], "KM");
    EXPECT_EQ(notes[1]["roofId"], "");
}

TEST_F(PhotoIntake, ScreenRunnerShowsTheFullTextInTheSnackBar) {
    screen->resize(600, 400);
    screen->show();
    auto runner = newSurveyActionRunner(screen.get(), [] {});
    // The flow throws at once and never calls its done callback, so the runner itself has to catch
    // the error, show its text and clear busy.
    runSurveyScreenAction(runner, [](SurveyDone) { throw FormatError("M"); });
    QFrame* snack = currentSnackBar(screen.get());
    ASSERT_NE(snack, nullptr);
    bool found = false;
    for (QLabel* label : snack->findChildren<QLabel*>()) found = found || label->text() == "M";
    EXPECT_TRUE(found);
    EXPECT_FALSE(runner->busy);
}

}  // namespace
}  // namespace vantero
