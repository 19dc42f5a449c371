#pragma once
// "Aufnahmen im geöffneten Planungsprojekt": the surveys the open project
// holds in siteSurveys, each reopened in the walkthrough with its files
// read from the project's attachments. Shown on the survey home page.
#include <QFrame>
#include <cstdint>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "site_survey/survey_session.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class SiteSurveyScreen;
class WorkspaceController;

inline constexpr const char* kProjectSurveyOriginalMissing = "Originaldatei zur Projektaufnahme fehlt: ";
inline constexpr const char* kProjectChangedWhileOpening =
    "Das geöffnete Projekt hat sich geändert. Aufnahme erneut öffnen.";
inline constexpr const char* kProjectSurveyCopied =
    "Projektstand als eigene Aufnahme geöffnet. Die bestehende lokale Bearbeitung bleibt erhalten.";

class ProjectSurveysPanel final : public QFrame {
    Q_OBJECT
public:
    ProjectSurveysPanel(WorkspaceController& controller, SiteSurveyScreen& screen, QWidget* parent = nullptr);
    ~ProjectSurveysPanel() override;

    // One per siteSurveys entry, in list order.
    const std::vector<QPushButton*>& tiles() const { return tiles_; }
    void refresh();

private:
    WorkspaceController& controller_;
    SiteSurveyScreen& screen_;
    std::uint64_t listener_ = 0;
    std::string key_;
    QVBoxLayout* list_ = nullptr;
    std::vector<QPushButton*> tiles_;
};

// Opens a survey held by the project (a deep copy of its siteSurveys entry)
// in the walkthrough of the screen. Its failures are shown in a snack bar
// for 4 seconds; done is then called without one.
void openProjectSurvey(SiteSurveyScreen& screen, WorkspaceController& controller, Json survey, SurveyDone done);

}  // namespace vantero
