/*
 * Takes one voice recording from the button press to finished WAV bytes, as free functions over a
 * shared VoiceNoteRecorderState. Starting asks for permission, then starts the recorder, whose
 * chunks gather in the buffer while a one-second tick counts up; stopping joins the chunks behind
 * a WAV header and passes them to finished. Callbacks that touch the state hold it weakly and
 * check shown before acting, so an answer arriving after the close changes nothing. busy covers
 * the waits for start and stop; recording stays set from a confirmed start until the stop has
 * answered.
 */
#include "site_survey/voice_note.hpp"

#include <chrono>

#include "document/base64.hpp"

namespace vantero {

namespace {

// Least significant byte first, whatever the machine's byte order: 16000 is 0x3E80 and goes out as
// 80 3E 00 00.
void putU32(std::string& out, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

void putU16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Reserves room for the n PCM bytes that follow.
std::string wavHeader(std::size_t pcmBytes) {
    // The size fields of a WAV file are 32 bits wide. A full recording of 90 seconds at 32000
    // bytes each is about 2,880,000 bytes and fits easily.
    const auto n = static_cast<std::uint32_t>(pcmBytes);
    std::string out;
    out.reserve(44 + pcmBytes);
    out += "RIFF";
    // Counts what follows this field: the 44 header bytes less the 8 written so far, plus the
    // samples. One second of sound, 32000 bytes, gives 32036.
    putU32(out, n + 36);
    out += "WAVE";
    out += "fmt ";
    // Length of the format fields up to "data": 2 + 2 + 4 + 4 + 2 + 2 bytes.
    putU32(out, 16);
    putU16(out, 1);  // PCM
    putU16(out, 1);  // mono
    putU32(out, kVoiceNoteSampleRate);
    // Bytes per second: 16000 samples of 2 bytes make 32000.
    putU32(out, kVoiceNoteSampleRate * 2);
    putU16(out, 2);
    putU16(out, 16);
    out += "data";
    putU32(out, n);
    return out;
}

void redraw(VoiceNoteRecorderState& s) {
    if (s.shown && s.changed) s.changed();
}

void cancelTick(VoiceNoteRecorderState& s) {
    if (s.tick && s.scheduler) s.scheduler->cancelTimer(*s.tick);
    s.tick.reset();
}

// The scheduler's timers are one-shot; each tick starts the next.
void scheduleTick(const std::shared_ptr<VoiceNoteRecorderState>& state) {
    // Held weakly so that a pending timer does not keep the state alive by itself.
    std::weak_ptr<VoiceNoteRecorderState> weak = state;
    state->tick = state->scheduler->startOneShot(std::chrono::seconds(1), [weak] {
        auto s = weak.lock();
        if (!s) return;
        // This timer has fired, so its id is dropped before writeVoiceNoteWav could cancel it or
        // scheduleTick store the next one.
        s->tick.reset();
        if (!s->recording || !s->shown) return;
        ++s->elapsedSeconds;
        redraw(*s);
        // The tick that brings the count to 90 saves the recording and starts no further timer.
        if (s->elapsedSeconds >= kVoiceNoteMaxSeconds) {
            writeVoiceNoteWav(s);
        } else {
            scheduleTick(s);
        }
    });
}

// Marks a call into the recorder, whose answers may close the dialog: the
// recorder is then released after the call, not inside it.
struct RecorderCall {
    explicit RecorderCall(VoiceNoteRecorderState& s) : state(s) { ++state.recorderCalls; }
    ~RecorderCall() {
        // Only the outermost call releases. When the permission answer comes inside
        // requestPermission, the nested start raises the count to 2, and its guard leaves the
        // recorder to the outer one.
        if (--state.recorderCalls == 0 && !state.shown) state.recorder.reset();
    }
    VoiceNoteRecorderState& state;
};

// recording is still false at this point, so clearing busy is enough to let the user try again.
void failStart(VoiceNoteRecorderState& s, std::exception_ptr error) {
    if (!s.shown) return;
    s.errorText = surveyErrorText(error);
    s.busy = false;
    redraw(s);
}

}  // namespace

std::string voiceNoteWavBytes(std::string_view pcm) {
    std::string out = wavHeader(pcm.size());
    out.append(pcm);
    return out;
}

std::string voiceNoteWavBytes(const std::vector<std::string>& chunks) {
    // The total is needed first: the header carries it and reserves the whole file in one
    // allocation.
    std::size_t n = 0;
    for (const std::string& chunk : chunks) n += chunk.size();
    std::string out = wavHeader(n);
    for (const std::string& chunk : chunks) out += chunk;
    return out;
}

std::shared_ptr<VoiceNoteRecorderState> newVoiceNoteRecorder(std::unique_ptr<AudioRecorder> recorder,
                                                             Scheduler& scheduler) {
    auto state = std::make_shared<VoiceNoteRecorderState>();
    state->recorder = std::move(recorder);
    state->scheduler = &scheduler;
    return state;
}

std::string voiceNoteStatusText(const VoiceNoteRecorderState& state) {
    if (!state.recording) return "Die Audionotiz wird auf diesem Gerät gespeichert.";
    return "Aufnahme läuft · " + std::to_string(state.elapsedSeconds) + " / 90 Sekunden";
}

void startVoiceNoteRecording(const std::shared_ptr<VoiceNoteRecorderState>& state) {
    // busy is set before permission is asked, so a second press during the prompt or the start
    // does nothing.
    if (state->busy || state->recording || !state->shown || !state->recorder) return;
    state->busy = true;
    state->errorText.clear();
    redraw(*state);
    std::weak_ptr<VoiceNoteRecorderState> weak = state;
    try {
        RecorderCall call(*state);
        state->recorder->requestPermission([weak](bool granted) {
            auto s = weak.lock();
            if (!s || !s->shown || !s->recorder) return;
            if (!granted) {
                failStart(*s, std::make_exception_ptr(SurveyStateError(kMicrophoneRefused)));
                return;
            }
            try {
                RecorderCall call(*s);
                s->recorder->start(
                    [weak](std::string_view chunk) {
                        // The chunk is only a view, so its bytes are copied into the buffer.
                        auto t = weak.lock();
                        if (t && t->shown && !chunk.empty()) t->buffer.emplace_back(chunk);
                    },
                    [weak](std::exception_ptr error) {
                        auto t = weak.lock();
                        if (!t || !t->shown) return;
                        if (error) {
                            failStart(*t, error);
                            return;
                        }
                        // Counting begins with the recorder's confirmation, not the button press,
                        // so the permission prompt uses up none of the 90 seconds.
                        t->recording = true;
                        t->busy = false;
                        redraw(*t);
                        scheduleTick(t);
                    });
            } catch (...) {
                failStart(*s, std::current_exception());
            }
        });
    } catch (...) {
        failStart(*state, std::current_exception());
    }
}

void writeVoiceNoteWav(const std::shared_ptr<VoiceNoteRecorderState>& state) {
    if (!state->recording || state->busy || !state->shown) return;
    state->busy = true;
    cancelTick(*state);
    redraw(*state);
    std::weak_ptr<VoiceNoteRecorderState> weak = state;
    // Shared by three failure paths: an error reported by stop, an exception while building or
    // handing over the file, and one thrown by stop itself.
    auto fail = [weak](std::exception_ptr error) {
        auto s = weak.lock();
        if (!s || !s->shown) return;
        s->errorText = surveyErrorText(error);
        s->busy = false;
        s->recording = false;
        redraw(*s);
    };
    try {
        RecorderCall call(*state);
        state->recorder->stop([weak, fail](std::exception_ptr error) {
            auto s = weak.lock();
            if (!s || !s->shown) return;
            if (error) {
                fail(error);
                return;
            }
            try {
                std::string wav = voiceNoteWavBytes(s->buffer);
                // The state is back at rest before finished runs. finished closes the dialog, and
                // closeVoiceNoteRecorder would stop the recorder a second time if recording were
                // still set.
                s->buffer.clear();
                s->recording = false;
                s->busy = false;
                if (s->finished) s->finished(std::move(wav));
            } catch (...) {
                fail(std::current_exception());
            }
        });
    } catch (...) {
        fail(std::current_exception());
    }
}

void closeVoiceNoteRecorder(const std::shared_ptr<VoiceNoteRecorderState>& state) {
    if (!state->shown) return;
    // Cleared first, so that callbacks triggered by the stop below already see a closed dialog.
    state->shown = false;
    cancelTick(*state);
    state->buffer.clear();
    if (state->recorder && state->recording) {
        try {
            state->recorder->stop([](std::exception_ptr) {});
        } catch (...) {
            // Closing goes on; the recorder is released below.
        }
    }
    state->recording = false;
    // Inside a running recorder call the release is left to RecorderCall, which sees shown cleared
    // once the count is back at 0.
    if (state->recorderCalls == 0) state->recorder.reset();
}

std::string voiceNoteDataUri(std::string_view wav) { return "data:audio/wav;base64," + encodeBase64(wav); }

}  // namespace vantero
