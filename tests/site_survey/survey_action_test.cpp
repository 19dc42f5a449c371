/*
 * Checks the running of survey actions, the text rules of survey fields and the adding of office
 * queries. runSurveyAction marks the runner busy and hands the action a finish callback; the
 * runner stays busy until that is called, with a null pointer for success or an exception whose
 * text is shown. Screen stands in for the page and records redraws and messages.
 */
#include <gtest/gtest.h>

#include "document/format_error.hpp"
#include "site_survey/survey_action.hpp"
#include "site_survey/survey_errors.hpp"

namespace vantero {
namespace {

// The callbacks capture this, so a Screen must stay where it was built; a copy would still report
// to the original.
struct Screen {
    std::vector<std::string> snacks;
    std::vector<bool> busyAtRebuild;
    bool open = true;
    std::shared_ptr<SurveyActionRunner> runner = std::make_shared<SurveyActionRunner>();
    Screen() {
        runner->rebuild = [this] { busyAtRebuild.push_back(runner->busy); };
        runner->showFailure = [this](const std::string& text) { snacks.push_back(text); };
        runner->shown = [this] { return open; };
    }
};

TEST(SurveyAction, OneAtATimeAndASecondRequestIsDropped) {
    Screen screen;
    SurveyDone first;
    int secondRuns = 0;
    // Keeping the callback instead of calling it leaves the action running, as a save in progress
    // would.
    EXPECT_TRUE(runSurveyAction(screen.runner, [&](SurveyDone finish) { first = finish; }));
    EXPECT_TRUE(screen.runner->busy);
    EXPECT_FALSE(runSurveyAction(screen.runner, [&](SurveyDone) { ++secondRuns; }));
    first(nullptr);
    EXPECT_FALSE(screen.runner->busy);
    EXPECT_EQ(secondRuns, 0);
    // The flag is set before the first redraw and cleared before the second, so each redraw sees
    // the current state.
    EXPECT_EQ(screen.busyAtRebuild, (std::vector<bool>{true, false}));
    EXPECT_TRUE(screen.snacks.empty());
}

TEST(SurveyAction, FailuresShowTheirFullTextForm) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        const char* text;
    } cases[] = {
        {"format error", std::make_exception_ptr(FormatError("M")), "M"},
        {"state error", std::make_exception_ptr(SurveyStateError("S")), "S"},
        {"failed save", std::make_exception_ptr(SurveySaveError("Nicht gespeichert: X")),
         "Nicht gespeichert: X"},
        {"other", std::make_exception_ptr(std::runtime_error("R")), "R"},
    };
    for (const Case& c : cases) {
        Screen screen;
        runSurveyAction(screen.runner, [&](SurveyDone finish) { finish(c.error); });
        ASSERT_EQ(screen.snacks.size(), 1u) << c.name;
        EXPECT_EQ(screen.snacks[0], c.text) << c.name;
        EXPECT_FALSE(screen.runner->busy);
    }
    Screen thrown;
    // An action that throws before calling finish is reported the same way as one that finishes
    // with an error.
    runSurveyAction(thrown.runner, [](SurveyDone) { throw FormatError("sofort"); });
    EXPECT_EQ(thrown.snacks, (std::vector<std::string>{"sofort"}));
    EXPECT_EQ(kSurveySnackBarMs, 8000);
}

TEST(SurveyAction, ClosedScreenShowsNothingButIsNoLongerBusy) {
    Screen screen;
    SurveyDone finish;
    runSurveyAction(screen.runner, [&](SurveyDone f) { finish = f; });
    screen.open = false;
    finish(std::make_exception_ptr(FormatError("M")));
    EXPECT_TRUE(screen.snacks.empty());
    // The single redraw is the one from the start; finishing on a closed screen clears the flag
    // without another.
    EXPECT_EQ(screen.busyAtRebuild.size(), 1u);
    EXPECT_FALSE(screen.runner->busy);
}

TEST(SurveyFieldsDialogRules, LimitsPerField) {
    // Without an entry for the field the first argument decides the limit, 4000 for 1 and 2000 for
    // 3; an entry, as for author, takes precedence.
    EXPECT_EQ(surveyFieldLimit(1, {}, "text"), 4000u);
    EXPECT_EQ(surveyFieldLimit(3, {}, "b"), 2000u);
    EXPECT_EQ(surveyFieldLimit(2, {{"author", 200}}, "author"), 200u);
    EXPECT_EQ(surveyFieldLimitError(std::string(4000, 'a'), 4000), "");
    EXPECT_EQ(surveyFieldLimitError(std::string(4001, 'a'), 4000), "Höchstens 4.000 Zeichen.");
    // UTF-16 units: 2000 umlauts are 4000 bytes but 2000 characters.
    std::string umlauts;
    for (int k = 0; k < 2000; ++k) umlauts += "ä";
    EXPECT_EQ(surveyFieldLimitError(umlauts, 2000), "");
    EXPECT_EQ(surveyFieldLimitError(umlauts + "a", 2000), "Höchstens 2.000 Zeichen.");
    const Json initial = Json::parse(R"({"a": "x", "n": 12})");
    EXPECT_EQ(surveyFieldInitialText(initial, "a"), "x");
    // A number is turned into its text form, and a missing key gives an empty text.
    EXPECT_EQ(surveyFieldInitialText(initial, "n"), "12");
    EXPECT_EQ(surveyFieldInitialText(initial, "missing"), "");
}

TEST(OfficeQuery, TrimmedRecordOrBlankAddsNothing) {
    Json document = Json::parse(R"({"team": {"assignee": "", "appointment": "", "officeNotes": []}})");
    // The text is blank once trimmed, so the call returns false and the list stays empty.
    EXPECT_FALSE(appendOfficeQuery(document, "p01_projekt", "", " \n\t ", "AB"));
    EXPECT_TRUE(document["team"]["officeNotes"].empty());
    ASSERT_TRUE(appendOfficeQuery(document, "p03_flaeche", "r1", "  Wie hoch?  ", " AB "));
    const Json& note = document["team"]["officeNotes"][0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : note.items()) keys.push_back(key);
    // The order is compared too, so the record must keep its keys in the order they were inserted.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "field", "roofId", "text", "author", "date", "resolved"}));
    EXPECT_EQ(note["text"], "Wie hoch?");
    EXPECT_EQ(note["author"], "AB");
    EXPECT_EQ(note["roofId"], "r1");
    EXPECT_EQ(note["resolved"], false);
    // Only the length of the id is checked, not its value.
    EXPECT_EQ(note["id"].get<std::string>().size(), 32u);
}

}  // namespace
}  // namespace vantero
