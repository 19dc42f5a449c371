/*
 * Edits a working copy of one cable record in a modal dialog and yields it only after the cable
 * checks accept it. A table of field definitions drives the form: buildFields() creates a widget
 * for each entry, write() puts a changed value into state_.cable, and refresh() shows the state
 * again. Laying segments come from a list widget that writes its whole array back, and the route
 * is kept as raw text beside the record. takeOver() runs the checks and either stores the record
 * in edited_ and closes, or shows the refusal in the open dialog. The caller's own record is not
 * written here.
 */
#include "design/ui/cable_editor_dialog.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/field_refusal.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/field_list.hpp"

namespace vantero {

namespace {

// These sizes give a content width of 3 * 270 + 2 * 16 + 2 * 10 = 862 pixels. A wider field or gap
// therefore widens the whole dialog.
constexpr int kFieldWidth = 270;
constexpr int kGap = 16;
constexpr int kMargin = 10;
// Three fields side by side: wide enough to keep the dialog short, narrow
// enough for a laptop screen.
constexpr int kContentWidth = 3 * kFieldWidth + 2 * kGap + 2 * kMargin;
constexpr int kMaxSegments = 24;

// Text and Number both become a GermanNumberField and differ only in its number mode; Choice
// becomes a combo box.
enum class Input { Text, Number, Choice };

// The value is JSON because some choices are stored as text, such as "cu", and others as numbers,
// such as -1.
struct Choice {
    const char* label;
    Json value;
};

struct FieldDef {
    const char* key;
    const char* label;
    Input input;
    std::vector<Choice> choices = {};
};

// The first sixteen fields stand in the open group, the rest under
// "Strombelastbarkeit und Kurzschluss".
constexpr int kOpenFields = 16;

// The table is a function-local static, so it is built once and references to its entries stay
// valid; the combo box handlers keep such a reference. Order matters in two ways. fields_ is
// matched to this table by index, and kOpenFields splits it at index 16, which is "iz". An entry
// inserted before that point needs kOpenFields raised by one, or the last open field slips into
// the collapsed group.
const std::vector<FieldDef>& fieldDefs() {
    static const std::vector<FieldDef> defs = {
        {"name", "Leitungsbezeichnung", Input::Text},
        {"from", "Von", Input::Text},
        {"to", "Nach", Input::Text},
        {"circuit",
         "Stromkreis",
         Input::Choice,
         {{"Gleichstrom · 2 Leiter", "dc"}, {"Wechselstrom · einphasig", "ac1"}, {"Drehstrom · symmetrisch", "ac3"}}},
        {"material", "Leitermaterial", Input::Choice, {{"Kupfer", "cu"}, {"Aluminium", "al"}}},
        {"section", "Querschnitt (mm²)", Input::Number},
        {"length", "Einfache Länge ohne Zuschlag (m)", Input::Number},
        {"allowance", "Längenzuschlag (%)", Input::Number},
        {"voltage", "Betriebsspannung (V)", Input::Number},
        {"current", "Betriebsstrom Ib (A)", Input::Number},
        {"temperature", "Leitertemperatur (°C)", Input::Number},
        {"cosPhi", "cos φ (0,1–1)", Input::Number},
        {"reactance", "Reaktanz (Ω/km)", Input::Number},
        {"r20OhmKm", "Hersteller R20 (Ω/km, 0 = Näherung)", Input::Number},
        {"dropLimit", "Eigene Grenze Spannungsänderung (%)", Input::Number},
        {"reactiveSign", "Blindanteil", Input::Choice, {{"Induktiv", 1}, {"Kapazitiv", -1}}},
        {"iz", "Korrigierte Strombelastbarkeit Iz (A)", Input::Number},
        {"in", "Schutzbemessungsstrom In (A)", Input::Number},
        {"i2", "Auslösestrom I2 (A)", Input::Number},
        {"faultKa", "Kurzschlussstrom (kA)", Input::Number},
        {"tripSeconds", "Abschaltzeit (s, höchstens 5)", Input::Number},
        {"k", "Faktor k (Werkstoff/Isolation)", Input::Number},
        {"installation", "Leitungstyp, Verlegeart und Korrekturen", Input::Text},
        {"source", "Hersteller / Tabelle / Prüfquelle", Input::Text},
    };
    return defs;
}

// Columns count as numeric unless told otherwise; the two text columns of the segment list pass
// false.
FieldSpec column(const char* key, const char* label, bool numeric = true) {
    FieldSpec entry;
    entry.key = key;
    entry.label = label;
    entry.numeric = numeric;
    return entry;
}

// Several keys, such as length and section, also exist on the cable itself. Here they belong to
// one object inside the "segments" array, so the two sets of values do not collide.
std::vector<FieldSpec> segmentColumns() {
    return {
        column("installation", "Verlegeart / Anordnung", false),
        column("source", "Hersteller-/Tabellenquelle", false),
        column("length", "Länge m"),
        column("section", "Querschnitt mm²"),
        column("temperature", "Leitertemperatur °C"),
        column("r20OhmKm", "R20 Ω/km"),
        column("reactance", "Reaktanz Ω/km"),
        column("izBase", "Basis-Iz A"),
        column("temperatureFactor", "Temperaturfaktor"),
        column("groupFactor", "Häufungsfaktor"),
        column("installationFactor", "Weiterer Verlegefaktor"),
        column("parallel", "Parallele identische Leiter"),
    };
}

QLabel* wrappedText(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

// Used both when a field is created and on each refresh(), so that only the value can differ
// between the two. The key serves as identity and stays the same for the life of the field.
GermanNumberField::Config fieldConfig(const FieldDef& def, const Json& value) {
    GermanNumberField::Config config;
    config.label = QString::fromUtf8(def.label);
    config.value = value;
    config.numberMode = def.input == Input::Number;
    config.identity = QString::fromUtf8(def.key);
    return config;
}

// A collapsible group's content: its explanatory text, then the widget.
QWidget* explained(const char* text, QWidget* widget) {
    // The box starts without a parent and takes over the widget; the callers hand the box to a
    // CollapsibleGroup.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(wrappedText(text, box));
    widget->setParent(box);
    column->addWidget(widget);
    return box;
}

}  // namespace

// state_ is built from the passed record, and the dialog works on that state alone. The widgets
// are created first, and the refresh() at the end brings the combo boxes and the error box into
// line with the state.
CableEditorDialog::CableEditorDialog(const Json& cable, QWidget* parent)
    : QDialog(parent), state_(initCableEditorDialogState(cable)) {
    setWindowTitle(QStringLiteral("Leitung und Teilprüfungen"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    QWidget* content = addScrollingContent(layout, kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);

    column->addWidget(wrappedText("Betriebswerte und Schutzdaten aus der konkreten Auslegung übernehmen. Vorbelegte "
                                  "Temperatur, Reaktanz und Spannungsgrenze sind bearbeitbare Annahmen.",
                                  content));
    column->addSpacing(kGap);
    const int fieldCount = static_cast<int>(fieldDefs().size());
    // This call must come before the one for the protection group, because each appends to fields_
    // and refresh() expects table order. The first covers indexes 0 to 15, the second 16 to 23.
    column->addWidget(buildFields(content, 0, kOpenFields));

    auto* protection = new CollapsibleGroup(QStringLiteral("protection"),
                                            QStringLiteral("Strombelastbarkeit und Kurzschluss"),
                                            buildFields(nullptr, kOpenFields, fieldCount), false, content);
    groups_.push_back(protection);
    column->addWidget(protection);

    RepeatableEntryList::Config list;
    list.title = QStringLiteral("Verlegeabschnitt");
    // A missing or malformed "segments" value opens as an empty list. The record itself keeps its
    // old value until the user changes the list.
    list.entries = jsonAt(state_.cable, "segments").is_array() ? jsonAt(state_.cable, "segments") : Json::array();
    list.columns = segmentColumns();
    list.maxEntries = kMaxSegments;
    // This callback and the check below read state_.cable when they are called, so a new or edited
    // segment is judged against the current form values and not those at opening.
    list.newEntry = [this] { return newCableSegment(state_.cable); };
    list.check = [this](const Json& entry) { checkCableSegmentEntry(state_.cable, entry); };
    // The list hands over all its entries, which replace the stored array as a whole. refresh()
    // does not push segments back into the list, so the list widget remains the source while the
    // dialog is open.
    list.onChanged = [this](const Json& entries) { write("segments", entries); };
    segments_ = new RepeatableEntryList(std::move(list));
    auto* segmentGroup = new CollapsibleGroup(
        QStringLiteral("segments"), QStringLiteral("Verlegeabschnitte und parallele Leiter"),
        explained("Abschnitte ersetzen Gesamtquerschnitt, Temperatur und Länge. Die Gesamttrasse muss dafür leer sein. "
                  "R20 und Basis-Iz aus Herstellerdaten; Korrekturfaktoren aus den konkreten Verlegebedingungen. "
                  "Längenzuschlag gilt für jeden Abschnitt.",
                  segments_),
        false, content);
    groups_.push_back(segmentGroup);
    column->addWidget(segmentGroup);

    auto* routeBox = new QWidget;
    auto* routeColumn = new QVBoxLayout(routeBox);
    routeColumn->setContentsMargins(0, 0, 0, 0);
    routeColumn->addWidget(new QLabel(QStringLiteral("Trassenpunkte X;Y;Z"), routeBox));
    route_ = new QPlainTextEdit(routeBox);
    // Filled before the signal is connected, so the initial text does not come back as an edit.
    route_->setPlainText(QString::fromStdString(state_.routeText));
    routeColumn->addWidget(route_);
    // Only the raw text is kept here, so a half-typed line such as "1;2" raises no complaint while
    // typing.
    connect(route_, &QPlainTextEdit::textChanged, this,
            [this] { state_.routeText = route_->toPlainText().toStdString(); });
    auto* routeGroup = new CollapsibleGroup(
        QStringLiteral("route"), QStringLiteral("Vermessene Trasse · optionale X/Y/Z-Punkte"),
        explained("Ein Punkt je Zeile: X;Y;Z in Metern zum Projektbezugspunkt. Mindestens zwei Punkte. Bei einer Trasse "
                  "ersetzt deren räumliche Länge die manuelle Länge; Zuschlag wird anschließend ergänzt.",
                  routeBox),
        false, content);
    groups_.push_back(routeGroup);
    column->addWidget(routeGroup);

    error_ = new HintBox(QString(), content);
    column->addWidget(error_);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    accept_ = new QPushButton(QStringLiteral("Leitung übernehmen"), this);
    setAcceptingButton(accept_);
    buttons->addWidget(cancel_);
    buttons->addWidget(accept_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Connected to takeOver() and not to accept(), so a refused record keeps the dialog open.
    connect(accept_, &QPushButton::clicked, this, &CableEditorDialog::takeOver);
    // Needed even with nothing edited: a combo box selects its first item as soon as items are
    // added, and only this call replaces that with the stored value.
    refresh();
}

// Builds the fields from first up to, but not including, last and appends them to fields_. With a
// null parent, the returned box belongs to whoever takes it next.
QWidget* CableEditorDialog::buildFields(QWidget* parent, int first, int last) {
    auto* box = new QWidget(parent);
    auto* flow = new FlowLayout(box, kGap);
    for (int i = first; i < last; ++i) {
        const FieldDef& def = fieldDefs()[static_cast<std::size_t>(i)];
        Field field{def.key};
        if (def.input == Input::Choice) {
            auto* cell = new QWidget(box);
            auto* cellColumn = new QVBoxLayout(cell);
            cellColumn->setContentsMargins(0, 0, 0, 0);
            cellColumn->setSpacing(2);
            cellColumn->addWidget(new QLabel(QString::fromUtf8(def.label), cell));
            field.choice = new QComboBox(cell);
            field.choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            for (const Choice& choice : def.choices) field.choice->addItem(QString::fromUtf8(choice.label));
            cellColumn->addWidget(field.choice);
            // activated fires only for a choice made by the user, so setting the index in
            // refresh() writes nothing. The index leads back to the JSON value in the table, as
            // the combo box itself holds only labels.
            connect(field.choice, qOverload<int>(&QComboBox::activated), this, [this, &def](int index) {
                if (index >= 0) write(def.key, def.choices[static_cast<std::size_t>(index)].value);
            });
            cell->setFixedWidth(kFieldWidth);
            flow->addWidget(cell);
        } else {
            field.input = new GermanNumberField(fieldConfig(def, jsonAt(state_.cable, def.key)), box);
            field.input->onChanged = [this, key = std::string(def.key)](const Json& value) { write(key, value); };
            // An unreadable number stands as null, which the take-over refuses.
            field.input->onInvalid = [this, key = std::string(def.key)] { write(key, Json()); };
            field.input->setFixedWidth(kFieldWidth);
            flow->addWidget(field.input);
        }
        fields_.push_back(field);
    }
    return box;
}

// Changes the one key and redraws all fields. Assigning through the index operator adds the key if
// the record lacked it.
void CableEditorDialog::write(const std::string& key, const Json& value) {
    state_.cable[key] = value;
    refresh();
}

void CableEditorDialog::refresh() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& field = fields_[i];
        // Relies on fields_ and the table having the same order and length, which the two
        // buildFields() calls in the constructor provide.
        const FieldDef& def = fieldDefs()[i];
        const Json& value = jsonAt(state_.cable, field.key);
        if (field.input) {
            field.input->configure(fieldConfig(def, value));
            continue;
        }
        // A stored value that matches no choice leaves the index at -1 and the box blank, instead
        // of suggesting the first choice was stored.
        int shown = -1;
        for (std::size_t c = 0; c < def.choices.size(); ++c) {
            if (jsonEquals(def.choices[c].value, value)) shown = static_cast<int>(c);
        }
        if (field.choice->currentIndex() != shown) {
            const QSignalBlocker blocker(field.choice);
            field.choice->setCurrentIndex(shown);
        }
    }
    const bool failed = state_.error.has_value();
    // The cable's rules name its numbers by their keys; the dialog by their labels.
    std::vector<FieldLabel> labels;
    // Built from the whole table, since a refusal may concern a field in a collapsed group.
    for (const FieldDef& def : fieldDefs()) labels.push_back({def.key, def.label});
    error_->setText(failed ? QString::fromStdString(labelledRefusal(*state_.error, labels)) : QString());
    error_->setVisible(failed);
}

void CableEditorDialog::takeOver() {
    // Text still being typed in the focused field must reach state_ before the checks read it;
    // otherwise they would judge the previous value.
    GermanNumberField::finishFocusedEdit();
    if (acceptCableEdit(state_)) {
        // The only place that sets edited_, so cancelling or closing the window leaves it empty.
        edited_ = state_.cable;
        accept();
        return;
    }
    refresh();
}

// Null for an unknown key and also for a drop-down key, whose entry has no input widget.
GermanNumberField* CableEditorDialog::field(const std::string& key) const {
    for (const Field& f : fields_) {
        if (f.key == key) return f.input;
    }
    return nullptr;
}

// The counterpart of field(): a key shown as a text or number field gives null here.
QComboBox* CableEditorDialog::dropDown(const std::string& key) const {
    for (const Field& f : fields_) {
        if (f.key == key) return f.choice;
    }
    return nullptr;
}

// The result code of exec() is not needed, because edited_ already tells a take-over from a
// cancel. The record is copied out before the local dialog is destroyed.
std::optional<Json> CableEditorDialog::editCable(const Json& cable, QWidget* parent) {
    CableEditorDialog dialog(cable, parent);
    dialog.exec();
    return dialog.editedCable();
}

}  // namespace vantero
