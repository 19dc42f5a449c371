/*
 * Checks the WAV bytes made from recorded PCM and the state machine that records a voice note. The
 * state tests replace the audio device with a fake: FakeRecorder stores every callback in a shared
 * log so the test decides when permission, start and stop are answered, while SyncRecorder answers
 * inside the call. Time comes from a ManualScheduler, so ninety seconds pass without waiting. A
 * successful note arrives through state->finished, and failures are read from state->errorText.
 */
#include <gtest/gtest.h>

#include "site_survey/voice_note.hpp"

namespace vantero {
namespace {

// Reads little-endian by starting at the highest byte: 00 7D 00 00 gives 0, 0, 0x7D and then
// 0x7D00, which is 32000. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended.
std::uint32_t u32At(const std::string& b, std::size_t k) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[k + i]);
    return v;
}
std::uint16_t u16At(const std::string& b, std::size_t k) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[k]) | (static_cast<unsigned char>(b[k + 1]) << 8));
}

TEST(VoiceNoteWav, HeaderLayoutForAnyLength) {
    // Covers no samples, an odd length, one whole sample and the full ninety seconds of 32000
    // bytes each. The odd length also pins that no padding byte is added, since the size must be
    // exactly 44 + n.
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(32000 * 90)}) {
        std::string pcm(n, '\0');
        // The pattern wraps at 256, so byte 37 holds 259 - 256 = 3. Neighbouring bytes differ,
        // which makes lost or shifted data visible in the final comparison.
        for (std::size_t k = 0; k < n; ++k) pcm[k] = static_cast<char>(k * 7);
        const std::string wav = voiceNoteWavBytes(pcm);
        ASSERT_EQ(wav.size(), 44 + n) << n;
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The RIFF size leaves out its own eight leading bytes: 44 + n - 8 = n + 36.
        EXPECT_EQ(u32At(wav, 4), n + 36);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(u32At(wav, 16), 16u);
        // Format 1 is plain PCM, here with one channel. The fields below must agree with each
        // other: 16 bits make 2 bytes per sample, and 16000 samples per second make 32000 bytes
        // per second.
        EXPECT_EQ(u16At(wav, 20), 1);
        EXPECT_EQ(u16At(wav, 22), 1);
        EXPECT_EQ(u32At(wav, 24), 16000u);
        EXPECT_EQ(u32At(wav, 28), 32000u);
        EXPECT_EQ(u16At(wav, 32), 2);
        EXPECT_EQ(u16At(wav, 34), 16);
        EXPECT_EQ(wav.substr(36, 4), "data");
        EXPECT_EQ(u32At(wav, 40), n);
        EXPECT_EQ(wav.size(), u32At(wav, 4) + 8u);
        EXPECT_EQ(wav.substr(44), pcm);
    }
    // The overload for chunks must equal the joined data, with an empty chunk in the middle adding
    // nothing.
    EXPECT_EQ(voiceNoteWavBytes(std::vector<std::string>{"ab", "", "c"}), voiceNoteWavBytes("abc"));
}

// A recorder whose answers the test gives by hand.
struct FakeRecorder final : AudioRecorder {
    // Shared between test and recorder, so the counters, callbacks and the release flag remain
    // readable after the state has destroyed the recorder.
    struct Log {
        int permissions = 0, starts = 0, stops = 0;
        bool released = false;
        std::function<void(std::string_view)> onChunk;
        std::function<void(bool)> permission;
        Done started, stopped;
    };
    std::shared_ptr<Log> log;
    explicit FakeRecorder(std::shared_ptr<Log> l) : log(std::move(l)) {}
    ~FakeRecorder() override { log->released = true; }
    void requestPermission(std::function<void(bool)> answer) override {
        ++log->permissions;
        // The answer is only stored, which holds the state in its waiting phase until the test
        // calls it.
        log->permission = std::move(answer);
    }
    void start(std::function<void(std::string_view)> onChunk, Done started) override {
        ++log->starts;
        log->onChunk = std::move(onChunk);
        log->started = std::move(started);
    }
    void stop(Done stopped) override {
        ++log->stops;
        log->stopped = std::move(stopped);
    }
};

class VoiceNoteRecorderTest : public ::testing::Test {
protected:
    ManualScheduler scheduler;
    std::shared_ptr<FakeRecorder::Log> log = std::make_shared<FakeRecorder::Log>();
    std::shared_ptr<VoiceNoteRecorderState> state = newVoiceNoteRecorder(std::make_unique<FakeRecorder>(log), scheduler);
    std::optional<std::string> result;

    void SetUp() override {
        state->finished = [this](std::string wav) { result = std::move(wav); };
    }
    void startRecording() {
        // Walks through the phases in order: busy from the request on, then recording once
        // permission and start are both answered. A null exception pointer means success.
        startVoiceNoteRecording(state);
        ASSERT_TRUE(state->busy);
        log->permission(true);
        log->started(nullptr);
        ASSERT_TRUE(state->recording);
        ASSERT_FALSE(state->busy);
    }
};

TEST_F(VoiceNoteRecorderTest, StopsByItselfAtTheNinetiethTick) {
    startRecording();
    log->onChunk(std::string(3200, '\x01'));
    // One second short of the limit, so no stop may have been requested yet; the next single
    // second must trigger it.
    scheduler.advance(std::chrono::seconds(89));
    EXPECT_EQ(voiceNoteStatusText(*state), "Aufnahme läuft · 89 / 90 Sekunden");
    EXPECT_EQ(log->stops, 0);
    log->onChunk(std::string(3201, '\x02'));
    scheduler.advance(std::chrono::seconds(1));
    EXPECT_EQ(state->elapsedSeconds, 90);
    ASSERT_EQ(log->stops, 1);
    EXPECT_TRUE(state->busy);
    // A second stop while stopping does nothing.
    writeVoiceNoteWav(state);
    EXPECT_EQ(log->stops, 1);
    log->stopped(nullptr);
    ASSERT_TRUE(result);
    // The chunk that came after 89 seconds counts too: 3200 + 3201 = 6401 bytes behind the 44-byte
    // header.
    EXPECT_EQ(result->size(), 44u + 6401u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(VoiceNoteRecorderTest, StopRightAfterStartGivesTheBareHeader) {
    EXPECT_EQ(voiceNoteStatusText(*state), "Die Audionotiz wird auf diesem Gerät gespeichert.");
    startRecording();
    // No chunk was delivered, so the note consists of the header alone and still counts as a
    // result.
    writeVoiceNoteWav(state);
    log->stopped(nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 44u);
}

TEST_F(VoiceNoteRecorderTest, RefusedPermissionAndFailuresStayInTheErrorLine) {
    startVoiceNoteRecording(state);
    log->permission(false);
    EXPECT_EQ(state->errorText, "Mikrofonzugriff wurde nicht freigegeben.");
    EXPECT_FALSE(state->busy);
    EXPECT_FALSE(state->recording);
    // A refusal must end before the device is touched.
    EXPECT_EQ(log->starts, 0);
    // A machine without an input device: the start error, idle again.
    startVoiceNoteRecording(state);
    log->permission(true);
    log->started(std::make_exception_ptr(SurveyStateError("Kein Mikrofon gefunden.")));
    EXPECT_EQ(state->errorText, "Kein Mikrofon gefunden.");
    EXPECT_FALSE(state->busy);
    // A failed stop keeps the dialog open and returns to idle.
    startRecording();
    EXPECT_EQ(state->errorText, "");
    writeVoiceNoteWav(state);
    log->stopped(std::make_exception_ptr(std::runtime_error("Gerät entfernt")));
    EXPECT_EQ(state->errorText, "Gerät entfernt");
    EXPECT_FALSE(state->recording);
    EXPECT_FALSE(state->busy);
    EXPECT_FALSE(result);
}

TEST_F(VoiceNoteRecorderTest, ClosingWhileRecordingEndsItAndDropsLateAnswers) {
    startRecording();
    log->onChunk("abcd");
    closeVoiceNoteRecorder(state);
    EXPECT_EQ(log->stops, 1);
    EXPECT_TRUE(log->released);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // The log still holds callbacks of a recorder that no longer exists. Calling them must neither
    // fill the buffer nor deliver a note.
    log->onChunk("late");
    log->stopped(nullptr);
    EXPECT_FALSE(result);
    EXPECT_TRUE(state->buffer.empty());
}

// Answers at once, as the platform recorder does, and notes a release that
// happened inside one of its own calls.
struct SyncRecorder final : AudioRecorder {
    // Both flags live in the test, because the destructor writes them and the recorder's own
    // members are gone afterwards.
    bool* releasedInsideCall;
    bool* released;
    bool inCall = false;
    SyncRecorder(bool* inside, bool* r) : releasedInsideCall(inside), released(r) {}
    ~SyncRecorder() override {
        *releasedInsideCall = inCall;
        *released = true;
    }
    void requestPermission(std::function<void(bool)> answer) override { answer(true); }
    void start(std::function<void(std::string_view)> onChunk, Done started) override {
        // The chunk arrives before start is confirmed and must still be kept; it supplies the two
        // bytes in the expected 44 + 2 = 46.
        onChunk("xy");
        started(nullptr);
    }
    void stop(Done stopped) override {
        // Marks the time in which the answer runs. Destroying the recorder in that span would make
        // the assignment after it write to a dead object.
        inCall = true;
        stopped(nullptr);
        inCall = false;
    }
};

TEST(VoiceNoteRecorderClose, DialogClosedByTheStopAnswerReleasesAfterTheCall) {
    ManualScheduler scheduler;
    bool inside = false, released = false;
    auto state = newVoiceNoteRecorder(std::make_unique<SyncRecorder>(&inside, &released), scheduler);
    std::optional<std::string> result;
    state->finished = [&](std::string wav) {
        result = std::move(wav);
        // Closes from within the recorder's own stop call, so the release has to be put off until
        // that call has returned.
        closeVoiceNoteRecorder(state);
    };
    startVoiceNoteRecording(state);
    ASSERT_TRUE(state->recording);
    writeVoiceNoteWav(state);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 46u);
    EXPECT_TRUE(released);
    EXPECT_FALSE(inside);
}

// The first three bytes RIF become UklG, and the remaining F becomes Rg with two padding signs.
TEST(VoiceNoteDataUri, Base64OfTheFile) { EXPECT_EQ(voiceNoteDataUri("RIFF"), "data:audio/wav;base64,UklGRg=="); }

}  // namespace
}  // namespace vantero
