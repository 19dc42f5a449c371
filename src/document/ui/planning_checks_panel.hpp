#pragma once
// The page of "Planungsprüfung": the check report of the open project,
// a jump from each issue to the place that fixes it, and the confirmation
// of the hand-over review.
#include <QString>
#include <QWidget>
#include <optional>

#include "document/json.hpp"
#include "shell/workspace_page.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class WorkspaceModel;

// Sets the workspace's jump target (when context lies below the page
// frame) and opens the section. With an issue id the hint stays only while
// the planning check still finds that issue.
void jumpToIssueTarget(QWidget* context, const OpenSection& openSection, int step, const QString& message,
                       const std::optional<QString>& target, const std::string& issueId = {});

// The same for one entry of missingPlanningInputs: lands on the card or
// field that mends it, with the entry as the hint.
void jumpToMissingInput(QWidget* context, const OpenSection& openSection, const Json& project,
                        const std::string& missing);

// "<n> Fehler beheben", "<n> offene Planungshinweise" or "Automatische
// Prüfungen ohne offene Warnung" for a check report.
QString planningChecksHeadline(const Json& report);

class PlanningChecksPanel final : public WorkspacePage {
    Q_OBJECT
public:
    PlanningChecksPanel(WorkspaceModel& model, OpenSection openSection, QWidget* parent = nullptr);
    void refresh() override;
    const Json& report() const { return report_; }

private:
    void rebuildIssues();
    void confirmReview();

    WorkspaceModel& model_;
    OpenSection openSection_;
    Json report_ = Json::object();
    std::string shownIssues_;
    QLabel* headline_ = nullptr;
    QWidget* issues_ = nullptr;
    QVBoxLayout* issuesLayout_ = nullptr;
    QLabel* reviewLine_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace vantero
