/*
 * Lets the user choose the planning purpose and shows a note that fits it. A choice runs from the
 * drop-down through runWorkspaceAction into setPlanningPurpose, which writes to the model;
 * refresh() goes the other way, from model to widgets. identity_ holds the project and purpose
 * shown last, so a repeated refresh leaves the drop-down alone.
 */
#include "document/ui/planning_purpose_card.hpp"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "document/planning_purpose.hpp"
#include "document/planning_workflow.hpp"
#include "document/schema_version.hpp"
#include "shell/feedback.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {

void setPlanningPurpose(WorkspaceModel& model, const std::string& purpose) {
    // An empty purpose changes nothing in the project.
    if (purpose.empty()) return;
    Json record = planningWorkflowWithPurpose(model.project(), purpose);
    if (purpose == "customer") {
        Json& project = model.editableProject();
        // Without the contains test, operator[] would add a browserWorkflow entry to a project
        // that has none.
        if (project.contains("browserWorkflow") && project["browserWorkflow"].is_object()) {
            project["browserWorkflow"]["demonstration"] = false;
        }
    }
    model.setProjectField("planningWorkflow", record);
}

PlanningPurposeCard::PlanningPurposeCard(WorkspaceModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    choice_ = new QComboBox();
    choice_->setObjectName(QStringLiteral("planningPurpose"));
    // The order matters, because refresh() selects customer as index 0 and sensitivity as index 1.
    // The item data is the value handed to setPlanningPurpose.
    choice_->addItem(QStringLiteral("Kundenplanung am tatsächlichen Standort"), QStringLiteral("customer"));
    choice_->addItem(QStringLiteral("Hypothetische Sensitivität · keine Kundenempfehlung"), QStringLiteral("sensitivity"));
    choice_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    note_ = new QLabel();
    note_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSectionCard(QStringLiteral("Planungszweck"), {choice_, note_}, this));
    // activated fires for the user's choice only, so setCurrentIndex in refresh() does not write
    // back to the model.
    connect(choice_, &QComboBox::activated, this, [this](int index) {
        const std::string purpose = choice_->itemData(index).toString().toStdString();
        runWorkspaceAction(this, [&]() { setPlanningPurpose(model_, purpose); });
    });
    refresh();
}

void PlanningPurposeCard::refresh() {
    const Json& project = model_.project();
    const bool hypothetical = isHypotheticalPlanning(project);
    // For a project id "a" this gives "a:true" or "a:false", so a change of project or of purpose
    // makes a new identity.
    const QString identity = QString::fromStdString(model_.projectId()) + QStringLiteral(":") +
                             (hypothetical ? QStringLiteral("true") : QStringLiteral("false"));
    // A new identity puts the drop-down back on the document's value.
    if (identity != identity_) {
        identity_ = identity;
        choice_->setCurrentIndex(hypothetical ? 1 : 0);
    }
    // Set on each refresh, as the wording also depends on isGroundProject, which the identity
    // leaves out.
    note_->setText(hypothetical
                       ? QStringLiteral("Annahmen dürfen separat untersucht werden. Oberfläche und Bericht kennzeichnen "
                                        "diese Rechnung ausdrücklich als Sensitivität.")
                       : QStringLiteral("Vor Dimensionierung und Wirtschaftlichkeit: %1, tatsächliche Flächen, Quellen "
                                        "und aktuelle Belegung prüfen.")
                             .arg(isGroundProject(project) ? QStringLiteral("richtige Fläche")
                                                           : QStringLiteral("richtiges Gebäude")));
}

}  // namespace vantero
