/*
 * Lets the user edit the record at consumption.management and stores a change as a whole record.
 * working_ holds the defaults merged with the stored rules; a check box callback copies it, alters
 * one key and passes the copy to write(), which has it checked and stored through the form host.
 * refresh() then reads the project again and render() pushes the outcome into the widgets, so they
 * show what the project holds and not what was clicked. The tariff import bypasses write(),
 * because it waits on a file dialog and reports its failures in the snack bar.
 */
#include "consumption/ui/operating_rules_editor.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "document/confirmation_rule.hpp"
#include "consumption/operating_rules.hpp"
#include "consumption/section_edit_check.hpp"
#include "consumption/tariff_csv.hpp"
#include "consumption/ui/editor_refusals.hpp"
#include "document/format_error.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"

namespace vantero {
namespace {

// Used for the writes and for the jump target. operatingRulesWorkingRecord() walks the same two
// keys one by one, so a changed path has to be changed there as well.
constexpr const char* kPath = "consumption.management";

constexpr const char* kTariffNote =
    "Tarife enthalten den gesamten Bezugspreis inklusive Preisbestandteilen. Tageswerte wiederholen sich; "
    "Jahreswerte folgen lokaler normalisierter Zeit ohne 29. Februar. Leistungspreis: jährliches Maximum. PV "
    "bleibt innerhalb einer Stunde gleich verteilt. Die Betriebsregeln garantieren keinen optimalen Fahrplan.";
constexpr const char* kFlexNote =
    "Flexible Anteile stammen aus dem bereits erfassten Verbrauch. Sie werden täglich nur innerhalb des "
    "angegebenen Fensters verschoben, zuerst zu PV-Überschuss, dann in günstigere Tarifintervalle. EV-Abfahrt bzw. "
    "zulässiges Wärmefenster über die Endstunde festlegen. Es wird keine zusätzliche Energie erzeugt oder entfernt.";

// The keys are those of the rules record: the list is filled from working_ and its values go back
// through write(), so a key renamed here would no longer meet the stored one.
const std::vector<FieldSpec>& mainFieldSpecs() {
    static const std::vector<FieldSpec> specs = {
        {"source", "Quelle, Tarifzeitraum und betriebliche Annahmen", false, std::nullopt, false},
        {"peakTargetKw", "Ziel Netzbezug kW (0 ohne Spitzenziel)", true, std::nullopt, false},
        {"reserveKwh", "Speicherreserve für Spitzen kWh", true, std::nullopt, false},
        {"dischargeAboveCt", "Normale Entladung ab Bezugspreis ct/kWh", true, std::nullopt, false},
        {"peakEuroKw", "Jährlicher Leistungspreis €/kW", true, std::nullopt, false},
    };
    return specs;
}

// Separate from the main fields so that render() can hide these two while gridCharging is off.
const std::vector<FieldSpec>& gridFieldSpecs() {
    static const std::vector<FieldSpec> specs = {
        {"gridChargeBelowCt", "Netzladung bis Bezugspreis (ct/kWh)", true, std::nullopt, false},
        {"gridTargetFraction", "Zielanteil der Nutzkapazität (0…1)", true, std::nullopt, false},
    };
    return specs;
}

// A missing, null or non-boolean value counts as off; get<bool>() is reached for a real boolean
// alone.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

}  // namespace

const std::vector<FieldSpec>& flexibleLoadFieldSpecs() {
    static const std::vector<FieldSpec> specs = {
        {"name", "Verbraucher", false, std::nullopt, false},
        {"kind", "Verbrauchsart", false,
         FieldOptions{{"ev", "Elektrofahrzeug"}, {"heatPump", "Wärmepumpe"}, {"other", "Sonstiger Verbraucher"}},
         false},
        {"energyKwh", "Täglich verschiebbarer Anteil kWh", true, std::nullopt, false},
        {"powerKw", "Verfügbare Leistung kW", true, std::nullopt, false},
        {"start", "Frühester Beginn", false, std::nullopt, true},
        {"end", "Spätestes Ende", false, std::nullopt, true},
        {"source", "Nachweis des Verbrauchsanteils und Freigabefensters", false, std::nullopt, false},
    };
    return specs;
}

// A project without an object at consumption.management yields the plain defaults, so the editor
// also works before anything was stored.
Json operatingRulesWorkingRecord(const Json& project) {
    Json record = defaultOperatingRules();
    const Json& stored = jsonAt(jsonAt(project, "consumption"), "management");
    if (stored.is_object()) assignEntries(record, stored);
    return record;
}

// Clearing compares against the record in the project now, not against the one the editor was
// showing. It works on a copy, so the caller's record keeps its confirmed flag. The check comes
// after the clearing because it has to judge exactly what will be stored, and before
// setProjectField() so that a throw leaves the project as it was.
void commitOperatingRules(FormHost& host, const Json& rules) {
    Json copy = deepCopyJson(rules);
    clearConfirmationOnChange(operatingRulesWorkingRecord(host.project()), copy, "confirmed", false);
    checkOperatingRulesEdit(host.project(), copy);
    host.setProjectField(kPath, copy);
}

// The file dialog runs its own event loop, so the screen can be destroyed and the project edited
// or switched before it returns. Project id and revision are therefore taken beforehand and
// compared afterwards. Both are needed: the id tells a switch of project, the revision an edit
// within the same one.
void importTariffCsv(FormHost& host, QWidget* context, const Json& workingRecord) {
    const QPointer<QWidget> screen(context);
    const std::string projectId = host.projectId();
    const std::int64_t revision = host.editRevision();
    try {
        const auto text = pickTextFile(context, {QStringLiteral("csv")}, 8388608, QStringLiteral("Bezugstarif ct/kWh"));
        // A cancelled dialog ends silently. The screen is tested before anything else is touched,
        // since workingRecord may be a member of that very widget, as it is when the editor's
        // button calls this.
        if (!text || !screen) return;
        // The dialog waited on the user; the record it started from may be
        // gone by now.
        if (host.projectId() != projectId || host.editRevision() != revision) {
            throw FormatError(kImportChangedMessage);
        }
        // Parsing finishes before the record is built, so an unreadable file changes nothing; its
        // exception goes to the snack bar below.
        const std::vector<double> prices = parseTariffCsv(*text);
        Json record = deepCopyJson(workingRecord);
        Json list = Json::array();
        for (double price : prices) list.push_back(price);
        // The imported prices replace the earlier list as a whole; nothing is appended or merged.
        record["pricesCt"] = std::move(list);
        commitOperatingRules(host, record);
    } catch (const std::exception& error) {
        // With the screen gone there is no place to report to, and the error is dropped.
        if (screen) host.showError(screen, errorSnackBarText(error));
    }
}

// Builds the controls from top to bottom. working_ must be loaded before the field lists and the
// load list are created, as they take their first values from it, and render() must come last
// because it touches nearly all the widgets made here.
OperatingRulesEditor::OperatingRulesEditor(FormHost& host, QWidget* parent) : FormHostCard(host, QString(), parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    group_ = new CollapsibleGroup(QStringLiteral("consumption.management"),
                                  QStringLiteral("Intervalltarife, Lastspitzen und Betriebsregeln"), content, false,
                                  this);
    group_->setSubtitle(QStringLiteral("Originale Viertelstundenlastgänge werden automatisch in 15 Minuten bilanziert."));
    // What the calculation refuses of the rules leads here.
    setJumpPath(group_, QString::fromLatin1(kPath));
    body()->addWidget(group_);
    working_ = operatingRulesWorkingRecord(host_.project());
    // Creates the line for a control's refusal. The key must equal the control name given to
    // write(), otherwise the message finds no line. The calls follow the control they belong to,
    // so the order of the calls matters for the layout.
    const auto refusal = [this, column](const std::string& control) {
        messages_[control] = makeRefusalLineAfter(column);
    };

    enabled_ = new QCheckBox(QStringLiteral("Betriebsregeln in der Jahresrechnung verwenden"), content);
    // clicked is emitted for user action but not for setChecked(), so render() can set the box
    // without starting another write. The other two boxes rely on the same.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        Json record = working_;
        record["enabled"] = on;
        write(record, "enabled");
    });
    column->addWidget(enabled_);
    refusal("enabled");
    column->addWidget(makeWrappedText(QString::fromUtf8(kTariffNote), content));

    // The values the list reports are passed on as the complete record; they are not merged into
    // working_ here.
    fields_ = new FieldList(working_, mainFieldSpecs(), [this](const Json& values) { write(values, "fields"); }, content);
    column->addWidget(fields_);
    refusal("fields");

    grid_ = new QCheckBox(QStringLiteral("AC-Speicher bei niedrigem Preis aus dem Netz laden"), content);
    connect(grid_, &QCheckBox::clicked, this, [this](bool on) {
        Json record = working_;
        record["gridCharging"] = on;
        write(record, "gridCharging");
    });
    column->addWidget(grid_);
    column->addWidget(makeSmallText(
        QStringLiteral("Netzenergie wird getrennt verfolgt und zählt nicht zum PV-Eigenverbrauch."), content));
    refusal("gridCharging");
    gridFields_ =
        new FieldList(working_, gridFieldSpecs(), [this](const Json& values) { write(values, "gridFields"); }, content);
    column->addWidget(gridFields_);
    refusal("gridFields");

    auto* buttons = new QWidget(content);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    import_ = new QPushButton(buttons);
    import_->setIcon(appIcon(AppIcon::Import));
    // The editor itself may be deleted while the file dialog is open, hence the guarded pointer.
    // refresh() is called by hand because the import does not go through write().
    connect(import_, &QPushButton::clicked, this, [this] {
        const QPointer<OperatingRulesEditor> self(this);
        importTariffCsv(host_, this, working_);
        if (self) refresh();
    });
    uniform_ = new QPushButton(QStringLiteral("Einheitlichen Projektstrompreis verwenden"), buttons);
    // An empty price list stands for the uniform project price. After this write render() counts 0
    // values and hides the button again.
    connect(uniform_, &QPushButton::clicked, this, [this] {
        Json record = working_;
        record["pricesCt"] = Json::array();
        write(record, "prices");
    });
    row->addWidget(import_);
    row->addWidget(uniform_);
    row->addStretch();
    column->addWidget(buttons);
    refusal("prices");
    column->addWidget(makeWrappedText(QString::fromUtf8(kFlexNote), content));

    RepeatableEntryList::Config list;
    list.title = QStringLiteral("Verschiebbarer Verbrauchsanteil");
    list.entries = jsonAt(working_, "flexLoads");
    list.columns = flexibleLoadFieldSpecs();
    list.newEntry = [] { return newFlexibleLoad(); };
    list.maxEntries = 12;
    list.onChanged = [this](const Json& entries) {
        Json record = working_;
        record["flexLoads"] = entries;
        write(record, "flexLoads");
    };
    // The dialog refuses an entry the save would refuse.
    list.check = [this](const Json& entry) {
        Json probe = working_;
        probe["flexLoads"] = Json::array({entry});
        checkOperatingRulesEdit(host_.project(), probe);
    };
    flexLoads_ = new RepeatableEntryList(list, content);
    column->addWidget(flexLoads_);
    refusal("flexLoads");

    confirmed_ = new QCheckBox(QStringLiteral("Tarif, Reserve und täglich verschiebbare Anteile geprüft"), content);
    // Passes keepConfirmation, because the usual route through commitOperatingRules() clears the
    // confirmation and would work against the tick being set.
    connect(confirmed_, &QCheckBox::clicked, this, [this](bool on) {
        Json record = working_;
        record["confirmed"] = on;
        write(record, "confirmed", true);
    });
    column->addWidget(confirmed_);
    refusal("confirmed");
    render();
}

// After a refused write the stored record still equals working_, so the refusal stays visible.
// render() runs even then: a box the user has just clicked on goes back to off if the project
// still says off.
void OperatingRulesEditor::refresh() {
    const Json record = operatingRulesWorkingRecord(host_.project());
    if (!jsonEquals(record, working_)) {
        // A new stored record settles the refusals of earlier writes.
        working_ = record;
        refusals_.clear();
    }
    render();
}

// The one route for changes made at the controls. Both branches run the same check before storing
// and differ in whether the confirmation is cleared first. record has to be a separate copy, since
// refresh() replaces working_.
void OperatingRulesEditor::write(const Json& record, const std::string& control, bool keepConfirmation) {
    const bool shown = runCheckedWrite(this, refusals_, control, working_, record, [&] {
        if (keepConfirmation) {
            checkOperatingRulesEdit(host_.project(), record);
            host_.setProjectField(kPath, record);
        } else {
            commitOperatingRules(host_, record);
        }
    });
    // runCheckedWrite() reports whether the editor may still be used; on false no member is
    // touched any more.
    if (shown) refresh();
}

// Brings the widgets in line with working_ and writes nothing to the project.
void OperatingRulesEditor::render() {
    const auto set = [](QCheckBox* box, bool on) {
        if (box->isChecked() != on) box->setChecked(on);
    };
    set(enabled_, isTrue(jsonAt(working_, "enabled")));
    set(grid_, isTrue(jsonAt(working_, "gridCharging")));
    set(confirmed_, isTrue(jsonAt(working_, "confirmed")));
    fields_->setValues(working_);
    gridFields_->setValues(working_);
    // Hiding the fields leaves their values in the record, so they reappear when grid charging is
    // switched on again.
    gridFields_->setVisible(isTrue(jsonAt(working_, "gridCharging")));
    // Anything but an array counts as no prices. With 24 prices the import button reads "24 Werte"
    // and the uniform button is visible; with none it reads "0 Werte" and the uniform button is
    // hidden.
    const std::size_t prices = jsonAt(working_, "pricesCt").is_array() ? jsonAt(working_, "pricesCt").size() : 0;
    import_->setText(QStringLiteral("Bezugstarif importieren · %1 Werte").arg(prices));
    uniform_->setVisible(prices > 0);
    const Json& loads = jsonAt(working_, "flexLoads");
    // The list is refilled on a real difference alone, so a change elsewhere in the record does
    // not reset it.
    if (!jsonEquals(loads, flexLoads_->entries())) flexLoads_->setEntries(loads);
    // The two field lists are passed along under the control names that their own writes use.
    showRefusals(refusals_, messages_, {{"fields", fields_}, {"gridFields", gridFields_}});
}

QString OperatingRulesEditor::message(const std::string& control) const { return refusalLine(messages_, control); }

}  // namespace vantero
