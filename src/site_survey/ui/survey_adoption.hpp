#pragma once
// The hand-over of a survey into the planning project open in the
// workspace: the originals checked, the review dialog, the trial, the copy
// of the files in a background job with progress, and the replacement of
// the project on the main thread once the edit revision and the project id
// are found unchanged.
#include <QWidget>
#include <functional>

#include "site_survey/survey_session.hpp"
#include "site_survey/survey_store.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kSurveyAdopted =
    "Besichtigung dem Projekt zugeordnet. Dachblätter und offene Punkte stehen für die Büroplanung bereit.";
inline constexpr int kSurveyImportSnackBarMs = 4000;

// done gets the failure (shown by the caller's runner) or null, also when
// the review was cancelled. loadTemplate empty: the installed questionnaire.
void adoptSurveyIntoProject(QWidget* screen, WorkspaceController& controller, const Json& survey,
                            const SurveyFiles& files, SurveyDone done,
                            std::function<SurveyTemplate()> loadTemplate = {});

}  // namespace vantero
