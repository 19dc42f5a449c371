#pragma once
// The operations a walkthrough gets when its opener names none: the save
// dialog writing through a temporary file, the survey PDF and the
// hand-over into the planning project.
#include <QString>
#include <QWidget>
#include <string>

#include "site_survey/ui/survey_walkthrough_state.hpp"

namespace vantero {

// The save dialog, then the bytes into a temporary file in the chosen
// folder, renamed onto the chosen name once complete. False when cancelled.
bool saveSurveyFileWithDialog(QWidget* screen, const std::string& suggestedName, const std::string& bytes,
                              const std::string& mime);

// The hand-over into the project of the workspace window the screen is
// shown in (adoptSurveyIntoProject with its controller).
void adoptSurveyIntoWorkspace(QWidget* screen, const Json& survey, const SurveyFiles& files, SurveyDone done);

SurveyWalkthroughOperations defaultSurveyWalkthroughOperations();

}  // namespace vantero
