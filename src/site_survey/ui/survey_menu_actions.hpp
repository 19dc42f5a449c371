#pragma once
// The walkthrough's survey menu: the survey PDF, the transfer file, the
// local draft after a failed save, a copy as a new survey, the hand-over
// into the planning project and the help.
#include <QString>
#include <string>
#include <vector>

#include "site_survey/ui/survey_walkthrough_state.hpp"

namespace vantero {

struct SurveyMenuEntry {
    std::string value;
    QString label;
};

// In menu order; "copy" only while the last save failed.
std::vector<SurveyMenuEntry> surveyMenuEntries(const SurveySession& session);

// One menu action, run inside runSurveyAction; "help" calls showHelp.
void runSurveyMenuAction(const std::shared_ptr<SurveyWalkthroughState>& state, const std::string& value,
                         const std::function<void()>& showHelp, SurveyDone finish);

// "Vor-Ort-Aufnahme" with its four paragraphs and "Schließen".
void showSurveyHelpDialog(QWidget* screen);
QString surveyHelpText();

}  // namespace vantero
