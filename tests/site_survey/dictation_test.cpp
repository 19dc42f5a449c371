/*
 * Checks how the dictation state reacts to its speech recogniser. Apart from the first test, which
 * takes the platform's own recogniser, a fake stores the callbacks it is given and the test plays
 * the service by calling them. Starting asks initialize first and reaches listen only if the
 * answer is yes; from then on results replace the text until the state is closed.
 */
#include <gtest/gtest.h>

#include "site_survey/dictation.hpp"

namespace vantero {
namespace {

struct FakeSpeech final : SpeechRecognizer {
    bool available = true;
    int listens = 0, stops = 0;
    DictationOptions options;
    std::function<void(const std::string&)> onError, onResult;
    // Answers before returning, so a test can check the outcome directly after startDictation.
    void initialize(std::function<void(const std::string&)> e, std::function<void(bool)> answer) override {
        onError = std::move(e);
        answer(available);
    }
    void listen(const DictationOptions& o, std::function<void(const std::string&)> r) override {
        ++listens;
        options = o;
        onResult = std::move(r);
    }
    void stop() override { ++stops; }
};

TEST(Dictation, ThisPlatformSaysItHasNoRecognition) {
    auto state = newDictationState(platformSpeechRecognizer());
    startDictation(state);
    EXPECT_EQ(state->errorText, "Spracherkennung ist auf diesem Gerät nicht verfügbar.");
    EXPECT_FALSE(state->listening);
    EXPECT_EQ(state->text, "");
}

TEST(Dictation, ResultsReplaceTheTextOnceStarted) {
    auto speech = std::make_shared<FakeSpeech>();
    auto state = newDictationState(speech);
    int redraws = 0;
    state->changed = [&] { ++redraws; };
    startDictation(state);
    ASSERT_TRUE(state->listening);
    EXPECT_EQ(speech->options.locale, "de_DE");
    EXPECT_EQ(speech->options.listenFor, std::chrono::seconds(45));
    EXPECT_TRUE(speech->options.partialResults);
    EXPECT_TRUE(speech->options.onDevice);
    EXPECT_FALSE(speech->options.autoPunctuation);
    EXPECT_FALSE(speech->options.cancelOnError);
    speech->onResult("Dach");
    speech->onResult("Dach nach Süden");
    EXPECT_EQ(state->text, "Dach nach Süden");
    // After the 45 s the service ends by itself: the text stays, start once only.
    speech->onError("Zeit abgelaufen");
    EXPECT_EQ(state->errorText, "Zeit abgelaufen");
    EXPECT_EQ(state->text, "Dach nach Süden");
    // The error did not make a new start possible: listen has still been called just once.
    startDictation(state);
    EXPECT_EQ(speech->listens, 1);
    // Only a lower bound: at least four redraws across the start, two results and the error.
    EXPECT_GT(redraws, 3);
    closeDictation(state);
    EXPECT_EQ(speech->stops, 1);
    // The fake still holds the callback after closing, as a slow service might; the late result
    // must not change the text.
    speech->onResult("zu spät");
    EXPECT_EQ(state->text, "Dach nach Süden");
}

TEST(Dictation, UnavailableLeavesStartEnabled) {
    auto speech = std::make_shared<FakeSpeech>();
    speech->available = false;
    auto state = newDictationState(speech);
    startDictation(state);
    EXPECT_FALSE(state->listening);
    EXPECT_EQ(speech->listens, 0);
    // A refused start is not used up: once recognition becomes available, the same state can
    // start.
    speech->available = true;
    startDictation(state);
    EXPECT_TRUE(state->listening);
}

}  // namespace
}  // namespace vantero
