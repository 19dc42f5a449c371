/*
 * Ties an action runner to the lifetime of one screen. The callbacks hold a QPointer that turns
 * null with the screen, after which shown reports false and rebuild does nothing.
 */
#include "site_survey/ui/survey_screen_action.hpp"

#include <QApplication>

#include "shell/feedback.hpp"

namespace vantero {

std::shared_ptr<SurveyActionRunner> newSurveyActionRunner(QWidget* screen, std::function<void()> rebuild) {
    auto runner = std::make_shared<SurveyActionRunner>();
    QPointer<QWidget> guard(screen);
    runner->shown = [guard] { return !guard.isNull(); };
    runner->rebuild = [guard, rebuild = std::move(rebuild)] {
        if (guard && rebuild) rebuild();
    };
    runner->showFailure = [guard](const std::string& text) {
        showSnackBar(guard.data(), QString::fromStdString(text), kSurveySnackBarMs);
    };
    return runner;
}

bool runSurveyScreenAction(const std::shared_ptr<SurveyActionRunner>& runner,
                           const std::function<void(SurveyDone finish)>& action) {
    // Tested before the focus is cleared, so a refused start leaves the user in the input being
    // edited.
    if (runner->busy) return false;
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    return runSurveyAction(runner, action);
}

}  // namespace vantero
