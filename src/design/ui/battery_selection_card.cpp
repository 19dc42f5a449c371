/*
 * Builds a form card that lets the user pick an inverter and a battery from the catalog, evaluates
 * the pair, and adopts it into the project or removes it again. A changed choice, text or tick
 * goes through change(), which reads the card state fresh from the project, applies one edit and
 * stores the outcome. refresh() then reads the project again and redraws the widgets from it, so
 * the project stays the only source of what is shown. state_ and rule_ are copies from the latest
 * refresh(), and the button and checkbox handlers work with them.
 */
#include "design/ui/battery_selection_card.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "design/string_design_texts.hpp"
#include "document/battery_selection_status.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/german_number_field.hpp"
#include "design/ui/catalog_choice.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/workspace_action.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Anything but a JSON string reads as empty text, so a looked-up value can be passed in without
// testing its type first.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

struct TextFieldSpec {
    const char* key;
    const char* label;
};
// The constructor builds the fields in this order and refresh() labels and fills them from the
// same table. A new key also needs a branch in textField(), because refresh() dereferences its
// result, and in the constructor's assignment, where a key other than the two firmware keys lands
// in note_.
constexpr TextFieldSpec kTextFields[] = {
    {"inverterFirmware", "Installierte Wechselrichter-Firmware"},
    {"batteryFirmware", "Installierte BMS-Firmware"},
    {"verificationNote", "Nachweis der Firmwareprüfung / Prüfer und Quelle"},
};

}  // namespace

BatterySelectionCard::BatterySelectionCard(WorkspaceController& controller, QString identity, QWidget* parent)
    : FormCard(QStringLiteral("Speicher & Wechselrichter prüfen"), parent),
      controller_(controller),
      identity_(std::move(identity)),
      state_(batteryCardState(controller.project())) {
    setObjectName(QStringLiteral("batterySelectionCard"));
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    body()->addWidget(status_);
    inverter_ = new LabelledCombo(QStringLiteral("Wechselrichter"), this);
    battery_ = new LabelledCombo(QStringLiteral("Speichersystem"), this);
    for (LabelledCombo* combo : {inverter_, battery_}) {
        // Worked out here and captured by value, since the handler runs long after the loop
        // variable is gone.
        const bool isInverter = combo == inverter_;
        combo->onChosen = [this, isInverter](const QString& id) {
            change([&](BatterySelectionCardState& next) { chooseBatteryCardDevice(next, isInverter, id.toStdString()); });
        };
        body()->addWidget(combo);
    }
    reason_ = new HintBox(QString(), this);
    body()->addWidget(reason_);
    guide_ = makeWrappedText(QString(), this);
    guide_->setObjectName(QStringLiteral("batteryGuidance"));
    body()->addWidget(guide_);
    // Facts, firmware fields and the tick share one parent, so refresh() can hide them together
    // when the pair has no rule.
    ruleBlock_ = new QWidget(this);
    auto* rule = new QVBoxLayout(ruleBlock_);
    rule->setContentsMargins(0, 0, 0, 0);
    rule->setSpacing(0);
    facts_ = new QLabel(ruleBlock_);
    facts_->setObjectName(QStringLiteral("batteryRuleFacts"));
    facts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // By default a QLabel guesses whether its text is rich text; catalog wording that resembles
    // markup must appear literally.
    facts_->setTextFormat(Qt::PlainText);
    rule->addWidget(facts_);
    rule->addSpacing(12);
    for (const TextFieldSpec& entry : kTextFields) {
        // Created with an empty configuration; label, value and identity follow from the refresh()
        // that ends the constructor.
        auto* field = new GermanNumberField(GermanNumberField::Config{}, ruleBlock_);
        const std::string key = entry.key;
        field->onChanged = [this, key](const Json& value) {
            change([&](BatterySelectionCardState& next) {
                setBatteryCardText(next, key, value.is_string() ? value.get<std::string>() : std::string());
            });
        };
        rule->addWidget(field);
        rule->addSpacing(12);
        (key == "inverterFirmware" ? inverterFirmware_ : key == "batteryFirmware" ? batteryFirmware_ : note_) = field;
    }
    confirm_ = new QCheckBox(QStringLiteral("Firmware, Modulanzahl und erforderliches Zubehör am konkreten System geprüft"),
                             ruleBlock_);
    // clicked, unlike toggled, is not emitted by setChecked(), so redrawing the card cannot
    // confirm anything. The confirmation is given for the rule_ that the card showed last.
    connect(confirm_, &QCheckBox::clicked, this, [this](bool on) {
        change([&](BatterySelectionCardState& next) { confirmBatteryConditions(next, rule_, on); });
    });
    rule->addWidget(confirm_);
    body()->addWidget(ruleBlock_);

    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(buttons, 12);
    use_ = new QPushButton(QStringLiteral("Gerätekombination verwenden"), buttons);
    use_->setProperty("primary", true);
    remove_ = new QPushButton(QStringLiteral("Gerätebindung entfernen"), buttons);
    flow->addWidget(use_);
    flow->addWidget(remove_);
    body()->addWidget(buttons);
    connect(use_, &QPushButton::clicked, this, [this] {
        // Turns null if the card is destroyed while the action runs; after that no member may be
        // touched.
        QPointer<BatterySelectionCard> self(this);
        // A copy, because a refresh() during the action would replace state_ while its parts are
        // still being passed by reference.
        const BatterySelectionCardState chosen = state_;
        if (runWorkspaceAction(this, [&] {
                applyInverterBatteryCombination(controller_, chosen.inverterId, chosen.batteryId, chosen.selection);
            })) {
            if (self) showSnackBar(this, QString::fromUtf8(kCombinationAdopted));
        }
        // Runs after a failed adoption too, so the card falls back to what the project really
        // holds.
        if (self) refresh();
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        QPointer<BatterySelectionCard> self(this);
        runWorkspaceAction(this, [this] { removeBatterySelection(controller_, state_); });
        if (self) refresh();
    });
    body()->addSpacing(10);
    body()->addWidget(makeSmallText(
        QStringLiteral("Ohne geprüfte Regel bleibt die Kombination unbekannt. Die allgemeinen Speicherannahmen können "
                       "weiterhin separat bearbeitet werden. Ein gespeichertes konkretes System wird vor Berechnung und "
                       "Bericht erneut geprüft."),
        this));
    refresh();
}

GermanNumberField* BatterySelectionCard::textField(const std::string& key) const {
    if (key == "inverterFirmware") return inverterFirmware_;
    if (key == "batteryFirmware") return batteryFirmware_;
    if (key == "verificationNote") return note_;
    return nullptr;
}

// The edit is applied to the project's current state and not to state_, so a change made elsewhere
// since the last refresh() is not overwritten. The closing refresh() also puts a widget back to
// the stored value when the edit was not stored.
void BatterySelectionCard::change(const std::function<void(BatterySelectionCardState&)>& edit) {
    QPointer<BatterySelectionCard> self(this);
    runWorkspaceAction(this, [&] {
        BatterySelectionCardState next = batteryCardState(controller_.project());
        edit(next);
        storeBatteryCardState(controller_, next);
    });
    if (self) refresh();
}

void BatterySelectionCard::refresh() {
    const Json& project = controller_.project();
    const Json& catalog = controller_.catalog();
    // The card shows the pair the project holds, whoever changed it.
    state_ = batteryCardState(project);
    // Needs the state_ read just before; rule_ and the texts below all derive from this one
    // evaluation.
    const Json evaluation = evaluateBatteryCard(project, catalog, state_);
    rule_ = jsonAt(evaluation, "rule");

    status_->setText(QStringLiteral("Aktueller Projektstand: ") +
                     qt(textOf(jsonAt(batterySelectionStatus(project, catalog), "reason"))));
    inverter_->setEntries(catalogChoiceEntries(catalog, "inverter"));
    inverter_->setCurrentValue(qt(state_.inverterId));
    battery_->setEntries(catalogChoiceEntries(catalog, "battery"));
    battery_->setCurrentValue(qt(state_.batteryId));
    reason_->setText(qt(textOf(jsonAt(evaluation, "reason"))));
    guide_->setText(qt(batteryCardGuidance(project, evaluation, !state_.batteryId.empty())));
    guide_->setVisible(!guide_->text().isEmpty());

    const bool hasRule = rule_.is_object();
    ruleBlock_->setVisible(hasRule);
    if (hasRule) {
        facts_->setText(qt(batteryRuleFacts(rule_)));
        for (const TextFieldSpec& entry : kTextFields) {
            GermanNumberField::Config config;
            config.label = QString::fromUtf8(entry.label);
            config.value = textOf(jsonAt(state_.selection, entry.key));
            config.numberMode = false;
            // With the card identity "battery:p1" the first field gets
            // "battery:p1:inverterFirmware", which keeps it distinct from the same field of
            // another project.
            config.identity = identity_ + QLatin1Char(':') + QString::fromUtf8(entry.key);
            textField(entry.key)->configure(config);
        }
        const QSignalBlocker block(confirm_);
        // Only a literal true sets the tick; a missing value or a text leaves it empty.
        confirm_->setChecked(jsonAt(state_.selection, "conditionsConfirmed") == Json(true));
        // This looks at the status of the rule itself, while the adopt button below depends on the
        // status of the whole evaluation.
        confirm_->setEnabled(textIs(jsonAt(rule_, "status"), "released"));
    }
    // Without a rule no confirmation makes the pair usable: no button then.
    use_->setVisible(hasRule);
    use_->setEnabled(textIs(jsonAt(evaluation, "status"), "compatible"));
    remove_->setVisible(isPresent(project, "batterySelection"));
}

}  // namespace vantero
