/*
 * Shows and edits the building check stored in the project's browserWorkflow record. The panel
 * holds no copy of the record: refresh() reads it from the controller and walks the keyed column
 * once, which reuses the widgets of the pass before. Edits go back through setBuildingCheckField
 * and the confirmation through confirmBuildingCheck, both inside runWorkspaceAction. What the
 * panel does keep for itself is error_, the refusal of the last confirmation.
 */
#include "planner/ui/building_check_panel.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "planner/building_check_actions.hpp"
#include "planner/ui/keyed_column.hpp"
#include "planner/ui/planner_widgets.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/workspace_action.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
// A value that is not text reads as an empty string, so an unfilled record shows blank fields.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

BuildingCheckPanel::BuildingCheckPanel(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("buildingCheckPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    card_ = new FormCard(QStringLiteral("Dachgrundlage und Gebäudeprüfung"), this);
    card_->body()->setSpacing(12);
    setJumpPath(card_, QStringLiteral("browserWorkflow"));
    body_ = std::make_unique<KeyedColumn>(card_->body());
    layout->addWidget(card_);
    refresh();
}

// Defined here because the header only declares KeyedColumn, and unique_ptr needs the complete
// type to delete it.
BuildingCheckPanel::~BuildingCheckPanel() = default;

// Takes the full key used in refresh(), project id included: for project p1 the notes are
// p1:browserWorkflow:notes, while the button is plain confirm. An unknown key gives null.
QWidget* BuildingCheckPanel::field(const QString& key) const { return body_->find(key); }

void BuildingCheckPanel::confirm() {
    runWorkspaceAction(this, [this] {
        // An empty result also clears the refusal of an earlier try; refresh() then does not take
        // the error key, and the column drops that label.
        error_ = confirmBuildingCheck(controller_);
        refresh();
    });
}

void BuildingCheckPanel::refresh() {
    const Json& project = controller_.project();
    const bool rooftop = textIs(jsonAt(jsonAt(project, "system"), "installationType"), "rooftop");
    setVisible(rooftop);
    // Returns before begin(), so the hidden panel keeps the widgets of its last pass.
    if (!rooftop) return;
    const Json record = readBrowserWorkflow(project);
    // The project id is part of the key, so after a change of project the fields are created anew
    // instead of being handed back with the other project's text.
    const QString pid = qt(controller_.projectId()) + QStringLiteral(":browserWorkflow:");
    KeyedColumn& body = *body_;
    body.begin();
    keyedText(body, QStringLiteral("status"), qt(buildingCheckStatusLine(project)));
    keyedGap(body, QStringLiteral("gap"), 2);
    const struct {
        const char* key;
        const char* label;
    } texts[] = {{"source", "Quelle der Gebäudezuordnung / Aufmaß"},
                 {"sourceDate", "Quellenstand"},
                 {"notes", "Genauigkeit und offene Punkte"}};
    const QString path = QStringLiteral("browserWorkflow.");
    for (const auto& t : texts) {
        // Copied into the handlers, which outlive this round of the loop.
        const std::string key = t.key;
        const auto store = [this, key](const std::string& value) {
            runWorkspaceAction(this, [this, key, value] { setBuildingCheckField(controller_, key, value); });
        };
        const std::string stored = textOf(jsonAt(record, t.key));
        QWidget* field = key == "sourceDate"
                             ? keyedDateField(body, pid + t.key, QString::fromUtf8(t.label), stored, store)
                             : keyedTextField(body, pid + t.key, QString::fromUtf8(t.label), stored, store);
        setJumpPath(field, path + QString::fromUtf8(t.key));
    }
    QWidget* method = keyedCombo(body, pid + QStringLiteral("method"), QStringLiteral("Grundlage der Dachgrenzen"),
               {{QStringLiteral("measured"), QStringLiteral("Vermessen / Aufmaß")},
                {QStringLiteral("imagery"), QStringLiteral("Aus Luftbildern abgeleitet")},
                {QStringLiteral("lod2"), QStringLiteral("Vereinfachte LoD2-Geometrie")}},
               qt(textOf(jsonAt(record, "method"))), [this](const QString& value) {
                   runWorkspaceAction(this, [this, value] {
                       setBuildingCheckField(controller_, "method", value.toStdString());
                   });
               });
    setJumpPath(method, path + QStringLiteral("method"));
    const struct {
        const char* key;
        const char* label;
    } checks[] = {{"buildingChecked", "Richtiges Gebäude und Zugehörigkeit aller Flächen geprüft"},
                  {"obstaclesChecked", "Gauben einschließlich nutzbarer Gaubendächer, Dachfenster und Hindernisse geprüft"}};
    for (const auto& c : checks) {
        const std::string key = c.key;
        // Ticked by a stored boolean true alone; null, false or the text "true" leave the box
        // empty.
        QWidget* box = keyedCheck(body, pid + c.key, QString::fromUtf8(c.label), jsonAt(record, c.key) == Json(true),
                                  true, [this, key](bool on) {
                                      runWorkspaceAction(this, [this, key, on] { setBuildingCheckField(controller_, key, on); });
                                  });
        setJumpPath(box, path + QString::fromUtf8(c.key));
    }
    confirm_ = keyedButton(body, QStringLiteral("confirm"), QStringLiteral("Prüfung für diesen Dachstand bestätigen"),
                           true, [this] { confirm(); });
    confirm_->setIcon(appIcon(AppIcon::Confirmed));
    // The confirmation stores the stamp of the checked roof state.
    setJumpPath(confirm_, path + QStringLiteral("stamp"));
    // Below the button: a refusal makes its room there, and the button
    // under the hand and the ticks above it stay where they are.
    if (error_) {
        QLabel* label = keyedText(body, QStringLiteral("error"), qt(*error_));
        label->setStyleSheet(QStringLiteral("color: rgb(244, 67, 54);"));
    }
    // Until here the column has only collected its widgets: end() puts them into the card in the
    // order taken above and discards those whose keys were not asked for.
    body.end();
}

}  // namespace vantero
