/*
 * Edits the bifacial record of one roof through widgets that are built once and then refreshed by
 * render. A click or field edit goes through switchEnabled or changeKey, which prepare a changed
 * copy, to store, which alone writes to the roof. An accepted copy is written and reported through
 * onChanged_; a refused one leaves the roof as it was and its sentence is kept in refusals_ under
 * the control's key. The roof is held by pointer, so rebind has to supply the new one before the
 * old object goes away.
 */
#include "engine/electrical/ui/bifacial_settings_editor.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <iterator>

#include "document/confirmation_rule.hpp"
#include "engine/electrical/response_edit_checks.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/wrapping_check_box.hpp"

namespace vantero {

namespace {

// Anything but a real boolean true counts as off, so a malformed record neither throws nor shows a
// tick.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The fallback is the planning assumption that switchEnabled enters for a number the record lacks.
struct NumberKey {
    const char* key;
    const char* label;
    double fallback;
};

constexpr NumberKey kNumberKeys[] = {
    {"factor", "Bifazialitätsfaktor (0–1)", 0.7},
    {"albedo", "Reflexionsgrad des Untergrunds (0–1)", 0.2},
    {"rearLoss", "Rückseitenverluste, z. B. Gestell/Mismatch (0–1)", 0.1},
};

}  // namespace

BifacialSettingsEditor::BifacialSettingsEditor(Json& roof, std::function<void()> onChanged, const QString& identity,
                                               QWidget* parent)
    : QWidget(parent), roof_(&roof), onChanged_(std::move(onChanged)), identity_(identity) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    enabled_ = new WrappingCheckBox(QStringLiteral("Bifaziale Module · Rückseitenertrag"), this);
    // Listens to clicked, which Qt emits for user actions and not for setChecked. That lets render
    // set the box without storing the record again.
    connect(enabled_, &QCheckBox::clicked, this, &BifacialSettingsEditor::switchEnabled);
    layout->addWidget(enabled_);
    layout->addWidget(makeSmallText(
        QStringLiteral("Für frei aufgeständerte Module. Herstellerwert, Untergrund und Rückseitenverluste prüfen."),
        this));
    message_ = makeRefusalLineAfter(layout);

    details_ = new QWidget(this);
    auto* details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(8);
    layout->addWidget(details_);
    details->addWidget(makeWrappedText(
        QStringLiteral("Vorbelegte Zahlen sind unbestätigte Planungsannahmen. Änderungen müssen erneut geprüft werden."),
        details_));
    // The editor stands in the planner's narrow side column: one field a
    // line, each as wide as the column, its label wrapped there.
    for (const NumberKey& entry : kNumberKeys) {
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(entry.label);
        // Has to match the identity that render builds for the same key, as the field is keyed by
        // it.
        config.identity = identity_ + QStringLiteral(".bifacial.") + QLatin1String(entry.key);
        auto* field = new GermanNumberField(config, details_);
        field->fillColumnWidth();
        const std::string key = entry.key;
        field->onChanged = [this, key](const Json& value) { changeKey(key, value, true); };
        details->addWidget(field);
        fields_[key] = field;
    }
    GermanNumberField::Config source;
    source.numberMode = false;
    source.label = QStringLiteral("Datenblatt / Quelle und Stand der Annahmen");
    source.identity = identity_ + QStringLiteral(".bifacial.source");
    auto* sourceField = new GermanNumberField(source, details_);
    sourceField->fillColumnWidth();
    sourceField->onChanged = [this](const Json& text) { changeKey("source", text, true); };
    fields_["source"] = sourceField;
    details->addWidget(sourceField);
    confirmed_ = new WrappingCheckBox(QStringLiteral("Modul, Untergrund und Verluste geprüft"), details_);
    // Passes false because the tick is itself the confirmation and must not be cleared by the rule
    // that follows up changed values.
    connect(confirmed_, &QCheckBox::clicked, this, [this](bool on) { changeKey("confirmed", on, false); });
    details->addWidget(confirmed_);
    details->addWidget(makeWrappedText(QStringLiteral("Der Mehrertrag wird geometrisch berechnet. Erhöhter Modulstrom und "
                                                  "Wechselrichtergrenzen sind zusätzlich in der Verschaltung zu prüfen."),
                                   details_));
    // Extra height stays below the editor, not between its lines.
    layout->addStretch();
    render();
}

void BifacialSettingsEditor::rebind(Json& roof, const QString& identity) {
    roof_ = &roof;
    identity_ = identity;
    render();
}

// Brings the widgets in line with the stored record. After a refusal this also sets a clicked box
// back, since Qt has already flipped it by the time the handler runs.
void BifacialSettingsEditor::render() {
    const Json& bifacial = jsonAt(*roof_, "bifacial");
    // A value changed elsewhere settles the refusal at its field; the switch
    // and the check box start afresh.
    if (!jsonEquals(bifacial, shown_)) {
        for (auto it = refusals_.begin(); it != refusals_.end();) {
            // If only albedo changed, a refusal at factor stays, while one at albedo goes because
            // its sentence no longer fits the value.
            const bool settled = it->first == "enabled" || it->first == "confirmed" ||
                                 !jsonEquals(jsonAt(bifacial, it->first), jsonAt(shown_, it->first));
            it = settled ? refusals_.erase(it) : std::next(it);
        }
    }
    // Kept as a copy, not as a reference into the roof, because the record is changed in place and
    // a reference would leave no difference to find on the next pass. It must follow the loop
    // above, which needs the previous state.
    shown_ = bifacial;
    const bool on = isTrue(jsonAt(bifacial, "enabled"));
    if (enabled_->isChecked() != on) enabled_->setChecked(on);
    details_->setVisible(on);
    const auto refusal = [this](const std::string& key) {
        const auto it = refusals_.find(key);
        return it == refusals_.end() ? QString() : QString::fromStdString(it->second);
    };
    for (const NumberKey& entry : kNumberKeys) {
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(entry.label);
        config.value = jsonAt(bifacial, entry.key);
        config.identity = identity_ + QStringLiteral(".bifacial.") + QLatin1String(entry.key);
        config.errorText = refusal(entry.key);
        fields_.at(entry.key)->configure(config);
    }
    GermanNumberField::Config source;
    source.numberMode = false;
    source.label = QStringLiteral("Datenblatt / Quelle und Stand der Annahmen");
    const Json& text = jsonAt(bifacial, "source");
    // A source that is missing or not a text is shown as an empty text field; the record itself
    // stays untouched.
    source.value = text.is_string() ? text : Json("");
    source.identity = identity_ + QStringLiteral(".bifacial.source");
    source.errorText = refusal("source");
    fields_.at("source")->configure(source);
    const bool confirmed = isTrue(jsonAt(bifacial, "confirmed"));
    if (confirmed_->isChecked() != confirmed) confirmed_->setChecked(confirmed);
    // The switch and the check box share one line, and the refusal of the switch goes first.
    QString message = refusal("enabled");
    if (message.isEmpty()) message = refusal("confirmed");
    showRefusal(message_, message);
}

void BifacialSettingsEditor::switchEnabled(bool on) {
    const Json& old = jsonAt(*roof_, "bifacial");
    Json bifacial = old.is_object() ? old : Json::object();
    bifacial["enabled"] = on;
    for (const NumberKey& entry : kNumberKeys) {
        if (!isPresent(bifacial, entry.key)) bifacial[entry.key] = entry.fallback;
    }
    if (!isPresent(bifacial, "source")) bifacial["source"] = "";
    // Must run before store, because old refers into the roof and store replaces the record there.
    clearConfirmationOnChange(old, bifacial, "confirmed", false);
    store(std::move(bifacial), "enabled");
}

// Starts from an empty object if the roof has no usable record, so a first value can be stored
// like a later one.
void BifacialSettingsEditor::changeKey(const std::string& key, const Json& value, bool resetConfirmation) {
    const Json& old = jsonAt(*roof_, "bifacial");
    Json bifacial = old.is_object() ? old : Json::object();
    bifacial[key] = value;
    // Only a value that really changed ends the check.
    if (resetConfirmation) clearConfirmationOnChange(old, bifacial, "confirmed", false);
    store(std::move(bifacial), key);
}

// Checks the whole record, not just the edited key, so the sentence may stem from another value.
// It still appears at the control that was used.
void BifacialSettingsEditor::store(Json bifacial, const std::string& control) {
    const std::string refusal = bifacialEditRefusal(bifacial);
    if (!refusal.empty()) {
        refusals_[control] = refusal;
        render();
        return;
    }
    // The refusal goes and the record is written before the callback, because the owner may call
    // rebind from within it and render must then find the new state.
    refusals_.erase(control);
    (*roof_)["bifacial"] = std::move(bifacial);
    // Does not redraw here; the refresh comes from the owner's rebind. No member is used after the
    // call.
    onChanged_();
}

// Gives null for an unknown key, and also for "enabled" and "confirmed", which are check boxes and
// not number fields.
GermanNumberField* BifacialSettingsEditor::field(const std::string& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : it->second;
}

QString BifacialSettingsEditor::message() const { return shownRefusal(message_); }

}  // namespace vantero
