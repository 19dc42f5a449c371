/*
 * Lays out the electrical yield inputs in one column and ties them to the open project. A
 * control's handler reads the current settings from the controller, derives a changed copy and
 * hands it to store(), which writes it and calls refresh(); refresh() then fills the controls from
 * the project again. Profile dialogs and the file import can stay open while the project changes,
 * so they note the project before opening and compare it before storing. Refusals travel through
 * state_.error, which refresh() turns into the sentence in the hint box.
 */
#include "design/ui/device_profiles_editor.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "document/confirmation_rule.hpp"
#include "design/device_profile_edits.hpp"
#include "design/device_profile_file.hpp"
#include "design/park_equipment.hpp"
#include "design/product_checks.hpp"
#include "design/ui/catalog_choice.hpp"
#include "design/ui/design_field_spec.hpp"
#include "design/ui/device_profile_dialogs.hpp"
#include "design/ui/optimizer_planning_panel.hpp"
#include "document/error_sentence.hpp"
#include "forms/field_refusal.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/jump_place.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/labelled_combo.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// The three refusals this editor raises itself: a tick without chosen devices, an import overtaken
// by an edit, and a dialog result for a project that is no longer open.
constexpr const char* kChooseDesignFirst = "Zuerst Modul und Verschaltung auswählen.";
constexpr const char* kChangedDuringImport = "Projekt wurde während des Imports geändert. Import erneut starten.";
constexpr const char* kOtherProject = "Projekt wurde inzwischen gewechselt. Profil erneut erfassen.";

// Expects UTF-8, which the umlauts, the middle dot and the ohm sign in the labels depend on.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// A missing or non-string value becomes empty text, so a label or an id lookup can use it without
// a type check of its own.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// A copy of settings with the field list's changed keys; a real change ends the tick.
Json withChangedFields(const Json& settings, const Json& values, std::initializer_list<const char*> keys) {
    // Starting from the full settings keeps the keys the field list does not show. The unchanged
    // settings stay beside the copy because the confirmation check compares the two.
    Json next = settings;
    for (const char* key : keys) next[key] = jsonAt(values, key);
    clearConfirmationOnChange(settings, next, "confirmed", false);
    return next;
}

// Returns a reference into the project, so it must not be kept past the next store. The result
// need not be an array; the caller checks that.
const Json& adoptedStrings(const Json& project) {
    return jsonAt(jsonAt(jsonAt(project, "electrical"), "selected"), "strings");
}

// Guards the confirmation handler, which indexes module and inverter directly and needs both to
// exist.
bool hasAdoptedDevices(const Json& project) {
    const Json& electrical = jsonAt(project, "electrical");
    const Json& selected = jsonAt(electrical, "selected");
    return electrical.is_object() && isPresent(electrical, "module") && selected.is_object() &&
           isPresent(selected, "inverter");
}

}  // namespace

// Builds the controls from top to bottom in the order they appear and fills them once at the end.
// The handlers capture this and read the project when they run, not when they are created.
DeviceProfilesEditor::DeviceProfilesEditor(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    // The default runners open the real modal dialogs with this editor as parent. An empty result
    // means nothing is to be stored.
    moduleDialog_ = [this](const Json& profile) { return ModuleProfileDialog::editProfile(profile, this); };
    curveDialog_ = [this](const Json& profile) { return InverterCurveDialog::editProfile(profile, this); };
    // Serves only as the starting values of the field lists below; the handlers must not use it,
    // since it goes stale with the first store.
    const Json settings = currentElectricalYieldSettings(controller_.project());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeWrappedText(
        QStringLiteral("Diese Jahresrechnung verwendet die tatsächliche Belegung und gespeicherte Verschaltung. "
                       "Belegte Kennlinien ersetzen den pauschalen Anlagenverlust. Zuerst Geräte und Strings "
                       "auswählen, dann die passenden Profile erfassen."),
        this));
    enabled_ = new QCheckBox(QStringLiteral("Elektrische Jahresrechnung verwenden"), this);
    // clicked comes from the user and not from setChecked(), so refresh() can set the box without
    // causing another store. Unlike the fields below, this handler does not ask for the
    // confirmation to be cleared.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        Json next = currentElectricalYieldSettings(controller_.project());
        next["enabled"] = on;
        store(next);
    });
    column->addWidget(enabled_);

    buildParkSection(column);

    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(buttons, 12);
    moduleButton_ = new QPushButton(buttons);
    inverterButton_ = new QPushButton(buttons);
    importButton_ = new QPushButton(QStringLiteral("Profile importieren"), buttons);
    exportButton_ = new QPushButton(QStringLiteral("Profile exportieren"), buttons);
    for (QPushButton* button : {moduleButton_, inverterButton_, importButton_, exportButton_}) flow->addWidget(button);
    connect(moduleButton_, &QPushButton::clicked, this, &DeviceProfilesEditor::editModuleProfile);
    // No group id means the general inverter profile; the park rows pass the id of their group to
    // the same method.
    connect(inverterButton_, &QPushButton::clicked, this, [this] { editInverterCurveProfile(std::nullopt); });
    connect(importButton_, &QPushButton::clicked, this, &DeviceProfilesEditor::importDeviceProfiles);
    connect(exportButton_, &QPushButton::clicked, this, &DeviceProfilesEditor::exportDeviceProfiles);
    column->addWidget(buttons);
    moduleLine_ = new QLabel(this);
    inverterLine_ = new QLabel(this);
    column->addWidget(moduleLine_);
    column->addWidget(inverterLine_);

    // The six keys stand both in these specs and in the list given to withChangedFields. A key
    // added only here would be shown and edited but never stored.
    thermal_ = new FieldList(settings,
                             {designFieldSpec("u0", "Faiman u0 (W/m²K)"), designFieldSpec("u1", "Faiman u1 (W·s/m³K)"),
                              designFieldSpec("deltaT", "Zelle über Modul bei 1000 W/m² (K)"),
                              designFieldSpec("thermalSource", "Temperaturparameter: Quelle", false),
                              designFieldSpec("residualLoss", "Weitere DC-Verluste (0…0,5)"),
                              designFieldSpec("lossSource", "Restverluste und Leitungen: Quelle", false)},
                             [this](const Json& values) {
                                 // Changing u0 from 25 to 29 writes six keys, five with their old
                                 // values; the one real difference is enough to end the
                                 // confirmation. Reading the settings anew keeps edits made
                                 // elsewhere since the last draw.
                                 store(withChangedFields(currentElectricalYieldSettings(controller_.project()), values,
                                                         {"u0", "u1", "deltaT", "thermalSource", "residualLoss",
                                                          "lossSource"}));
                             },
                             this);
    column->addWidget(thermal_);
    // Only visible with a DC-coupled battery. Hiding the list leaves its two stored values in the
    // settings, so they reappear when the coupling is switched back.
    battery_ = new FieldList(settings,
                             {designFieldSpec("batteryDevice", "Index des Hybridgeräts (erstes Gerät = 0)"),
                              designFieldSpec("batteryVoltage", "DC-Zwischenkreis bei Batteriebetrieb (V)")},
                             [this](const Json& values) {
                                 store(withChangedFields(currentElectricalYieldSettings(controller_.project()), values,
                                                         {"batteryDevice", "batteryVoltage"}));
                             },
                             this);
    column->addWidget(battery_);
    column->addWidget(makeWrappedText(
        QStringLiteral("Stringleitungen: Schleifenwiderstand einschließlich Hin- und Rückleiter bei "
                       "Betriebstemperatur. Ohne diese Angaben bleibt die Rechnung offen."),
        this));
    resistanceBox_ = new QVBoxLayout;
    resistanceBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(resistanceBox_);
    // Works on the layout created just above and must exist before the first refresh(), which
    // fills the rows.
    resistanceRows_ = std::make_unique<KeyedRows>(resistanceBox_);

    confirmed_ = new QCheckBox(
        QStringLiteral("Gerätezuordnung, Zellaufbau, Kennlinien, Temperatur- und Verlustannahmen geprüft"), this);
    // Ticking needs an adopted module and inverter, because the tick is stored together with the
    // fingerprints of exactly these two products.
    connect(confirmed_, &QCheckBox::clicked, this, [this](bool on) {
        const Json& project = controller_.project();
        if (!hasAdoptedDevices(project)) {
            // Qt has already flipped the box when clicked arrives, so the refusal needs the redraw
            // to bring it back to the stored state as well as to show the sentence.
            state_.error = kChooseDesignFirst;
            refresh();
            return;
        }
        // Clearing the tick takes the same path and also renews both fingerprints.
        Json next = currentElectricalYieldSettings(controller_.project());
        next["confirmed"] = on;
        next["moduleFingerprint"] = fingerprintProduct(project["electrical"]["module"]);
        next["inverterFingerprint"] = fingerprintProduct(project["electrical"]["selected"]["inverter"]);
        store(next);
    });
    column->addWidget(confirmed_);
    error_ = new HintBox(QString(), this);
    column->addWidget(error_);
    column->addWidget(makeSmallText(
        QStringLiteral("Stündliches stationäres Modell; vier Strahlen je Zelle. Diffuse und rückseitige Einstrahlung "
                       "flächengemittelt aus dem Geometriemodell. Ideale Bypass-Durchlassspannung; kein Avalanche-, "
                       "Hotspot- oder transienter MPP-Reglernachweis. Wirkungsgrad außerhalb der erfassten Kennlinien "
                       "am Rand konstant. Alterung und Ertragsszenarien skalieren die DC-Energie bei unveränderter "
                       "Betriebsspannung."),
        this));
    optimizer_ = new OptimizerPlanningPanel(controller_);
    optimizerGroup_ = new CollapsibleGroup(QStringLiteral("optimizer"),
                                           QStringLiteral("Leistungsoptimierer und Mehrertragsvergleich"), optimizer_,
                                           false, this);
    column->addWidget(optimizerGroup_);
    // Has to come last: it uses the controls, the resistance rows and the optimizer panel, whose
    // pointers are null until they are built above.
    refresh();
}

// Defined here because the header only declares KeyedRows, and the unique_ptr needs the complete
// type to delete it.
DeviceProfilesEditor::~DeviceProfilesEditor() = default;

// Called once by the constructor. It builds the fixed controls and an empty box for the group
// rows; refreshPark() creates those rows, since their number depends on the project.
void DeviceProfilesEditor::buildParkSection(QVBoxLayout* column) {
    auto* content = new QWidget;
    auto* park = new QVBoxLayout(content);
    park->setContentsMargins(0, 0, 0, 0);
    park->addWidget(makeWrappedText(
        QStringLiteral("Für jede Wechselrichtergruppe das genaue Kataloggerät und seine Kennlinie wählen. Die "
                       "vorhandenen Modul-/Stringmengen werden vollständig auf reale Geräteanschlüsse verteilt. "
                       "Pauschale DC-Verluste in den Parkgruppen auf 0 setzen; unten die Stringwiderstände belegen."),
        content));
    parkModule_ = new LabelledCombo(QStringLiteral("Modul der Parkbelegung"), content);
    // The combo gives only an id, so the article is looked up in the catalog at the moment of
    // choice. An id the catalog does not hold stores nothing.
    parkModule_->onChosen = [this](const QString& id) {
        const Json* article = findCatalogArticleOf(controller_.catalog(), "module", id.toStdString());
        if (article) store(withParkModule(currentElectricalYieldSettings(controller_.project()), *article));
    };
    park->addWidget(parkModule_);
    parkRowsBox_ = new QVBoxLayout;
    parkRowsBox_->setContentsMargins(0, 0, 0, 0);
    park->addLayout(parkRowsBox_);
    // Takes its values from workingParkOptions(), as refreshPark() does later, so the first draw
    // and the following ones agree.
    parkOptions_ = new FieldList(
        workingParkOptions(currentElectricalYieldSettings(controller_.project())),
        {designFieldSpec("minCellTemp", "Niedrigste Zelltemperatur (°C)"), designFieldSpec("maxCellTemp", "Höchste Zelltemperatur (°C)"),
         designFieldSpec("voltageFactor", "Spannungsreserve (Faktor)"), designFieldSpec("currentFactor", "Stromreserve (Faktor)")},
        [this](const Json& values) { store(withParkOptions(currentElectricalYieldSettings(controller_.project()), values)); },
        content);
    park->addWidget(parkOptions_);
    parkAssign_ = new QPushButton(QStringLiteral("Parkstrings vollständig zuordnen"), content);
    // The assignment receives the controller and state_ directly instead of going through store(),
    // so the redraw has to be called here.
    connect(parkAssign_, &QPushButton::clicked, this, [this] {
        applyParkStringAssignment(controller_, state_);
        refresh();
    });
    park->addWidget(parkAssign_, 0, Qt::AlignLeft);
    parkGroup_ = new CollapsibleGroup(QStringLiteral("park-equipment"),
                                      QStringLiteral("Parkgeräte und tatsächliche Strings zuordnen"), content, true,
                                      this);
    // The landing place of the "Verschaltung" page of a park.
    setJumpPath(parkGroup_, QStringLiteral("system.electricalYield.parkEquipment"));
    column->addWidget(parkGroup_);
}

// The common way back into the project for the handlers here. The redraw follows in any case, so
// the controls are set from what the project then holds, and an error left in state_ becomes
// visible.
void DeviceProfilesEditor::store(const Json& settings) {
    storeElectricalYieldSettings(controller_, state_, settings);
    refresh();
}

// Takes a function instead of a finished record, so that the dialog's result is applied to the
// settings as they are after it closes. A resistance entered in the meantime is therefore kept.
// Only the project id is compared: edits within the same project are accepted, whereas the import
// also insists on an unchanged revision.
void DeviceProfilesEditor::storeAfterDialog(const std::string& projectId,
                                            const std::function<Json(const Json& settings)>& change) {
    if (controller_.projectId() != projectId) {
        // The entered profile is dropped here, and the settings of the project now open stay
        // untouched.
        state_.error = kOtherProject;
        refresh();
        return;
    }
    // Read again: the project may have changed while the dialog was open.
    store(change(currentElectricalYieldSettings(controller_.project())));
}

void DeviceProfilesEditor::editModuleProfile() {
    // Must be read before the dialog runs; read afterwards, it would only be compared with itself.
    const std::string projectId = controller_.projectId();
    const Json initial = initialModuleProfile(controller_.project(), currentElectricalYieldSettings(controller_.project()));
    const std::optional<Json> profile = moduleDialog_(initial);
    // Cancelling leaves the settings and an error already shown as they are.
    if (!profile) return;
    // Capturing the profile by reference is enough, because storeAfterDialog() calls the function
    // before it returns and does not keep it.
    storeAfterDialog(projectId, [this, &profile](const Json& settings) {
        return withModuleProfile(controller_.project(), settings, *profile);
    });
}

// With a group id the curve is read from and written to that park group, without one to the
// general inverter profile. The same id must go into both calls, or the dialog would start from
// one curve and replace another.
void DeviceProfilesEditor::editInverterCurveProfile(const std::optional<std::string>& groupId) {
    const std::string projectId = controller_.projectId();
    const Json initial =
        initialInverterCurve(controller_.project(), currentElectricalYieldSettings(controller_.project()), groupId);
    const std::optional<Json> profile = curveDialog_(initial);
    if (!profile) return;
    storeAfterDialog(projectId, [this, &profile, groupId](const Json& settings) {
        return withInverterCurve(controller_.project(), settings, *profile, groupId);
    });
}

void DeviceProfilesEditor::importDeviceProfiles() {
    // The file picker can run an event loop in which this editor is destroyed. After it returns,
    // self has to be checked before any member is touched.
    const QPointer<DeviceProfilesEditor> self(this);
    const std::string projectId = controller_.projectId();
    const std::int64_t revision = controller_.editRevision();
    // The import is merged into this snapshot, not into freshly read settings. That is correct
    // only because the id and the revision are compared before storing.
    const Json shown = currentElectricalYieldSettings(controller_.project());
    try {
        const std::optional<std::string> text = pickTextFile(this, {QStringLiteral("json")}, 8388608,
                                                             QString::fromUtf8(kDeviceProfileTypeLabel));
        // No text means no file was taken, which ends the import without a message.
        if (!self || !text) return;
        // If the import starts at revision 41 and an edit makes it 42 while the picker is open,
        // the import is refused, since storing the snapshot would undo that edit.
        requireCondition(controller_.projectId() == projectId && controller_.editRevision() == revision,
                         kChangedDuringImport);
        // The file is read and merged before store() is entered, so an unreadable file leaves the
        // settings unchanged.
        store(withImportedDeviceProfiles(shown, readDeviceProfileFile(*text)));
    } catch (const std::exception& error) {
        // The exception can arrive after the editor is gone, and then there is no state_ left to
        // write the error into.
        if (!self) return;
        state_.error = errorSentence(error);
        refresh();
    }
}

void DeviceProfilesEditor::exportDeviceProfiles() {
    const QPointer<DeviceProfilesEditor> self(this);
    // A copy, so the exported content is fixed before the save dialog opens and later edits do not
    // reach it.
    const Json settings = currentElectricalYieldSettings(controller_.project());
    // The same condition that enables the button, repeated because the method can also be called
    // directly. A file needs both profiles; one alone is not written.
    if (!jsonAt(settings, "module").is_object() || !jsonAt(settings, "inverter").is_object()) return;
    try {
        saveJsonWithDialog(this, QString::fromUtf8(kDeviceProfileFileName), buildDeviceProfileFile(settings));
    } catch (const std::exception& error) {
        if (!self) return;
        state_.error = errorSentence(error);
        refresh();
    }
}

// Changes no settings itself and does not clear state_.error, so a refusal stays visible over
// redraws until the state changes.
void DeviceProfilesEditor::refresh() {
    const Json& project = controller_.project();
    const Json settings = currentElectricalYieldSettings(project);
    // A missing value counts as off.
    enabled_->setChecked(jsonAt(settings, "enabled") == Json(true));
    const bool park = jsonAt(jsonAt(project, "groundPark"), "enabled") == Json(true);
    parkGroup_->setVisible(park);
    // A hidden park section is not updated. It catches up when the park is enabled, because the
    // same call that shows it also fills it.
    if (park) refreshPark(project, settings);

    const bool hasModule = jsonAt(settings, "module").is_object();
    const bool hasInverter = jsonAt(settings, "inverter").is_object();
    moduleButton_->setText(hasModule ? QStringLiteral("Modulprofil bearbeiten") : QStringLiteral("Modulprofil erfassen"));
    inverterButton_->setText(hasInverter ? QStringLiteral("Wechselrichterkennlinien bearbeiten")
                                         : QStringLiteral("Wechselrichterkennlinien erfassen"));
    exportButton_->setEnabled(hasModule && hasInverter);
    moduleLine_->setVisible(hasModule);
    if (hasModule) {
        // The id comes from the settings and the source from the profile. With the id M1 and no
        // source the line reads "Modul: M1 · ".
        moduleLine_->setText(qt("Modul: " + textOf(jsonAt(settings, "moduleId")) + " · " +
                                textOf(jsonAt(settings["module"], "source"))));
    }
    inverterLine_->setVisible(hasInverter);
    if (hasInverter) {
        inverterLine_->setText(qt("Wechselrichter: " + textOf(jsonAt(settings, "inverterId")) + " · " +
                                  textOf(jsonAt(settings["inverter"], "source"))));
    }
    thermal_->setValues(settings);
    // A project without a battery entry gives no coupling and so hides the fields like any other
    // coupling than dc.
    const bool dc = textIs(jsonAt(jsonAt(project, "battery"), "coupling"), "dc");
    battery_->setVisible(dc);
    if (dc) battery_->setValues(settings);
    refreshResistances(project, settings);
    confirmed_->setChecked(jsonAt(settings, "confirmed") == Json(true));
    error_->setVisible(state_.error.has_value());
    // The settings' rules name some values by their keys; the editor names them as its fields and lines do.
    const QString error = state_.error ? qt(labelledRefusal(*state_.error, {{"moduleId", "Modul"},
                                                                            {"inverterId", "Wechselrichter"}}))
                                       : QString();
    // Each list knows only the labels of its own keys, so the sentence passes through both, even
    // while the battery list is hidden.
    error_->setText(battery_->labelledSentence(thermal_->labelledSentence(error)));
    optimizer_->refresh();
}

// Keeps one resistance field for each distinct id among the adopted strings. Without an array of
// strings the id list is empty.
void DeviceProfilesEditor::refreshResistances(const Json& project, const Json& settings) {
    const Json& strings = adoptedStrings(project);
    QStringList ids;
    if (strings.is_array()) {
        for (const Json& string : strings) {
            const QString id = qt(textOf(jsonAt(string, "id")));
            // Strings S1, S1, S2 give the rows S1 and S2, in order of first appearance. Strings
            // with the same id share one value, as the stored map has one entry per id.
            if (!ids.contains(id)) ids << id;
        }
    }
    const Json& stored = jsonAt(settings, "stringResistance");
    // The first function builds a row for an id, the second writes the stored value into it. The
    // built list therefore starts empty.
    resistanceRows_->show(
        ids,
        [this](const QString& id) -> QWidget* {
            // Copied into the handler, which outlives the id passed in here.
            const std::string key = id.toStdString();
            return new FieldList(Json::object(), {designFieldSpec(key.c_str(), (key + " · Ω").c_str())},
                                 [this, key](const Json& values) {
                                     // Kept unchanged next to the edited copy, because the
                                     // confirmation ends only if the two differ.
                                     const Json before = currentElectricalYieldSettings(controller_.project());
                                     Json next = before;
                                     // Extends the stored map so that other strings keep their
                                     // values: with S1 at 0.4, entering 0.5 for S2 leaves both. A
                                     // map not yet present starts as an empty object.
                                     Json map = jsonAt(next, "stringResistance").is_object() ? next["stringResistance"]
                                                                                           : Json::object();
                                     map[key] = jsonAt(values, key);
                                     next["stringResistance"] = std::move(map);
                                     clearConfirmationOnChange(before, next, "confirmed", false);
                                     store(next);
                                 },
                                 this);
        },
        [&stored](QWidget* row, const QString& id) {
            const std::string key = id.toStdString();
            Json values = Json::object();
            values[key] = jsonAt(stored, key);
            // The cast holds because the builder above creates nothing but FieldList rows.
            static_cast<FieldList*>(row)->setValues(std::move(values));
        });
}

// Rebuilds the group rows only when the groups themselves change and otherwise updates them in
// place. A combo whose choice caused this redraw thus survives it as long as the group ids stay
// the same.
void DeviceProfilesEditor::refreshPark(const Json& project, const Json& settings) {
    const Json& catalog = controller_.catalog();
    parkModule_->setEntries(catalogChoiceEntries(catalog, "module", kMaxChoiceNameLength));
    const std::string moduleId = textOf(jsonAt(jsonAt(settings, "parkModule"), "id"));
    // A stored id that the catalog no longer holds is shown as no choice; the stored value is not
    // touched.
    parkModule_->setCurrentValue(findCatalogArticleOf(catalog, "module", moduleId) ? qt(moduleId) : QString());

    const Json equipment = workingParkEquipment(project, settings);
    const Json& blocks = jsonAt(jsonAt(project, "groundPark"), "blocks");
    // Comparing the sizes first keeps the index valid in both lists. Groups A, B that become B, A
    // count as different and are rebuilt, while a new name alone is not.
    bool same = parkRows_.size() == equipment.size();
    for (std::size_t i = 0; same && i < equipment.size(); ++i) {
        // Compares the ids in written JSON form, where the text G1 includes its quotes. The
        // handlers below use the plain text instead, so the two forms must not be mixed.
        same = parkRows_[i].groupId == writeJson(jsonAt(equipment[i], "id"));
    }
    if (!same) {
        // The layout and the vector are emptied together, because the rows hold plain pointers to
        // the controls being removed.
        clearLayoutNow(parkRowsBox_);
        parkRows_.clear();
        for (std::size_t i = 0; i < equipment.size(); ++i) {
            ParkRow row;
            row.groupId = writeJson(jsonAt(equipment[i], "id"));
            row.box = new QWidget(parkGroup_->content());
            auto* box = new QVBoxLayout(row.box);
            box->setContentsMargins(0, 0, 0, 0);
            row.name = new QLabel(row.box);
            row.inverter = new LabelledCombo(QStringLiteral("Exaktes Wechselrichtermodell"), row.box);
            row.curve = new QPushButton(QStringLiteral("Kennlinie dieser Parkgruppe bearbeiten"), row.box);
            box->addWidget(row.name);
            box->addWidget(row.inverter);
            box->addWidget(row.curve, 0, Qt::AlignLeft);
            const Json groupId = jsonAt(equipment[i], "id");
            const std::string groupText = textOf(groupId);
            // Captures the group id and not the row index or the equipment, which is a local copy
            // and gone when the user makes a choice.
            row.inverter->onChosen = [this, groupText](const QString& id) {
                const Json* article = findCatalogArticleOf(controller_.catalog(), "inverter", id.toStdString());
                if (!article) return;
                store(withParkInverter(controller_.project(), currentElectricalYieldSettings(controller_.project()), groupText,
                                       *article));
            };
            connect(row.curve, &QPushButton::clicked, this,
                    [this, groupText] { editInverterCurveProfile(groupText); });
            parkRowsBox_->addWidget(row.box);
            parkRows_.push_back(row);
        }
    }
    // Fetched once, since the group rows offer the same inverters.
    const LabelledCombo::Entries inverters = catalogChoiceEntries(catalog, "inverter", kMaxChoiceNameLength);
    for (std::size_t i = 0; i < parkRows_.size(); ++i) {
        ParkRow& row = parkRows_[i];
        // Row, equipment entry and block belong together by position, and the name comes from the
        // block. It is set on each draw, so a renamed group needs no rebuild.
        row.name->setText(qt(textOf(jsonAt(blocks[i], "name"))));
        row.inverter->setEntries(inverters);
        const std::string inverterId = textOf(jsonAt(jsonAt(equipment[i], "inverter"), "id"));
        row.inverter->setCurrentValue(findCatalogArticleOf(catalog, "inverter", inverterId) ? qt(inverterId)
                                                                                             : QString());
        // A curve belongs to a chosen inverter, so the button stays disabled until the group has
        // one.
        row.curve->setEnabled(jsonAt(equipment[i], "inverter").is_object());
    }
    parkOptions_->setValues(workingParkOptions(settings));
}

FieldList* DeviceProfilesEditor::resistanceFields(const QString& stringId) const {
    // A null row passes through the cast as null.
    return static_cast<FieldList*>(resistanceRows_->row(stringId));
}

int DeviceProfilesEditor::resistanceRowCount() const { return resistanceRows_->count(); }

// With two rows the indexes 0 and 1 give a combo, while -1 and 2 give null. The pointer is good
// only until the group rows are rebuilt.
LabelledCombo* DeviceProfilesEditor::parkInverterChoice(int index) const {
    return index >= 0 && index < static_cast<int>(parkRows_.size()) ? parkRows_[static_cast<std::size_t>(index)].inverter
                                                                     : nullptr;
}

// Follows the same range and lifetime rules as the inverter choice.
QPushButton* DeviceProfilesEditor::parkCurveButton(int index) const {
    return index >= 0 && index < static_cast<int>(parkRows_.size()) ? parkRows_[static_cast<std::size_t>(index)].curve
                                                                     : nullptr;
}

}  // namespace vantero
