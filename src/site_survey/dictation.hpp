#pragma once
// Dictation into a text field: the speech recognition service behind an
// interface and the state of one open dictation dialog.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vantero {

inline constexpr const char* kSpeechUnavailable = "Spracherkennung ist auf diesem Gerät nicht verfügbar.";

// Fixed for every dictation.
struct DictationOptions {
    std::string locale = "de_DE";
    bool dictationMode = true;
    bool partialResults = true;
    bool onDevice = true;
    int sampleRate = 0;  // the service's own
    bool autoPunctuation = false;
    bool hapticFeedback = false;
    bool cancelOnError = false;
    std::chrono::seconds listenFor{45};
    // No pause limit.
};

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;
    // Answers whether recognition is available; onError gets each later
    // service error's message.
    virtual void initialize(std::function<void(const std::string& message)> onError,
                            std::function<void(bool available)> answer) = 0;
    // Each result, partial or final, carries all words recognised so far.
    virtual void listen(const DictationOptions& options, std::function<void(const std::string& words)> onResult) = 0;
    virtual void stop() = 0;
};

// This platform has no speech recognition for German: it answers "not available".
std::unique_ptr<SpeechRecognizer> platformSpeechRecognizer();

struct DictationState {
    std::shared_ptr<SpeechRecognizer> recognizer;
    std::string text;
    std::string errorText;
    bool listening = false;
    bool shown = true;
    std::function<void()> changed;
};

std::shared_ptr<DictationState> newDictationState(std::shared_ptr<SpeechRecognizer> recognizer);
// "Diktat starten".
void startDictation(const std::shared_ptr<DictationState>& state);
// After the dialog closed in any way: late results are dropped and the
// recognition stops.
void closeDictation(const std::shared_ptr<DictationState>& state);

}  // namespace vantero
