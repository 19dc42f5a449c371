#pragma once
// The "Abschlusskontrolle" of the closing page: the open points with a jump
// to each, "Bewusst offenlassen" with reason and owner, and
// "Besichtigung abschließen".
#include <QFrame>
#include <functional>
#include <string>

#include "site_survey/survey_completion.hpp"
#include "site_survey/ui/photos_and_notes_section.hpp"

namespace vantero {

// The confirmation once "Besichtigung abschließen" has been saved.
inline constexpr const char* kSurveyMarkedReady = "Besichtigung abgeschlossen und lokal gespeichert.";

// Opens the point's page (and sheet).
using CompletionJump = std::function<void(const CompletionIssue& issue)>;

// Evaluated afresh on every build.
QFrame* buildCompletionCheck(const std::shared_ptr<SurveyWalkthroughState>& state, const SurveyActionStarter& run,
                             const CompletionJump& jump, QWidget* parent = nullptr);
// What the card shows, to rebuild it only when that changed.
std::string completionCheckKey(const SurveyWalkthroughState& state);

// "Bewusst offenlassen": reason, owner and due of the point, then saved.
void editLeaveOpenEntry(const std::shared_ptr<SurveyWalkthroughState>& state, const CompletionIssue& issue,
                        SurveyDone finish);

}  // namespace vantero
