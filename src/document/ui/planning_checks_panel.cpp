/*
 * Shows the findings of the planning check as cards that lead to the place concerned, and lets the
 * user confirm the handover state. refresh computes a report from the model and keeps it in
 * report_; the headline, the cards from rebuildIssues and the state of the confirm button follow
 * from it. A card's button goes through jumpToIssueTarget, which hands the target to a JumpTarget
 * and then opens the section, and jumpToMissingInput takes the same way for a named missing input.
 * confirmReview stores the confirmation in the project and reports the change to the model.
 */
#include "document/ui/planning_checks_panel.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "document/figure_text.hpp"
#include "document/planning_check.hpp"
#include "document/project_document.hpp"
#include "document/planning_purpose.hpp"
#include "document/planning_workflow.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/jump_target.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {
namespace {

// Anything but a text becomes an empty string, so an issue with a missing title or detail still
// gets its card.
QString text(const Json& value) { return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString(); }

QPixmap severityIcon(const std::string& severity) {
    // Information is the fallback, also for an unknown or empty severity.
    AppIcon which = AppIcon::Information;
    if (severity == "error") which = AppIcon::Error;
    else if (severity == "warning") which = AppIcon::Warning;
    return appIconPixmap(which, 22);
}

}  // namespace

namespace {

// The issue's "<title>: <detail>" while the planning check still finds it.
// Numbered ids shift when an earlier finding goes: the title must still be
// the one the hint began with.
HintCause issueHint(std::string issueId, QString message) {
    // The function owns copies of id and message, because it can be called long after the card it
    // came from is gone. Each call runs the planning check anew on the model's present state.
    return [issueId = std::move(issueId), message = std::move(message)](WorkspaceModel& model) -> std::optional<QString> {
        const Json report =
            buildPlanningCheck(model.project(), model.referenceData(), model.catalog(), model.hasResult());
        for (const Json& issue : jsonAt(report, "issues")) {
            // The colon belongs to the comparison: without it the title "Dach" would also match a
            // message that begins with "Dachfläche: ".
            if (textIs(jsonAt(issue, "id"), issueId) &&
                message.startsWith(text(jsonAt(issue, "title")) + QStringLiteral(": "))) {
                // The text is put together from the new report, so a detail that has changed since
                // the click shows its present wording.
                return text(jsonAt(issue, "title")) + QStringLiteral(": ") + text(jsonAt(issue, "detail"));
            }
        }
        return std::nullopt;
    };
}

}  // namespace

void jumpToIssueTarget(QWidget* context, const OpenSection& openSection, int step, const QString& message,
                       const std::optional<QString>& target, const std::string& issueId) {
    // The target is handed over before the section opens, so it is already set when the section
    // comes up. Either half is left out on its own: no JumpTarget found means no hint, an empty
    // openSection no change of section.
    if (JumpTarget* jump = findJumpTarget(context)) {
        // Without an issue id the cause stays empty, and the hint is not tied to a finding.
        jump->setJumpTarget(target, message, issueId.empty() ? HintCause() : issueHint(issueId, message));
    }
    if (openSection) openSection(step);
}

void jumpToMissingInput(QWidget* context, const OpenSection& openSection, const Json& project,
                        const std::string& missing) {
    const int step = stepForMissingInput(project, missing);
    const std::string field = targetForMissingInput(project, missing);
    // An input without a field of its own falls back to the target of its step. The name of the
    // missing input itself serves as the message.
    jumpToIssueTarget(context, openSection, step, QString::fromStdString(missing),
                      QString::fromStdString(field.empty() ? planningIssueTarget("", step) : field));
}

QString planningChecksHeadline(const Json& report) {
    const int errors = static_cast<int>(readNumber(jsonAt(report, "errors")));
    const int warnings = static_cast<int>(readNumber(jsonAt(report, "warnings")));
    // Errors hide the warnings: 2 errors and 3 warnings read "2 Fehler beheben". The warnings
    // appear in the headline only once no error is left, with a separate wording for exactly one.
    if (errors > 0) return QString::number(errors) + QStringLiteral(" Fehler beheben");
    if (warnings == 1) return QStringLiteral("1 offener Planungshinweis");
    if (warnings > 0) return QString::number(warnings) + QStringLiteral(" offene Planungshinweise");
    return QStringLiteral("Automatische Prüfungen ohne offene Warnung");
}

PlanningChecksPanel::PlanningChecksPanel(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    headline_ = new QLabel();
    headline_->setObjectName(QStringLiteral("checksHeadline"));
    QFont big = headline_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    headline_->setFont(big);
    headline_->setWordWrap(true);
    auto* hint = buildHintBox(QStringLiteral("Prüfung des aktuellen Projektstands. Jeder Hinweis führt zum zuständigen "
                                             "Arbeitsbereich. Ein grüner Prüfstand ist keine fachliche "
                                             "Ausführungsfreigabe."));
    issues_ = new QWidget();
    issuesLayout_ = new QVBoxLayout(issues_);
    issuesLayout_->setContentsMargins(0, 0, 0, 0);
    issuesLayout_->setSpacing(6);
    reviewLine_ = new QLabel();
    reviewLine_->setObjectName(QStringLiteral("reviewLine"));
    reviewLine_->setWordWrap(true);
    confirm_ = new QPushButton(QStringLiteral("Hinweise geprüft · Übergabestand bestätigen"));
    confirm_->setObjectName(QStringLiteral("confirmReview"));
    // The places of the planning step "Übergabe": the findings to work
    // through, then the confirmation.
    setJumpPath(confirm_, QStringLiteral("planningWorkflow.reviewStamp"));
    setJumpPath(issues_, QStringLiteral("planningWorkflow.findings"));
    confirm_->setIcon(appIcon(AppIcon::SectionCheck));
    confirm_->setProperty("primary", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSectionCard(QStringLiteral("Zentrale Planungsprüfung"),
                                       {headline_, hint, issues_, reviewLine_, confirm_}, this));
    connect(confirm_, &QPushButton::clicked, this, [this]() { runWorkspaceAction(this, [this]() { confirmReview(); }); });
    // Has to come after the widgets are built, since it fills the labels, the issue layout and the
    // button made above.
    refresh();
}

void PlanningChecksPanel::refresh() {
    const Json& project = model_.project();
    const bool result = model_.hasResult();
    // Must be set before the headline and rebuildIssues, which both read the stored report.
    report_ = buildPlanningCheck(project, model_.referenceData(), model_.catalog(), result);
    const int errors = static_cast<int>(readNumber(jsonAt(report_, "errors")));
    headline_->setText(planningChecksHeadline(report_));
    rebuildIssues();
    // The date of a confirmation is shown only while it still fits the project; otherwise the line
    // asks for a new one, even if an older record is stored.
    if (isPlanningReviewCurrent(project)) {
        const Json workflow = jsonAt(project, "planningWorkflow");
        const std::string reviewed = germanDateOrTimeText(text(jsonAt(workflow, "reviewedAt")).toStdString());
        reviewLine_->setText(QStringLiteral("Übergabestand am ") + QString::fromStdString(reviewed) +
                             QStringLiteral(" bestätigt."));
    } else {
        reviewLine_->setText(QStringLiteral("Nach Prüfung der Hinweise den aktuellen Übergabestand bestätigen. Jede "
                                            "fachliche Änderung macht diese Bestätigung ungültig."));
    }
    // Warnings do not block the confirmation. Errors, a missing result or open roof items do, each
    // on its own.
    confirm_->setEnabled(errors == 0 && result && roofWorkflowOpenItems(project).empty());
}

void PlanningChecksPanel::rebuildIssues() {
    const Json& issues = jsonAt(report_, "issues");
    // The JSON text of the findings serves as the key, so a change in any field or in their order
    // counts. Anything but an array is written as "[]", the same as an empty list.
    const std::string key = writeJson(issues.is_array() ? issues : Json::array());
    // The list is rebuilt only when the findings changed.
    if (key == shownIssues_) return;
    shownIssues_ = key;
    // The old cards or the "no findings" label must go first, because everything below only
    // appends.
    clearLayoutNow(issuesLayout_);
    if (!issues.is_array() || issues.empty()) {
        auto* none = new QLabel(QStringLiteral("Keine offenen automatischen Hinweise."), issues_);
        none->setObjectName(QStringLiteral("noIssues"));
        issuesLayout_->addWidget(none);
        return;
    }
    for (const Json& issue : issues) {
        auto* card = new QFrame(issues_);
        card->setObjectName(QStringLiteral("issueCard"));
        card->setProperty("issueId", text(jsonAt(issue, "id")));
        card->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(card);
        auto* icon = new QLabel(card);
        const std::string severity = jsonAt(issue, "severity").is_string() ? jsonAt(issue, "severity").get<std::string>() : "";
        icon->setPixmap(severityIcon(severity));
        icon->setProperty("severity", QString::fromStdString(severity));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        auto* title = new QLabel(text(jsonAt(issue, "title")), card);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setWordWrap(true);
        auto* detail = new QLabel(text(jsonAt(issue, "detail")), card);
        detail->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        auto* open = new QPushButton(QStringLiteral("Öffnen"), card);
        open->setObjectName(QStringLiteral("openIssue"));
        open->setFlat(true);
        row->addWidget(open, 0, Qt::AlignVCenter);
        const int step = static_cast<int>(readNumber(jsonAt(issue, "step")));
        // issueHint later looks for this very beginning, title and colon. Whoever changes the form
        // here must change it there too, or the hint no longer finds its issue.
        const QString message = text(jsonAt(issue, "title")) + QStringLiteral(": ") + text(jsonAt(issue, "detail"));
        const Json& targetValue = jsonAt(issue, "target");
        // An issue without a target passes no value at all, which the receiver can tell apart from
        // an empty text.
        const std::optional<QString> target =
            targetValue.is_string() ? std::optional<QString>(text(targetValue)) : std::nullopt;
        const std::string issueId = text(jsonAt(issue, "id")).toStdString();
        // Captured by value because issue refers into report_, which the next refresh replaces
        // while the button may stay in place. With a reference, a later click would read a value
        // that is gone.
        connect(open, &QPushButton::clicked, this, [this, step, message, target, issueId]() {
            runWorkspaceAction(this, [&]() { jumpToIssueTarget(this, openSection_, step, message, target, issueId); });
        });
        issuesLayout_->addWidget(card);
    }
}

void PlanningChecksPanel::confirmReview() {
    // The record is computed from the project as it stands, before the new entry is written into
    // it.
    Json record = confirmPlanningReview(model_.project());
    model_.editableProject()["planningWorkflow"] = std::move(record);
    // The scope is a named object, so it lasts until the function ends and is still in place while
    // markProjectChanged runs; an unnamed temporary would be gone by then. Its path names the
    // entry written above.
    const EditTargetScope target({"planningWorkflow"});
    model_.markProjectChanged(false);
}

}  // namespace vantero
