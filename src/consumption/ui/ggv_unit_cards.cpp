// The per-meter unit cards of the GGV card: building, updating and the
// actions of one unit (meter profile import, vehicle).
#include "consumption/ui/ggv_form.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <tuple>

#include "consumption/consumption_timeline.hpp"
#include "consumption/demand_helpers.hpp"
#include "consumption/ggv_section.hpp"
#include "consumption/load_profile_csv.hpp"
#include "consumption/measured_load_profile.hpp"
#include "consumption/section_edit_check.hpp"
#include "consumption/ui/operating_rules_editor.hpp"
#include "consumption/ui/timeline_editor.hpp"
#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/flow_layout.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/said_edit.hpp"
#include "consumption/ui/ggv_form_parts.hpp"

namespace vantero {

using namespace ggv_parts;

// Runs in fixed steps: ask for the source, pick a CSV file, check that the project has not
// changed, parse, then commit. Cancelling or failing before the commit leaves the section as it
// was, and exceptions from any step end in the error message at the bottom.
void GgvForm::importUnitMeterProfile(const std::string& unitId) {
    // The dialogs below can process events while they are open, and the form may be destroyed
    // meanwhile. The pointer turns null then, so it is tested after each dialog before a member is
    // touched.
    const QPointer<GgvForm> self(this);
    // Project and revision are recorded before the first dialog opens, so that the comparison
    // further down covers the whole time the user spends in both dialogs.
    const std::string projectId = host_.projectId();
    const std::int64_t revision = host_.editRevision();
    try {
        const std::vector<FieldSpec> fields = {
            {"source", "Zähler, Datenquelle und Lastabgrenzung", false, std::nullopt, false}};
        // The key joins project and unit, so a unit with the same id in another project does not
        // bring up this project's typed source.
        const std::string sourceKey = projectId + ":" + unitId;
        Json initial = Json::object();
        const auto typed = meterSources_.find(sourceKey);
        initial["source"] = typed != meterSources_.end() ? typed->second : std::string();
        const auto values = runDialog(fields, initial, QStringLiteral("Messlastgang dieses Teilnehmerzählers"),
                                      [](const Json& entered) {
                                          // The check rejects input by throwing. A source of
                                          // nothing but blanks counts as missing.
                                          if (isBlankText(textOf(jsonAt(entered, "source"))))
                                              throw FormatError("Quelle angeben.");
                                      });
        if (!values || !self) return;
        const std::string source(trimWhitespace(textOf(jsonAt(*values, "source"))));
        // Remembered before the file is chosen, so after a cancelled choice or an unreadable file
        // the next attempt starts with the text already typed. The map keeps it as entered, while
        // the profile gets the trimmed form.
        meterSources_[sourceKey] = textOf(jsonAt(*values, "source"));
        const auto text = pickTextFile(this, {QStringLiteral("csv")}, 8388608,
                                       QStringLiteral("Einzelzähler: Zeitstempel;kWh oder Zeitstempel;kW"));
        if (!text || !self) return;
        // The import belongs to the state in which it was started. If the project was switched or
        // edited meanwhile, it stops with a message instead of writing into data the user did not
        // have in view.
        if (host_.projectId() != projectId || host_.editRevision() != revision) {
            throw FormatError(kImportChangedMessage);
        }
        Json profile = parseLoadProfileCsv(*text, source);
        // The sum has to be taken here, because the profile is moved into the section during the
        // commit and must not be read afterwards.
        const double annual = sumMeasuredHourlyKwh(profile);
        if (!findUnit(state_.working, unitId)) return;
        // A typed annual consumption that the profile's sum replaces is named, with "Rückgängig".
        const auto replaced = [unitId](const Json& before, const Json& after) -> std::string {
            // Compares the unit before and after the edit and returns an empty text when there is
            // nothing to report, including when the unit is missing on either side or already
            // carried a measurement.
            const Json* was = findUnit(jsonAt(before, "ggv"), unitId);
            const Json* now = findUnit(jsonAt(after, "ggv"), unitId);
            if (!was || !now || isPresent(*was, "measured")) return {};
            const Json& typed = jsonAt(*was, "annualKwh");
            // Only a real loss is reported: a missing, zero or negative amount and one equal to
            // the new sum stay silent. With 3,000 typed and 2,850 measured, the sentence names
            // both figures.
            if (!typed.is_number() || readNumber(typed) <= 0 || jsonEquals(typed, jsonAt(*now, "annualKwh"))) return {};
            return "Basisbedarf von „" + textOf(jsonAt(*was, "name")) + "“ durch den Messlastgang ersetzt: " +
                   figureWithUnit(jsonAt(*now, "annualKwh"), Figure::EnergyKwh) + " statt der eingegebenen " +
                   figureWithUnit(typed, Figure::EnergyKwh) + ".";
        };
        // Set from the commit's return value inside the callback and read after runSaidEdit, so
        // the remembered source is dropped only if the import was accepted.
        bool taken = false;
        runSaidEdit(
            host_, this,
            [&] {
                taken = commitGgvDraft(
                    [&](Json& section) {
                        // The unit is looked up again by id in the section passed in, because the
                        // edit has to land in that object and not in one found earlier.
                        // Measurement and annual amount change together, and both charging models
                        // go. A measured unit thus carries neither a vehicle nor a wallbox, which
                        // is why updateUnitCard disables those controls.
                        Json* unit = unitById(section, unitId);
                        if (!unit) return;
                        (*unit)["measured"] = std::move(profile);
                        (*unit)["annualKwh"] = annual;
                        unit->erase("vehicle");
                        unit->erase("ev");
                    },
                    qt("ggv-import-" + unitId));
            },
            replaced);
        // Taken: the next import of this meter starts from its stored source.
        if (self && taken) meterSources_.erase(sourceKey);
    } catch (const std::exception& error) {
        // The exception may arrive after the form has gone, and host_ is reached through the form,
        // so the pointer is tested here as well.
        if (self) host_.showError(this, errorSnackBarText(error));
    }
}

// Edits a copy of the unit's vehicle in a dialog and commits it only after acceptance. Cancelling,
// or losing the form while the dialog is open, changes nothing.
void GgvForm::editUnitVehicle(const std::string& unitId) {
    const QPointer<GgvForm> self(this);
    // Points into the working draft. It is used only before the dialog opens; what is needed later
    // is copied into values and name, and the commit looks the unit up again.
    const Json* unit = findUnit(state_.working, unitId);
    if (!unit) return;
    Json values = jsonAt(*unit, "vehicle");
    // A unit without a vehicle starts from the defaults, with an id derived from its own: unit
    // "u3" gets vehicle "ggv-u3". An existing vehicle keeps its id.
    if (!values.is_object()) {
        values = defaultTimelineVehicle();
        values["id"] = "ggv-" + unitId;
    }
    const std::string name = textOf(jsonAt(*unit, "name"));
    // The dialog refuses a vehicle the section's check would refuse.
    const auto check = [this, unitId](const Json& entered) {
        // The check works on a full copy of the section with the entered vehicle put in place, so
        // the entry is judged together with the other units while the working draft stays
        // untouched.
        Json probe = state_.working;
        if (Json* target = unitById(probe, unitId)) {
            (*target)["vehicle"] = normaliseVehicleTimes(entered);
            target->erase("ev");
        }
        checkGgvEdit(probe);
    };
    const auto result = runDialog(vehicleFieldSpecs(), values, qt("Fahrzeug an " + name), check);
    if (!result || !self) return;
    // Normalised in the same way as in the check, so the vehicle that is committed is the one that
    // was checked.
    const Json vehicle = normaliseVehicleTimes(*result);
    commitGgvDraft(
        [&](Json& section) {
            Json* target = unitById(section, unitId);
            if (!target) return;
            (*target)["vehicle"] = vehicle;
            // The vehicle model replaces the simple wallbox entry, so the two do not stand side by
            // side at one unit. updateUnitCard locks the wallbox box as long as a vehicle exists.
            target->erase("ev");
        },
        qt("ggv-vehicle-" + unitId));
}

// Creates the widgets and connects their signals but fills in no unit values; updateUnitCard does
// that and finds the widgets by the object names given here. Names and key prefixes must therefore
// stay the same in both methods. The handlers capture the id by value because they outlive this
// call.
QWidget* GgvForm::createUnitCard(const QString& qid) {
    const std::string id = qid.toStdString();
    auto* card = new QFrame(unitsBox_);
    card->setObjectName(QStringLiteral("ggvUnitCard"));
    card->setStyleSheet(QStringLiteral("#ggvUnitCard { border: 1px solid #dde3ea; border-radius: 6px; }"));
    auto* column = new QVBoxLayout(card);
    auto* fields = new QWidget(card);
    auto* flow = new FlowLayout(fields, 12);
    const auto addNumber = [&](const std::string& prefix, const std::string& key, const QString& label) {
        GermanNumberField::Config config;
        config.label = label;
        // The identity, for example "ggv-kwh-u3", serves three purposes: object name for the
        // lookup, control key for the commit, and key under which updateUnitCard fetches a
        // refusal.
        config.identity = qt(prefix + id);
        auto* field = new GermanNumberField(config, fields);
        field->setObjectName(config.identity);
        const QString control = config.identity;
        field->onChanged = [this, id, key, control](const Json& value) { unitNumber(id, key, value, control); };
        flow->addWidget(field);
    };
    {
        GermanNumberField::Config config;
        config.label = QStringLiteral("Einheit");
        // Turns the number field into a plain text field, so the name shares the commit path and
        // the error display of the numeric fields.
        config.numberMode = false;
        config.identity = qt("ggv-name-" + id);
        auto* name = new GermanNumberField(config, fields);
        name->setObjectName(config.identity);
        const QString control = config.identity;
        name->onChanged = [this, id, control](const Json& text) { unitNumber(id, "name", text, control); };
        flow->addWidget(name);
    }
    addNumber("ggv-kwh-", "annualKwh", QStringLiteral("Basisbedarf (kWh/a)"));
    addNumber("ggv-price-", "retailPriceCt", QStringLiteral("Reststrompreis (ct/kWh)"));
    addNumber("ggv-share-", "weight", QStringLiteral("Anteil (Gewicht)"));
    auto* participating = new QPushButton(QStringLiteral("Nimmt teil"), fields);
    participating->setObjectName(QStringLiteral("participating"));
    participating->setCheckable(true);
    // clicked is emitted for user actions and not when code sets the checked state, so refreshing
    // the card does not trigger another commit.
    connect(participating, &QPushButton::clicked, this,
            [this, id](bool on) { unitNumber(id, "participating", on, qt("ggv-part-" + id)); });
    flow->addWidget(participating);
    auto* remove = new QToolButton(fields);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setIcon(appIcon(AppIcon::Remove));
    remove->setToolTip(QStringLiteral("Einheit entfernen"));
    connect(remove, &QToolButton::clicked, this, [this, id] {
        commitGgvDraft(
            [&id](Json& section) {
                Json& units = section["units"];
                for (auto it = units.begin(); it != units.end(); ++it) {
                    if (textOf(jsonAt(*it, "id")) == id) {
                        // Erasing invalidates the iterator, so the loop has to end at once. Only
                        // the first unit with this id is removed.
                        units.erase(it);
                        break;
                    }
                }
            },
            QStringLiteral("ggv:units"));
    });
    flow->addWidget(remove);
    column->addWidget(fields);

    auto* buttons = new QWidget(card);
    auto* buttonFlow = new FlowLayout(buttons, 8);
    // Has no caption yet: updateUnitCard chooses between importing and replacing, depending on
    // whether the unit has a measurement. The vehicle button below is handled alike.
    auto* import = new QPushButton(buttons);
    import->setObjectName(QStringLiteral("import"));
    import->setIcon(appIcon(AppIcon::Import));
    connect(import, &QPushButton::clicked, this, [this, id] { importUnitMeterProfile(id); });
    auto* synthetic = new QPushButton(QStringLiteral("Wieder synthetisches Profil verwenden"), buttons);
    synthetic->setObjectName(QStringLiteral("synthetic"));
    connect(synthetic, &QPushButton::clicked, this, [this, id] {
        commitGgvDraft(
            [&id](Json& section) {
                // Only the measurement is removed. The annual amount set by the import stays and
                // remains the unit's base demand, and a vehicle or wallbox dropped by the import
                // does not come back.
                if (Json* unit = unitById(section, id)) unit->erase("measured");
            },
            qt("ggv-import-" + id));
    });
    auto* vehicle = new QPushButton(buttons);
    vehicle->setObjectName(QStringLiteral("vehicle"));
    vehicle->setIcon(appIcon(AppIcon::SectionElectrical));
    connect(vehicle, &QPushButton::clicked, this, [this, id] { editUnitVehicle(id); });
    auto* removeVehicle = new QPushButton(QStringLiteral("Fahrzeugmodell entfernen"), buttons);
    removeVehicle->setObjectName(QStringLiteral("removeVehicle"));
    connect(removeVehicle, &QPushButton::clicked, this, [this, id] {
        commitGgvDraft(
            [&id](Json& section) {
                // Removes the vehicle alone. A wallbox entry erased when the vehicle was saved is
                // not restored.
                if (Json* unit = unitById(section, id)) unit->erase("vehicle");
            },
            qt("ggv-vehicle-" + id));
    });
    for (QWidget* button : std::initializer_list<QWidget*>{import, synthetic, vehicle, removeVehicle}) {
        buttonFlow->addWidget(button);
    }
    column->addWidget(buttons);
    auto* lines = makeSmallText(QString(), card);
    lines->setObjectName(QStringLiteral("lines"));
    column->addWidget(lines);
    auto* vehicleText = makeWrappedText(QString::fromUtf8(kVehicleNote), card);
    vehicleText->setObjectName(QStringLiteral("vehicleText"));
    column->addWidget(vehicleText);

    auto* wallbox = new QCheckBox(QStringLiteral("Wallbox an diesem Zähler zusätzlich erfassen"), card);
    wallbox->setObjectName(QStringLiteral("wallbox"));
    connect(wallbox, &QCheckBox::clicked, this, [this, id](bool on) {
        commitGgvDraft(
            [&](Json& section) {
                Json* unit = unitById(section, id);
                if (!unit) return;
                // The defaults are filled in when the unit has no wallbox entry yet. Switching off
                // only clears the "enabled" flag, so figures entered earlier reappear when it is
                // switched on again.
                if (!jsonAt(*unit, "ev").is_object()) (*unit)["ev"] = defaultUnitEv();
                (*unit)["ev"]["enabled"] = on;
            },
            qt("ggv-ev-" + id + "-enabled"));
    });
    column->addWidget(wallbox);
    auto* evBox = new QWidget(card);
    evBox->setObjectName(QStringLiteral("evBox"));
    auto* ev = new QVBoxLayout(evBox);
    ev->setContentsMargins(0, 0, 0, 0);
    auto* evFields = new QWidget(evBox);
    auto* evFlow = new FlowLayout(evFields, 12);
    // The scale is the factor between the shown and the stored value. The home share is shown in
    // percent and stored as a fraction; the other two use 1.0 and are stored as entered.
    const auto addEvNumber = [&](const std::string& key, const QString& label, double scale) {
        GermanNumberField::Config config;
        config.label = label;
        config.identity = qt("ggv-ev-" + id + "-" + key);
        config.emptyMeans = Json(0);
        auto* field = new GermanNumberField(config, evFields);
        field->setObjectName(config.identity);
        const QString control = config.identity;
        field->onChanged = [this, id, key, control, scale](const Json& value) {
            // An emptied field stores 0.
            Json stored = value.is_null() ? Json(0) : value;
            // An entered 80 with scale 100 is stored as 0.8, and updateUnitCard multiplies by 100
            // again for display. With scale 1.0 the value is not touched, so a whole number is not
            // turned into a floating one.
            if (scale != 1.0 && stored.is_number()) stored = stored.get<double>() / scale;
            commitGgvValue(id, {"ev", key}, stored, control);
        };
        evFlow->addWidget(field);
    };
    addEvNumber("kmPerYear", QStringLiteral("Fahrleistung (km/Jahr)"), 1.0);
    addEvNumber("kwhPer100km", QStringLiteral("Inkl. Ladeverluste (kWh/100 km)"), 1.0);
    addEvNumber("homeShare", QStringLiteral("Heimladeanteil (%)"), 100.0);
    ev->addWidget(evFields);
    ev->addWidget(new QLabel(QStringLiteral("Ladezeiten"), evBox));
    QComboBox* mode = makeChoice(kEvModes, evBox);
    mode->setObjectName(QStringLiteral("mode"));
    // activated reports only choices made by the user, so selecting the stored mode during a
    // refresh does not commit it again. The stored value comes from the item's data, not from its
    // visible text.
    connect(mode, qOverload<int>(&QComboBox::activated), this, [this, id, mode](int index) {
        const std::string value = mode->itemData(index).toString().toStdString();
        commitGgvValue(id, {"ev", "mode"}, Json(value), qt("ggv-ev-" + id + "-mode"));
    });
    ev->addWidget(mode);
    auto* home = makeSmallText(QString(), evBox);
    home->setObjectName(QStringLiteral("homeCharging"));
    ev->addWidget(home);
    ev->addWidget(makeSmallText(QString::fromUtf8(kWallboxNote), evBox));
    column->addWidget(evBox);
    // The line floats outside the card, which keeps it by this property.
    QLabel* refusal = makeRefusalLineAfter(column);
    refusal->setObjectName(QStringLiteral("refusal"));
    // Stored as a QObject pointer, which updateUnitCard casts back to a label. A search among the
    // card's children would not find it.
    card->setProperty("refusalLine", QVariant::fromValue(static_cast<QObject*>(refusal)));
    return card;
}

// Commits one field directly under the unit. Besides numbers it also carries the name as text and
// the participation as a boolean; the wallbox fields use commitGgvValue with a path below "ev"
// instead.
void GgvForm::unitNumber(const std::string& id, const std::string& key, const Json& value, const QString& control) {
    commitGgvValue(id, {key}, value, control);
}

// Brings a card from createUnitCard in line with the unit's current data. The card must have been
// created for the same id, because the field names contain it.
void GgvForm::updateUnitCard(QWidget* card, const Json& unit) {
    const std::string id = textOf(jsonAt(unit, "id"));
    const bool isStatic = textIs(jsonAt(state_.working, "allocation"), "static");
    // Finds a field by prefix, id and suffix and passes it a complete configuration; a field that
    // is not found is skipped. The error text is looked up under the identity with which the field
    // commits, so a refusal appears at the field that caused it.
    const auto configure = [&](const std::string& prefix, const QString& label, const Json& value, bool numberMode,
                               const Json& emptyMeans = Json(), const std::string& suffix = std::string()) {
        auto* field = card->findChild<GermanNumberField*>(qt(prefix + id + suffix));
        if (!field) return;
        GermanNumberField::Config config;
        config.label = label;
        config.value = value;
        config.numberMode = numberMode;
        config.identity = qt(prefix + id + suffix);
        config.errorText = refusal(config.identity);
        config.emptyMeans = emptyMeans;
        field->configure(config);
    };
    configure("ggv-name-", QStringLiteral("Einheit"), Json(textOf(jsonAt(unit, "name"))), false);
    configure("ggv-kwh-", QStringLiteral("Basisbedarf (kWh/a)"), jsonAt(unit, "annualKwh"), true);
    configure("ggv-price-", QStringLiteral("Reststrompreis (ct/kWh)"), jsonAt(unit, "retailPriceCt"), true);
    configure("ggv-share-", QStringLiteral("Anteil (Gewicht)"), jsonAt(unit, "weight"), true);
    // The weight is shown only for static allocation. Hiding the field leaves the stored value
    // alone, so it is back when the allocation is switched again.
    card->findChild<GermanNumberField*>(qt("ggv-share-" + id))->setVisible(isStatic);
    setChecked(card->findChild<QPushButton*>(QStringLiteral("participating")), isTrue(jsonAt(unit, "participating")));

    const Json& measured = jsonAt(unit, "measured");
    const bool hasMeasured = measured.is_object();
    const bool hasVehicle = jsonAt(unit, "vehicle").is_object();
    auto* import = card->findChild<QPushButton*>(QStringLiteral("import"));
    import->setText(hasMeasured ? QStringLiteral("Einzelmesslastgang ersetzen")
                                : QStringLiteral("Einzelmesslastgang importieren"));
    card->findChild<QPushButton*>(QStringLiteral("synthetic"))->setVisible(hasMeasured);
    auto* vehicle = card->findChild<QPushButton*>(QStringLiteral("vehicle"));
    vehicle->setText(hasVehicle ? QStringLiteral("Fahrzeugmodell bearbeiten") : QStringLiteral("Fahrzeug mit Abfahrtsziel"));
    // A measured unit cannot be given a vehicle until the measurement is removed, matching the
    // import, which erases the vehicle.
    vehicle->setEnabled(!hasMeasured);
    card->findChild<QPushButton*>(QStringLiteral("removeVehicle"))->setVisible(hasVehicle);
    // A removal names the unit it took: the next one may stand in its place.
    const QString name = qt(textOf(jsonAt(unit, "name")));
    card->findChild<QToolButton*>(QStringLiteral("remove"))
        ->setProperty(kRemovalSaid, QStringLiteral("„%1“ entfernt.").arg(name));
    card->findChild<QPushButton*>(QStringLiteral("removeVehicle"))
        ->setProperty(kRemovalSaid, QStringLiteral("Fahrzeugmodell von „%1“ entfernt.").arg(name));
    auto* lines = card->findChild<QLabel*>(QStringLiteral("lines"));
    const QString measuredLine =
        hasMeasured ? qt(formatGermanNumber(jsonAt(measured, "intervalMinutes"), 0) + "-Minuten-Einzelmessung · " +
                         textOf(jsonAt(measured, "source")) + " · " + figureText(jsonAt(measured, "year"), Figure::Year))
                    : QString();
    lines->setText(measuredLine);
    lines->setVisible(hasMeasured);
    card->findChild<QLabel*>(QStringLiteral("vehicleText"))->setVisible(hasVehicle);

    const Json& ev = jsonAt(unit, "ev");
    const bool evOn = isTrue(jsonAt(ev, "enabled"));
    auto* wallbox = card->findChild<QCheckBox*>(QStringLiteral("wallbox"));
    setChecked(wallbox, evOn);
    // Locked while a measurement or a vehicle exists, since both of their commits erase the
    // wallbox entry.
    wallbox->setEnabled(!hasMeasured && !hasVehicle);
    card->findChild<QWidget*>(QStringLiteral("evBox"))->setVisible(evOn);
    // The fields are refreshed only while the box is visible. After switching on, the update that
    // shows the box also fills them.
    if (evOn) {
        const Json& share = jsonAt(ev, "homeShare");
        // Converts the stored fraction to percent, 0.8 to 80. Anything that is not a number
        // becomes null instead of being multiplied.
        const Json shown = share.is_number() ? Json(share.get<double>() * 100.0) : Json();
        // The keys must match those passed to addEvNumber, because configure rebuilds the field
        // name from them, for example "ggv-ev-u3-homeShare".
        for (const auto& [key, label, value] :
             std::initializer_list<std::tuple<std::string, QString, Json>>{
                 {"kmPerYear", QStringLiteral("Fahrleistung (km/Jahr)"), jsonAt(ev, "kmPerYear")},
                 {"kwhPer100km", QStringLiteral("Inkl. Ladeverluste (kWh/100 km)"), jsonAt(ev, "kwhPer100km")},
                 {"homeShare", QStringLiteral("Heimladeanteil (%)"), shown}}) {
            configure("ggv-ev-", label, value, true, Json(0), "-" + key);
        }
        selectChoice(card->findChild<QComboBox*>(QStringLiteral("mode")), jsonAt(ev, "mode"));
        card->findChild<QLabel*>(QStringLiteral("homeCharging"))
            ->setText(qt(formatGermanNumber(evHomeChargingKwh(unit), 0) +
                         " kWh/Jahr Heimladung zusätzlich. Diesen Anteil aus dem Grundverbrauch herausrechnen, falls "
                         "er dort bereits enthalten ist."));
    }
    QString cardRefusal;
    // Gathers the refusals of controls that have no error text of their own into the one line of
    // the card. If several are present, the last one found wins, and the charging mode checked
    // after the loop goes before all others.
    for (const char* prefix : {"ggv-import-", "ggv-vehicle-", "ggv-part-", "ggv-ev-"}) {
        // The wallbox box commits under a longer key, such as "ggv-ev-u3-enabled", so this prefix
        // needs a suffix. The string_view makes the comparison go by content and not by pointer.
        const QString key = qt(prefix + id) + (std::string_view(prefix) == "ggv-ev-" ? QStringLiteral("-enabled") : QString());
        if (!refusal(key).isEmpty()) cardRefusal = refusal(key);
    }
    if (!refusal(qt("ggv-ev-" + id + "-mode")).isEmpty()) cardRefusal = refusal(qt("ggv-ev-" + id + "-mode"));
    auto* line = qobject_cast<QLabel*>(card->property("refusalLine").value<QObject*>());
    showRefusal(line, cardRefusal);
}

}  // namespace vantero
