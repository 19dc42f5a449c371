// The device profiles editor and the optimizer panel offscreen on a real
// controller: switching on, the profiles through scripted dialogs and the
// profile file, temperature fields with their refusal, string resistances,
// the confirmation, the park section and the optimizer assignment and run.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "design/design_options.hpp"
#include "design/device_profile_file.hpp"
#include "design/electrical_yield_settings.hpp"
#include "design/product_checks.hpp"
#include "design/string_design.hpp"
#include "design/string_design_screen_state.hpp"
#include "design/string_design_workspace.hpp"
#include "design/ui/device_profiles_editor.hpp"
#include "design/ui/optimizer_planning_panel.hpp"
#include "engine/electrical/cell_network_fixture.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "support/park_fixtures.hpp"
#include "ui_application.hpp"
#include "support/number_field_typing.hpp"

namespace vantero {
namespace {

// Runs the editor against a live project: widgets are operated through clicks, typing and chosen
// entries, and the result is read back from the project's electricalYield block rather than from
// the widgets. Dialogs and file pickers are replaced by scripted answers, so profile edits, export
// and import run without a user. Changes made straight to the project are followed by a refresh
// before the widgets are checked. The comparison in the optimizer panel finishes later, so its
// test lets the dispatcher run until the panel is idle.
void retype(GermanNumberField* field, const QString& text) { test::retypeNumberField(field, text); }

// Gives null when the control under this key is not a number field.
GermanNumberField* fieldOf(FieldList* list, const std::string& key) {
    return qobject_cast<GermanNumberField*>(list->control(key));
}

// Emits activated by hand because Qt sends that signal for a user's choice, not when code changes
// the current index. A value missing from the entries emits nothing, so the test then fails at its
// next check of the stored data.
void choose(LabelledCombo* combo, const QString& value) {
    for (int i = 0; i < static_cast<int>(combo->entries().size()); ++i) {
        if (combo->entries()[i].first == value) emit combo->comboBox()->activated(i);
    }
}

class DeviceProfilesEditorTest : public test::StringDesignWorkspace {
protected:
    std::unique_ptr<DeviceProfilesEditor> editor;

    void SetUp() override {
        test::designUiApplication();
        StringDesignWorkspace::SetUp();
    }
    // The editor was built on *live, so it has to go before the base class takes the workspace
    // down.
    void TearDown() override {
        editor.reset();
        StringDesignWorkspace::TearDown();
    }
    // Built on demand rather than in SetUp, so that a test can first put a design, settings or a
    // park into the project and see how the editor starts with them.
    void open() {
        editor = std::make_unique<DeviceProfilesEditor>(*live);
        editor->resize(900, 2000);
        editor->show();
    }
    // Goes through the live project on each call, so a check after an edit sees the block as it is
    // stored by then.
    const Json& stored() { return live->project()["system"]["electricalYield"]; }
    // Takes the first match of the design run for the one module and the one inverter, so the run
    // must yield at least one. Afterwards the project has a selected module, inverter and strings,
    // which confirmation and resistance rows depend on.
    void adoptDesign() {
        const Json result = designStringsAndInverters(live->project(), module, Json::array({inverter}),
                                                      defaultDesignOptions(), Json());
        adoptStringDesignProposal(*live, result, result["matches"][0], false);
    }
    // A hidden box counts as no error even if it still holds text. Visibility is asked relative to
    // the editor, so it does not depend on the window itself being on screen.
    QString errorText() { return editor->errorBox()->isVisibleTo(editor.get()) ? editor->errorBox()->text() : QString(); }
};

TEST_F(DeviceProfilesEditorTest, SwitchOnStoresTheDefaultsAndKeepsConfirmed) {
    open();
    EXPECT_FALSE(editor->enabledSwitch()->isChecked());
    EXPECT_EQ(fieldOf(editor->thermalFields(), "u0")->text(), "25");
    EXPECT_EQ(fieldOf(editor->thermalFields(), "u1")->text(), "6,84");
    EXPECT_EQ(editor->moduleButton()->text(), "Modulprofil erfassen");
    EXPECT_FALSE(editor->exportButton()->isEnabled());
    EXPECT_FALSE(editor->parkGroup()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->optimizerGroup()->isOpen());

    editor->enabledSwitch()->click();
    // Switching on must change nothing but the enabled flag: the whole block is compared with the
    // defaults, which also shows that confirmed stays as it was.
    Json expected = defaultElectricalYieldSettings();
    expected["enabled"] = true;
    EXPECT_EQ(stored(), expected);
    EXPECT_GE(readNumber(live->project()["schemaVersion"]), 23.0);

    // The tick without an adopted design stores nothing.
    editor->confirmation()->click();
    EXPECT_EQ(errorText(), "Zuerst Modul und Verschaltung auswählen.");
    EXPECT_FALSE(editor->confirmation()->isChecked());
    EXPECT_EQ(stored()["confirmed"], false);
}

TEST_F(DeviceProfilesEditorTest, ResistancesConfirmationAndRefusedFields) {
    adoptDesign();
    // A copy, not a reference, so the string ids and their number stay available while later edits
    // change the project.
    const Json strings = live->project()["electrical"]["selected"]["strings"];
    ASSERT_FALSE(strings.empty());
    open();
    ASSERT_EQ(editor->resistanceRowCount(), static_cast<int>(strings.size()));
    const std::string first = strings[0]["id"];
    FieldList* row = editor->resistanceFields(QString::fromStdString(first));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(fieldOf(row, first)->labelText(), QString::fromStdString(first + " · Ω"));

    editor->confirmation()->click();
    EXPECT_EQ(stored()["confirmed"], true);
    // The confirmation is tied to the devices it was given for: fingerprints of the adopted module
    // and inverter are stored along with the tick.
    EXPECT_EQ(stored()["moduleFingerprint"], fingerprintProduct(live->project()["electrical"]["module"]));
    EXPECT_EQ(stored()["inverterFingerprint"],
              fingerprintProduct(live->project()["electrical"]["selected"]["inverter"]));
    editor->enabledSwitch()->click();
    EXPECT_EQ(stored()["enabled"], true);
    // Switching the calculation on is no change to the confirmed data, so the tick survives. The
    // resistance edit below does change them and takes it away.
    EXPECT_EQ(stored()["confirmed"], true);

    // The row is looked up again for each edit, so the test does not rely on the widgets outliving
    // a stored change.
    retype(fieldOf(editor->resistanceFields(QString::fromStdString(first)), first), QStringLiteral("0,35"));
    EXPECT_DOUBLE_EQ(readNumber(stored()["stringResistance"][first]), 0.35);
    EXPECT_EQ(stored()["confirmed"], false);
    retype(fieldOf(editor->resistanceFields(QString::fromStdString(first)), first), QString());
    EXPECT_TRUE(stored()["stringResistance"].contains(first));
    // Clearing the field keeps the string's key with a null value instead of removing the entry.
    EXPECT_TRUE(stored()["stringResistance"][first].is_null());

    // A value the document would refuse stays out of the project.
    retype(fieldOf(editor->thermalFields(), "u0"), QStringLiteral("0,5"));
    EXPECT_EQ(errorText(), "Faiman u0: gültige Zahl von 1 bis 100 erforderlich.");
    EXPECT_DOUBLE_EQ(readNumber(stored()["u0"]), 25.0);
    // 27 lies within 1 to 100, so it is stored, and the message left by the refused 0,5
    // disappears.
    retype(fieldOf(editor->thermalFields(), "u0"), QStringLiteral("27"));
    EXPECT_DOUBLE_EQ(readNumber(stored()["u0"]), 27.0);
    EXPECT_EQ(errorText(), QString());
}

TEST_F(DeviceProfilesEditorTest, BatteryFieldsOnlyWithDcCoupling) {
    live->project()["battery"]["coupling"] = "ac";
    Json settings = defaultElectricalYieldSettings();
    settings["batteryVoltage"] = 400.0;
    live->setProjectField("system.electricalYield", settings);
    open();
    EXPECT_FALSE(editor->batteryFields()->isVisibleTo(editor.get()));
    // Editing a visible field must not drop what the hidden battery fields stand for: the 400
    // stored before opening has to survive this write.
    retype(fieldOf(editor->thermalFields(), "deltaT"), QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(readNumber(stored()["batteryVoltage"]), 400.0);
    live->project()["battery"]["coupling"] = "dc";
    // The coupling was written straight into the project, so the editor has to be told to read it
    // again before the battery fields appear.
    editor->refresh();
    EXPECT_TRUE(editor->batteryFields()->isVisibleTo(editor.get()));
    retype(fieldOf(editor->batteryFields(), "batteryDevice"), QStringLiteral("1"));
    EXPECT_EQ(readNumber(stored()["batteryDevice"]), 1.0);
}

TEST_F(DeviceProfilesEditorTest, ProfilesThroughDialogsAndTheFile) {
    adoptDesign();
    // Starts out confirmed, so that the cancelled dialog can be seen to keep the tick and the
    // accepted one to clear it.
    Json settings = currentElectricalYieldSettings(live->project());
    settings["confirmed"] = true;
    live->setProjectField("system.electricalYield", settings);
    open();
    Json shownModule;
    // The runner takes the place of the modal dialog. It records the profile it is offered, and
    // its nullopt stands for a cancelled dialog.
    editor->setModuleDialogRunner([&](const Json& profile) -> std::optional<Json> {
        shownModule = profile;
        return std::nullopt;
    });
    editor->moduleButton()->click();
    // With no module profile stored yet, the dialog still receives a usable one, with stages as an
    // empty array.
    EXPECT_EQ(shownModule["stages"], Json::array());
    EXPECT_EQ(stored()["confirmed"], true);  // cancelled: nothing changes

    editor->setModuleDialogRunner([](const Json&) { return std::optional<Json>(testing_support::cellNetwork()); });
    editor->moduleButton()->click();
    EXPECT_EQ(stored()["module"], testing_support::cellNetwork());
    // The profile is stored together with the id of the adopted module, which records the device
    // it belongs to.
    EXPECT_EQ(stored()["moduleId"], live->project()["electrical"]["module"]["id"]);
    EXPECT_EQ(stored()["confirmed"], false);
    EXPECT_EQ(editor->moduleButton()->text(), "Modulprofil bearbeiten");
    // Export needs both profiles, so it stays disabled until the inverter curve has been stored as
    // well.
    EXPECT_FALSE(editor->exportButton()->isEnabled());

    editor->setCurveDialogRunner([](const Json&) { return std::optional<Json>(park_fixtures::curve()); });
    editor->inverterButton()->click();
    EXPECT_EQ(stored()["inverter"], park_fixtures::curve());
    EXPECT_EQ(stored()["inverterId"], "a");
    EXPECT_TRUE(editor->exportButton()->isEnabled());
    EXPECT_EQ(editor->inverterLine()->text(), "Wechselrichter: a · Datenblatt");

    QTemporaryDir dir;
    test::ScriptedFileDialogs dialogs;
    // From here on the editor's file requests get the scripted answer, the same path for export
    // and import.
    setFileDialogs(&dialogs);
    const QString path = dir.filePath(QStringLiteral("profile.json"));
    dialogs.answer = path;
    editor->exportButton()->click();
    EXPECT_EQ(dialogs.suggested, "Vantero-Geraeteprofile.json");

    // A file for other devices replaces both profiles and both ids.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The exported file itself is the base for the altered ones, so this also shows that the
    // export can be parsed.
    Json content = parseJson(file.readAll().toStdString());
    file.close();
    content["moduleId"] = "fremd-1";
    content["inverter"]["source"] = "Messung 2026";
    // Truncating matters because the file is rewritten in place: a shorter text would otherwise
    // leave the end of the old one behind.
    const auto writeFile = [&](const Json& value) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(writeJson(value)));
    };
    writeFile(content);
    editor->importButton()->click();
    EXPECT_EQ(stored()["moduleId"], "fremd-1");
    EXPECT_EQ(stored()["inverter"]["source"], "Messung 2026");
    EXPECT_EQ(errorText(), QString());

    content["version"] = 2;
    // A new id next to the unknown version makes a partial import visible: had anything been taken
    // over, the stored id would no longer be "fremd-1".
    content["moduleId"] = "noch-einer";
    writeFile(content);
    editor->importButton()->click();
    EXPECT_EQ(errorText(), "Unbekanntes Geräteprofilformat.");
    EXPECT_EQ(stored()["moduleId"], "fremd-1");
    // An empty answer plays the user cancelling the file dialog.
    dialogs.answer.reset();
    editor->importButton()->click();  // cancelled: the message stays, nothing stored
    EXPECT_EQ(stored()["moduleId"], "fremd-1");
    // The scripted dialogs are a local object, so the registered pointer is cleared before they go
    // out of scope.
    setFileDialogs(nullptr);
}

TEST_F(DeviceProfilesEditorTest, ParkSectionChoosesDevicesPerGroup) {
    Json inverterWithoutCurve = park_fixtures::parkInverter("p", 4, 2);
    useCatalog(Json::array({module, inverter, inverterWithoutCurve}));
    // Two groups, so that a choice made for one can be checked against the other, which has to
    // stay empty.
    live->project()["groundPark"] = Json{
        {"enabled", true},
        {"blocks", Json::array({park_fixtures::block("g1", 1, Json::array({park_fixtures::allocation(0, 1, 5)})),
                                park_fixtures::block("g2", 1, Json::array({park_fixtures::allocation(0, 1, 5)}))})}};
    open();
    ASSERT_TRUE(editor->parkGroup()->isVisibleTo(editor.get()));
    EXPECT_TRUE(editor->parkGroup()->isOpen());
    ASSERT_NE(editor->parkInverterChoice(1), nullptr);
    // A curve belongs to a chosen inverter, so the button stays disabled until the group has one.
    EXPECT_FALSE(editor->parkCurveButton(1)->isEnabled());
    EXPECT_EQ(editor->parkModuleChoice()->currentValue(), QString());

    editor->parkAssignButton()->click();
    EXPECT_EQ(errorText(), "Parkmodul auswählen.");

    choose(editor->parkModuleChoice(), QStringLiteral("mod-400"));
    EXPECT_EQ(stored()["parkModule"], module);
    EXPECT_EQ(editor->parkModuleChoice()->currentValue(), QStringLiteral("mod-400"));
    choose(editor->parkInverterChoice(1), QStringLiteral("p"));
    // A reference into the live project, read before the next edit is made. Choosing an inverter
    // for group 1 alone creates entries for both groups, with null for the inverter of group 0.
    const Json& equipment = stored()["parkEquipment"];
    ASSERT_EQ(equipment.size(), 2u);
    EXPECT_EQ(equipment[1]["inverter"]["id"], "p");
    EXPECT_TRUE(equipment[1]["curve"].is_null());
    EXPECT_TRUE(equipment[0]["inverter"].is_null());
    EXPECT_TRUE(editor->parkCurveButton(1)->isEnabled());
    EXPECT_FALSE(editor->parkCurveButton(0)->isEnabled());
    EXPECT_EQ(editor->parkInverterChoice(1)->currentValue(), QStringLiteral("p"));

    retype(fieldOf(editor->parkOptionsFields(), "voltageFactor"), QStringLiteral("1,1"));
    EXPECT_DOUBLE_EQ(readNumber(stored()["parkOptions"]["voltageFactor"]), 1.1);
    // Typing a single factor stores the full set of options, as many as the defaults have, not
    // just the changed one.
    EXPECT_EQ(stored()["parkOptions"].size(), defaultDesignOptions().size());

    // A module gone from the catalog shows as no choice but stays stored.
    useCatalog(Json::array({inverter, inverterWithoutCurve}));
    editor->refresh();
    EXPECT_EQ(editor->parkModuleChoice()->currentValue(), QString());
    EXPECT_EQ(stored()["parkModule"]["id"], "mod-400");
}

TEST_F(DeviceProfilesEditorTest, OptimizerAssignmentAndComparisonRun) {
    open();
    OptimizerPlanningPanel* panel = editor->optimizerPanel();
    // Without an adopted design there are no modules to assign, so the line reads 0 of 0 and no
    // string groups are shown.
    EXPECT_TRUE(panel->assignmentLine()->text().startsWith("Zugeordnet: 0 von 0 Modulen"));
    EXPECT_EQ(panel->stringGroupCount(), 0);
    EXPECT_TRUE(panel->compareButton()->isEnabled());
    EXPECT_FALSE(panel->fixedBusNote()->isVisibleTo(panel));

    adoptDesign();
    editor->refresh();
    const Json strings = live->project()["electrical"]["selected"]["strings"];
    EXPECT_EQ(panel->stringGroupCount(), static_cast<int>(strings.size()));
    panel->assignAllButton()->click();
    const Json& optimizer = live->project()["system"]["electricalYield"]["optimizer"];
    // The project had no yield settings written by this test before, so the version shows that
    // assigning stored a complete block and not the optimizer part alone.
    EXPECT_EQ(live->project()["system"]["electricalYield"]["version"], 1);
    // Copied into its own string because the click on the chip removes this key from the stored
    // list.
    const std::string firstKey = optimizer["moduleKeys"][0];
    QPushButton* chip = panel->moduleChip(QString::fromStdString(firstKey));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isChecked());
    chip->click();
    EXPECT_FALSE(live->project()["system"]["electricalYield"]["optimizer"]["moduleKeys"].contains(firstKey));

    // The study refuses a project without enabled optimizers; its sentence shows.
    panel->compareButton()->click();
    // The click returns while the comparison is still under way, so the button shows the running
    // text and is locked against a second start.
    EXPECT_EQ(panel->compareButton()->text(), "Vergleich wird gerechnet …");
    EXPECT_FALSE(panel->compareButton()->isEnabled());
    // Lets the dispatcher work until the panel is no longer running. A timeout ends the test here,
    // since the later checks need the finished state.
    ASSERT_TRUE(dispatcher->runUntil([&] { return !panel->state().running; }));
    EXPECT_EQ(panel->errorBox()->text().toStdString().rfind("Direkter Vergleich ohne Optimierer", 0), 0u);
    EXPECT_TRUE(panel->compareButton()->isEnabled());

    Json s = live->project()["system"]["electricalYield"]["optimizer"];
    // In fixed bus mode the comparison is not offered: the button is disabled and the note becomes
    // visible instead.
    s["mode"] = "fixedBus";
    live->setProjectField("system.electricalYield.optimizer", s);
    panel->refresh();
    EXPECT_FALSE(panel->compareButton()->isEnabled());
    EXPECT_TRUE(panel->fixedBusNote()->isVisibleTo(panel));

    // An answer after the panel closed is dropped.
    s["mode"] = "buck";
    live->setProjectField("system.electricalYield.optimizer", s);
    panel->refresh();
    panel->compareButton()->click();
    // Destroys the editor together with its panel while the comparison started just before has not
    // been answered yet.
    editor.reset();
    // The condition is never met, so the full 200 ms pass and a late answer has time to arrive.
    // There is nothing left to compare: the test holds if that answer does no harm.
    dispatcher->runUntil([] { return false; }, std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace vantero
