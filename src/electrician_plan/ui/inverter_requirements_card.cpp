/*
 * Lets the user choose an inverter brand, the supply during a grid failure and its load figures,
 * and writes accepted choices straight into the project document. The constructor builds the
 * controls without values, so refresh must run before the card shows anything stored; it takes
 * over the catalog brands and the editable flag and fills the controls through show. A user's
 * change runs the other way through store, which changes a copy of the record and calls onChange
 * only after the document holds the result. The two paths share refusals_, filled by store and
 * read by show.
 */
#include "electrician_plan/ui/inverter_requirements_card.hpp"

#include <QVBoxLayout>

#include "design/backup_power_requirements.hpp"
#include "document/schema_version.hpp"
#include "electrician_plan/inverter_requirements.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Shared by the number fields and the phases choice, so that they line up in the flow.
constexpr int kFieldWidth = 340;

// Hands back two things: the row widget, which the caller places, and through flow its layout,
// which the caller fills.
QWidget* wrappingRow(QWidget* parent, FlowLayout*& flow) {
    auto* row = new QWidget(parent);
    // 12 px between controls; the rows of the flow keep the same gap, close
    // enough to the 14 px between rows.
    flow = new FlowLayout(row, 12);
    return row;
}

}  // namespace

InverterRequirementsCard::InverterRequirementsCard(std::function<Json&()> project, QString identity, QWidget* parent)
    : FormCard(QStringLiteral("Wechselrichter-Marke & Versorgung bei Netzausfall"), parent),
      project_(std::move(project)),
      identity_(std::move(identity)) {
    setObjectName(QStringLiteral("inverterRequirementsCard"));
    brand_ = new LabelledCombo(QStringLiteral("Gewünschte Wechselrichter-Marke"), this);
    brand_->onChosen = [this](const QString& value) { store("manufacturer", value.toStdString()); };
    body()->addWidget(brand_);
    mode_ = new LabelledCombo(QStringLiteral("Gewünschte Versorgung bei Netzausfall"), this);
    mode_->onChosen = [this](const QString& value) { store("mode", value.toStdString()); };
    body()->addWidget(mode_);

    loadBlock_ = new QWidget(this);
    auto* block = new QVBoxLayout(loadBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);
    FlowLayout* flow = nullptr;
    QWidget* first = wrappingRow(loadBlock_, flow);
    const auto labels = backupLoadFieldLabels();
    // Makes the field for one load key and enters it in loads_. That entry is also what marks the
    // key as one store has to validate.
    const auto makeField = [this](const BackupLabel& entry, QWidget* parent) {
        auto* field = new GermanNumberField(GermanNumberField::Config{}, parent);
        field->setFixedWidth(kFieldWidth);
        // The callbacks run long after the constructor has ended, so they hold their own copy of
        // the key.
        const std::string key = entry.key;
        field->onChanged = [this, key](const Json& value) { store(key, value); };
        // Input reported as invalid is stored as null, so the earlier figure doesn't remain in the
        // record.
        field->onInvalid = [this, key] { store(key, Json()); };
        loads_[key] = field;
        return field;
    };
    // loadKw stands in the first row beside the phases; the remaining figures go into the
    // collapsible group below.
    for (const BackupLabel& entry : labels) {
        if (std::string(entry.key) == "loadKw") flow->addWidget(makeField(entry, first));
    }
    phases_ = new LabelledCombo(QStringLiteral("Phasen bei Netzausfall"), first);
    phases_->setFixedWidth(kFieldWidth);
    phases_->setEntries({{QStringLiteral("1"), QStringLiteral("Einphasig")}, {QStringLiteral("3"), QStringLiteral("Dreiphasig")}});
    // Stored as a number, 1 or 3, not as the entry's text; show turns it back into text to find
    // the entry.
    phases_->onChosen = [this](const QString& value) { store("phases", value.toInt()); };
    flow->addWidget(phases_);
    block->addWidget(first);

    auto* extrasContent = new QWidget;
    FlowLayout* extrasFlow = new FlowLayout(extrasContent, 12);
    for (const BackupLabel& entry : labels) {
        if (std::string(entry.key) != "loadKw") extrasFlow->addWidget(makeField(entry, extrasContent));
    }
    // Uses the member identity_, because the constructor argument of nearly the same name has been
    // moved from.
    extras_ = new CollapsibleGroup(identity_ + QStringLiteral(":backupLoads"),
                                   QStringLiteral("Scheinleistung, Phasenlast und Anlaufspitzen"), extrasContent, false,
                                   loadBlock_);
    block->addWidget(extras_);
    block->addWidget(buildHintBox(QStringLiteral(
        "Gleichzeitig benötigte Leistung eintragen, nicht den Jahresverbrauch. Fehlende Scheinleistung, Phasenlast und "
        "Anlaufspitzen bleiben als offene Prüfungen sichtbar. Bei zu hoher Last erscheinen Geräte gesondert als „Nur "
        "mit Lastbegrenzung“. Die notwendige Drosselung wird in den Kundenbericht übernommen."),
        loadBlock_));
    body()->addWidget(loadBlock_);
}

GermanNumberField* InverterRequirementsCard::loadField(const std::string& key) const {
    const auto found = loads_.find(key);
    return found == loads_.end() ? nullptr : found->second;
}

// Takes a change of one key from a control. The project stays untouched until the changed copy is
// assigned at the end, so a refusal needs no undoing.
void InverterRequirementsCard::store(const std::string& key, const Json& value) {
    if (!editable_) return;
    Json& project = project_();
    Json record = readBackupPowerRequirements(project);
    record[key] = value;
    // Just the keys with a number field are validated here; brand, mode and phases are stored as
    // chosen.
    if (loads_.count(key)) {
        // The autosave refuses a project whose section breaks its rules, so
        // a refused figure stays at its field instead.
        try {
            // The rules see the whole record with the new figure in it, not the figure alone.
            validateInverterRequirements(record, false);
            refusals_.erase(key);
        } catch (const FormatError& error) {
            // The sentence must be in refusals_ before show runs, since show passes it to the
            // field as error text.
            refusals_[key] = error.what();
            show();
            return;
        }
    }
    // The document is complete, schema version included, before the host hears of the change.
    project["inverterRequirements"] = std::move(record);
    raiseSchemaVersion(project);
    if (onChange) onChange();
}

// Keeps the brands and the flag as members, because store also calls show and has no catalog at
// hand.
void InverterRequirementsCard::refresh(const Json& articles, bool editable) {
    editable_ = editable;
    catalogBrands_.clear();
    for (const std::string& name : listCatalogInverterManufacturers(articles)) catalogBrands_.push_back(qt(name));
    show();
}

void InverterRequirementsCard::show() {
    const bool editable = editable_;
    const Json requirements = readBackupPowerRequirements(project_());
    const Json& manufacturer = jsonAt(requirements, "manufacturer");
    const QString brand = manufacturer.is_string() ? qt(manufacturer.get<std::string>()) : QString();
    LabelledCombo::Entries brands{{QString(), QStringLiteral("Alle Hersteller")}};
    // A stored brand that the catalog lacks is added at the end, so the choice can still display
    // it. With A and B in the catalog and C stored, the list reads "Alle Hersteller", A, B, C. An
    // empty brand counts as listed, since the first entry has the empty value.
    bool listed = brand.isEmpty();
    for (const QString& name : catalogBrands_) {
        brands.emplace_back(name, name);
        listed = listed || name == brand;
    }
    if (!listed) brands.emplace_back(brand, brand);
    // The entries come before the current value, so that the value to select is already among
    // them.
    brand_->setEntries(brands);
    brand_->setCurrentValue(brand);
    // The names follow the project's kind.
    LabelledCombo::Entries modes;
    for (const BackupLabel& m : backupModeLabels()) {
        modes.emplace_back(QString::fromUtf8(m.key), QString::fromUtf8(backupModeLabel(project_(), m)));
    }
    mode_->setEntries(modes);
    const Json& mode = jsonAt(requirements, "mode");
    mode_->setCurrentValue(mode.is_string() ? qt(mode.get<std::string>()) : QString());
    const Json& phases = jsonAt(requirements, "phases");
    // A stored 3 becomes "3" and selects "Dreiphasig"; without a number the value is empty and
    // matches neither entry.
    phases_->setCurrentValue(phases.is_number() ? QString::number(static_cast<int>(readNumber(phases))) : QString());

    // The load block is hidden for the mode "none" alone. Hiding removes no figures from the
    // record.
    const bool loads = !textIs(mode, "none");
    loadBlock_->setVisible(loads);
    if (loads) {
        for (const BackupLabel& entry : backupLoadFieldLabels()) {
            GermanNumberField::Config config;
            config.label = QString::fromUtf8(entry.label);
            config.value = jsonAt(requirements, entry.key);
            config.enabled = editable;
            config.identity = identity_ + QStringLiteral(":inverterRequirements.") + QString::fromUtf8(entry.key);
            // A refusal outlasts refreshes: it goes away once store accepts a figure for the same
            // key.
            const auto refused = refusals_.find(entry.key);
            if (refused != refusals_.end()) config.errorText = qt(refused->second);
            // Relies on the constructor having made a field for each entry of the same label list;
            // at() would throw for a key without one.
            loads_.at(entry.key)->configure(config);
        }
    }
    // The number fields got their enabled state through their configuration above; these controls
    // are switched directly. The casts give the list a single element type.
    for (QWidget* control : {static_cast<QWidget*>(brand_), static_cast<QWidget*>(mode_), static_cast<QWidget*>(phases_),
                             static_cast<QWidget*>(extras_)}) {
        control->setEnabled(editable);
    }
}

}  // namespace vantero
