/*
 * Shows a module response block and offers each edit to its owner as a complete changed copy. The
 * editor does not write an edit into block_ itself: notifyPvResponseChange passes the copy to
 * onChange_, and the owner refuses by throwing or hands the stored block back through setBlock.
 * Refusals are kept by control name and drawn by render together with block_. A profile import
 * answers later, so generation_ records whether the block on display has changed in the meantime.
 */
#include "engine/electrical/ui/pv_response_editor.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <iterator>

#include "catalog/ui/sapm_profile_dialog.hpp"
#include "document/confirmation_rule.hpp"
#include "document/error_sentence.hpp"
#include "document/german_number.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// A missing value or one of another type gives an empty text, so labels can be built from an
// incomplete profile without an exception.
std::string textAt(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

struct NumberKey {
    const char* key;
    const char* label;
};

constexpr NumberKey kNumberKeys[] = {
    {"gammaP", "Pmax-Temperaturkoeffizient (1/K; −0,004 entspricht −0,4 %/K)"},
    {"u0", "Wärmeverlustfaktor U0 (W/m²K)"},
    {"u1", "Windfaktor U1 (W·s/m³K)"},
    {"cellDeltaT", "Zelle über Rückseite bei 1.000 W/m² (K)"},
};

constexpr const char* kHintTail =
    " und U0/U1 passend zu Montage und Windmesshöhe belegen. Stundenwetter ist erforderlich. Der bisherige "
    "Modulfaktor entfällt; unter „Systemverluste“ nur übrige Verluste ansetzen.";
constexpr const char* kSapmHint =
    "Profil dem tatsächlich geplanten Modultyp zuordnen. SAPM berücksichtigt das Verhalten bei unterschiedlicher "
    "Einstrahlung und Zelltemperatur. Der separate Gamma-Wert wird dabei nicht verwendet. Historische "
    "Referenzmodule sind kein Herstellerkatalog; eine Kennlinie macht die gesamte Ertragsrechnung nicht "
    "automatisch genauer.";
constexpr const char* kCellNote =
    "Zell-/Rückseitendifferenz nur ergänzen, wenn U0/U1 auf die Modulrückseite bezogen sind. Bei Wärmeparametern "
    "für die Zelltemperatur bleibt sie 0.";
constexpr const char* kClosingNote =
    "Flächen ohne eigene Parameter erben den gemeinsamen Satz. Eigene Parameter gelten für die gesamte Dachfläche "
    "oder das Tischfeld, bei Ost/West für beide Seiten. Elektrische Teilverschattung bleibt eine gesonderte Prüfung.";

}  // namespace

// Calls build once for the widgets and render for their content; later changes need only render.
PvResponseEditor::PvResponseEditor(const Json& block, ChangeCallback onChange, const QString& title,
                                   const QString& identity, QWidget* parent)
    : QWidget(parent), block_(block), onChange_(std::move(onChange)), title_(title), identity_(identity) {
    build();
    render();
}

// Creates the widgets and connections but leaves texts and states that depend on the block to
// render. The keys set in fields_ and messages_ here are the ones render looks up, so a new number
// needs its entry in kNumberKeys and a new message line its control name.
void PvResponseEditor::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    tile_ = new CollapsibleGroup(identity_, title_, content, false, this);
    layout->addWidget(tile_);
    // Extra height stays below the tile, not between its lines.
    layout->addStretch();

    enabled_ = new QCheckBox(QStringLiteral("Temperatur und Wind berücksichtigen"), content);
    // The clicked signal comes from the user only, so the setChecked call in render does not start
    // another change.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        Json copy = block_;
        copy["enabled"] = on;
        // Compares the copy with block_, so it has to come after the new value is set and before
        // the owner is told.
        clearConfirmationOnChange(block_, copy, "confirmed", false);
        notifyPvResponseChange(copy, "enabled");
    });
    column->addWidget(enabled_);
    // The switch, the model buttons and the check box have no error text of their own and get a
    // message line here. Number and source fields show their refusal themselves through errorText.
    messages_["enabled"] = makeRefusalLineAfter(column);

    details_ = new QWidget(content);
    auto* details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(10);
    column->addWidget(details_);

    hint_ = new HintBox(QString(), details_);
    details->addWidget(hint_);

    auto* buttons = new QWidget(details_);
    auto* buttonFlow = new FlowLayout(buttons, 8);
    import_ = new QPushButton(QStringLiteral("SAPM-Profil importieren"), buttons);
    import_->setIcon(appIcon(AppIcon::Import));
    connect(import_, &QPushButton::clicked, this, &PvResponseEditor::chooseSapmProfile);
    model_ = new QPushButton(buttons);
    connect(model_, &QPushButton::clicked, this, [this] {
        Json copy = block_;
        // Sets version 2 in both directions, because version 1 knows neither the SAPM model nor a
        // stored profile. The profile stays in the copy: a click in a SAPM block makes it linear,
        // and the next click returns to SAPM with the same profile.
        copy["version"] = 2;
        copy["model"] = isSapmPowerModel(block_) ? "linear" : "sapm";
        clearConfirmationOnChange(block_, copy, "confirmed", false);
        notifyPvResponseChange(copy, "model");
    });
    buttonFlow->addWidget(import_);
    buttonFlow->addWidget(model_);
    details->addWidget(buttons);
    messages_["model"] = makeRefusalLineAfter(details);

    sapm_ = new QWidget(details_);
    auto* sapm = new QVBoxLayout(sapm_);
    sapm->setContentsMargins(0, 0, 0, 0);
    // The loop variable is a reference to the pointer, so the assignment fills the member array
    // that render uses later.
    for (QLabel*& line : profileLines_) {
        line = makeWrappedText(QString(), sapm_);
        sapm->addWidget(line);
    }
    sapm->addWidget(new HintBox(QString::fromUtf8(kSapmHint), sapm_));
    details->addWidget(sapm_);

    auto* numbers = new QWidget(details_);
    auto* numberFlow = new FlowLayout(numbers);
    for (const NumberKey& entry : kNumberKeys) {
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(entry.label);
        config.identity = identity_ + QLatin1Char('.') + QLatin1String(entry.key);
        auto* field = new GermanNumberField(config, numbers);
        const std::string key = entry.key;
        field->onChanged = [this, key](const Json& value) { changeKey(key, value); };
        numberFlow->addWidget(field);
        fields_[key] = field;
    }
    details->addWidget(numbers);
    details->addWidget(makeSmallText(QString::fromUtf8(kCellNote), details_));

    GermanNumberField::Config sourceConfig;
    sourceConfig.numberMode = false;
    sourceConfig.identity = identity_ + QStringLiteral(".source");
    auto* source = new GermanNumberField(sourceConfig, details_);
    source->onChanged = [this](const Json& text) { changeKey("source", text); };
    fields_["source"] = source;
    details->addWidget(source);

    confirmed_ = new QCheckBox(QStringLiteral("Modulzuordnung, Parameter und verbleibende Verlustansätze geprüft"),
                               details_);
    connect(confirmed_, &QCheckBox::clicked, this, [this](bool on) {
        // Does not call clearConfirmationOnChange, as the tick would otherwise be subject to the
        // rule it is meant to satisfy.
        Json copy = block_;
        copy["confirmed"] = on;
        notifyPvResponseChange(copy, "confirmed");
    });
    details->addWidget(confirmed_);
    messages_["confirmed"] = makeRefusalLineAfter(details);
    details->addWidget(makeWrappedText(QString::fromUtf8(kClosingNote), details_));
}

// Tells three cases apart. Another identity means another block, so its refusals go altogether.
// The same identity with different content drops just the settled ones. An equal block keeps
// refusals and generation_, so a mere refresh by the owner neither wipes a message nor spoils an
// open import.
void PvResponseEditor::setBlock(const Json& block, const QString& title, const QString& identity) {
    if (identity != identity_) {
        ++generation_;
        refusals_.clear();
        block_ = block;
    } else if (!jsonEquals(block, block_)) {
        ++generation_;
        // A value changed elsewhere settles the refusal at its field; the
        // switch, the buttons and the check box start afresh.
        for (auto it = refusals_.begin(); it != refusals_.end();) {
            // Names in messages_ belong to the switch, the buttons and the check box, whose
            // refusals go with any change. For a field the values are compared: a refusal at u0
            // stays when only u1 has changed.
            const bool settled = messages_.count(it->first) != 0 ||
                                 !jsonEquals(jsonAt(block, it->first), jsonAt(block_, it->first));
            it = settled ? refusals_.erase(it) : std::next(it);
        }
        // Must follow the loop, which still needs the old block for its comparison.
        block_ = block;
    }
    title_ = title;
    identity_ = identity;
    render();
}

// Derives the display from block_, refusals_ and the title alone, so it can run at any time after
// build. After a refusal it returns a clicked box to the stored state.
void PvResponseEditor::render() {
    const bool enabled = isTrue(jsonAt(block_, "enabled"));
    const bool sapm = isSapmPowerModel(block_);
    tile_->setTitle(title_);
    tile_->setSubtitle(!enabled ? QStringLiteral("Bisheriger pauschaler Leistungsansatz")
                       : sapm   ? QStringLiteral("Sandia-Kennlinie und Modultemperatur")
                                : QStringLiteral("Temperaturabhängiges Modell"));
    if (enabled_->isChecked() != enabled) enabled_->setChecked(enabled);
    details_->setVisible(enabled);

    hint_->setText((sapm ? QStringLiteral("SAPM-Profil") : QStringLiteral("Gamma aus dem Moduldatenblatt")) +
                   QString::fromUtf8(kHintTail));
    const Json& profile = jsonAt(block_, "profile");
    // Without a profile the button would lead to a SAPM block that validatePvResponseBlock
    // refuses, so it is offered only when one is stored.
    model_->setVisible(profile.is_object());
    model_->setText(sapm ? QStringLiteral("Lineares Temperaturmodell verwenden")
                         : QStringLiteral("Gespeichertes SAPM-Profil verwenden"));

    sapm_->setVisible(sapm);
    const QStringList lines = profileLines();
    // profileLines gives three lines or none; with none the labels are emptied, so no text of an
    // earlier profile remains.
    for (int i = 0; i < 3; ++i) {
        const QString text = i < lines.size() ? lines[i] : QString();
        if (profileLines_[i]->text() != text) profileLines_[i]->setText(text);
    }

    const auto refusal = [this](const std::string& key) {
        const auto it = refusals_.find(key);
        return it == refusals_.end() ? QString() : qt(it->second);
    };
    for (const NumberKey& entry : kNumberKeys) {
        GermanNumberField* field = fields_.at(entry.key);
        const Json& stored = jsonAt(block_, entry.key);
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(entry.label);
        // Shows an absent difference as 0, the value the validation also takes for it. The block
        // is not changed by this, and other absent numbers are passed on as null.
        config.value = std::string_view(entry.key) == "cellDeltaT" && stored.is_null() ? Json(0.0) : stored;
        config.identity = identity_ + QLatin1Char('.') + QLatin1String(entry.key);
        config.errorText = refusal(entry.key);
        field->configure(config);
    }
    // Only hidden: gammaP stays in the block, is still checked for range and is back in view when
    // the linear model is chosen.
    fields_.at("gammaP")->setVisible(!sapm);

    GermanNumberField::Config source;
    source.label = sapm ? QStringLiteral("Montageparameter, Quelle und Stand")
                        : QStringLiteral("Modul, Montage, Quelle und Stand");
    source.numberMode = false;
    source.value = Json(textAt(block_, "source"));
    source.identity = identity_ + QStringLiteral(".source");
    source.errorText = refusal("source");
    fields_.at("source")->configure(source);

    const bool confirmed = isTrue(jsonAt(block_, "confirmed"));
    if (confirmed_->isChecked() != confirmed) confirmed_->setChecked(confirmed);
    for (const auto& [control, label] : messages_) {
        const QString text = refusal(control);
        if (label->message() != text) label->setMessage(text);
    }
}

// Returns an empty list for any other model, even if a profile is stored, because the lines
// describe the curve in use.
QStringList PvResponseEditor::profileLines() const {
    if (!isSapmPowerModel(block_)) return {};
    const Json& profile = jsonAt(block_, "profile");
    const Json& range = jsonAt(profile, "range");
    const auto bound = [&range](const char* key) { return formatGermanNumber(jsonAt(range, key), 0); };
    return {qt("Modulprofil: " + textAt(profile, "module") + " · Referenz " +
               formatGermanNumber(jsonAt(profile, "referencePowerW"), 1) + " W"),
            qt("Profilquelle: " + textAt(profile, "source")),
            qt("Angegebener Bereich: " + bound("irradianceMin") + "–" + bound("irradianceMax") + " W/m²; " +
               bound("temperatureMin") + "–" + bound("temperatureMax") + " °C")};
}

// Gives null for a key without a field, such as "enabled".
GermanNumberField* PvResponseEditor::field(const std::string& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : it->second;
}

// Covers the controls with a message line of their own; for a field key such as "u0" the result is
// empty even while that field shows a refusal.
QString PvResponseEditor::message(const std::string& control) const {
    const auto it = messages_.find(control);
    return it == messages_.end() ? QString() : it->second->message();
}

// Serves the four numbers and the source. The confirmation is cleared in the same copy, so the
// owner receives the new value and the lost tick as one change.
void PvResponseEditor::changeKey(const std::string& key, const Json& value) {
    Json copy = block_;
    copy[key] = value;
    // Only a value that really changed ends the check.
    clearConfirmationOnChange(block_, copy, "confirmed", false);
    notifyPvResponseChange(copy, key);
}

// Turns an exception of the owner into a sentence at the control, so it does not travel on into
// Qt's event handling. The callback may itself call setBlock, in which case block_ is already the
// new block when render runs below. If it throws, block_ is still the old one and render shows
// that.
void PvResponseEditor::notifyPvResponseChange(const Json& block, const std::string& control) {
    // QPointer becomes null when the widget is destroyed, which makes the check after the callback
    // possible without touching a member.
    const QPointer<PvResponseEditor> self(this);
    std::string refusal;
    try {
        onChange_(block);
    } catch (const std::exception& error) {
        refusal = errorSentence(error);
    } catch (...) {
        refusal = "Unbekannter Fehler.";
    }
    // The owner may have taken the editor away while storing.
    if (!self) return;
    if (refusal.empty()) {
        // Success clears the refusal of this control only; messages at other controls stand until
        // setBlock finds them settled.
        refusals_.erase(control);
    } else {
        refusals_[control] = refusal;
    }
    render();
}

void PvResponseEditor::chooseSapmProfile() {
    const QPointer<PvResponseEditor> self(this);
    // Noted before the dialog opens, as the answer may arrive after the owner has handed over a
    // different block.
    const std::uint64_t shown = generation_;
    try {
        sapmProfileDialog().open(this, [self, shown](std::optional<Json> profile) {
            // No profile means there is nothing to take over, and a null self means the editor was
            // destroyed while the dialog was open.
            if (!profile || !self) return;
            // If the dialog was opened at generation 4 and setBlock brought other content, the
            // count is 5 and the profile is dropped with a message. Otherwise it could end up in
            // the block of a different surface.
            if (self->generation_ != shown) {
                self->reportError(QString::fromUtf8(kSapmAnswerStale));
                return;
            }
            // Version, model and profile go in together, since the validation refuses a profile
            // under version 1 and a SAPM model without a profile. A refusal appears on the line
            // below the buttons, under the name "model".
            Json copy = self->block_;
            copy["version"] = 2;
            copy["model"] = "sapm";
            copy["profile"] = std::move(*profile);
            clearConfirmationOnChange(self->block_, copy, "confirmed", false);
            self->notifyPvResponseChange(copy, "model");
        });
    } catch (const std::exception& error) {
        reportError(errorSnackBarText(error));
    }
}

// A sink that has been set replaces the snack bar and receives the editor as the place of origin.
void PvResponseEditor::reportError(const QString& sentence) {
    if (errorSink_) {
        errorSink_(this, sentence);
    } else {
        showSnackBar(this, sentence);
    }
}

}  // namespace vantero
