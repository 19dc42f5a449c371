#pragma once
// Voice notes: the recorder behind an interface, the state of one open
// recorder dialog and the WAV file it returns (16-bit little-endian mono
// PCM at 16 kHz behind a 44-byte header).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "site_survey/survey_errors.hpp"
#include "workspace/scheduler.hpp"

namespace vantero {

inline constexpr int kVoiceNoteSampleRate = 16000;
inline constexpr int kVoiceNoteMaxSeconds = 90;
inline constexpr const char* kMicrophoneRefused = "Mikrofonzugriff wurde nicht freigegeben.";

// The 44-byte header and the PCM bytes unchanged (an odd count too).
std::string voiceNoteWavBytes(std::string_view pcm);
// The same over the chunks in order of arrival, copied once.
std::string voiceNoteWavBytes(const std::vector<std::string>& chunks);

// Audio input in the recording format: 16000 Hz, one channel, signed
// 16-bit, no gain control, echo cancelling or noise suppression.
class AudioRecorder {
public:
    using Done = std::function<void(std::exception_ptr error)>;
    virtual ~AudioRecorder() = default;
    // Asks for microphone access, requesting it when not yet granted.
    virtual void requestPermission(std::function<void(bool granted)> answer) = 0;
    // Delivers every chunk to onChunk from now on; started once it runs.
    virtual void start(std::function<void(std::string_view chunk)> onChunk, Done started) = 0;
    // No chunk arrives after stopped.
    virtual void stop(Done stopped) = 0;
};

// One open recorder dialog. Handles share the state; everything runs on
// the main thread and checks `shown` after each wait.
struct VoiceNoteRecorderState {
    std::unique_ptr<AudioRecorder> recorder;
    Scheduler* scheduler = nullptr;
    std::vector<std::string> buffer;
    bool recording = false;
    bool busy = false;
    int elapsedSeconds = 0;
    std::string errorText;
    bool shown = true;
    std::optional<Scheduler::TimerId> tick;
    // Calls into the recorder now running (it is not released inside them).
    int recorderCalls = 0;
    // Redraw after every change.
    std::function<void()> changed;
    // Closes the dialog with the file.
    std::function<void(std::string wav)> finished;
};

std::shared_ptr<VoiceNoteRecorderState> newVoiceNoteRecorder(std::unique_ptr<AudioRecorder> recorder,
                                                             Scheduler& scheduler);
// "Die Audionotiz wird auf diesem Gerät gespeichert." or the running count.
std::string voiceNoteStatusText(const VoiceNoteRecorderState& state);

// "Aufnehmen".
void startVoiceNoteRecording(const std::shared_ptr<VoiceNoteRecorderState>& state);
// "Stoppen und speichern" and the 90th tick: stops, builds the WAV file and
// hands it to finished. Does nothing unless recording and not busy.
void writeVoiceNoteWav(const std::shared_ptr<VoiceNoteRecorderState>& state);
// The dialog closes in any way: the tick ends, the recorder stops and is
// released, samples not yet returned are dropped.
void closeVoiceNoteRecorder(const std::shared_ptr<VoiceNoteRecorderState>& state);

// Plays a WAV file; "Sprachnotiz abspielen" starts it from the beginning.
class WavPlayer {
public:
    virtual ~WavPlayer() = default;
    virtual void play(const std::string& wav) = 0;
    virtual void stop() = 0;
};

// "data:audio/wav;base64," and the bytes.
std::string voiceNoteDataUri(std::string_view wav);

}  // namespace vantero
