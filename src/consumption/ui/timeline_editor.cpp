/*
 * Edits the timeline record inside the project's consumption through a working copy. Each control
 * builds a changed copy of working_ and hands it to write() with its control name; from there
 * commitSaidTimeline() and commitTimeline() check the change and store the whole consumption
 * object in the host. refresh() then reads the project again and render() brings the widgets into
 * line with it. Refusals and their message lines are both kept by control name, so a name used in
 * one place has to match the other.
 */
#include "consumption/ui/timeline_editor.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <exception>

#include "document/confirmation_rule.hpp"
#include "consumption/consumption_timeline.hpp"
#include "consumption/section_edit_check.hpp"
#include "consumption/timeline_models.hpp"
#include "shell/field_list.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/jump_place.hpp"
#include "shell/said_edit.hpp"

namespace vantero {
namespace {

// The notes are narrow UTF-8 literals with umlauts and typographic quotes; the constructor turns
// each into a QString with fromUtf8.
constexpr const char* kIntroNote =
    "Messdaten bleiben in ihrer ursprünglichen Auflösung erhalten. Stundenwetter wird energieerhaltend auf vier "
    "Viertelstunden verteilt. Zusätzliche Fahrzeug-/Wärmemodelle ersetzen die bisherigen pauschalen "
    "Zusatzprofile; Gesamtmesslastgänge dürfen diese Verbräuche nicht bereits enthalten.";
constexpr const char* kGgvWarning =
    "Gespeicherte globale Zusatzmodelle sind bei GGV nicht nutzbar. Fahrzeuge je Teilnehmer erfassen.";
constexpr const char* kGgvNote =
    "GGV: Messwerte und Fahrzeuge an den einzelnen Teilnehmerzählern erfassen. Die gemeinsame "
    "Viertelstundenzeitachse gilt auch für den Gebäudespeicher.";
constexpr const char* kVehicleNote =
    "Laden erfolgt nur während der Anwesenheit. Ein früherer Abfahrtszeitpunkt als die Ankunft bedeutet die "
    "Abfahrt am Folgetag. PV-Ladung wird zuerst eingeplant, danach werden fehlende Zielmengen nach Bezugstarif "
    "ergänzt. Fahrzeuge werden vor dem thermischen Speicher eingeplant.";
constexpr const char* kMapNote =
    "COP und verfügbare Heizleistung an einem vollständigen Raster aus mindestens zwei Außenluft- und zwei "
    "Wassertemperaturen eintragen. Keine pauschalen Gerätewerte werden ergänzt.";
constexpr const char* kUnusedModelsNote =
    "Fahrzeuge und Wärmepumpe dieses Abschnitts werden erst mit „Durchgängige Viertelstundenbilanz verwenden“ "
    "berechnet; bis dahin zählen nur „E-Auto berücksichtigen“ und „Wärmepumpe berücksichtigen“.";
constexpr const char* kClosingNote =
    "15-Minuten-Energiebilanz. Stundenwetter und synthetische Stundenlasten werden energieerhaltend auf vier "
    "Intervalle verteilt. Fahrzeuge: tägliche Anwesenheit, Ladeleistung, Abfahrtsziel und fortlaufender "
    "Ladezustand; PV bevorzugt, danach Bezug nach Tarif. Wärme: temperaturgewichteter Jahresheizbedarf, "
    "gleichmäßiger Warmwasserbedarf, durchmischter Wasserpuffer, Wärmeverluste, bilinearer "
    "Hersteller-COP/Leistungskennfeld und elektrischer Zusatzheizer. Keine thermische Gebäudedynamik, "
    "Schichtung, Abtauautomatik oder Hygieneauslegung; außerhalb des Kennfelds konstante Randwerte.";

// Anything but the JSON boolean true counts as off, including null, 1 and the text "true". The
// type test has to come first, because get<bool>() throws on another type.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// The three helpers fill FieldSpec by position: the third member is true only for numbers, and the
// fourth holds options only for choices.
FieldSpec text(const char* key, const char* label) { return {key, label, false, std::nullopt, false}; }
FieldSpec number(const char* key, const char* label) { return {key, label, true, std::nullopt, false}; }
FieldSpec choice(const char* key, const char* label, FieldOptions options) {
    return {key, label, false, std::move(options), false};
}

// The stored value is the index of the quarter hour, 0 to 95, as decimal text; the label is its
// clock time. Index 73 gives 73 / 4 = 18 and (73 % 4) * 15 = 15, so "18:15".
FieldOptions quarterHourOptions() {
    FieldOptions options;
    for (int i = 0; i < 96; ++i) {
        // Room for five characters and the terminating zero; the longest label is of the form
        // "23:45".
        char label[6];
        std::snprintf(label, sizeof label, "%02d:%02d", i / 4, (i % 4) * 15);
        options.emplace_back(std::to_string(i), label);
    }
    return options;
}

const std::vector<FieldSpec>& sourceSpecs() {
    static const std::vector<FieldSpec> specs = {text("source", "Quelle und Gültigkeit der Betriebsannahmen")};
    return specs;
}

// The keys are those of the record's "thermal" object. Its "enabled" and "cop" have no field here,
// because a checkbox and a list of their own edit them.
const std::vector<FieldSpec>& thermalSpecs() {
    static const std::vector<FieldSpec> specs = {
        text("source", "Gebäude-, Speicher- und Herstellerquelle"),
        number("annualSpaceKwh", "Jährlicher Raumwärmebedarf (kWh Wärme)"),
        number("annualDhwKwh", "Jährlicher Warmwasserbedarf (kWh Wärme)"),
        number("heatingLimitC", "Heizgrenztemperatur (°C)"),
        number("volumeL", "Netto-Wasservolumen des Puffers (Liter)"),
        number("minimumC", "Niedrigste nutzbare Puffertemperatur (°C)"),
        number("comfortC", "Reguläre Solltemperatur (°C)"),
        number("maximumC", "PV-Solltemperatur höchstens (°C)"),
        number("initialC", "Temperatur am Jahresbeginn (°C)"),
        number("roomC", "Umgebungstemperatur des Puffers (°C)"),
        number("lossWK", "Wärmeverlustkoeffizient des Puffers (W/K)"),
        number("electricMaxKw", "Maximale elektrische WP-Leistung (kW)"),
        number("backupKw", "Elektrischer Zusatzheizer (kW, 0 ohne)"),
        choice("mode", "Betriebsstrategie",
               {{"comfort", "Reguläre Solltemperatur halten"}, {"pv", "Zusätzlich mit PV-Überschuss aufheizen"}}),
    };
    return specs;
}

// The keys must stay the same as those the constructor's newEntry creates for an empty map point.
const std::vector<FieldSpec>& copSpecs() {
    static const std::vector<FieldSpec> specs = {
        number("airC", "Außenluft (°C)"),
        number("waterC", "Wasser/Vorlauf (°C)"),
        number("cop", "COP"),
        number("thermalKw", "Verfügbare Heizleistung (kW)"),
    };
    return specs;
}

Json wholeTime(const Json& value) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        long long parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // from_chars stops at the first character it cannot use, so the end is compared too;
        // otherwise "72x" would pass as 72. A number too large for long long reports an error and
        // stays text.
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return Json(parsed);
        return value;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound keeps the cast below within the range of long long, since converting a larger
        // double is undefined. NaN and infinity already drop out at isfinite.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e9) {
            return Json(static_cast<long long>(number));
        }
    }
    return value;
}

}  // namespace

const std::vector<FieldSpec>& vehicleFieldSpecs() {
    static const std::vector<FieldSpec> specs = [] {
        // Built once and copied into both the arrival and the departure column, so the two always
        // offer the same times.
        const FieldOptions quarters = quarterHourOptions();
        return std::vector<FieldSpec>{
            text("name", "Fahrzeug / Zähler"),
            text("source", "Quelle der Fahr-/Ladeannahmen"),
            number("capacityKwh", "Nutzbare Fahrzeugbatterie (kWh)"),
            number("initialKwh", "Ladezustand am Jahresbeginn (kWh)"),
            number("targetKwh", "Ziel bei Abfahrt (kWh)"),
            number("dailyDriveKwh", "Täglicher Fahrenergiebedarf ab Batterie (kWh)"),
            choice("arrival", "Tägliche Ankunft", quarters),
            choice("departure", "Tägliche Abfahrt", quarters),
            number("powerKw", "Maximale Ladeleistung (kW)"),
            number("minimumKw", "Mindestleistung beim PV-Laden (kW)"),
            number("efficiency", "Ladewirkungsgrad (0,5…1)"),
            choice("mode", "Ladestrategie",
                   {{"immediate", "Sofort nach Ankunft"},
                    {"pv", "PV bevorzugen, Abfahrtsziel aus Netz ergänzen"},
                    {"tariff", "Günstigste Anwesenheitsintervalle"}}),
        };
    }();
    return specs;
}

Json normaliseVehicleTimes(const Json& vehicle) {
    Json copy = vehicle;
    if (!copy.is_object()) return copy;
    for (const char* key : {"arrival", "departure"}) {
        // The key is tested first because writing through [] would add a missing one, and the copy
        // would then hold a time the entry never had.
        if (copy.contains(key)) copy[key] = wholeTime(copy[key]);
    }
    return copy;
}

// Returns a copy of its own, so callers can change the record freely without touching the project
// before a commit.
Json timelineWorkingRecord(const Json& project) {
    const Json& stored = jsonAt(jsonAt(project, "consumption"), "timeline");
    Json record = stored.is_object() ? deepCopyJson(stored) : defaultTimelineRecord();
    // Guarantees that "thermal" is an object. withThermal() and the button that removes the global
    // models assign into it by key, which throws when the value is a text or a number.
    if (!jsonAt(record, "thermal").is_object()) record["thermal"] = defaultTimelineRecord()["thermal"];
    return record;
}

// Works on copies up to the last line and reads the old state from the host, which still holds it.
// The order matters: confirmation, new timeline, flat profiles, check, store.
void commitTimeline(FormHost& host, const Json& record, bool keepConfirmation) {
    Json consumption = deepCopyJson(jsonAt(host.project(), "consumption"));
    Json timeline = deepCopyJson(record);
    // Compares against the stored record or, without one, the defaults. The confirmation checkbox
    // passes keepConfirmation so that its own tick is stored as given.
    if (!keepConfirmation) clearConfirmationOnChange(timelineWorkingRecord(host.project()), timeline, "confirmed", false);
    consumption["timeline"] = std::move(timeline);
    // The timeline's models take the flat profiles' place only while the
    // calculation uses them: the car and the heat pump always count once.
    followTimelineModels(jsonAt(jsonAt(host.project(), "consumption"), "timeline"), consumption);
    // Runs after the flat profiles have followed, so what is checked is exactly what would be
    // stored. If it throws, only local copies have changed.
    checkTimelineEdit(host.project(), consumption);
    host.setProjectField("consumption", consumption);
}

// Builds the widgets once; afterwards render() only changes values, entries and visibility.
// working_ is filled first because the field lists and entry lists below take their initial
// contents from it.
TimelineEditor::TimelineEditor(FormHost& host, QWidget* parent) : FormHostCard(host, QString(), parent) {
    working_ = timelineWorkingRecord(host_.project());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    group_ = new CollapsibleGroup(QStringLiteral("consumption.timeline"),
                                  QStringLiteral("Viertelstundenplanung · Fahrzeuge und Wärme"), content, false, this);
    // What the calculation refuses of the planning leads here.
    setJumpPath(group_, QStringLiteral("consumption.timeline"));
    body()->addWidget(group_);
    // The control text given here must be the one that the same control later passes to write(),
    // because a refusal finds its label in messages_ by that name.
    const auto refusal = [this](QWidget*, QVBoxLayout* layout, const std::string& control) {
        messages_[control] = makeRefusalLineAfter(layout);
    };

    enabled_ = new QCheckBox(QStringLiteral("Durchgängige Viertelstundenbilanz verwenden"), content);
    // clicked is emitted for user actions but not for setChecked(), so render() can set the box
    // without starting another write. The other checkboxes rely on the same signal.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        Json record = working_;
        record["enabled"] = on;
        write(record, "enabled");
    });
    column->addWidget(enabled_);
    column->addWidget(makeSmallText(QStringLiteral("Auch für synthetische Lasten, GGV und Parkbetrieb"), content));
    refusal(content, column, "enabled");
    // The values coming back are written as the complete timeline record, not merged into it, so
    // they have to carry the keys that have no field here as well.
    source_ = new FieldList(working_, sourceSpecs(), [this](const Json& values) { write(values, "source"); }, content);
    column->addWidget(source_);
    refusal(content, column, "source");
    column->addWidget(makeWrappedText(QString::fromUtf8(kIntroNote), content));

    ggvWarning_ = new QWidget(content);
    auto* warning = new QHBoxLayout(ggvWarning_);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->addWidget(makeWrappedText(QString::fromUtf8(kGgvWarning), ggvWarning_), 1);
    removeGlobal_ = new QPushButton(QStringLiteral("Globale Zusatzmodelle entfernen"), ggvWarning_);
    // Empties the vehicles but only switches the thermal model off; its parameters and map points
    // stay in the record and are there again when it is switched on. Both changes go into one
    // write, so they are accepted or refused together.
    connect(removeGlobal_, &QPushButton::clicked, this, [this] {
        Json record = working_;
        record["vehicles"] = Json::array();
        record["thermal"]["enabled"] = false;
        write(record, "global");
    });
    warning->addWidget(removeGlobal_);
    column->addWidget(ggvWarning_);
    refusal(content, column, "global");
    ggvText_ = makeWrappedText(QString::fromUtf8(kGgvNote), content);
    column->addWidget(ggvText_);

    // Vehicles, heat pump and their notes share this container, so render() can hide them with a
    // single call while GGV is enabled.
    models_ = new QWidget(content);
    auto* models = new QVBoxLayout(models_);
    models->setContentsMargins(0, 0, 0, 0);
    models->setSpacing(10);
    column->addWidget(models_);

    RepeatableEntryList::Config vehicleList;
    vehicleList.title = QStringLiteral("Fahrzeug mit Anwesenheit und Abfahrtsziel");
    vehicleList.entries = jsonAt(working_, "vehicles");
    vehicleList.columns = vehicleFieldSpecs();
    vehicleList.newEntry = [] { return newTimelineVehicle(); };
    vehicleList.maxEntries = 20;
    // The list delivers all entries, not just the changed one, so the vehicle array is rebuilt as
    // a whole, with the times normalised before the record reaches the check.
    vehicleList.onChanged = [this](const Json& entries) {
        Json record = working_;
        Json list = Json::array();
        for (const Json& entry : entries) list.push_back(normaliseVehicleTimes(entry));
        record["vehicles"] = std::move(list);
        write(record, "vehicles");
    };
    // Tests one entry before it joins the list. The probe holds it as the only vehicle, so a
    // problem in another vehicle is not reported against this one; the rest of the working record
    // is still part of the check.
    vehicleList.check = [this](const Json& entry) {
        Json probe = working_;
        probe["vehicles"] = Json::array({normaliseVehicleTimes(entry)});
        Json consumption = Json::object();
        consumption["timeline"] = std::move(probe);
        checkTimelineEdit(host_.project(), consumption);
    };
    vehicles_ = new RepeatableEntryList(vehicleList, models_);
    models->addWidget(vehicles_);
    refusal(models_, models, "vehicles");
    models->addWidget(makeWrappedText(QString::fromUtf8(kVehicleNote), models_));

    thermal_ = new QCheckBox(QStringLiteral("Gekoppelte Wärmepumpe und Wasserpuffer berechnen"), models_);
    connect(thermal_, &QCheckBox::clicked, this, [this](bool on) { write(withThermal("enabled", on), "thermal"); });
    models->addWidget(thermal_);
    refusal(models_, models, "thermal");

    // A separate box, so the parameters and the map can be hidden when the thermal model is off
    // while its checkbox stays visible.
    thermalBox_ = new QWidget(models_);
    auto* thermal = new QVBoxLayout(thermalBox_);
    thermal->setContentsMargins(0, 0, 0, 0);
    thermal->setSpacing(10);
    models->addWidget(thermalBox_);
    // This list edits only the "thermal" object, and its result replaces that object entirely.
    // "enabled" and "cop" must therefore still be in the values it returns.
    thermalFields_ = new FieldList(
        jsonAt(working_, "thermal"), thermalSpecs(),
        [this](const Json& values) {
            Json record = working_;
            record["thermal"] = values;
            write(record, "thermalFields");
        },
        thermalBox_);
    thermal->addWidget(thermalFields_);
    refusal(thermalBox_, thermal, "thermalFields");
    thermal->addWidget(makeWrappedText(QString::fromUtf8(kMapNote), thermalBox_));
    RepeatableEntryList::Config copList;
    copList.title = QStringLiteral("Hersteller-Kennfeldpunkt");
    copList.entries = jsonAt(jsonAt(working_, "thermal"), "cop");
    copList.columns = copSpecs();
    // A new point starts with null in all four keys, so nothing looks like a manufacturer value
    // before it is entered.
    copList.newEntry = [] {
        Json point = Json::object();
        for (const char* key : {"airC", "waterC", "cop", "thermalKw"}) point[key] = nullptr;
        return point;
    };
    copList.maxEntries = 100;
    copList.onChanged = [this](const Json& entries) { write(withThermal("cop", entries), "cop"); };
    // Tests the point as the only one of the map, together with the current thermal parameters.
    // Nothing is written here; onChanged does that with the full list.
    copList.check = [this](const Json& entry) {
        Json consumption = Json::object();
        consumption["timeline"] = withThermal("cop", Json::array({entry}));
        checkTimelineEdit(host_.project(), consumption);
    };
    cop_ = new RepeatableEntryList(copList, thermalBox_);
    thermal->addWidget(cop_);
    refusal(thermalBox_, thermal, "cop");
    // A car or heat pump entered here while the calculation does not use the
    // timeline counts nowhere unless its flat profile is on: said below the
    // models, so nothing above them moves when it comes.
    unusedModels_ = makeWrappedText(QString::fromUtf8(kUnusedModelsNote), models_);
    models->addWidget(unusedModels_);

    confirmed_ = new QCheckBox(
        QStringLiteral("Lastabgrenzung, Zeitfenster, Quellen und gegebenenfalls Wärmeparameter geprüft"), content);
    // Passes true for keepConfirmation. The other controls leave it at false, so a change they
    // make puts the confirmation up for renewal.
    connect(confirmed_, &QCheckBox::clicked, this, [this](bool on) {
        Json record = working_;
        record["confirmed"] = on;
        write(record, "confirmed", true);
    });
    column->addWidget(confirmed_);
    refusal(content, column, "confirmed");
    column->addWidget(makeSmallText(QString::fromUtf8(kClosingNote), content));
    // Must stay last, because render() uses the member widgets created above without testing them
    // for null.
    render();
}

// Returns a changed copy and leaves working_ alone, so a refused write or a mere check has nothing
// to undo. Only the one key differs: setting "cop" keeps "enabled" and the parameters.
Json TimelineEditor::withThermal(const std::string& key, const Json& value) const {
    Json record = working_;
    record["thermal"][key] = value;
    return record;
}

// If the stored record equals working_, the refusals stay. This is what keeps a message visible
// after a refused write, which leaves the project unchanged.
void TimelineEditor::refresh() {
    const Json record = timelineWorkingRecord(host_.project());
    if (!jsonEquals(record, working_)) {
        // A new stored record settles the refusals of earlier writes.
        working_ = record;
        refusals_.clear();
    }
    // Needed even when the record is the same: a clicked checkbox already shows its new state, and
    // GGV may have been switched elsewhere in the project.
    render();
}

void TimelineEditor::write(const Json& record, const std::string& control, bool keepConfirmation) {
    // The thermal fields hold only the "thermal" object, so for them the before and after values
    // are cut down to that part. The commit still receives the whole record.
    const bool thermal = control == "thermalFields";
    const bool shown = runCheckedWrite(this, refusals_, control, thermal ? jsonAt(working_, "thermal") : working_,
                                       thermal ? jsonAt(record, "thermal") : record,
                                       [&] { commitSaidTimeline(record, keepConfirmation); });
    if (shown) refresh();
}

void TimelineEditor::commitSaidTimeline(const Json& record, bool keepConfirmation) {
    // A flat profile the write switches is named, with "Rückgängig"; a
    // refusal still reaches the field that made the write.
    std::exception_ptr refused;
    // The refusal is caught inside the edit step and carried out in refused, so runSaidEdit() sees
    // the step end normally instead of being left by an exception.
    runSaidEdit(
        host_, this,
        [&] {
            try {
                commitTimeline(host_, record, keepConfirmation);
            } catch (...) {
                refused = std::current_exception();
            }
        },
        [](const Json& before, const Json& after) {
            // Joins the sentences with single spaces. The text stays empty if the write switched
            // no flat profile.
            std::string text;
            for (const std::string& sentence : timelineModelSwitches(before, after)) {
                text += (text.empty() ? "" : " ") + sentence;
            }
            return text;
        });
    // Thrown again only once runSaidEdit() has returned, with the original exception, so the
    // caller handles it as if commitTimeline() had been called directly.
    if (refused) std::rethrow_exception(refused);
}

// Shows working_ and writes nothing to the project.
void TimelineEditor::render() {
    const auto set = [](QCheckBox* box, bool on) {
        if (box->isChecked() != on) box->setChecked(on);
    };
    const Json& thermal = jsonAt(working_, "thermal");
    const Json& vehicles = jsonAt(working_, "vehicles");
    const bool thermalOn = isTrue(jsonAt(thermal, "enabled"));
    // Read from the project, not from working_, because it lies outside the timeline. A change of
    // GGV shows up here only at the next refresh().
    const bool ggv = isTrue(jsonAt(jsonAt(host_.project(), "ggv"), "enabled"));
    set(enabled_, isTrue(jsonAt(working_, "enabled")));
    set(thermal_, thermalOn);
    set(confirmed_, isTrue(jsonAt(working_, "confirmed")));
    source_->setValues(working_);
    // Appears only while there is something to remove: at least one stored vehicle or an enabled
    // thermal model. After the button's write succeeds both are gone, and the warning with them.
    ggvWarning_->setVisible(ggv && ((vehicles.is_array() && !vehicles.empty()) || thermalOn));
    ggvText_->setVisible(ggv);
    models_->setVisible(!ggv);
    // Skipped when the list already shows these entries, as it may after an edit of its own.
    if (!jsonEquals(vehicles, vehicles_->entries())) vehicles_->setEntries(vehicles);
    thermalBox_->setVisible(thermalOn);
    // With the timeline off, a single vehicle or an enabled thermal model is enough to show the
    // note. Under GGV it stays hidden in any case, since its parent models_ is.
    unusedModels_->setVisible(!isTrue(jsonAt(working_, "enabled")) &&
                              ((vehicles.is_array() && !vehicles.empty()) || thermalOn));
    thermalFields_->setValues(thermal);
    if (!jsonEquals(jsonAt(thermal, "cop"), cop_->entries())) cop_->setEntries(jsonAt(thermal, "cop"));
    // Only these two controls are field lists and are passed along with their widgets; the others
    // have just their message line.
    showRefusals(refusals_, messages_, {{"source", source_}, {"thermalFields", thermalFields_}});
}

QString TimelineEditor::message(const std::string& control) const { return refusalLine(messages_, control); }

}  // namespace vantero
