#pragma once
// The one runner of the survey screen's waiting actions, the limits of its
// text dialogs and the office query record.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "site_survey/survey_session.hpp"

namespace vantero {

// The snack bar time of a survey failure.
inline constexpr int kSurveySnackBarMs = 8000;

// Runs one action at a time; a second request while one runs is dropped.
struct SurveyActionRunner {
    bool busy = false;
    // Rebuilds the screen (after busy changed).
    std::function<void()> rebuild;
    // Shows the failure's complete text form; may throw.
    std::function<void(const std::string& text)> showFailure;
    // False once the screen is closed.
    std::function<bool()> shown;
};

// The action gets its completion; a failure, thrown or handed to it, is
// shown and not passed on. False when the runner was busy. When showing
// the failure throws, busy is still cleared and that error passes on
// (through the completion, to whoever calls it).
bool runSurveyAction(const std::shared_ptr<SurveyActionRunner>& runner,
                     const std::function<void(SurveyDone finish)>& action);

// The limit of a fields dialog's key: its own, else 4000 for a single
// field and 2000 for each of several.
std::size_t surveyFieldLimit(std::size_t fieldCount, const std::map<std::string, std::size_t>& limits,
                             const std::string& key);
// "Höchstens <limit> Zeichen." when text is longer (in UTF-16 units), else "".
std::string surveyFieldLimitError(const std::string& text, std::size_t limit);
// The initial text of a fields dialog's key: a text as it is, another value
// as its JSON text, "" when missing.
std::string surveyFieldInitialText(const Json& initial, const std::string& key);

// Appends an office query to team.officeNotes of the working document.
// Nothing when text (trimmed) is empty. roofId is the selected sheet on the
// page "roof", else "".
bool appendOfficeQuery(Json& document, const std::string& field, const std::string& roofId, const std::string& text,
                       const std::string& author);

}  // namespace vantero
