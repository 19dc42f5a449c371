/*
 * Assembles the analysis page as a column of cards and collapsible groups around the study panels
 * and keeps them in step with the workspace model. Panels receive copies of their stored records
 * and hand changes back through writer callbacks, which store them under the record's key in the
 * analysis workspace. A refresh within the same project passes the current records to the existing
 * panels, while a change of project tears the content down and builds it again. The list of next
 * steps is redrawn separately, and only when its content has changed.
 */
#include "results/ui/analysis_workspace_page.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "consumption/ui/operation_comparison_panel.hpp"
#include "design/ui/combination_comparison_panel.hpp"
#include "design/ui/device_profiles_editor.hpp"
#include "document/error_sentence.hpp"
#include "document/schema_version.hpp"
#include "parks/ui/route_study_screen.hpp"
#include "results/analysis_workspace.hpp"
#include "results/next_steps.hpp"
#include "results/project_dossier.hpp"
#include "results/ui/datasheet_panel.hpp"
#include "results/ui/diode_study_panel.hpp"
#include "results/ui/model_workspace_host.hpp"
#include "results/ui/project_dossier_editor.hpp"
#include "results/ui/yield_uncertainty_editor.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
// A missing or non-text field gives an empty text, so an incomplete step can still be shown.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Returns a value of its own in both cases, so a panel's record does not depend on the stored
// project staying unchanged.
Json recordOr(const Json& section, const char* key, Json fallback) {
    const Json& stored = jsonAt(section, key);
    return stored.is_null() ? std::move(fallback) : Json(stored);
}

}  // namespace

AnalysisWorkspacePage::AnalysisWorkspacePage(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    setObjectName(QStringLiteral("analysisWorkspacePage"));
    // Has to run before build, which dereferences the model's workspace controller without a test.
    requirePageController(model_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The page frame scrolls the page; an area of its own here would take
    // the wheel and show a second scroll bar inside the page.
    content_ = new QWidget(this);
    outer->addWidget(content_);
    build();
}

AnalysisWorkspacePage::~AnalysisWorkspacePage() = default;

QString AnalysisWorkspacePage::message() const {
    // isVisibleTo(this) asks whether the box would show if the page did, so the message can be
    // read while the page itself is hidden; isVisible would be false then.
    return message_ && message_->isVisibleTo(this) ? message_->text() : QString();
}

void AnalysisWorkspacePage::setMessage(const QString& text) {
    // The panels get their message callback before build creates the box, so a null box is
    // tolerated here.
    if (!message_) return;
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

// Expects content_ without a layout or children, as in the constructor or after clear.
void AnalysisWorkspacePage::build() {
    // Remembered so that refresh can tell an edit of this project from a switch to another one.
    projectId_ = model_.projectId();
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(16);
    const Json& project = model_.project();
    const Json& section = readAnalysisWorkspace(project);
    // Groups are appended as they are made, so the order of the statements below is the order on
    // the page. The group is returned for callers that set a jump path or its visibility.
    auto tile = [this](const QString& key, const QString& title, QWidget* body) {
        auto* group = new CollapsibleGroup(key, title, body, false, content_);
        column_->addWidget(group);
        return group;
    };

    auto* stepsCard = new FormCard(QStringLiteral("Planungsassistent · begründete nächste Schritte"), content_);
    stepsCard->body()->addWidget(makeWrappedText(
        QStringLiteral("Hinweise werden aus dem aktuellen Projekt und dessen Berechnung abgeleitet. Jede Aussage "
                       "nennt ihren Befund und einen konkreten nächsten Schritt."),
        stepsCard));
    // The steps have a layout of their own so that refreshNextSteps can empty it and leave the
    // introduction above in place.
    steps_ = new QVBoxLayout();
    stepsCard->body()->addLayout(steps_);
    column_->addWidget(stepsCard);
    // Runs after steps_ was added to the card, because the new widgets take their parent from that
    // layout.
    refreshNextSteps();

    uncertainty_ = new YieldUncertaintyEditor(model_, content_);
    // What the calculation refuses of the budget leads here.
    setJumpPath(tile(QStringLiteral("yieldUncertainty"), QStringLiteral("Ertragsunsicherheit · P50/P90"), uncertainty_),
                QStringLiteral("yieldUncertainty"));

    // A callback held by a panel or a pending task may run after the page is gone; the guarded
    // pointer is null by then and the call does nothing.
    QPointer<AnalysisWorkspacePage> self(this);
    // Makes the save callback for one record. The key is captured as a pointer, so it has to
    // outlive the callback, as the string literals passed below do.
    auto writer = [self](const char* key) {
        return [self, key](const Json& record) {
            if (self) writeAnalysisWorkspaceRecord(self->model_, key, record);
        };
    };
    dossier_ = new ProjectDossierEditor(model_, recordOr(section, "journal", defaultProjectDossier()),
                                        writer("journal"), openSection_, content_);
    column_->addWidget(dossier_);

    WorkspaceController& controller = *model_.workspaceController();
    optimization_ = new CombinationComparisonPanel(
        controller, recordOr(section, "optimization", defaultOptimizationJob()), writer("optimization"), content_);
    optimization_->setOpenSection(openSection_);
    tile(QStringLiteral("optimization"), QStringLiteral("Gesamtoptimierung und Kundenvergleich"), optimization_);

    routing_ = new RouteStudyScreen(controller, recordOr(section, "routing", defaultRouteStudy()), writer("routing"),
                                    content_);
    routeTile_ = tile(QStringLiteral("routing"), QStringLiteral("Trassen und Stationszuordnung optimieren"), routing_);
    // The panel is built for other projects too and merely hidden, so refresh can update it
    // without a test and show it once the project becomes a ground project.
    routeTile_->setVisible(isGroundProject(project));

    // This record has no default here; the panel receives null when nothing is stored.
    operation_ = new OperationComparisonPanel(controller, Json(jsonAt(section, "operation")), writer("operation"),
                                              content_);
    tile(QStringLiteral("operation"), QStringLiteral("Betriebsdaten vergleichen"), operation_);

    QWidget* profiles = nullptr;
    try {
        profiles = new DeviceProfilesEditor(controller, content_);
    } catch (const std::exception& error) {
        // A device profile store that cannot be read: the group shows why.
        profiles = makeSmallText(qt(errorSentence(error)), content_);
    }
    // Holds the park devices a park's "Verschaltung" leads to.
    setJumpPath(tile(QStringLiteral("electricalYield"),
                     QStringLiteral("Elektrischer Jahresertrag · Zellnetz, Strings und Wechselrichter"), profiles),
                QStringLiteral("system.electricalYield"));

    auto message = [self](const QString& text) {
        if (self) self->setMessage(text);
    };
    diode_ = new DiodeStudyPanel(model_, controller, message, content_);
    tile(QStringLiteral("diode"), QStringLiteral("Elektrische Teilverschattung · String-Lastfall"), diode_);
    datasheet_ = new DatasheetPanel(model_, message, content_);
    tile(QStringLiteral("sourceDraft"), QStringLiteral("Datenblatt- und Anschlussangaben vorerfassen"), datasheet_);

    message_ = new HintBox(QString(), content_);
    message_->setObjectName(QStringLiteral("analysisMessage"));
    // Hidden until a panel reports something; setMessage shows the box and hides it again for an
    // empty text.
    message_->setVisible(false);
    column_->addWidget(message_);
    // Takes up spare height at the bottom, so the cards stay together at the top.
    column_->addStretch();
}

void AnalysisWorkspacePage::clear() {
    // Deleting a layout does not delete the widgets it arranged, so these follow in the loop. The
    // layout has to go because build installs a new one on content_.
    delete content_->layout();
    // Only direct children are listed, since deleting a widget also deletes its descendants. A
    // recursive list would hold pointers to widgets already destroyed.
    for (QWidget* child : content_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    // Without this reset, a new project with the same steps would match the old key, and its fresh
    // card would stay empty.
    stepsKey_.clear();
}

void AnalysisWorkspacePage::refreshNextSteps() {
    const Json* result = model_.lastResult();
    // Without a calculation result the list is empty, and the card shows the same text as for a
    // result without recommendations.
    const Json steps = result ? recommendNextSteps(model_.project(), *result) : Json::array();
    const std::string key = canonicalJson(steps);
    // Leaves the widgets alone when nothing changed. On a fresh page the key is empty and differs
    // even from the text of an empty array, so the first call does draw.
    if (key == stepsKey_) return;
    stepsKey_ = key;
    // takeAt hands over the item, which is deleted here, but not the widget in it. deleteLater
    // lets a button finish its click handler if that click set off the refresh.
    while (QLayoutItem* item = steps_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    QWidget* parent = steps_->parentWidget();
    if (steps.empty()) {
        steps_->addWidget(makeWrappedText(
            QStringLiteral("Für die hinterlegten Regeln sind keine zusätzlichen Hinweise offen. Die fachlichen "
                           "Prüfnachweise bleiben separat erforderlich."),
            parent));
        return;
    }
    for (const Json& step : steps) {
        auto* line = new QWidget(parent);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        // An icon of our own set: the emoji has no glyph in the program's fonts.
        auto* icon = new QLabel(line);
        icon->setPixmap(appIconPixmap(AppIcon::Information, 20));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        auto* title = new QLabel(qt(textOf(jsonAt(step, "title"))), line);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        texts->addWidget(title);
        texts->addWidget(makeSmallText(qt(textOf(jsonAt(step, "evidence")) + "\n" + textOf(jsonAt(step, "action"))), line));
        row->addLayout(texts, 1);
        auto* open = new QPushButton(QStringLiteral("Öffnen"), line);
        open->setFlat(true);
        // Read now and captured as a number, because the list of steps is local and gone by the
        // time of the click.
        const int target = static_cast<int>(readNumber(jsonAt(step, "step")));
        connect(open, &QPushButton::clicked, this, [this, target] {
            // The callback may be empty; the button then does nothing.
            if (openSection_) openSection_(target);
        });
        row->addWidget(open, 0, Qt::AlignTop);
        steps_->addWidget(line);
    }
}

void AnalysisWorkspacePage::refresh() {
    if (model_.projectId() != projectId_) {
        // Another project: a fresh page state.
        clear();
        // build creates the panels from the new project's records, so the updates below are not
        // needed on this path.
        build();
        return;
    }
    refreshNextSteps();
    const Json& project = model_.project();
    const Json& section = readAnalysisWorkspace(project);
    uncertainty_->refresh();
    // The defaults here and below have to match those in build, or a panel without a stored record
    // would change its content on the first refresh.
    dossier_->setDossier(recordOr(section, "journal", defaultProjectDossier()));
    optimization_->setRecord(recordOr(section, "optimization", defaultOptimizationJob()));
    routing_->setRecord(recordOr(section, "routing", defaultRouteStudy()));
    // The kind of project can change through an edit, so the visibility is set again on each
    // refresh.
    routeTile_->setVisible(isGroundProject(project));
    operation_->setRecord(Json(jsonAt(section, "operation")));
    diode_->refresh();
    datasheet_->refresh();
}

}  // namespace vantero
