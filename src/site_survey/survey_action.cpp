/*
 * Guards the survey screen's actions with a busy flag, and supplies limits, initial texts and the
 * office query record for its dialogs. An action receives a completion function that it may call
 * at once or later; busy stays set until then. The completion shows a failure, clears busy and
 * rebuilds the screen, in that order.
 */
#include "site_survey/survey_action.hpp"

#include "document/clock.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_errors.hpp"

namespace vantero {

namespace {

// A runner without a shown callback counts as open.
bool isShown(const SurveyActionRunner& runner) { return !runner.shown || runner.shown(); }

void finishAction(const std::shared_ptr<SurveyActionRunner>& runner, std::exception_ptr error) {
    std::exception_ptr showError;
    if (error && isShown(*runner) && runner->showFailure) {
        try {
            runner->showFailure(surveyErrorText(error));
        } catch (...) {
            // Held back until busy is cleared and the screen rebuilt; otherwise a failing display
            // would block later actions.
            showError = std::current_exception();
        }
    }
    runner->busy = false;
    // Asked again, because showing the failure may have closed the screen.
    if (isShown(*runner) && runner->rebuild) runner->rebuild();
    if (showError) std::rethrow_exception(showError);
}

}  // namespace

bool runSurveyAction(const std::shared_ptr<SurveyActionRunner>& runner,
                     const std::function<void(SurveyDone finish)>& action) {
    if (runner->busy) return false;
    runner->busy = true;
    if (runner->rebuild) runner->rebuild();
    // The completion runs once, whether the action throws or calls it.
    auto finished = std::make_shared<bool>(false);
    // The copies held by this function keep the runner alive for actions that finish after the
    // caller has let go of it.
    SurveyDone finish = [runner, finished](std::exception_ptr error) {
        if (*finished) return;
        *finished = true;
        // The flag is set before this call, so a completion triggered from within showFailure or
        // rebuild returns at once.
        finishAction(runner, error);
    };
    try {
        action(finish);
    } catch (...) {
        // Has no effect if the action had already completed before throwing. Otherwise, an error
        // from showFailure leaves runSurveyAction from here.
        finish(std::current_exception());
    }
    return true;
}

std::size_t surveyFieldLimit(std::size_t fieldCount, const std::map<std::string, std::size_t>& limits,
                             const std::string& key) {
    const auto it = limits.find(key);
    if (it != limits.end()) return it->second;
    return fieldCount == 1 ? 4000 : 2000;
}

std::string surveyFieldLimitError(const std::string& text, std::size_t limit) {
    // The limit itself is allowed: 2000 units pass at a limit of 2000, 2001 do not.
    if (utf16Length(text) <= limit) return "";
    return "Höchstens " + formatGermanNumber(static_cast<double>(limit)) + " Zeichen.";
}

std::string surveyFieldInitialText(const Json& initial, const std::string& key) {
    const Json& value = jsonAt(initial, key);
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    return writeJson(value);
}

bool appendOfficeQuery(Json& document, const std::string& field, const std::string& roofId, const std::string& text,
                       const std::string& author) {
    const std::string question(trimWhitespace(text));
    // Returns before the document is touched, so a blank query does not even create the team
    // object.
    if (question.empty()) return false;
    Json& team = document["team"];
    // A team or officeNotes value of the wrong type is replaced, since the record could not be
    // appended to it.
    if (!team.is_object()) team = Json::object();
    Json& notes = team["officeNotes"];
    if (!notes.is_array()) notes = Json::array();
    notes.push_back(Json::object({{"id", newSurveyId()},
                                  {"field", field},
                                  {"roofId", roofId},
                                  {"text", question},
                                  {"author", std::string(trimWhitespace(author))},
                                  {"date", utcNowIso()},
                                  {"resolved", false}}));
    return true;
}

}  // namespace vantero
