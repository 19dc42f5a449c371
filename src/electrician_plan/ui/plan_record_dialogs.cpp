/*
 * Builds the modal dialogs that edit one plan record each on a private copy. PlanRecordDialog
 * supplies the frame: a scrolling column, a drop-down and text fields that write their changes
 * straight into the working record, a refusal line and the button row. The derived dialogs only
 * choose which fields appear, and their callers read working() after acceptance. ReviewNoteDialog
 * stands apart, as it holds a single text and hands it out through result().
 */
#include "electrician_plan/ui/plan_record_dialogs.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "electrician_plan/plan_workspace_rules.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

const std::vector<PlanChoice>& mvProtectionChoices() {
    for (const PlanModeField& mode : planModeFields())
        if (std::string_view(mode.key) == "mvProtectionMode") return mode.options;
    // The function returns a reference, so the case without a match needs an empty list that
    // outlives the call.
    static const std::vector<PlanChoice> none;
    return none;
}

}  // namespace

// The keys have to match those that editUnitMeter copies into its working record; a key added only
// here would open blank, whatever is stored for the unit.
const std::vector<PlanTextField>& unitMeterTexts() {
    static const std::vector<PlanTextField> texts = {
        {"meterId", "Zählerkennung / geplante Messstelle"},
        {"location", "Zählerplatz / Feld"},
        {"protection", "Abgangsschutz / Trennstelle und Bemessung"},
        {"cableId", "Leitungskennung aus der Leitungsliste"},
    };
    return texts;
}

const std::vector<PlanTextField>& stationEquipmentTexts() {
    static const std::vector<PlanTextField> texts = {
        {"ratio", "Bemessungsspannungen MS / NS"},
        {"vectorGroup", "Schaltgruppe"},
        {"uk", "Kurzschlussspannung uk · Datenblattangabe"},
        {"protection", "MS-Trafoabgang · Gerät / Bemessung"},
        {"relay", "Trafoschutz · Gerät / Einstellwerte"},
        {"lvProtection", "NS-Hauptschalter · Gerät / Bemessung"},
        {"earthing", "Erdung / Verriegelung · Nachweis"},
    };
    return texts;
}

// Prepares the empty frame. A derived constructor adds its choice and text fields next and calls
// addButtons last, because that call closes the column with a stretch and puts the button row
// below the refusal text.
PlanRecordDialog::PlanRecordDialog(const QString& title, Json working, QWidget* parent)
    : QDialog(parent), working_(std::move(working)) {
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(620);
    outer_ = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    outer_->addWidget(heading);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    content_ = new QVBoxLayout(inner);
    content_->setContentsMargins(0, 0, 8, 0);
    scroll->setWidget(inner);
    outer_->addWidget(scroll, 1);
    refusal_ = makeRefusalText(this);
    outer_->addWidget(refusal_);
}

// Gives null for a key that has no text field in this dialog, so callers have to test the result.
GermanNumberField* PlanRecordDialog::field(const std::string& key) const {
    const auto found = fields_.find(key);
    return found == fields_.end() ? nullptr : found->second;
}

// An empty sentence hides the line. The edit loops rely on this, as they pass an empty refusal
// when a dialog opens for the first time.
void PlanRecordDialog::showRefusal(const QString& sentence) {
    refusal_->setText(sentence);
    refusal_->setVisible(!sentence.isEmpty());
}

void PlanRecordDialog::addChoice(const Choice& choice) {
    choice_ = new LabelledCombo(choice.label, content_->parentWidget());
    LabelledCombo::Entries entries;
    for (const PlanChoice& option : choice.options)
        entries.emplace_back(QString::fromUtf8(option.value), QString::fromUtf8(option.label));
    choice_->setEntries(entries);
    // The stored value is selected before onChosen is assigned, so showing it cannot write to
    // working_. A value that is missing or not text is passed on as an empty string.
    choice_->setCurrentValue(qt(textOf(jsonAt(working_, choice.key))));
    // The key is copied into the callback because the Choice passed in is a temporary of the
    // derived constructor and is gone by the time the user picks something.
    const std::string key = choice.key;
    choice_->onChosen = [this, key](const QString& value) { working_[key] = value.toStdString(); };
    content_->addWidget(choice_);
}

void PlanRecordDialog::addTextFields(const std::vector<PlanTextField>& fields) {
    for (const PlanTextField& f : fields) {
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(f.label);
        // A stored value that is not text opens as an empty field but stays in working_ until that
        // field reports a change: a stored number 6 shows nothing, yet is still there if the user
        // leaves the field alone.
        config.value = textOf(jsonAt(working_, f.key));
        config.numberMode = false;
        config.identity = QStringLiteral("dialog.") + QString::fromUtf8(f.key);
        auto* field = new GermanNumberField(config, content_->parentWidget());
        field->setFixedWidth(560);
        field->setObjectName(QStringLiteral("dialogField_") + QString::fromUtf8(f.key));
        const std::string key = f.key;
        field->onChanged = [this, key](const Json& value) { working_[key] = value; };
        content_->addWidget(field);
        fields_[key] = field;
    }
}

// Without an accept button the dialog can only be closed: the remaining button reads "Schließen",
// accept_ stays null and acceptButton() returns null.
void PlanRecordDialog::addButtons(const QString& acceptLabel, bool withAccept) {
    content_->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(withAccept ? QStringLiteral("Abbrechen") : QStringLiteral("Schließen"), this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    if (!withAccept) setWithoutAcceptingButton(*this);
    if (withAccept) {
        accept_ = new QPushButton(acceptLabel, this);
        setAcceptingButton(accept_);
        connect(accept_, &QPushButton::clicked, this, [this] {
            // The field that still has the focus is finished before accept(), so that its last
            // text has reached working_ when the caller reads the record.
            GermanNumberField::finishFocusedEdit();
            accept();
        });
        buttons->addWidget(accept_);
    }
    outer_->addLayout(buttons);
}

UnitMeterDialog::UnitMeterDialog(const QString& unitName, Json working, QWidget* parent)
    : PlanRecordDialog(QStringLiteral("Zählerzuordnung · ") + unitName, std::move(working), parent) {
    setObjectName(QStringLiteral("unitMeterDialog"));
    addChoice({"protectionType", QStringLiteral("Schutzgerät im Schaltplan"), protectionSymbolChoices()});
    addTextFields(unitMeterTexts());
    addButtons(QStringLiteral("Zuordnung übernehmen"), true);
}

StationEquipmentDialog::StationEquipmentDialog(const QString& stationName, Json working, QWidget* parent)
    : PlanRecordDialog(QStringLiteral("Schaltplan · ") + stationName, std::move(working), parent) {
    setObjectName(QStringLiteral("stationEquipmentDialog"));
    addChoice({"protectionMode", QStringLiteral("MS-Trafoabgangsschutz"), mvProtectionChoices()});
    addTextFields(stationEquipmentTexts());
    addButtons(QStringLiteral("Stationsdaten übernehmen"), true);
}

// Shows the backup texts when backup is set and ignores keys in that case; otherwise it shows the
// plan text fields named by keys. The optional detail text comes first, and the button to the
// string design follows the fields.
DeviceFieldsDialog::DeviceFieldsDialog(const std::string& designation, const std::string& label,
                                       const std::string& detail, const std::vector<std::string>& keys, bool backup,
                                       Json working, QWidget* parent)
    : PlanRecordDialog(qt(designation) + QStringLiteral(" · ") + qt(label), std::move(working), parent) {
    setObjectName(QStringLiteral("deviceFieldsDialog"));
    if (!detail.empty()) {
        content()->addWidget(makeWrappedText(qt(detail), this));
        content()->addSpacing(12);
    }
    if (backup) {
        addTextFields(backupConceptTexts());
    } else {
        std::vector<PlanTextField> fields;
        // The outer loop runs over the field table, so the fields keep the table's order whatever
        // the order of keys: with a table of a, b, c and the keys c, a the dialog shows a, then c.
        // A key that the table does not know adds no field.
        for (const PlanTextField& f : planTextFields())
            for (const std::string& key : keys)
                if (key == f.key) fields.push_back(f);
        addTextFields(fields);
    }
    if (opensStringDesign(designation)) {
        strings_ = new QPushButton(QStringLiteral("Geräte und Strings in Verschaltung bearbeiten"), this);
        strings_->setFlat(true);
        strings_->setObjectName(QStringLiteral("openStringDesign"));
        connect(strings_, &QPushButton::clicked, this, [this] {
            // The flag is set before reject(), so after the dialog closed the caller can tell this
            // jump from a plain cancel. Edits made until then are not accepted.
            stringsChosen_ = true;
            reject();
        });
        content()->addWidget(strings_, 0, Qt::AlignLeft);
    }
    // A device with neither backup texts nor keys has nothing to take over, so it gets only the
    // closing button.
    addButtons(QStringLiteral("Angaben übernehmen"), backup || !keys.empty());
}

ReviewNoteDialog::ReviewNoteDialog(const QString& source, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("reviewNoteDialog"));
    setWindowTitle(QStringLiteral("Fachlichen Prüfnachweis dokumentieren"));
    setModal(true);
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(windowTitle(), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("Prüfer, Nachweis / Dokumentreferenz und Ergebnis"), this));
    edit_ = new QPlainTextEdit(source, this);
    const int line = edit_->fontMetrics().lineSpacing();
    // Room for four lines of text plus 16 pixels: a line spacing of 20 gives a height of 96.
    edit_->setFixedHeight(line * 4 + 16);
    layout->addWidget(edit_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    save_ = new QPushButton(QStringLiteral("Prüfvermerk speichern"), this);
    setAcceptingButton(save_);
    connect(save_, &QPushButton::clicked, this, [this] {
        const QString text = edit_->toPlainText().trimmed();
        // Blank or whitespace-only text leaves the dialog open and result_ untouched, so closing
        // through this button implies a non-empty result.
        if (text.isEmpty()) return;
        result_ = text;
        accept();
    });
    buttons->addWidget(save_);
    layout->addLayout(buttons);
}

}  // namespace vantero
