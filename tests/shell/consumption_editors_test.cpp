// The consumption editors offscreen over a started workspace: operating
// rules with the tariff import, the quarter-hour timeline, the shared
// building supply form and its result summary.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <fstream>

#include "consumption/consumption_timeline.hpp"
#include "consumption/ggv_section.hpp"
#include "consumption/load_profile_csv.hpp"
#include "consumption/tariff_csv.hpp"
#include "consumption/ui/ggv_form.hpp"
#include "consumption/ui/ggv_summary_card.hpp"
#include "shell/feedback.hpp"
#include "consumption/ui/operating_rules_editor.hpp"
#include "consumption/ui/timeline_editor.hpp"
#include "forms_fixture.hpp"
#include "scripted_file_dialogs.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_fields.hpp"
#include "forms/form_field_definitions.hpp"
#include "shell/german_number_field.hpp"
#include "workspace/stored_projects.hpp"
#include "document/schema_version.hpp"
#include "support/load_profile_fixture.hpp"

namespace vantero::test {
namespace {

using Runner = RepeatableEntryList::DialogRunner;

// Answers every entry dialog with the entry changed by edit, after the
// dialog's own check; a refusal is kept and the dialog counts as cancelled.
struct ScriptedEntryDialog {
    // Left empty, the dialog accepts the entry exactly as it was offered. A test uses that to see
    // whether the defaults of a new entry pass the check.
    std::function<void(Json&)> edit;
    // Holds the message of the latest refusal. The runner does not reset it on a later success, so
    // a test that goes on after a refusal clears it by hand before the next opening.
    std::string refusal;
    int opened = 0;
    // The returned function keeps a pointer to this object, so the object must outlive the list or
    // form it is handed to. In return, edit is read at the time of opening: a test may install the
    // runner first and set or replace edit afterwards.
    Runner runner() {
        return [this](const std::vector<FieldSpec>&, const Json& initial, const QString&, const FieldsCheck& check)
                   -> std::optional<Json> {
            ++opened;
            Json values = initial;
            if (edit) edit(values);
            try {
                // The check sees the entry after edit has changed it, as it would see what a user
                // typed. An exception from it becomes an empty result, which is how the list
                // learns that nothing is to be stored. A runner called without a check accepts the
                // values.
                if (check) check(values);
            } catch (const std::exception& error) {
                refusal = error.what();
                return std::nullopt;
            }
            return values;
        };
    }
};

// Changes the project while the file dialog is open.
class ChangingFileDialogs final : public FileDialogs {
public:
    // Runs before the answer is returned, so its change falls between the editor opening the
    // dialog and the editor receiving the path.
    std::function<void()> whileOpen;
    QString answer;
    // Saving and folder picking answer as cancelled; the test with this class uses opening alone.
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override {
        if (whileOpen) whileOpen();
        return answer;
    }
    std::optional<QString> pickFolder(QWidget*, const QString&) override { return std::nullopt; }
};

// Builds a tariff file: the header line, then count lines with the same value. tariffText(96)
// gives "ct/kWh" and 96 lines "25,5". The header with its line break is 7 characters long, and the
// header case of the failure test cuts it off by that length, so the two must change together.
std::string tariffText(int count, const std::string& value = "25,5") {
    std::string text = "ct/kWh\n";
    for (int i = 0; i < count; ++i) text += value + "\n";
    return text;
}

// One year of hourly values of 0,5 kWh.
std::string loadProfileCsv() { return test::hourlyLoadProfileCsv(); }

// A default vehicle with an id made from n, so that a test can fill the list with entries that
// differ in their id: 0 gives "ev-0", 19 gives "ev-19".
Json newTimelineVehicleForTest(int n) {
    Json vehicle = defaultTimelineVehicle();
    vehicle["id"] = "ev-" + std::to_string(n);
    return vehicle;
}

// Replaces the file dialog for the whole test. The entry dialogs are not replaced here: a test
// that opens one must pass entries.runner() to the list or form itself, and the editors are locals
// of the test body, so they are gone before these members are.
class ConsumptionEditorsTest : public FormsFixture {
protected:
    ScriptedFileDialogs files;
    ScriptedEntryDialog entries;

    // The base is set up first and torn down last, so the scripted dialogs are in place just while
    // the workspace exists.
    void SetUp() override {
        FormsFixture::SetUp();
        setFileDialogs(&files);
    }
    void TearDown() override {
        // The registered pointer leads to a member of this fixture, so it is taken back before the
        // fixture object is destroyed.
        setFileDialogs(nullptr);
        FormsFixture::TearDown();
    }
    // Puts a file into the test's directory and makes it the path the scripted dialog answers
    // with. A second call with the same name replaces the content, which is how a test turns a
    // refused file into a good one.
    void writeFile(const std::string& name, const std::string& text) {
        const std::filesystem::path path = dir.path() / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before an import can read it. Binary mode keeps the line breaks as written on
        // every platform.
        std::ofstream(path, std::ios::binary) << text;
        files.answer = QString::fromStdString(path.string());
    }
    // The number the tests compare around an action: unchanged means nothing was written, one
    // higher means the whole change went in as a single write.
    std::int64_t revision() { return host->editRevision(); }
};

// ---- operating rules ----

TEST_F(ConsumptionEditorsTest, OperatingRulesShowDefaultsAndWriteOnTheFirstChange) {
    OperatingRulesEditor editor(*host);
    EXPECT_FALSE(editor.group()->isOpen());
    EXPECT_EQ(editor.group()->header()->text(), "Intervalltarife, Lastspitzen und Betriebsregeln");
    EXPECT_FALSE(editor.enabledSwitch()->isChecked());
    EXPECT_EQ(editor.importButton()->text(), "Bezugstarif importieren · 0 Werte");
    EXPECT_TRUE(editor.uniformPriceButton()->isHidden());
    // The values shown so far are defaults of the editor. Building it must not create the record,
    // or opening a project would already change it.
    EXPECT_TRUE(value("consumption.management").is_null());

    editor.enabledSwitch()->click();
    EXPECT_EQ(value("consumption.management.enabled"), Json(true));
    // Writing the record also lifts the project's schema version to at least 18.
    EXPECT_GE(readNumber(value("schemaVersion")), 18.0);
    editor.confirmedBox()->click();
    EXPECT_EQ(value("consumption.management.confirmed"), Json(true));
    // A change to a rule after the confirmation takes the confirmation back. The text "1,5" is
    // read with the decimal comma and stored as the number 1.5.
    auto* reserve = qobject_cast<GermanNumberField*>(editor.mainFields()->control("reserveKwh"));
    retype(reserve->lineEdit(), "1,5");
    EXPECT_TRUE(jsonEquals(value("consumption.management.reserveKwh"), Json(1.5)));
    EXPECT_EQ(value("consumption.management.confirmed"), Json(false));
}

TEST_F(ConsumptionEditorsTest, ClearedReserveIsRefusedAtTheFieldAndNothingIsWritten) {
    OperatingRulesEditor editor(*host);
    // This creates the record, so the cases below compare against stored values of an existing
    // record.
    editor.enabledSwitch()->click();
    // The refusal names the field by its label, not by the record's key.
    struct Case {
        // Both the name of the control in the form and the last part of the path below
        // consumption.management.
        const char* key;
        const char* text;
        const char* refusal;
    };
    // The two ways a number can fail here: no text at all, which must not be stored as zero, and a
    // number below the lower bound of 0.
    const Case cases[] = {
        {"reserveKwh", "", "Speicherreserve für Spitzen kWh: gültige Zahl von 0 bis 10.000 erforderlich."},
        {"peakTargetKw", "-5", "Ziel Netzbezug: gültige Zahl von 0 bis 1.000.000 erforderlich."},
    };
    for (const Case& c : cases) {
        const std::int64_t before = revision();
        const Json stored = value(std::string("consumption.management.") + c.key);
        auto* field = qobject_cast<GermanNumberField*>(editor.mainFields()->control(c.key));
        // Stops the test with the key in its message if the control is absent or of another type,
        // instead of using a null pointer two lines on.
        ASSERT_NE(field, nullptr) << c.key;
        retype(field->lineEdit(), QString::fromUtf8(c.text));
        EXPECT_EQ(revision(), before) << c.key;
        EXPECT_TRUE(jsonEquals(value(std::string("consumption.management.") + c.key), stored)) << c.key;
        EXPECT_EQ(field->shownError().toStdString(), c.refusal);
    }
}

TEST_F(ConsumptionEditorsTest, TariffImportStoresPricesAndTheUniformPriceButtonClearsThem) {
    OperatingRulesEditor editor(*host);
    // Confirmed before the import, so that the import can be seen to take the confirmation back
    // like an edit by hand.
    editor.confirmedBox()->click();
    writeFile("tarif.csv", tariffText(96));
    editor.importButton()->click();
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(value("consumption.management.pricesCt").size(), 96u);
    // The file holds "25,5"; the stored price is the number 25.5.
    EXPECT_TRUE(jsonEquals(value("consumption.management.pricesCt")[0], Json(25.5)));
    EXPECT_EQ(value("consumption.management.confirmed"), Json(false));
    EXPECT_EQ(editor.importButton()->text(), "Bezugstarif importieren · 96 Werte");
    EXPECT_FALSE(editor.uniformPriceButton()->isHidden());
    // Going back to the uniform price drops the imported prices, and the button hides again
    // because there is nothing left for it to clear.
    editor.uniformPriceButton()->click();
    EXPECT_TRUE(value("consumption.management.pricesCt").empty());
    EXPECT_TRUE(editor.uniformPriceButton()->isHidden());
}

TEST_F(ConsumptionEditorsTest, TariffImportFailuresGoToTheSnackBarAndWriteNothing) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Each case breaks one thing. The first has 25 values. The second swaps the header for
    // "CT/KWH" by cutting the first 7 characters off a tariff of 24 values, which shows that the
    // header is compared with its case. The third keeps header and count but holds 1000,5 as its
    // value.
    const Case cases[] = {
        {"count", tariffText(25), kTariffCountMessage},
        {"header", "CT/KWH\n" + tariffText(24).substr(7), kTariffHeaderMessage},
        {"value", tariffText(24, "1000,5"), kTariffValueMessage},
    };
    OperatingRulesEditor editor(*host);
    for (const Case& c : cases) {
        // Emptied in each round, so that the count of one below belongs to this case.
        errors.clear();
        writeFile("tarif.csv", c.text);
        const std::int64_t before = revision();
        editor.importButton()->click();
        EXPECT_EQ(revision(), before) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(errors[0].toStdString(), c.message) << c.name;
    }
    errors.clear();
    // No answer means the user closed the file dialog. That is not a failure: neither a message
    // nor a write may follow.
    files.answer.reset();
    editor.importButton()->click();
    EXPECT_TRUE(errors.empty());
    // After three refused files and one cancelled dialog the record still does not exist, so not
    // even one with default values was created on the way.
    EXPECT_TRUE(value("consumption.management").is_null());
}

TEST_F(ConsumptionEditorsTest, TariffImportRefusesAProjectChangedWhileTheDialogWasOpen) {
    OperatingRulesEditor editor(*host);
    ChangingFileDialogs changing;
    const std::filesystem::path path = dir.path() / "tarif.csv";
    // The file itself is a good tariff of 24 values, so the refusal below can come from the
    // changed project alone.
    std::ofstream(path, std::ios::binary) << tariffText(24);
    changing.answer = QString::fromStdString(path.string());
    // The changed field has nothing to do with the tariff. An edit elsewhere in the project is
    // enough to make the import refuse.
    changing.whileOpen = [this] { controller->setProjectField("consumption.annualKwh", 4321); };
    setFileDialogs(&changing);
    editor.importButton()->click();
    // Put back before the local dialog object goes out of scope, so that the registered pointer
    // does not outlive it. TearDown comes too late for that.
    setFileDialogs(&files);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].toStdString(), kImportChangedMessage);
    EXPECT_TRUE(value("consumption.management").is_null());
}

TEST_F(ConsumptionEditorsTest, FlexibleLoadsGoThroughTheCheckedDialog) {
    OperatingRulesEditor editor(*host);
    editor.flexLoads()->setDialogRunner(entries.runner());
    // A new load without power is what the save would refuse.
    editor.flexLoads()->addButton()->click();
    EXPECT_EQ(entries.refusal, "Verfügbare Leistung kW: gültige Zahl von 0,01 bis 10.000 erforderlich.");
    EXPECT_TRUE(value("consumption.management").is_null());
    // Fills in what the refused entry lacked. The runner installed above picks this up, as it
    // reads edit at each opening.
    entries.edit = [](Json& load) {
        load["powerKw"] = 2.0;
        load["energyKwh"] = 4.0;
        load["start"] = 10;
        load["end"] = 16;
    };
    entries.refusal.clear();
    editor.flexLoads()->addButton()->click();
    ASSERT_TRUE(entries.refusal.empty()) << entries.refusal;
    ASSERT_EQ(value("consumption.management.flexLoads").size(), 1u);
    Json loads = Json::array();
    // Copies the accepted entry twelve times instead of going through the dialog twelve times.
    // Twelve is the number at which the add button must be off.
    for (int i = 0; i < 12; ++i) loads.push_back(value("consumption.management.flexLoads")[0]);
    controller->setProjectField("consumption.management.flexLoads", loads);
    // The list was written past the editor, so the editor has to read the project again before its
    // button can follow.
    editor.refresh();
    EXPECT_FALSE(editor.flexLoads()->addButton()->isEnabled());
}

TEST_F(ConsumptionEditorsTest, GridChargingFieldsFollowTheSwitchAndKeepTheirValues) {
    OperatingRulesEditor editor(*host);
    // The visibility asked for below is relative to the editor, so the window need not be shown.
    // The group is opened first, so that what is hidden afterwards is hidden by the switch and not
    // by the closed group.
    editor.group()->setOpen(true);
    EXPECT_FALSE(editor.gridFields()->isVisibleTo(&editor));
    editor.gridSwitch()->click();
    EXPECT_TRUE(editor.gridFields()->isVisibleTo(&editor));
    auto* fraction = qobject_cast<GermanNumberField*>(editor.gridFields()->control("gridTargetFraction"));
    retype(fraction->lineEdit(), "0,7");
    EXPECT_TRUE(jsonEquals(value("consumption.management.gridTargetFraction"), Json(0.7)));
    // Switching off hides the fields but leaves the stored 0.7 alone, so the value is there again
    // when the switch is turned back on.
    editor.gridSwitch()->click();
    EXPECT_FALSE(editor.gridFields()->isVisibleTo(&editor));
    EXPECT_TRUE(jsonEquals(value("consumption.management.gridTargetFraction"), Json(0.7)));
}

// ---- timeline ----

TEST_F(ConsumptionEditorsTest, TimelineWithoutRecordShowsDefaultsAndWritesNothing) {
    TimelineEditor editor(*host);
    EXPECT_FALSE(editor.group()->isOpen());
    EXPECT_FALSE(editor.enabledSwitch()->isChecked());
    EXPECT_FALSE(editor.thermalSwitch()->isChecked());
    EXPECT_EQ(editor.vehicles()->rowCount(), 0);
    EXPECT_FALSE(editor.thermalFields()->isVisibleTo(&editor));
    EXPECT_TRUE(editor.unusedModelsNote()->isHidden());
    // Showing the defaults must not create a record, as with the operating rules.
    EXPECT_TRUE(value("consumption.timeline").is_null());
}

// A vehicle added while the timeline is not used leaves the flat EV
// profile on: the car stays in the calculation. Using the timeline then
// moves the car to its model, says so, and "Rückgängig" puts it back.
TEST_F(ConsumptionEditorsTest, NewVehicleKeepsTheFlatProfileUntilTheTimelineHoldsTheCar) {
    // Sets up the flat profile with its mileage and turns it on, so that the project already
    // counts a car before the timeline gets one.
    controller->setProjectField("consumption.ev.kmPerYear", 12000);
    controller->setProjectField("consumption.ev.enabled", true);
    TimelineEditor editor(*host);
    editor.show();
    editor.vehicles()->setDialogRunner(entries.runner());
    Json shown;
    // Keeps the entry as the dialog was offered it, then changes the arrival. This way the
    // defaults and the stored result can both be checked from one opening. The arrival is given as
    // the text "95" and must be stored as the integer 95.
    entries.edit = [&shown](Json& vehicle) {
        shown = vehicle;
        vehicle["arrival"] = "95";
    };
    const std::int64_t before = revision();
    editor.vehicles()->addButton()->click();
    ASSERT_TRUE(entries.refusal.empty()) << entries.refusal;
    EXPECT_EQ(shown["arrival"], Json(72));
    EXPECT_EQ(shown["departure"], Json(28));
    EXPECT_EQ(shown["mode"], Json("pv"));
    // Times are counted in quarter hours from midnight: 72 times 15 minutes is 1080 minutes, so
    // 18:00, and 28 times 15 is 420 minutes, so 07:00. The indices 6 and 7 are the places of
    // arrival and departure in the list of specs, so a field inserted before them shifts these
    // lines.
    EXPECT_EQ(fieldValueSummary(vehicleFieldSpecs()[6], Json(72)), "18:00");
    EXPECT_EQ(fieldValueSummary(vehicleFieldSpecs()[7], Json(28)), "07:00");
    // The new record, its first vehicle and the raised schema version reach the project in one
    // write.
    EXPECT_EQ(revision(), before + 1);
    EXPECT_EQ(value("consumption.timeline.vehicles")[0]["arrival"], Json(95));
    EXPECT_EQ(value("consumption.timeline.enabled"), Json(false));
    EXPECT_EQ(value("consumption.ev.enabled"), Json(true));
    EXPECT_GE(readNumber(value("schemaVersion")), 24.0);
    // Nothing was switched off on the user's behalf yet, so there is nothing to announce.
    EXPECT_EQ(currentSnackBar(&editor), nullptr);
    // Not calculated until the timeline is used: said under the models.
    editor.refresh();  // as the page does after every change
    EXPECT_FALSE(editor.unusedModelsNote()->isHidden());

    // The whole project is kept as text, so the undo below is measured against everything and not
    // just the two switches.
    const std::string flat = canonicalJson(controller->project());
    editor.enabledSwitch()->click();
    EXPECT_EQ(value("consumption.timeline.enabled"), Json(true));
    EXPECT_EQ(value("consumption.ev.enabled"), Json(false));
    editor.refresh();
    EXPECT_TRUE(editor.unusedModelsNote()->isHidden());
    QFrame* bar = currentSnackBar(&editor);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text().toStdString(),
              "„E-Auto berücksichtigen“ ausgeschaltet: die Fahrzeuge der Viertelstundenplanung ersetzen das "
              "pauschale Ladeprofil.");
    auto* undo = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(undo, nullptr);
    undo->click();
    // The click on the timeline switch changed two things, the timeline and the flat profile. One
    // undo must take back both.
    EXPECT_EQ(canonicalJson(controller->project()), flat);
    editor.refresh();  // as the page does after every change
    EXPECT_FALSE(editor.enabledSwitch()->isChecked());

    // Removing the car with the timeline in use does not bring the flat profile back.
    editor.enabledSwitch()->click();
    // The undo went back to the state with the vehicle already added, so the vehicle is still the
    // first row and can be deleted here.
    editor.vehicles()->deleteButton(0)->click();
    EXPECT_TRUE(value("consumption.timeline.vehicles").empty());
    EXPECT_EQ(value("consumption.ev.enabled"), Json(false));
}

// With the timeline in use holding the car, ticking "E-Auto berücksichtigen"
// would count it twice: the tick is refused at the switch, which stays off,
// and the typed mileage stays stored. Off the timeline the tick is taken.
TEST_F(ConsumptionEditorsTest, FlatCarSwitchIsRefusedWhileTheTimelineHoldsTheCar) {
    controller->setProjectField("consumption.ev.kmPerYear", 12000);
    TimelineEditor editor(*host);
    editor.show();
    // No edit is set, so the vehicle is accepted with its default values; the test needs a vehicle
    // in the list and does not care which.
    editor.vehicles()->setDialogRunner(entries.runner());
    editor.vehicles()->addButton()->click();
    editor.enabledSwitch()->click();
    ASSERT_EQ(value("consumption.timeline.enabled"), Json(true));

    // Builds the switch from the project's own field definition, on the same host as the timeline
    // editor. Both work on one project, so a state written by one decides what the other accepts.
    const auto definitions = readFormFieldDefinitions(controller->fieldDefinitions());
    const auto definition = findFormFieldDefinition(definitions, "consumption.ev.enabled");
    ASSERT_TRUE(definition.has_value());
    DefinitionField field(*host, *definition);
    field.show();
    const std::string before = canonicalJson(controller->project());
    field.switchBox()->click();
    // The click has already moved the box, so the refusal must also move it back; otherwise the
    // screen would show a setting that is not stored.
    EXPECT_FALSE(field.switchBox()->isChecked());
    EXPECT_EQ(field.refusal(),
              "Die Fahrzeuge der Viertelstundenplanung zählen das E-Auto bereits. Für das pauschale Ladeprofil "
              "„Durchgängige Viertelstundenbilanz verwenden“ ausschalten.");
    EXPECT_EQ(canonicalJson(controller->project()), before);

    editor.refresh();
    editor.enabledSwitch()->click();
    ASSERT_EQ(value("consumption.timeline.enabled"), Json(false));
    // Leaving the timeline brings the flat profile back with its mileage.
    EXPECT_EQ(value("consumption.ev.enabled"), Json(true));
    // The flat profile was turned on by the timeline editor and not by this field. It shows the
    // new state, and drops its old refusal, when it reads the project again.
    field.refresh();
    EXPECT_TRUE(field.switchBox()->isChecked());
    EXPECT_TRUE(field.refusal().empty());
    EXPECT_EQ(value("consumption.ev.kmPerYear"), Json(12000));
}

TEST_F(ConsumptionEditorsTest, NormaliseVehicleTimesReadsOptionTexts) {
    struct Case {
        const char* name;
        Json in;
        Json out;
    };
    // A time may arrive as the text of an option, as an integer or as a real without a fraction,
    // and becomes an integer in these cases. Text that is no number passes through unchanged.
    const Case cases[] = {
        {"option text", Json("72"), Json(72)},
        {"stored integer", Json(72), Json(72)},
        {"whole real", Json(72.0), Json(72)},
        {"last quarter", Json("95"), Json(95)},
        {"not a number", Json("x"), Json("x")},
    };
    for (const Case& c : cases) {
        Json vehicle = Json::object();
        vehicle["arrival"] = c.in;
        const Json out = normaliseVehicleTimes(vehicle);
        EXPECT_TRUE(jsonEquals(out["arrival"], c.out)) << c.name;
        // The type is checked apart from the value, because 72.0 must come back as the integer 72,
        // while "x" must stay text.
        EXPECT_EQ(out["arrival"].is_number_integer(), c.out.is_number_integer()) << c.name;
    }
}

TEST_F(ConsumptionEditorsTest, TimelineListsStopAtTheirLimits) {
    // The lists are filled in the record directly. Adding 20 vehicles and 100 points through the
    // dialogs would test the dialogs again and not the limits.
    Json record = timelineWorkingRecord(controller->project());
    for (int i = 0; i < 20; ++i) {
        Json vehicle = newTimelineVehicleForTest(i);
        record["vehicles"].push_back(vehicle);
    }
    record["thermal"]["enabled"] = true;
    for (int i = 0; i < 100; ++i) {
        // Remainder and quotient of i give a different pair for each point: i = 37 gives air -13
        // and water 33. The air values run from -20 to -11 and the water values from 30 to 39.
        record["thermal"]["cop"].push_back(
            Json{{"airC", -20 + i % 10}, {"waterC", 30 + i / 10}, {"cop", 3.0}, {"thermalKw", 8.0}});
    }
    // Committed before the editor is built, so the editor starts with full lists and needs no
    // refresh.
    commitTimeline(*host, record);
    TimelineEditor editor(*host);
    EXPECT_EQ(editor.vehicles()->rowCount(), 20);
    EXPECT_FALSE(editor.vehicles()->addButton()->isEnabled());
    EXPECT_EQ(editor.copPoints()->rowCount(), 100);
    EXPECT_FALSE(editor.copPoints()->addButton()->isEnabled());
    // With the thermal model of the timeline in use, the committed project must hold the heat pump
    // outside the timeline as off.
    EXPECT_EQ(value("consumption.heatPump.enabled"), Json(false));
}

TEST_F(ConsumptionEditorsTest, ConfirmationHoldsUntilTheNextEditAndNullMapPointsAreRefused) {
    TimelineEditor editor(*host);
    editor.confirmedBox()->click();
    EXPECT_EQ(value("consumption.timeline.confirmed"), Json(true));
    auto* source = qobject_cast<GermanNumberField*>(editor.sourceField()->control("source"));
    // A single typed character is stored at once and is enough to take the confirmation back.
    typeText(source->lineEdit(), "A");
    EXPECT_EQ(value("consumption.timeline.source"), Json("A"));
    EXPECT_EQ(value("consumption.timeline.confirmed"), Json(false));

    editor.group()->setOpen(true);
    editor.thermalSwitch()->click();
    EXPECT_TRUE(editor.thermalFields()->isVisibleTo(&editor));
    editor.copPoints()->setDialogRunner(entries.runner());
    // No edit is set, so the new point is judged just as it is offered, with its values still
    // open. The check must refuse it, and the stored map stays empty.
    editor.copPoints()->addButton()->click();
    EXPECT_FALSE(entries.refusal.empty());
    EXPECT_TRUE(value("consumption.timeline.thermal.cop").empty());
}

TEST_F(ConsumptionEditorsTest, SharedSupplyHidesGlobalModelsAndOffersToRemoveThem) {
    Json record = timelineWorkingRecord(controller->project());
    record["vehicles"].push_back(newTimelineVehicleForTest(1));
    // The vehicle is stored before the shared supply section exists, which gives a project holding
    // both.
    commitTimeline(*host, record);
    Json ggv = defaultGgvSection(controller->project());
    controller->setProjectField("ggv", ggv);
    TimelineEditor editor(*host);
    EXPECT_FALSE(editor.ggvWarning()->isHidden());
    EXPECT_FALSE(editor.ggvText()->isHidden());
    // The vehicle is hidden here but still stored, which is why the warning has to be shown along
    // with a button to remove it.
    EXPECT_FALSE(editor.vehicles()->isVisibleTo(&editor));
    editor.removeGlobalButton()->click();
    EXPECT_TRUE(value("consumption.timeline.vehicles").empty());
    EXPECT_EQ(value("consumption.timeline.thermal.enabled"), Json(false));
    // The warning disappears with the button's own write; the test does not call refresh in
    // between.
    EXPECT_TRUE(editor.ggvWarning()->isHidden());
}

// ---- shared building supply form ----

class GgvFormTest : public ConsumptionEditorsTest {
protected:
    // Builds a form for the open project with the scripted dialog already installed. The test owns
    // the form and destroys it before the fixture, so the runner's pointer to entries holds for
    // the form's lifetime.
    std::unique_ptr<GgvForm> form() {
        auto created = std::make_unique<GgvForm>(*host, QString::fromStdString("ggv:" + host->projectId()));
        created->setDialogRunner(entries.runner());
        return created;
    }
    // Also a section the save refuses, as a stored project may hold one.
    void storeGgv(const std::function<void(Json&)>& edit) {
        // Starts from the default section at each call, so a second call replaces the whole
        // section and does not build on the first.
        Json ggv = defaultGgvSection(controller->project());
        edit(ggv);
        // The section goes into the project directly, past the check that setProjectField makes,
        // and the change is then reported by hand.
        controller->project()["ggv"] = std::move(ggv);
        controller->markProjectChanged();
    }
    // Reads the id from the stored section, so the units must have been built first; a missing
    // unit would give no string here and the call would throw.
    std::string unitId(int index) { return value("ggv.units")[static_cast<std::size_t>(index)]["id"].get<std::string>(); }
};

TEST_F(GgvFormTest, SwitchingOnCreatesTheDefaultSectionInOneWrite) {
    auto ggv = form();
    EXPECT_FALSE(ggv->enabledSwitch()->isChecked());
    EXPECT_TRUE(value("ggv").is_null());
    const std::int64_t before = revision();
    ggv->enabledSwitch()->click();
    EXPECT_EQ(revision(), before + 1);
    // The form must store exactly the default section for this project, with no value of its own
    // added.
    EXPECT_EQ(canonicalJson(value("ggv")), canonicalJson(defaultGgvSection(controller->project())));
}

TEST_F(GgvFormTest, TickOnAMeasuredTotalProfileIsRefusedWithTheWayOutAndNothingIsStored) {
    Json& project = controller->project();
    // Sets up the conflicting state directly: a measured profile for the whole building that is
    // also the one in use.
    project["consumption"]["measured"] = parseLoadProfileCsv(loadProfileCsv());
    project["consumption"]["profile"] = "measured";
    raiseSchemaVersion(project);
    // Saved now, so that the store holds a valid project from before the refused tick.
    controller->saveProjectNow();
    const std::string before = canonicalJson(controller->project());
    // The local name hides the fixture's method of the same name, hence the explicit call through
    // this here and below.
    const std::int64_t revision = this->revision();
    auto ggv = form();
    ggv->enabledSwitch()->click();
    const std::string sentence =
        "Ein gemessener Gesamtlastgang enthält alle Verbraucher; zusätzliche Wärmepumpen-, E-Auto- und "
        "GGV-Profile deaktivieren. Oder unter „Lastprofil“ ein Standardprofil wählen.";
    EXPECT_EQ(ggv->refusal(QStringLiteral("ggv:enabled")).toStdString(), sentence);
    auto* shown = ggv->findChild<QLabel*>(QStringLiteral("ggvRefusal"));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isHidden());
    EXPECT_EQ(shownRefusal(shown).toStdString(), sentence);
    // The switch falls back to off, so it shows what is stored.
    EXPECT_FALSE(ggv->enabledSwitch()->isChecked());
    EXPECT_EQ(revision, this->revision());
    EXPECT_EQ(canonicalJson(controller->project()), before);
    // The store keeps the last valid project, and the autosave still works.
    controller->setProjectField("meta.customerName", "Familie Brandt");
    save();
    EXPECT_EQ(controller->status(), kStatusSaved);
    // Read from the store and not from memory: the customer name typed after the refusal has
    // arrived, and no trace of the refused section was saved with it.
    const Json stored = loadStoredProject(controller->store(), controller->projectId()).value();
    EXPECT_TRUE(jsonAt(stored, "ggv").is_null());
    EXPECT_EQ(stored["meta"]["customerName"], Json("Familie Brandt"));

    // The way out taken: the refusal goes with its cause and the tick is kept.
    controller->setProjectField("consumption.profile", "h0");
    // The cause was removed outside the form, so the form learns of it when it reads the project
    // again.
    ggv->refresh();
    EXPECT_TRUE(ggv->refusal(QStringLiteral("ggv:enabled")).isEmpty());
    EXPECT_TRUE(shown->isHidden());
    ggv->enabledSwitch()->click();
    EXPECT_EQ(value("ggv.enabled"), Json(true));
}

TEST_F(GgvFormTest, ModeSwitchBuildsUnitsOnceFromValidBuildingValues) {
    // One unit is below the lower bound of 2. The section is stored past the check so that the
    // mode switch is what meets the bad value.
    storeGgv([](Json& ggv) {
        ggv["unitCount"] = 1;
        ggv["dataQuality"] = "bill";
    });
    auto ggv = form();
    ggv->modeChip("units")->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].toStdString(), "Wohneinheiten: gültige Zahl von 2 bis 200 erforderlich.");
    EXPECT_EQ(value("ggv.inputMode"), Json("building"));

    // Replaces the section with valid numbers: 6 units of which 4 take part.
    storeGgv([](Json& ggv) {
        ggv["unitCount"] = 6;
        ggv["participantCount"] = 4;
        ggv["dataQuality"] = "bill";
    });
    ggv->refresh();
    ggv->modeChip("units")->click();
    ASSERT_EQ(value("ggv.units").size(), 6u);
    int participating = 0;
    for (const Json& unit : value("ggv.units")) participating += unit["participating"] == Json(true) ? 1 : 0;
    EXPECT_EQ(participating, 4);
    // The section held "bill" as its data quality. Once units are derived from the building values
    // it becomes "estimate".
    EXPECT_EQ(value("ggv.dataQuality"), Json("estimate"));
    EXPECT_EQ(ggv->unitCardCount(), 6);

    // Edited units survive going back and forth.
    auto* name = ggv->field(QString::fromStdString("ggv-name-" + unitId(0)));
    ASSERT_NE(name, nullptr);
    retype(name->lineEdit(), "Laden EG");
    ggv->modeChip("building")->click();
    ggv->modeChip("units")->click();
    EXPECT_EQ(value("ggv.units")[0]["name"], Json("Laden EG"));
    // Still the same six units: going back to the units mode must not build them anew from the
    // building values, which would lose the typed name.
    EXPECT_EQ(value("ggv.units").size(), 6u);
}

TEST_F(GgvFormTest, HugeStoredUnitCountGivesTheRangeMessageInsteadOfUnits) {
    storeGgv([](Json&) {});
    // Written straight into the editable project, as a count like this would not get past the
    // form.
    host->editableProject()["ggv"]["unitCount"] = 100000000;
    auto ggv = form();
    ggv->modeChip("units")->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].toStdString(), "Wohneinheiten: gültige Zahl von 2 bis 200 erforderlich.");
    // The range has to be checked before the first unit is created. A loop over the stored count
    // would otherwise build a hundred million entries before the message came.
    EXPECT_TRUE(value("ggv.units").empty());
}

TEST_F(GgvFormTest, WallboxShareIsShownInPercentAndRefusedTextWritesNothing) {
    // The smallest building the form accepts, with both units taking part.
    storeGgv([](Json& ggv) { ggv["unitCount"] = 2; ggv["participantCount"] = 2; });
    auto ggv = form();
    ggv->modeChip("units")->click();
    const std::string id = unitId(0);
    auto* wallbox = qobject_cast<QCheckBox*>(ggv->unitControl(id, "wallbox"));
    ASSERT_NE(wallbox, nullptr);
    wallbox->click();
    // Ticking the wallbox creates the vehicle values of the unit with a home share of 0.8. Storage
    // uses a fraction and the field shows percent, so 0.8 appears as 80 and a typed 65 is stored
    // as 0.65.
    EXPECT_TRUE(jsonEquals(value("ggv.units")[0]["ev"]["homeShare"], Json(0.8)));
    auto* share = ggv->field(QString::fromStdString("ggv-ev-" + id + "-homeShare"));
    EXPECT_EQ(share->text(), "80");
    retype(share->lineEdit(), "65");
    EXPECT_TRUE(jsonEquals(value("ggv.units")[0]["ev"]["homeShare"], Json(0.65)));
    // Refused in the unit it is typed in.
    retype(share->lineEdit(), "150");
    EXPECT_EQ(share->shownError().toStdString(), "Anteil Heimladung: gültige Zahl von 0 bis 100 erforderlich.");
    EXPECT_TRUE(jsonEquals(value("ggv.units")[0]["ev"]["homeShare"], Json(0.65)));
    // Puts a valid text back in place of the refused 150 before the next field is edited.
    retype(share->lineEdit(), "65");
    auto* km = ggv->field(QString::fromStdString("ggv-ev-" + id + "-kmPerYear"));
    retype(km->lineEdit(), "15000");
    EXPECT_TRUE(jsonEquals(value("ggv.units")[0]["ev"]["kmPerYear"], Json(15000)));
    // An emptied share is stored as 0 once Return is pressed. This differs from the storage
    // reserve of the operating rules, where an empty text is refused.
    clearText(share->lineEdit());
    pressReturn(share->lineEdit());
    EXPECT_TRUE(jsonEquals(value("ggv.units")[0]["ev"]["homeShare"], Json(0)));

    // "abc" is refused by the field itself; the stored demand stays.
    auto* kwh = ggv->field(QString::fromStdString("ggv-kwh-" + id));
    const Json before = value("ggv.units")[0]["annualKwh"];
    retype(kwh->lineEdit(), "abc");
    EXPECT_TRUE(jsonEquals(value("ggv.units")[0]["annualKwh"], before));
    EXPECT_FALSE(kwh->shownError().isEmpty());
}

// Units typed before the participants: the total is refused while more
// take part than it allows, and taken once the participants fit, so the
// figure shown is the one stored. One still out of bounds stays refused.
TEST_F(GgvFormTest, AValueRefusedByItsPairIsTakenOnceThePairFits) {
    storeGgv([](Json& ggv) { ggv["unitCount"] = 6; ggv["participantCount"] = 6; });
    auto ggv = form();
    auto* units = ggv->field(QStringLiteral("ggv:unitCount"));
    auto* participants = ggv->field(QStringLiteral("ggv:participantCount"));
    ASSERT_NE(units, nullptr);
    ASSERT_NE(participants, nullptr);
    // Three units cannot hold the six participants still stored, so the 3 is refused and 6 stays
    // in the project while the field keeps the typed text.
    retype(units->lineEdit(), "3");
    EXPECT_FALSE(units->shownError().isEmpty());
    EXPECT_TRUE(jsonEquals(value("ggv.unitCount"), Json(6)));
    // Three participants fit into the stored six units and are taken. The waiting 3 of the other
    // field is then tried again, and as 3 participants fit into 3 units it is stored too, without
    // being typed again.
    retype(participants->lineEdit(), "3");
    EXPECT_TRUE(jsonEquals(value("ggv.participantCount"), Json(3)));
    EXPECT_TRUE(jsonEquals(value("ggv.unitCount"), Json(3)));
    EXPECT_TRUE(units->shownError().isEmpty());
    EXPECT_EQ(units->text(), "3");

    // One unit fails twice: against the three participants and against the lower bound of 2. The
    // next edit removes the first reason and leaves the second.
    retype(units->lineEdit(), "1");
    EXPECT_FALSE(units->shownError().isEmpty());
    retype(participants->lineEdit(), "1");
    // Below the least the building mode takes: still refused, still 3.
    EXPECT_TRUE(jsonEquals(value("ggv.unitCount"), Json(3)));
    EXPECT_FALSE(units->shownError().isEmpty());
}

TEST_F(GgvFormTest, MeasuredProfileReplacesWallboxAndDisablesVehicle) {
    storeGgv([](Json& ggv) { ggv["unitCount"] = 2; ggv["participantCount"] = 2; });
    auto ggv = form();
    ggv->modeChip("units")->click();
    const std::string id = unitId(0);
    qobject_cast<QCheckBox*>(ggv->unitControl(id, "wallbox"))->click();
    // Makes sure the wallbox values exist, so that their absence after the import is the work of
    // the import.
    ASSERT_TRUE(value("ggv.units")[0].contains("ev"));

    // A blank source keeps the dialog open; cancelling changes nothing.
    entries.edit = [](Json& values) { values["source"] = "  "; };
    ggv->importUnitMeterProfile(id);
    // Two spaces count as no source. The check runs before a file is asked for, so no meter file
    // has been written at this point.
    EXPECT_EQ(entries.refusal, "Quelle angeben.");
    EXPECT_TRUE(value("ggv.units")[0].contains("ev"));

    entries.refusal.clear();
    entries.edit = [](Json& values) { values["source"] = "Zähler 4711"; };
    writeFile("zaehler.csv", loadProfileCsv());
    ggv->importUnitMeterProfile(id);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    const Json unit = value("ggv.units")[0];
    EXPECT_TRUE(unit["measured"].is_object());
    EXPECT_FALSE(unit.contains("ev"));
    // The file holds 0.5 kWh for each hour of a year: 8760 hours times 0.5 is 4380 kWh, which
    // becomes the annual demand of the unit.
    EXPECT_NEAR(readNumber(unit["annualKwh"]), 4380.0, 1e-6);
    EXPECT_FALSE(ggv->unitControl(id, "vehicle")->isEnabled());
    EXPECT_FALSE(ggv->unitControl(id, "wallbox")->isEnabled());
    // The line is put together from the length of the measuring interval, the typed source and the
    // year of the data.
    EXPECT_EQ(qobject_cast<QLabel*>(ggv->unitControl(id, "lines"))->text(),
              QStringLiteral("60-Minuten-Einzelmessung · Zähler 4711 · 2025"));
}

// The source typed before the meter file is chosen survives every refused
// file: the next try opens with it, and a taken file starts the next import
// of that meter afresh.
TEST_F(GgvFormTest, ARefusedMeterFileKeepsTheTypedSource) {
    storeGgv([](Json& ggv) { ggv["unitCount"] = 2; ggv["participantCount"] = 2; });
    auto ggv = form();
    ggv->modeChip("units")->click();
    const std::string id = unitId(0);
    // Collects the source the dialog was opened with, one entry per opening, before the script
    // changes it.
    std::vector<Json> offered;
    entries.edit = [&offered](Json& values) {
        offered.push_back(values["source"]);
        // Types a source at the first opening alone. What later openings show must therefore come
        // from the form's own memory.
        if (offered.size() == 1) values["source"] = "Zähler 4711 · Messstellenbetreiber";
    };
    // A readable file with no load profile in it, so the import fails after the source has been
    // accepted.
    writeFile("zaehler.csv", "Zeitstempel;kWh\nkein Lastgang\n");
    for (int attempt = 0; attempt < 3; ++attempt) {
        errors.clear();
        ggv->importUnitMeterProfile(id);
        EXPECT_FALSE(errors.empty()) << attempt;
        EXPECT_FALSE(value("ggv.units")[0].contains("measured")) << attempt;
    }
    writeFile("zaehler.csv", loadProfileCsv());
    ggv->importUnitMeterProfile(id);
    // Three refused attempts and the one with the good file. The first was offered an empty
    // source, the other three the typed one.
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_EQ(offered[0], Json(""));
    for (std::size_t i = 1; i < offered.size(); ++i) {
        EXPECT_EQ(offered[i], Json("Zähler 4711 · Messstellenbetreiber")) << i;
    }
    EXPECT_EQ(value("ggv.units")[0]["measured"]["source"], Json("Zähler 4711 · Messstellenbetreiber"));
    // Another meter has its own source.
    ggv->importUnitMeterProfile(unitId(1));
    EXPECT_EQ(offered.back(), Json(""));
    // The script types nothing here, so the empty source is refused and the dialog counts as
    // cancelled. What it was offered has been recorded by then, which is all this check needs.
    ggv->importUnitMeterProfile(id);
    EXPECT_EQ(offered.back(), Json(""));
}

// A meter profile that replaces a typed annual consumption says so, and
// "Rückgängig" brings the typed value back; a unit without a typed value
// takes the profile without a word.
TEST_F(GgvFormTest, AMeterProfileReplacingATypedConsumptionSaysSoAndUndoes) {
    storeGgv([](Json& ggv) { ggv["unitCount"] = 2; ggv["participantCount"] = 2; });
    auto ggv = form();
    ggv->show();
    ggv->modeChip("units")->click();
    const std::string id = unitId(0);
    // Typing a value by hand is what makes the later notice due; the number the unit got when it
    // was built would not call for one.
    retype(ggv->field(QString::fromStdString("ggv-kwh-" + id))->lineEdit(), "3200");
    ASSERT_TRUE(jsonEquals(value("ggv.units")[0]["annualKwh"], Json(3200)));
    // The section as it was with the typed value, to be compared with the result of the undo.
    const std::string typed = canonicalJson(value("ggv"));

    entries.edit = [](Json& values) { values["source"] = "Zähler 4711"; };
    writeFile("zaehler.csv", loadProfileCsv());
    ggv->importUnitMeterProfile(id);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    // The 8760 hourly values of 0.5 kWh add up to 4380 kWh, which takes the place of the typed
    // 3200.
    EXPECT_NEAR(readNumber(value("ggv.units")[0]["annualKwh"]), 4380.0, 1e-6);
    QFrame* bar = currentSnackBar(ggv.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text().toStdString(),
              "Basisbedarf von „Wohneinheit 1“ durch den Messlastgang ersetzt: 4.380 kWh statt der eingegebenen "
              "3.200 kWh.");
    auto* undo = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Rückgängig"));
    undo->click();
    EXPECT_EQ(canonicalJson(value("ggv")), typed);
    ggv->refresh();  // as the page does after every change
    EXPECT_EQ(ggv->field(QString::fromStdString("ggv-kwh-" + id))->text(), "3200");
    // The form took the restored section: its next edit does not bring the profile back.
    qobject_cast<QCheckBox*>(ggv->unitControl(id, "wallbox"))->click();
    // The wallbox click writes the form's copy of the section. A copy from before the undo would
    // have put the profile and the 4380 kWh back.
    EXPECT_FALSE(value("ggv.units")[0].contains("measured"));
    EXPECT_TRUE(jsonEquals(value("ggv.units")[0]["annualKwh"], Json(3200)));

    // The second unit's value was never typed over by hand: no notice.
    delete currentSnackBar(ggv.get());
    const std::string second = unitId(1);
    // Empties the demand first, so that the import has no typed value to replace.
    retype(ggv->field(QString::fromStdString("ggv-kwh-" + second))->lineEdit(), "");
    ggv->importUnitMeterProfile(second);
    EXPECT_TRUE(value("ggv.units")[1]["measured"].is_object());
    // The first notice was deleted above, so a bar found here could only be a new one.
    EXPECT_EQ(currentSnackBar(ggv.get()), nullptr);
}

TEST_F(GgvFormTest, SavingAVehicleRemovesTheWallbox) {
    storeGgv([](Json& ggv) { ggv["unitCount"] = 2; ggv["participantCount"] = 2; });
    auto ggv = form();
    ggv->modeChip("units")->click();
    const std::string id = unitId(1);
    qobject_cast<QCheckBox*>(ggv->unitControl(id, "wallbox"))->click();
    // The departure is given as text, the way an option supplies it, and is stored as the integer
    // 30, which is 07:30 in quarter hours.
    entries.edit = [](Json& vehicle) { vehicle["departure"] = "30"; };
    ggv->editUnitVehicle(id);
    ASSERT_TRUE(entries.refusal.empty()) << entries.refusal;
    const Json unit = value("ggv.units")[1];
    // The vehicle takes its id from its unit, with "ggv-" in front.
    EXPECT_EQ(unit["vehicle"]["id"], Json("ggv-" + id));
    EXPECT_EQ(unit["vehicle"]["departure"], Json(30));
    EXPECT_FALSE(unit.contains("ev"));
    qobject_cast<QPushButton*>(ggv->unitControl(id, "removeVehicle"))->click();
    EXPECT_FALSE(value("ggv.units")[1].contains("vehicle"));
    // Removing the vehicle does not bring back the wallbox values that were dropped when it was
    // saved.
    EXPECT_FALSE(value("ggv.units")[1].contains("ev"));
}

TEST_F(GgvFormTest, ChangeElsewhereIsTakenAfreshAndTypedTextStaysWithItsUnit) {
    storeGgv([](Json& ggv) { ggv["unitCount"] = 3; ggv["participantCount"] = 3; });
    auto ggv = form();
    ggv->modeChip("units")->click();
    // The plan page changes the section while the form is shown.
    Json changed = value("ggv");
    changed["setupCost"] = 500;
    controller->setProjectField("ggv", changed);
    ggv->refresh();
    // The tick writes the form's copy of the section. If the form had kept its copy from before
    // the change, this write would put the old setup cost back in place of 500.
    qobject_cast<QCheckBox*>(ggv->check("meters"))->click();
    EXPECT_TRUE(jsonEquals(value("ggv.setupCost"), Json(500)));
    EXPECT_EQ(value("ggv.checks.meters"), Json(true));

    const std::string last = unitId(2);
    // The pointer is kept for the comparison below. Removing the first unit must leave the last
    // unit's field in place; a field built anew would lose the text and the cursor of whoever is
    // typing.
    auto* kwh = ggv->field(QString::fromStdString("ggv-kwh-" + last));
    typeText(kwh->lineEdit(), "12");
    qobject_cast<QToolButton*>(ggv->unitControl(unitId(0), "remove"))->click();
    EXPECT_EQ(ggv->unitCardCount(), 2);
    EXPECT_EQ(ggv->field(QString::fromStdString("ggv-kwh-" + last)), kwh);
    // The text is typed without clearing the field, so only its end is known here.
    EXPECT_TRUE(kwh->text().endsWith("12"));
}

TEST_F(GgvFormTest, UnitValuesAreWrittenAloneAndARefusalWritesNothing) {
    storeGgv([](Json& ggv) { ggv["unitCount"] = 2; ggv["participantCount"] = 2; });
    auto ggv = form();
    ggv->modeChip("units")->click();
    const QString nameId = QString::fromStdString("ggv-name-" + unitId(1));
    auto* name = ggv->field(nameId);
    ASSERT_NE(name, nullptr);

    // A unit broken elsewhere: the copy taken afresh is checked whole, so
    // an edit of another unit is refused with that unit's rule.
    Json broken = value("ggv");
    broken["units"][0]["weight"] = -1;
    // Stored past the check, since a weight of -1 would not be accepted on the normal way.
    controller->project()["ggv"] = broken;
    controller->markProjectChanged();
    ggv->refresh();
    std::string stored = writeJson(controller->project());
    retype(name->lineEdit(), "OG");
    EXPECT_EQ(writeJson(controller->project()), stored);
    // The message names the broken weight of the first unit but is filed under the name field of
    // the second, because that is where the edit was made.
    EXPECT_EQ(ggv->refusal(nameId).toStdString(), "Aufteilungsgewicht: gültige Zahl von 0 bis 100.000 erforderlich.");
    // The working copy must drop the refused name as well. Left in the copy, it would reach the
    // project with the next accepted edit.
    EXPECT_EQ(writeJson(ggv->workingCopy()), writeJson(value("ggv")));

    Json mended = value("ggv");
    mended["units"][0]["weight"] = 1;
    controller->setProjectField("ggv", mended);
    ggv->refresh();
    EXPECT_TRUE(ggv->refusal(nameId).isEmpty());
    // The expected project is a copy with one name changed. Comparing whole projects shows that
    // the edit wrote this value and touched nothing else, neither in the section nor outside it.
    Json expected = controller->project();
    expected["ggv"]["units"][1]["name"] = "OG";
    retype(name->lineEdit(), "OG");
    EXPECT_EQ(writeJson(controller->project()), writeJson(expected));
    EXPECT_EQ(writeJson(ggv->workingCopy()), writeJson(value("ggv")));

    // Refused at the edited unit: stored and working copy stay as they were.
    retype(name->lineEdit(), QString(120, QChar('n')));
    stored = writeJson(controller->project());
    // The 120 characters typed before are just within the limit and were taken. One more makes 121
    // and is refused.
    typeText(name->lineEdit(), "n");
    EXPECT_EQ(writeJson(controller->project()), stored);
    EXPECT_EQ(ggv->refusal(nameId).toStdString(), "Einheit: Text mit höchstens 120 Zeichen erforderlich.");
    EXPECT_EQ(writeJson(ggv->workingCopy()), writeJson(value("ggv")));

    // After the form's own value writes a change elsewhere is still taken.
    Json changed = value("ggv");
    changed["setupCost"] = 700;
    controller->setProjectField("ggv", changed);
    ggv->refresh();
    EXPECT_TRUE(jsonEquals(jsonAt(ggv->workingCopy(), "setupCost"), Json(700)));
    EXPECT_TRUE(ggv->refusal(nameId).isEmpty());
    // An edit of another field writes after the outside change, and the setup cost of 700 must
    // survive it.
    retype(ggv->field(QStringLiteral("ggv:localPriceCt"))->lineEdit(), "28");
    EXPECT_TRUE(jsonEquals(value("ggv.setupCost"), Json(700)));
    EXPECT_TRUE(jsonEquals(value("ggv.localPriceCt"), Json(28)));
}

// ---- summary ----

Json summaryResult(bool building) {
    // A hand-made calculation result with the values the card is tested on. The figures fit
    // together: two rows of 5000 kWh make the demand of 10000, of which 4000 are allocated, and
    // the savings of 100 and 50.5 add up to 150.5.
    Json ggv = Json::object();
    ggv["units"] = 2;
    ggv["participants"] = 2;
    ggv["inputMode"] = building ? "building" : "units";
    ggv["dataQuality"] = "estimate";
    ggv["allocation"] = "dynamic";
    // The fraction is there to be rounded away: the card shows 12.000 kWh.
    ggv["annualBuildingKwh"] = 12000.4;
    ggv["allocated"] = 4000;
    ggv["feed"] = 3000;
    ggv["participantDemand"] = 10000;
    ggv["localPriceCt"] = 25;
    ggv["rows"] = Json::array({Json{{"name", "EG"}, {"annualKwh", 5000}, {"allocated", 2000}, {"grid", 3000},
                                    {"savings", 100}},
                               Json{{"name", "OG"}, {"annualKwh", 5000}, {"allocated", 2000}, {"grid", 3000},
                                    {"savings", 50.5}}});
    // Values chosen to need rounding: 1234.4 is shown as 1.234 € and 9.46 years as 9,5 years.
    ggv["financial"] = Json{{"npvProject", 1234.4},
                            {"paybackYearProject", 9.46},
                            {"investTotal", 20000},
                            {"rows", Json::array({Json{{"savings", 800}, {"feedRevenue", 200}}})}};
    ggv["openChecks"] = Json::array({"Viertelstündliche Messung und Messkonzept abgestimmt"});
    ggv["notes"] = Json::array({"Zeitauflösung Stunden", "Hinweis zwei"});
    Json result = Json::object();
    result["ggv"] = ggv;
    result["project"] = Json{{"economics", Json{{"priceBasis", "net"}}}};
    return result;
}

TEST_F(ConsumptionEditorsTest, SummaryShowsFiguresPaybackAndSavings) {
    Json result = summaryResult(false);
    // One row without a figure and one with more decimals than the card shows: null becomes
    // "offen", and 123.456 becomes 123,46.
    result["ggv"]["rows"][0]["savings"] = nullptr;
    result["ggv"]["rows"][1]["savings"] = 123.456;
    GgvSummaryCard card(result);
    const QStringList texts = card.texts();
    // Matches a complete text of the card, not a part of one, so wording and separators must agree
    // exactly.
    const auto has = [&texts](const QString& text) { return texts.contains(text); };
    EXPECT_TRUE(has("2 Einheiten · 2 Teilnehmer · Einzelverbräuche · Verbräuche geschätzt"));
    EXPECT_TRUE(has("12.000 kWh/Jahr"));
    EXPECT_TRUE(has("Kapitalwert des Projekts: 1.234 € · Amortisation: 9,5 Jahre"));
    EXPECT_TRUE(has("Erstes Jahr: 800 € Gebäudestromerlös + 200 € Einspeiseerlös"));
    EXPECT_TRUE(has("Investition gesamt: 20.000 € · Projektpreise netto"));
    EXPECT_TRUE(has("EG | 5.000 | 2.000 | 3.000 | offen"));
    EXPECT_TRUE(has("OG | 5.000 | 2.000 | 3.000 | 123,46"));
    EXPECT_TRUE(has("Hinweis zwei"));
    // The first note stands in the model hint, not again among the assumptions.
    EXPECT_EQ(texts.count("Zeitauflösung Stunden"), 1);
    EXPECT_TRUE(has("Viertelstündliche Messung und Messkonzept abgestimmt"));
    EXPECT_TRUE(has(QStringLiteral("Rechtsgrundlage: ") + QString::fromUtf8(kGgvLegalBasisUrl)));

    // A project that does not pay back has no year. The card must then say so in words and keep
    // the rest of the line.
    result["ggv"]["financial"]["paybackYearProject"] = nullptr;
    GgvSummaryCard open(result);
    EXPECT_TRUE(open.texts().contains("Kapitalwert des Projekts: 1.234 € · Amortisation: nicht im Zeitraum"));
}

TEST_F(ConsumptionEditorsTest, SummaryInBuildingModeAddsSavingsOrLeavesTheTariffOpen) {
    Json result = summaryResult(true);
    GgvSummaryCard priced(result);
    // The building mode has no units of its own to list, so the savings of the two rows are added:
    // 100 and 50.5 give 150,50 €.
    EXPECT_TRUE(priced.texts().contains("Ersparnis: 150,50 €/Jahr"));
    // The remaining demand is the participants' 10000 kWh less the 4000 allocated to them.
    EXPECT_TRUE(priced.texts().contains("Reststrombedarf: 6.000 kWh/Jahr"));
    // Without the local price the savings cannot be stated, although the rows still carry figures.
    // The card must show the open tariff and not the 150,50 € from before.
    result["ggv"]["localPriceCt"] = nullptr;
    result["ggv"]["financial"] = nullptr;
    GgvSummaryCard open(result);
    EXPECT_TRUE(open.texts().contains("Ersparnis: Tarif noch offen"));
    // What is open is read from the calculated project.
    EXPECT_TRUE(open.texts().contains(QStringLiteral(
        "Noch offen: Anlagenpreise ergänzen (PV-Gesamtpreis, Sonstige Anlagenkosten, Jährliche feste "
        "Betriebskosten); Gebäudestrompreis ergänzen; jährliche Mess-/Verwaltungskosten ergänzen. Null Euro bei "
        "zusätzlichen Betriebskosten ist als bewusste Eingabe möglich.")));
}

}  // namespace
}  // namespace vantero::test
