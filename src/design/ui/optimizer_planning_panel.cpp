/*
 * Edits the open project's optimizer settings and compares the yield with and without optimizers.
 * The constructor builds the widgets once; refresh() then fills them from the project and from
 * state_, so the widgets are not where the values live. An edit takes a fresh copy of the current
 * settings, changes it and hands it to store(), which writes it and refreshes. The comparison
 * reports through a callback that also ends in refresh(). state_ ties these paths together: it
 * carries the running flag, the result and the error that refresh() shows.
 */
#include "design/ui/optimizer_planning_panel.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <map>
#include <unordered_set>
#include <vector>

#include "document/confirmation_rule.hpp"
#include "design/ui/catalog_choice.hpp"
#include "design/ui/design_field_spec.hpp"
#include "shell/outcome_view.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/labelled_combo.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Dynamic property that ties a chip to its module key. refreshStrings() writes it and compares it
// to decide whether chips can stay; moduleChip() searches by it.
constexpr const char* kChipKey = "moduleKey";

// The first argument of each entry is the key of the value in the settings JSON, since refresh()
// passes the whole settings object to the field list. Renaming a key here would cut the field off
// from values already stored.
std::vector<FieldSpec> deviceFieldSpecs() {
    FieldSpec mode = designFieldSpec("mode", "Betriebsart", false);
    // refresh() compares the stored mode with the literals "buck" and "fixedBus", so the option
    // values here and the checks there have to change together.
    mode.options = FieldOptions{{"buck", "Abwärtswandler / selektive Optimierung (z. B. Tigo)"},
                                {"fixedBus", "Volloptimierung mit fester Stringspannung (z. B. SolarEdge)"}};
    return {designFieldSpec("manufacturer", "Hersteller", false),
            designFieldSpec("model", "Exaktes Modell / Revision", false),
            mode,
            designFieldSpec("source", "Datenblatt und Stringregeln: Quelle/Stand", false),
            designFieldSpec("compatibilitySource", "Freigabe der konkreten Modul-/WR-Kombination", false),
            designFieldSpec("inputMinV", "MPPT-Eingang mindestens (V)"),
            designFieldSpec("inputMaxV", "Eingang / kalte Leerlaufspannung höchstens (V)"),
            designFieldSpec("inputMaxI", "Maximaler Betriebsstrom Eingang (A)"),
            designFieldSpec("inputMaxIsc", "Zulässiger Modul-Kurzschlussstrom (A)"),
            designFieldSpec("inputMaxW", "Zulässige Modulleistung (W)"),
            designFieldSpec("outputMaxV", "Maximale Ausgangsspannung (V)"),
            designFieldSpec("outputMaxI", "Maximaler Ausgangsstrom (A)"),
            designFieldSpec("efficiency", "Belegter mittlerer Wirkungsgrad (0…1)"),
            designFieldSpec("minString", "Mindestlänge je String (Module)"),
            designFieldSpec("maxString", "Höchstlänge je String (Module)"),
            designFieldSpec("maxStringW", "Zulässige angeschlossene Leistung je String (W)"),
            designFieldSpec("fixedVoltage", "Feste Stringspannung, falls erforderlich (V)"),
            designFieldSpec("systemMaxVoltage", "Maximale Systemspannung laut Freigabe (V, Festspannung)"),
            designFieldSpec("stringIsc", "Maximaler String-Kurzschlussstrom am WR (A, Festspannung)"),
            designFieldSpec("accessories", "Erforderliches Zubehör / Überwachung", false),
            designFieldSpec("unitCost", "Zusätzlicher Preis pro Optimierer (€)"),
            designFieldSpec("accessoryCost", "Zusätzlicher Zubehör-/Montagepreis (€)"),
            designFieldSpec("priceSource", "Preisquelle, gleiche Preisbasis wie Anlage", false)};
}

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

OptimizerPlanningPanel::OptimizerPlanningPanel(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    // The QPointer turns null once the panel is destroyed, so a report arriving after that does
    // nothing. Otherwise refresh() comes first: it sets the text and visibility of both boxes, and
    // only then can the right one be scrolled to. The pending flag is dropped before scrolling, so
    // later reports leave the page where the user has it.
    run_ = std::make_unique<OptimizerComparisonRun>(controller_, state_, [self = QPointer<OptimizerPlanningPanel>(this)] {
        if (!self) return;
        self->refresh();
        if (self->outcomePending_ && !self->state_.running) {
            self->outcomePending_ = false;
            showInView(self->state_.error ? self->error_ : self->result_);
        }
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeWrappedText(
        QStringLiteral("Optimierer werden an einzelnen realen Modulpositionen geplant. Grenzwerte und Stringregeln "
                       "hängen von der konkreten Gerätevariante und dem Wechselrichter ab. Der Modellname allein ist "
                       "keine Kompatibilitätsfreigabe."),
        this));
    enabled_ = new QCheckBox(QStringLiteral("Leistungsoptimierer einplanen"), this);
    // Connected to clicked, which setChecked() does not emit. refresh() can therefore set the box
    // from the project without storing the settings again and looping back into itself.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        Json s = currentOptimizerSettings(controller_.project());
        s["enabled"] = on;
        store(s);
    });
    column->addWidget(enabled_);
    inverter_ = new LabelledCombo(QStringLiteral("Wechselrichter der Herstellerfreigabe"), this);
    // The settings before and after the choice both go to the confirmation rule, because a
    // confirmation covers one particular combination of device and inverter. This has to happen
    // before store(), so that inverter and confirmation are written in one step.
    inverter_->onChosen = [this](const QString& id) {
        const Json before = currentOptimizerSettings(controller_.project());
        Json s = before;
        s["inverterId"] = id.toStdString();
        clearConfirmationOnChange(before, s, "confirmed", false);
        store(s);
    };
    column->addWidget(inverter_);
    // The values coming back from the list are stored as the complete settings object; nothing is
    // merged in from the project here. That is why refresh() gives the list all settings and not
    // just the ones that have a field.
    fields_ = new FieldList(
        currentOptimizerSettings(controller_.project()), deviceFieldSpecs(),
        [this](const Json& values) {
            Json s = values;
            // The earlier state is read from the project again, since the incoming values already
            // contain the edit.
            clearConfirmationOnChange(currentOptimizerSettings(controller_.project()), s, "confirmed", false);
            store(s);
        },
        this);
    column->addWidget(fields_);
    column->addWidget(makeSmallText(
        QStringLiteral("Die zusätzlichen Optimierer- und Zubehörpreise werden automatisch zur Investition addiert. "
                       "Diese Beträge nicht nochmals im PV-Preis oder unter Sonstige Kosten eintragen."),
        this));
    assignment_ = new QLabel(this);
    assignment_->setWordWrap(true);
    column->addWidget(assignment_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    assignAll_ = new QPushButton(QStringLiteral("Alle Module zuordnen"), this);
    clear_ = new QPushButton(QStringLiteral("Zuordnung leeren"), this);
    buttons->addWidget(assignAll_);
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Reads the project at the moment of the click, so modules added or removed since the panel
    // was built are taken into account. Clearing needs the settings alone.
    connect(assignAll_, &QPushButton::clicked, this, [this] {
        store(withAllOptimizerModules(controller_.project(), currentOptimizerSettings(controller_.project())));
    });
    connect(clear_, &QPushButton::clicked, this,
            [this] { store(withoutOptimizerModules(currentOptimizerSettings(controller_.project()))); });
    stringsBox_ = new QVBoxLayout;
    stringsBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(stringsBox_);
    // The rows are placed into stringsBox_, so that layout has to exist first.
    stringRows_ = std::make_unique<KeyedRows>(stringsBox_);
    confirmed_ = new QCheckBox(QStringLiteral("Herstellergrenzen, Zubehör und Kompatibilität der gewählten Geräte geprüft"),
                               this);
    // Does not go through the confirmation rule as the inverter and the device fields do: this
    // click is the confirmation itself and changes no device value.
    connect(confirmed_, &QCheckBox::clicked, this, [this](bool on) {
        Json s = currentOptimizerSettings(controller_.project());
        s["confirmed"] = on;
        store(s);
    });
    column->addWidget(confirmed_);
    compare_ = new QPushButton(appIcon(AppIcon::SectionVariants), QString(), this);
    connect(compare_, &QPushButton::clicked, this, [this] {
        // Set before start(), so that a report made during the call already finds the flag. If no
        // comparison is running afterwards, the flag is taken back; left standing, it would make a
        // later report scroll the page without a click here.
        outcomePending_ = true;
        run_->start();
        if (!state_.running) outcomePending_ = false;
    });
    column->addWidget(compare_, 0, Qt::AlignLeft);
    fixedBusNote_ = makeWrappedText(
        QStringLiteral("Für den Vergleich mit einem normalen Stringwechselrichter unter Varianten eine eigene, gültig "
                       "verschaltete Anlage anlegen. Ein Festspannungswechselrichter ist ohne seine Optimierer keine "
                       "lauffähige Referenzanlage."),
        this);
    column->addWidget(fixedBusNote_);
    result_ = new HintBox(QString(), this);
    column->addWidget(result_);
    export_ = new QPushButton(QStringLiteral("Vergleich exportieren"), this);
    connect(export_, &QPushButton::clicked, this, &OptimizerPlanningPanel::exportComparison);
    column->addWidget(export_, 0, Qt::AlignLeft);
    error_ = new HintBox(QString(), this);
    column->addWidget(error_);
    column->addWidget(makeSmallText(
        QStringLiteral("Ideales stationäres DC/DC-Modell: Abwärtswandler mit begrenzter Eingangsstromwahl oder "
                       "vollständig optimiertes Festspannungssystem. Belegter mittlerer Wirkungsgrad; keine Nachbildung "
                       "proprietärer Regler, Kommunikation oder Abschaltfunktionen."),
        this));
    // Has to stay last: refresh() uses the widgets and stringRows_ without null checks.
    refresh();
}

// Defined here and not in the header, where KeyedRows is only declared: destroying the unique_ptr
// needs the complete type.
OptimizerPlanningPanel::~OptimizerPlanningPanel() = default;

// The one way by which this panel's controls write settings. The refresh afterwards brings
// dependent parts along, such as the assignment line, the chips and the compare button.
void OptimizerPlanningPanel::store(const Json& settings) {
    storeOptimizerSettings(controller_, state_, settings);
    refresh();
}

void OptimizerPlanningPanel::exportComparison() {
    if (!state_.result) return;
    // A copy, because an open dialog can let events through, and a comparison or edit handled
    // meanwhile could replace or drop state_.result while the export still needs it.
    const Json result = *state_.result;
    try {
        saveJsonWithDialog(this, QString::fromUtf8(kOptimizerComparisonFileName), result);
    } catch (const std::exception& error) {
        // A failed save ends up in the same error box as a failed comparison. The exception must
        // not leave this slot, since Qt does not support exceptions passing through its signal
        // delivery.
        state_.error = errorSentence(error);
        refresh();
    }
}

void OptimizerPlanningPanel::refresh() {
    const Json& project = controller_.project();
    const Json s = currentOptimizerSettings(project);
    // Comparing with Json(true) instead of converting means that a missing value or one of another
    // type, such as the text "true", reads as off and does not throw.
    enabled_->setChecked(jsonAt(s, "enabled") == Json(true));
    // The entries are renewed before the value is set, so that the stored inverter is looked up in
    // the current catalog.
    inverter_->setEntries(catalogChoiceEntries(controller_.catalog(), "inverter", kMaxChoiceNameLength));
    inverter_->setCurrentValue(qt(jsonAt(s, "inverterId").is_string() ? s["inverterId"].get<std::string>() : ""));
    fields_->setValues(s);
    assignment_->setText(qt(optimizerAssignmentLine(project, s)));
    refreshStrings(project, s);
    confirmed_->setChecked(jsonAt(s, "confirmed") == Json(true));
    const bool buck = textIs(jsonAt(s, "mode"), "buck");
    compare_->setText(state_.running ? QStringLiteral("Vergleich wird gerechnet …")
                                     : QStringLiteral("Mehrertrag und Wirtschaftlichkeit vergleichen"));
    // Only the mode "buck" can be compared. With "fixedBus" the button is disabled and the note
    // explains why; with no mode chosen the button is disabled and the note stays hidden.
    compare_->setEnabled(!state_.running && buck);
    fixedBusNote_->setVisible(textIs(jsonAt(s, "mode"), "fixedBus"));
    // Depends on the project as well as on state_, so a result being held is not enough to show
    // it. The dereference below relies on this being true only while state_.result is set.
    const bool shown = isOptimizerComparisonShown(state_, project);
    result_->setVisible(shown);
    export_->setVisible(shown);
    if (shown) result_->setText(qt(describeOptimizerComparison(*state_.result)));
    error_->setVisible(state_.error.has_value());
    // The settings' rules name the device limits by their keys.
    error_->setText(state_.error ? fields_->labelledSentence(qt(*state_.error)) : QString());
}

// Shows one collapsible group per adopted string with a chip per module. Groups are kept by string
// id and chips by module key, so an ordinary refresh changes titles and check marks without
// building widgets anew.
void OptimizerPlanningPanel::refreshStrings(const Json& project, const Json& settings) {
    std::unordered_set<std::string> assigned;
    if (jsonAt(settings, "moduleKeys").is_array()) {
        for (const Json& key : settings["moduleKeys"]) {
            if (key.is_string()) assigned.insert(key.get<std::string>());
        }
    }
    const Json& strings = jsonAt(jsonAt(jsonAt(project, "electrical"), "selected"), "strings");
    QStringList ids;
    std::map<QString, const Json*> byId;
    if (strings.is_array()) {
        for (const Json& string : strings) {
            const QString id = qt(jsonAt(string, "id").is_string() ? string["id"].get<std::string>() : "");
            // The id serves as the row key and has to be unique, so the first string with an id is
            // shown and repeats are skipped.
            if (byId.count(id)) continue;
            ids << id;
            // Points into the project JSON. That holds only while the project is unchanged, so the
            // map is used within this call and not kept.
            byId[id] = &string;
        }
    }
    // Builds the keys in the form "roof:module", the form that is looked up in moduleKeys. A
    // string with roofIndex 2 and moduleIndices 0 and 5 gives "2:0" and "2:5". Without an index
    // array it gives no keys, and the group stays empty.
    const auto keysOf = [](const Json& string) {
        QStringList keys;
        const std::string roof = std::to_string(static_cast<long long>(readNumber(jsonAt(string, "roofIndex")))) + ":";
        const Json& indices = jsonAt(string, "moduleIndices");
        if (indices.is_array()) {
            for (const Json& index : indices) keys << qt(roof + std::to_string(static_cast<long long>(readNumber(index))));
        }
        return keys;
    };
    stringRows_->show(
        ids,
        [this](const QString& id) -> QWidget* {
            // A new group starts without chips; the update function below fills it, because an
            // empty group differs from a string that has modules.
            auto* chips = new QWidget;
            new FlowLayout(chips, 6);
            return new CollapsibleGroup(QStringLiteral("optimizer-string:") + id, id, chips, false, this);
        },
        [&](QWidget* row, const QString& id) {
            auto* group = static_cast<CollapsibleGroup*>(row);
            const Json& string = *byId[id];
            const std::string surface = jsonAt(string, "surface").is_string() ? string["surface"].get<std::string>() : "";
            group->setTitle(id + QStringLiteral(" · ") + qt(surface));
            QWidget* chips = group->content();
            const QStringList keys = keysOf(string);
            QList<QPushButton*> buttons = chips->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
            bool same = buttons.size() == keys.size();
            // Chips are compared in order, so moving a module within its string also counts as a
            // change. Keeping matching chips matters during a click: it leads through store() back
            // to here while the clicked chip is still sending its signal, and deleting it then
            // would crash.
            for (int i = 0; same && i < keys.size(); ++i) same = buttons[i]->property(kChipKey).toString() == keys[i];
            if (!same) {
                clearLayoutNow(chips->layout());
                buttons.clear();
                const Json& indices = jsonAt(string, "moduleIndices");
                for (int i = 0; i < keys.size(); ++i) {
                    const long long index = static_cast<long long>(readNumber(indices[static_cast<std::size_t>(i)]));
                    // The label counts from 1 while the key keeps the index from 0: key "2:0" is
                    // shown as "Modul 1".
                    auto* chip = new QPushButton(QStringLiteral("Modul %1").arg(index + 1), chips);
                    chip->setCheckable(true);
                    chip->setProperty(kChipKey, keys[i]);
                    connect(chip, &QPushButton::clicked, this, [this, key = keys[i].toStdString()](bool on) {
                        store(withOptimizerModuleKey(currentOptimizerSettings(controller_.project()), key, on));
                    });
                    chips->layout()->addWidget(chip);
                    buttons << chip;
                }
            }
            // Runs for kept and new chips alike, so the check marks follow the stored assignment
            // and not the last click.
            for (QPushButton* chip : buttons) {
                chip->setChecked(assigned.count(chip->property(kChipKey).toString().toStdString()) > 0);
            }
        });
}

// Searches all descendants, since the chips sit inside the content of the groups and are not
// direct children of the panel.
QPushButton* OptimizerPlanningPanel::moduleChip(const QString& key) const {
    for (QPushButton* chip : findChildren<QPushButton*>()) {
        if (chip->property(kChipKey).toString() == key) return chip;
    }
    return nullptr;
}

int OptimizerPlanningPanel::stringGroupCount() const { return stringRows_->count(); }

}  // namespace vantero
