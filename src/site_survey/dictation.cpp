/*
 * Runs one dictation dialog: a start request initialises the recogniser, a positive answer begins
 * listening, and each result replaces the dialog's text. Callbacks reach the shared state through
 * weak pointers and do nothing once the dialog is closed or its state is gone. Errors end up as
 * text in the state, and the changed callback tells the dialog to redraw.
 */
#include "site_survey/dictation.hpp"

#include "site_survey/survey_errors.hpp"

namespace vantero {

namespace {

class UnavailableSpeechRecognizer final : public SpeechRecognizer {
public:
    // Answers during the call itself, so startDictation's answer callback runs before initialize
    // returns.
    void initialize(std::function<void(const std::string&)>, std::function<void(bool)> answer) override {
        if (answer) answer(false);
    }
    void listen(const DictationOptions&, std::function<void(const std::string&)>) override {
        throw SurveyStateError(kSpeechUnavailable);
    }
    void stop() override {}
};

void redraw(DictationState& s) {
    if (s.shown && s.changed) s.changed();
}

// Turns an exception into the dialog's error text; after closing, the error is dropped.
void fail(DictationState& s, std::exception_ptr error) {
    if (!s.shown) return;
    s.errorText = surveyErrorText(error);
    redraw(s);
}

}  // namespace

std::unique_ptr<SpeechRecognizer> platformSpeechRecognizer() { return std::make_unique<UnavailableSpeechRecognizer>(); }

std::shared_ptr<DictationState> newDictationState(std::shared_ptr<SpeechRecognizer> recognizer) {
    auto state = std::make_shared<DictationState>();
    state->recognizer = std::move(recognizer);
    return state;
}

void startDictation(const std::shared_ptr<DictationState>& state) {
    if (state->listening || !state->shown || !state->recognizer) return;
    // The state owns the recogniser, so a recogniser that stores callbacks holding the state
    // strongly would form a cycle and neither would be freed.
    std::weak_ptr<DictationState> weak = state;
    try {
        state->recognizer->initialize(
            [weak](const std::string& message) {
                auto s = weak.lock();
                if (!s || !s->shown) return;
                s->errorText = message;
                redraw(*s);
            },
            [weak](bool available) {
                auto s = weak.lock();
                if (!s || !s->shown) return;
                // listening stays false here, so the user can try again.
                if (!available) {
                    fail(*s, std::make_exception_ptr(SurveyStateError(kSpeechUnavailable)));
                    return;
                }
                // Once per opening of the dialog, whatever follows.
                s->listening = true;
                redraw(*s);
                try {
                    s->recognizer->listen(DictationOptions{}, [weak](const std::string& words) {
                        auto t = weak.lock();
                        if (!t || !t->shown) return;
                        // Assigned, not appended, since a result repeats the words before it.
                        t->text = words;
                        redraw(*t);
                    });
                } catch (...) {
                    fail(*s, std::current_exception());
                }
            });
    } catch (...) {
        fail(*state, std::current_exception());
    }
}

void closeDictation(const std::shared_ptr<DictationState>& state) {
    if (!state->shown) return;
    // Cleared before stop, so a result or error delivered while stopping is already ignored. It
    // also makes a second close do nothing.
    state->shown = false;
    if (state->recognizer) {
        try {
            state->recognizer->stop();
        } catch (...) {
            // The dialog is gone; nothing is left to report to.
        }
    }
}

}  // namespace vantero
