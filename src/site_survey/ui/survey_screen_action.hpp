#pragma once
// The survey screen's side of runSurveyAction: the focus leaves any input,
// failures go to the screen's snack bar for 8 seconds, and nothing is
// shown or rebuilt once the screen is gone.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "site_survey/survey_action.hpp"

namespace vantero {

std::shared_ptr<SurveyActionRunner> newSurveyActionRunner(QWidget* screen, std::function<void()> rebuild);

// runSurveyAction after the keyboard focus was taken from any input, which
// ends editing in a text field.
bool runSurveyScreenAction(const std::shared_ptr<SurveyActionRunner>& runner,
                           const std::function<void(SurveyDone finish)>& action);

}  // namespace vantero
