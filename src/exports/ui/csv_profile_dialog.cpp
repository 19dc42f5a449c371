/*
 * Edits a copy of a CSV profile and releases it only after validation. Choosing a preset or
 * ticking a column writes to profile_ at once, and showProfile() then brings the widgets in line
 * with it. Column names and unit names stay in their fields until save() collects them into a
 * candidate. The code relies on matching indexes: columns_ follows kCsvColumns and units_ follows
 * kUnits, so both must be filled in exactly that order.
 */
#include "exports/ui/csv_profile_dialog.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/trim_text.hpp"
#include "exports/csv_profile.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/labelled_combo.hpp"

namespace vantero {

namespace {

// Each text is the caption, the default value and the key in unitMap at once. Changing one means
// that entries stored under the old text are no longer found.
constexpr const char* kUnits[] = {"Stück", "m", "System"};

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::string trimmed(const QLineEdit* field) {
    const std::string text = field->text().toStdString();
    return std::string(trimWhitespace(text));
}

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Columns that are no array list nothing, so every box then shows unticked.
bool listsKey(const Json& columns, const char* key) {
    if (!columns.is_array()) return false;
    for (const Json& c : columns)
        if (textIs(c, key)) return true;
    return false;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 8px;"));
    return label;
}

}  // namespace

// The boxes get their ticks only from showProfile() at the end, which needs preset_ and all of
// columns_ in place.
CsvProfileDialog::CsvProfileDialog(const Json& profile, QWidget* parent)
    : QDialog(parent), profile_(deepCopyJson(profile)) {
    setObjectName(QStringLiteral("csvProfileDialog"));
    setWindowTitle(QStringLiteral("CSV-Exportprofil"));
    auto* column = new QVBoxLayout(this);
    QWidget* content = addScrollingContent(column, 720);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(makeWrappedText(QStringLiteral("Das Profil verändert nur die CSV-Ausgabe. Das versionierte JSON "
                                                     "bleibt vollständig und unverändert."),
                                      content));
    preset_ = new LabelledCombo(QStringLiteral("Vorlage"), content);
    preset_->setEntries({{QStringLiteral("complete"), QStringLiteral("Vollständige Übergabe")},
                         {QStringLiteral("procurement"), QStringLiteral("Einkauf / Warenwirtschaft")},
                         {QStringLiteral("compact"), QStringLiteral("Kompakte Artikelliste")},
                         {QStringLiteral("custom"), QStringLiteral("Benutzerdefiniert")}});
    preset_->onChosen = [this](const QString& value) { choosePreset(value); };
    layout->addWidget(preset_);

    layout->addWidget(heading(QStringLiteral("Spalten und Zielnamen"), content));
    const Json& headers = jsonAt(profile_, "headers");
    for (const CsvColumn& c : kCsvColumns) {
        auto* row = new QWidget(content);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        ColumnRow entry;
        entry.box = new QCheckBox(QString::fromUtf8(c.header), row);
        entry.box->setObjectName(QStringLiteral("column.") + QString::fromUtf8(c.key));
        entry.header = new QLineEdit(row);
        entry.header->setPlaceholderText(QStringLiteral("Spaltenname im Zielsystem"));
        entry.header->setAccessibleName(QStringLiteral("Spaltenname im Zielsystem"));
        const Json& own = jsonAt(headers, c.key);
        // A profile holds a name of its own only where it differs from the catalogue, so a missing
        // entry shows the catalogue header. save() applies the same rule in reverse.
        entry.header->setText(own.is_string() ? qs(own.get<std::string>()) : QString::fromUtf8(c.header));
        line->addWidget(entry.box, 1);
        line->addWidget(entry.header, 1);
        connect(entry.box, &QCheckBox::toggled, this, [this] { toggleColumn(); });
        columns_.push_back(entry);
        layout->addWidget(row);
    }

    layout->addWidget(heading(QStringLiteral("Einheiten im Zielsystem"), content));
    const Json& unitMap = jsonAt(profile_, "unitMap");
    for (const char* unit : kUnits) {
        auto* caption = new QLabel(QString::fromUtf8(unit) + QStringLiteral(" aus Vantero ausgeben als"), content);
        auto* field = new QLineEdit(content);
        field->setAccessibleName(caption->text());
        const Json& own = jsonAt(unitMap, unit);
        // A unit without an entry shows its own name and so maps to itself when saved.
        field->setText(own.is_string() ? qs(own.get<std::string>()) : QString::fromUtf8(unit));
        layout->addWidget(caption);
        layout->addWidget(field);
        units_.push_back(field);
    }
    error_ = new HintBox(QString(), content);
    error_->hide();
    layout->addWidget(error_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* store = new QPushButton(QStringLiteral("Profil speichern"), this);
    store->setObjectName(QStringLiteral("saveCsvProfile"));
    setAcceptingButton(store);
    buttons->addWidget(cancel);
    buttons->addWidget(store);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(store, &QPushButton::clicked, this, [this] { save(); });
    resize(760, 620);
    showProfile();
}

void CsvProfileDialog::showProfile() {
    preset_->setCurrentValue(qs(textOf(jsonAt(profile_, "preset"))));
    const Json& chosen = jsonAt(profile_, "columns");
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const bool on = listsKey(chosen, kCsvColumns[i].key);
        // Without the blocker, setChecked would emit toggled and run toggleColumn() in the middle
        // of this loop. Choosing "compact" would then read a mix of new and old ticks, store that
        // as the columns and switch the preset to "custom".
        const QSignalBlocker quiet(columns_[i].box);
        columns_[i].box->setChecked(on);
        // Only locks the field. Its text stays and save() still reads it, so a renamed column
        // keeps its name while it is switched off.
        columns_[i].header->setEnabled(on);
    }
}

void CsvProfileDialog::choosePreset(const QString& preset) {
    profile_["preset"] = preset.toStdString();
    // "custom" has no column list of its own and keeps the current one: chosen after "compact", it
    // starts from the compact columns.
    if (preset != QStringLiteral("custom")) profile_["columns"] = csvPresetColumns(preset.toStdString());
    showProfile();
}

// Builds the list anew from all boxes, so the order of clicking does not matter: ticking the
// fourth column and then the first still puts the first one in front. Nothing is validated here,
// not even an empty selection; that waits for save().
void CsvProfileDialog::toggleColumn() {
    // The selection in catalogue order, and by hand it is a custom profile.
    Json selected = Json::array();
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].box->isChecked()) selected.push_back(kCsvColumns[i].key);
    profile_["columns"] = std::move(selected);
    profile_["preset"] = "custom";
    showProfile();
}

void CsvProfileDialog::save() {
    Json headers = Json::object();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const std::string text = trimmed(columns_[i].header);
        // Typing the catalogue name back in drops the entry. A cleared field differs from the
        // catalogue, so it is stored as an empty name and goes to validation like that.
        if (text != kCsvColumns[i].header) headers[kCsvColumns[i].key] = text;
    }
    Json unitMap = Json::object();
    // Unlike the headers, units are written even when unchanged. Entering "pcs" for the first one
    // gives Stück to pcs, m to m and System to System.
    for (std::size_t i = 0; i < units_.size(); ++i) unitMap[kUnits[i]] = trimmed(units_[i]);
    // Built beside profile_, so a refused profile leaves the working copy as it was. The two new
    // objects replace the old ones whole, and entries for keys this form does not show are not
    // carried over.
    Json candidate = deepCopyJson(profile_);
    candidate["headers"] = std::move(headers);
    candidate["unitMap"] = std::move(unitMap);
    try {
        validateCsvProfile(candidate);
    } catch (const std::exception& error) {
        // result_ is still unset at this point, so cancelling after a refused attempt answers
        // nothing.
        error_->setText(stripFormatPrefix(QString::fromUtf8(error.what())));
        error_->show();
        return;
    }
    result_ = std::move(candidate);
    accept();
}

// The return code of exec() is not needed, because result_ is filled only right before accept().
// The answer is copied before the local dialog goes away.
std::optional<Json> openCsvProfileDialog(QWidget* parent, const Json& profile) {
    CsvProfileDialog dialog(profile, parent);
    dialog.exec();
    return dialog.result();
}

}  // namespace vantero
