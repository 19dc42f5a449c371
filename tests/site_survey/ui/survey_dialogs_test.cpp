// The fields dialog, the recorder and the dictation dialog, offscreen with
// fakes for the platform layers.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <iostream>

#include "document/german_number.hpp"
#include "site_survey/ui/dictation_dialog.hpp"
#include "site_survey/ui/survey_fields_dialog.hpp"
#include "site_survey/ui/voice_note_dialog.hpp"

#include "survey_ui_application.hpp"

namespace vantero {
namespace {

// Exercises the survey's modal dialogs one at a time: fields, voice recorder, player and
// dictation. Fakes for recorder, player and speech call back at once or when the test says so, and
// a manual scheduler replaces the clock, so no test waits for real time or sound. Tests click the
// dialog's own buttons and then read its labels, its visibility and its result. Two tests use the
// platform's own recorder and speech recogniser instead and check that they answer without an
// event loop running. The fakes report through pointers to locals of the test, which therefore
// have to be declared before the dialog.
class SurveyDialogs : public ::testing::Test {
protected:
    void SetUp() override { test::ensureSurveyUiApplication(); }
};

// Looks a button up by object name among all descendants. findChild returns null for an unknown
// name, and the callers click without checking, so names have to match the dialogs.
QPushButton* button(QWidget* parent, const char* name) { return parent->findChild<QPushButton*>(name); }

TEST_F(SurveyDialogs, FieldsDialogLimitsSingleAndSeveral) {
    // No limits are passed to the dialog, so these are its defaults: 4000 characters for a single
    // field and 2000 when there are several.
    struct Case {
        const char* name;
        SurveyFieldLabels labels;
        std::string key;
        std::size_t limit;
    } cases[] = {
        {"one field", {{"text", "Text"}}, "text", 4000},
        {"three fields", {{"a", "A"}, {"b", "B"}, {"c", "C"}}, "b", 2000},
    };
    for (const Case& c : cases) {
        // Tests both sides of the limit: 4000 closes the dialog and 4001 keeps it open, and
        // likewise 2000 and 2001.
        for (std::size_t length : {c.limit, c.limit + 1}) {
            SurveyFieldsDialog dialog(nullptr, "Titel", c.labels, Json::object(), {});
            dialog.show();
            dialog.field(c.key)->setPlainText(QString(static_cast<qsizetype>(length), QChar('x')));
            button(&dialog, "accept")->click();
            const bool refused = length > c.limit;
            EXPECT_EQ(dialog.isVisible(), refused) << c.name << " " << length;
            EXPECT_EQ(dialog.fieldError(c.key)->isVisible(), refused) << c.name;
            if (refused) {
                EXPECT_EQ(dialog.fieldError(c.key)->text().toStdString(),
                          "Höchstens " + formatGermanNumber(static_cast<double>(c.limit)) + " Zeichen.");
            } else {
                // size() counts bytes, which equals the number of characters here because the text
                // is plain x.
                EXPECT_EQ(dialog.result().at(c.key).size(), length);
                EXPECT_EQ(dialog.result().size(), c.labels.size()) << "untouched fields are returned too";
            }
        }
    }
}

TEST_F(SurveyDialogs, FieldsDialogLongInitialValueBlocksUntilShortened) {
    SurveyFieldsDialog dialog(nullptr, "Bürorückfrage · Dach", {{"text", "Rückfrage"}, {"author", "Name"}},
                              Json::object({{"author", std::string(201, 'a')}, {"text", 42}}),
                              {{"text", 4000}, {"author", 200}});
    dialog.show();
    EXPECT_EQ(dialog.field("text")->toPlainText(), "42");
    button(&dialog, "accept")->click();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.fieldError("author")->text(), "Höchstens 200 Zeichen.");
    dialog.grab().toImage().save("/tmp/survey_fields_dialog.png");
    // Editing alone has to clear the error, before accept is pressed again. The blanks and the
    // line break around AB are trimmed in the result.
    dialog.field("author")->setPlainText("  AB \n");
    EXPECT_FALSE(dialog.fieldError("author")->isVisible());
    button(&dialog, "accept")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result().at("author"), "AB");
    EXPECT_EQ(dialog.result().at("text"), "42");
}

// Answers within the calls themselves, so a click on the record button has taken full effect when
// it returns. The destructor sets the flag, which shows when the dialog lets go of the recorder.
struct FakeRecorder final : AudioRecorder {
    std::exception_ptr startError;
    bool* released;
    explicit FakeRecorder(bool* r) : released(r) {}
    ~FakeRecorder() override { *released = true; }
    void requestPermission(std::function<void(bool)> answer) override { answer(true); }
    void start(std::function<void(std::string_view)> onChunk, Done started) override {
        // A failed start delivers no audio. A null startError passed to started means success.
        if (!startError) onChunk("ab");
        started(startError);
    }
    void stop(Done stopped) override { stopped(nullptr); }
};

TEST_F(SurveyDialogs, RecorderCountsStopsAndCancels) {
    ManualScheduler scheduler;
    bool released = false;
    VoiceNoteRecorder dialog(std::make_unique<FakeRecorder>(&released), scheduler);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Sprachnotiz zum Bereich");
    EXPECT_EQ(dialog.statusLine()->text(), "Die Audionotiz wird auf diesem Gerät gespeichert.");
    EXPECT_EQ(dialog.recordButton()->text(), "Aufnehmen");
    dialog.recordButton()->click();
    EXPECT_EQ(dialog.recordButton()->text(), "Stoppen und speichern");
    // Moves the dialog's clock on by hand; the counter reads 3 of 90 with no real waiting.
    scheduler.advance(std::chrono::seconds(3));
    EXPECT_EQ(dialog.statusLine()->text(), "Aufnahme läuft · 3 / 90 Sekunden");
    dialog.recordButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(dialog.result());
    // A WAV header of 44 bytes plus the 2 bytes "ab" from the fake.
    EXPECT_EQ(dialog.result()->size(), 46u);
    // The dialog object still exists here, so the recorder has to be released on finishing, not in
    // the dialog's destructor.
    EXPECT_TRUE(released);

    bool releasedToo = false;
    VoiceNoteRecorder cancelled(std::make_unique<FakeRecorder>(&releasedToo), scheduler);
    cancelled.show();
    cancelled.recordButton()->click();
    cancelled.cancelButton()->click();
    EXPECT_FALSE(cancelled.result());
    EXPECT_TRUE(releasedToo);
    // Both dialogs share the scheduler, so a counting timer left behind by stopping or by
    // cancelling would show here.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(SurveyDialogs, RecorderWithoutInputDeviceShowsTheStartError) {
    ManualScheduler scheduler;
    bool released = false;
    auto recorder = std::make_unique<FakeRecorder>(&released);
    // Has to be set before the recorder is moved into the dialog, since the local pointer is empty
    // from then on.
    recorder->startError = std::make_exception_ptr(SurveyStateError("Auf diesem Gerät ist kein Mikrofon verfügbar."));
    VoiceNoteRecorder dialog(std::move(recorder), scheduler);
    dialog.show();
    dialog.recordButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.errorLine()->text(), "Auf diesem Gerät ist kein Mikrofon verfügbar.");
    // After a failed start the button goes back to its first state, so the user can try again in
    // the same dialog.
    EXPECT_TRUE(dialog.recordButton()->isEnabled());
    EXPECT_EQ(dialog.recordButton()->text(), "Aufnehmen");
    dialog.grab().toImage().save("/tmp/survey_recorder_no_device.png");
}

// This machine's own recorder: it starts or says in one sentence why not,
// and answers before start returns, so the dialog never hangs.
TEST_F(SurveyDialogs, PlatformRecorderAnswersAtOnce) {
    auto recorder = platformAudioRecorder();
    bool granted = false;
    recorder->requestPermission([&](bool answer) { granted = answer; });
    EXPECT_TRUE(granted);
    bool answered = false;
    std::string failure;
    recorder->start([](std::string_view) {},
                    [&](std::exception_ptr error) {
                        answered = true;
                        failure = surveyErrorText(error);
                    });
    // Checked straight after start with no events processed in between, so an answer that arrives
    // later fails the test.
    ASSERT_TRUE(answered);
    if (!failure.empty()) {
        // A German sentence, not an error type's name.
        EXPECT_EQ(failure.find("Bad state"), std::string::npos) << failure;
        EXPECT_EQ(failure.back(), '.') << failure;
    } else {
        // Reached only on a machine with a working input; the recording is stopped again so that
        // the device is not left running.
        bool stopped = false;
        recorder->stop([&](std::exception_ptr error) { stopped = !error; });
        EXPECT_TRUE(stopped);
    }
    std::cout << "platform recorder: " << (failure.empty() ? "started" : failure) << "\n";
}

// Notes the size of what it is asked to play, or throws when fail is set. The list belongs to the
// test, because the player takes ownership of this object.
struct CountingPlayer final : WavPlayer {
    std::vector<std::size_t>* plays;
    bool fail = false;
    explicit CountingPlayer(std::vector<std::size_t>* p) : plays(p) {}
    void play(const std::string& wav) override {
        if (fail) throw SurveyStateError("Kein Audioausgang.");
        plays->push_back(wav.size());
    }
    void stop() override {}
};

TEST_F(SurveyDialogs, PlayerStartsAgainOnEveryPressAndNamesAFailure) {
    std::vector<std::size_t> plays;
    VoiceNotePlayer player(voiceNoteWavBytes("abcd"), std::make_unique<CountingPlayer>(&plays));
    QPushButton* play = nullptr;
    for (QPushButton* b : player.findChildren<QPushButton*>()) {
        if (b->text() == "Sprachnotiz abspielen") play = b;
    }
    ASSERT_NE(play, nullptr);
    play->click();
    play->click();
    // Two presses give two plays from the start, each of the whole file: 44 header bytes plus the
    // 4 of "abcd".
    EXPECT_EQ(plays, (std::vector<std::size_t>{48, 48}));
    auto failing = std::make_unique<CountingPlayer>(&plays);
    failing->fail = true;
    VoiceNotePlayer broken(voiceNoteWavBytes(""), std::move(failing));
    // The exception from play must not escape; its text is appended to the fixed German opening on
    // the error line.
    broken.playVoiceNote();
    EXPECT_EQ(broken.errorLine()->text(), "Wiedergabe nicht verfügbar: Kein Audioausgang.");
}

// Keeps the callback handed to listen, so the test can speak by calling onResult whenever it
// likes. The test holds a second shared pointer to reach it while the dialog is using it.
struct ScriptedSpeech final : SpeechRecognizer {
    std::function<void(const std::string&)> onResult;
    int stops = 0;
    void initialize(std::function<void(const std::string&)>, std::function<void(bool)> answer) override {
        answer(true);
    }
    void listen(const DictationOptions&, std::function<void(const std::string&)> r) override { onResult = r; }
    void stop() override { ++stops; }
};

TEST_F(SurveyDialogs, DictationOnThisPlatformSaysSoInOneSentence) {
    DictationDialog dialog(platformSpeechRecognizer());
    dialog.show();
    EXPECT_EQ(dialog.textLine()->text(), "Noch kein Text erkannt.");
    // There is nothing to accept until text has been recognised, so the button starts out
    // disabled.
    EXPECT_FALSE(dialog.acceptButton()->isEnabled());
    dialog.startButton()->click();
    EXPECT_EQ(dialog.errorLine()->text(), "Spracherkennung ist auf diesem Gerät nicht verfügbar.");
    EXPECT_TRUE(dialog.startButton()->isEnabled());
    dialog.grab().toImage().save("/tmp/survey_dictation_unavailable.png");
    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.result());
}

TEST_F(SurveyDialogs, DictationPartialsReplaceAndAcceptReturnsTheText) {
    auto speech = std::make_shared<ScriptedSpeech>();
    DictationDialog dialog(speech);
    dialog.show();
    dialog.startButton()->click();
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    EXPECT_FALSE(dialog.acceptButton()->isEnabled());
    speech->onResult("Zähler");
    // Every call carries the whole text heard so far, so it has to replace the line; appending
    // would show "Zähler" twice.
    speech->onResult("Zählerschrank im Keller");
    EXPECT_EQ(dialog.textLine()->text(), "Zählerschrank im Keller");
    dialog.acceptButton()->click();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(*dialog.result(), "Zählerschrank im Keller");
    // Accepting has to stop the recogniser, and exactly once.
    EXPECT_EQ(speech->stops, 1);
}

}  // namespace
}  // namespace vantero
