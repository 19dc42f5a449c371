/*
 * Shows a ground project's park as a one-line summary with a list of open points, and opens the
 * park form from a button. The button leads to openGroundParkEditor, which runs the form on the
 * current project and lets the result replace that project only if the same project at the same
 * revision is still open and the result passes validation. The card is filled by refresh(), which
 * reads the project anew and touches its widgets only where the text differs.
 */
#include "parks/ui/ground_park_infrastructure_card.hpp"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "design/park_inverter_power.hpp"
#include "document/german_number.hpp"
#include "document/project_document.hpp"
#include "engine/energy/ground_park.hpp"
#include "parks/park_infrastructure.hpp"
#include "parks/ui/ground_park_editor.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/section_anchor.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Uses the workspace's own document service when the host has a controller, otherwise a temporary
// one built from the host's reference data and company profile. The call matters for its failure:
// it must stop the caller before the project is replaced.
void validateWholeProject(FormHost& host, const Json& project) {
    if (WorkspaceController* controller = host.workspaceController()) {
        controller->documents().validateProjectDocument(project, false);
        return;
    }
    ProjectDocumentService(host.referenceData(), host.currentCompanyProfile()).validateProjectDocument(project, false);
}

}  // namespace

void openGroundParkEditor(FormHost& host, QWidget* card, const GroundParkEditorRunner& runner) {
    // Both values are copied before the form runs, since the project may be edited or switched
    // while it is open. The revision alone is not enough, because another project can stand at the
    // same number.
    const std::int64_t revision = host.editRevision();
    const std::string projectId = host.projectId();
    // The card can be destroyed while the form is open. The guarded pointer then turns null,
    // whereas the raw one would dangle in the second runFormAction.
    const QPointer<QWidget> shown(card);
    std::optional<Json> result;
    QWidget* parent = card ? card->window() : nullptr;
    if (!runFormAction(host, card, [&] {
            result = runner ? runner(host.project(), revision, parent)
                            : GroundParkEditor::editGroundPark(host.project(), revision, parent);
        })) {
        return;
    }
    if (!result || !shown) return;
    runFormAction(host, card, [&] {
        requireCondition(host.editRevision() == revision && host.projectId() == projectId,
                         "Projekt inzwischen geändert. Parkplanung erneut öffnen.");
        validateWholeProject(host, *result);
        // The dialog edits the park and its electrical plan; the plant's
        // figures it takes along are named by the edit watch.
        const EditTargetScope target({"groundPark", "electricalDesign"});
        // The result is moved in after the guard and the validation, so a failure in either leaves
        // the host's project untouched.
        host.editableProject() = std::move(*result);
        host.markProjectChanged();
    });
}

GroundParkInfrastructureCard::GroundParkInfrastructureCard(FormHost& host, QWidget* parent)
    : FormHostCard(host, QStringLiteral("Elektrische Infrastruktur & Vermarktung"), parent) {
    summary_ = makeWrappedText(QString(), this);
    summary_->setObjectName(QStringLiteral("park-summary"));
    body()->addWidget(summary_);
    body()->addSpacing(12);
    open_ = new QPushButton(buttonText(QStringLiteral("Elektrische Infrastruktur & Vermarktung öffnen")), this);
    open_->setObjectName(QStringLiteral("open-ground-park"));
    open_->setIcon(appIcon(AppIcon::SectionElectrical));
    // The runner is read at each click, so one set after construction still takes effect.
    connect(open_, &QPushButton::clicked, this, [this] { openGroundParkEditor(host_, this, runner_); });
    // The landing place of the park's open points (planning check, results page).
    body()->addWidget(new SectionAnchor(QStringLiteral("groundPark"), open_, this), 0, Qt::AlignLeft);
    auto* points = new QWidget(this);
    points_ = new QVBoxLayout(points);
    points_->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(points);
    refresh();
}

void GroundParkInfrastructureCard::refresh() {
    const Json& project = host_.project();
    const bool park = isGroundParkProject(project);
    QString summary;
    QStringList points;
    if (park) {
        const Json& groundPark = jsonAt(project, "groundPark");
        const Json& blocks = jsonAt(groundPark, "blocks");
        // A blocks value that is not an array counts as zero groups. Only exactly one group takes
        // the singular: 0 and 3 both read "Wechselrichtergruppen".
        const std::size_t groups = blocks.is_array() ? blocks.size() : 0;
        summary = qt(std::to_string(groups) + (groups == 1 ? " Wechselrichtergruppe · " : " Wechselrichtergruppen · ") +
                     formatGermanNumber(sumParkInverterAcKw(groundPark), 2) + " kW AC");
        for (const std::string& point : checkParkElectricalInfrastructure(project)) points << qt(point);
        // Added for every park, so the list is never empty while a park exists; without a park it
        // stays empty and old points are cleared.
        points << QStringLiteral("Preisstatus nach dem Erfassen der zusätzlichen Parkkosten erneut bestätigen.");
    } else {
        summary = QStringLiteral("Wechselrichtergruppen, Trafostationen, Kabeltrassen und Stromabnahmevertrag erfassen.");
    }
    if (summary_->text() != summary) summary_->setText(summary);
    // shownPoints_ mirrors the labels in the layout. Both start empty and must change together,
    // otherwise this comparison would keep outdated labels or rebuild them needlessly.
    if (points != shownPoints_) {
        clearLayoutNow(points_);
        for (const QString& point : points) points_->addWidget(makeWrappedText(point, points_->parentWidget()));
        shownPoints_ = points;
    }
}

}  // namespace vantero
