// The card "Batteriespeicher" on "Anlage & Verbrauch", offscreen over a
// started workspace: a storage planned from a new project's defaults (off,
// no capacity, no power) up to a calculated result that includes it.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "document/project_document.hpp"
#include "fake_workspace.hpp"
#include "forms_fixture.hpp"
#include "shell/controller_model.hpp"
#include "shell/form_fields.hpp"
#include "shell/german_number_field.hpp"
#include "shell/project_input_form.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/workspace_calculation.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero::test {
namespace {

// Follows the tick for the storage through the input form and checks the project behind it after
// each step. A tick without a usable capacity is held apart from the project: the fields appear,
// but battery.enabled stays false until a capacity in range is stored. The first group of tests
// works on a single form over the fixture's controller; the second uses the full workspace screen,
// including a calculation and a change of section. The two messages are the expected texts for a
// missing capacity and a missing power.
constexpr const char* kCapacityMissing = "Nutzbare Kapazität von 0,1 bis 10.000 kWh eingeben.";
constexpr const char* kPowerMissing = "Lade-/Entladeleistung von 0,01 bis 10.000 kW eingeben.";

// Finds the box by its visible text, so a changed label makes this return null. Tests that then
// assert on the pointer stop there instead of crashing.
QCheckBox* batterySwitch(QWidget& page) {
    for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Batteriespeicher einplanen")) return box;
    }
    return nullptr;
}

// Null has two causes: no field exists for the path at the moment, as when the storage is
// unticked, or the field is not a number field.
GermanNumberField* numberAt(ProjectInputForm& form, const std::string& path) {
    DefinitionField* field = form.field(path);
    return field ? field->numberField() : nullptr;
}

// Every red line in view: field errors and refusals.
QStringList shownRefusals(QWidget& page) {
    // Errors are recognised by their text colour in the style sheet. isVisibleTo() asks whether a
    // label would be seen if the page were shown, which works although the page itself is never
    // opened.
    QStringList texts;
    for (QLabel* label : page.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&page) && label->styleSheet().contains(QStringLiteral("#b3261e"))) {
            texts << label->text();
        }
    }
    return texts;
}

// Puts the project into the state without storage before each test. The form is built afterwards
// by the test itself, so a test can still change the project first.
class BatteryCardTest : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        // What a new project stores: no storage, no capacity, no power.
        controller->setProjectField("battery.enabled", false);
        controller->setProjectField("battery.usableKwh", 0);
        controller->setProjectField("battery.powerKw", 0);
    }
    // Builds a new form over the current project and hands it to the caller. Calling it again
    // imitates leaving the page and coming back.
    std::unique_ptr<ProjectInputForm> plant() {
        auto form = std::make_unique<ProjectInputForm>(*host, false, [] {});
        form->resize(1100, 800);
        return form;
    }
};

TEST_F(BatteryCardTest, TickWithoutCapacityShowsTheFieldsAndIsStoredWithTheCapacity) {
    auto form = plant();
    QCheckBox* tick = batterySwitch(*form);
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->isVisibleTo(form.get()));
    // Before the tick the field does not exist at all, so it is checked for null and not for being
    // hidden.
    EXPECT_EQ(form->field("battery.usableKwh"), nullptr);

    tick->click();
    EXPECT_TRUE(tick->isChecked());
    GermanNumberField* capacity = numberAt(*form, "battery.usableKwh");
    GermanNumberField* power = numberAt(*form, "battery.powerKw");
    ASSERT_NE(capacity, nullptr);
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(capacity->isVisibleTo(form.get()));
    // Each missing value at its own field, nothing refuses the tick.
    EXPECT_EQ(capacity->shownError().toStdString(), kCapacityMissing);
    EXPECT_EQ(power->shownError().toStdString(), kPowerMissing);
    // The list must hold exactly these two lines in this order, so an extra refusal anywhere on
    // the page would fail the test.
    EXPECT_EQ(shownRefusals(*form), QStringList({QString::fromUtf8(kCapacityMissing), QString::fromUtf8(kPowerMissing)}));
    EXPECT_TRUE(errors.empty());
    // Until a capacity is given the stored project has no storage and
    // stays one the autosave accepts.
    EXPECT_EQ(value("battery.enabled"), Json(false));
    save();
    EXPECT_EQ(controller->status(), kStatusSaved);

    // Power is stored as soon as it is typed, but it does not switch the storage on. Only the
    // capacity decides that.
    retype(power->lineEdit(), "5");
    EXPECT_TRUE(jsonEquals(value("battery.powerKw"), Json(5)));
    EXPECT_EQ(value("battery.enabled"), Json(false));
    EXPECT_TRUE(tick->isChecked());
    EXPECT_TRUE(power->shownError().isEmpty());
    EXPECT_EQ(capacity->shownError().toStdString(), kCapacityMissing);

    // With 10,2 in range two values change together: the capacity is stored as 10.2 and the held
    // tick becomes battery.enabled = true.
    retype(capacity->lineEdit(), "10,2");
    EXPECT_TRUE(jsonEquals(value("battery.usableKwh"), Json(10.2)));
    EXPECT_EQ(value("battery.enabled"), Json(true));
    EXPECT_TRUE(tick->isChecked());
    // The same widget must still be there. If the form rebuilt its fields when the tick is stored,
    // the input would vanish under the user while typing.
    EXPECT_EQ(numberAt(*form, "battery.usableKwh"), capacity);
    EXPECT_TRUE(capacity->shownError().isEmpty());
    EXPECT_TRUE(shownRefusals(*form).isEmpty());
    // The storage costs follow the stored tick.
    EXPECT_NE(form->field("economics.investBattery"), nullptr);
    save();
    EXPECT_EQ(controller->status(), kStatusSaved);
}

TEST_F(BatteryCardTest, AHeldTickStoresNothingUntilTheCapacityIsInRange) {
    auto form = plant();
    QCheckBox* tick = batterySwitch(*form);
    ASSERT_NE(tick, nullptr);
    // The whole project is compared, not only the battery values, so a tick taken back must leave
    // no trace anywhere.
    const std::string before = canonicalJson(controller->project());
    tick->click();
    tick->click();
    EXPECT_FALSE(tick->isChecked());
    EXPECT_EQ(form->field("battery.usableKwh"), nullptr);
    EXPECT_EQ(canonicalJson(controller->project()), before);

    // Below 0,1 kWh the capacity is kept, but it is no storage yet.
    tick->click();
    GermanNumberField* capacity = numberAt(*form, "battery.usableKwh");
    ASSERT_NE(capacity, nullptr);
    // 0,05 lies below the lower limit of 0,1, so the tick remains held and the error stays, yet
    // the project can still be saved.
    retype(capacity->lineEdit(), "0,05");
    EXPECT_EQ(value("battery.enabled"), Json(false));
    EXPECT_TRUE(tick->isChecked());
    EXPECT_EQ(capacity->shownError().toStdString(), kCapacityMissing);
    save();
    EXPECT_EQ(controller->status(), kStatusSaved);
    retype(capacity->lineEdit(), "8");
    EXPECT_EQ(value("battery.enabled"), Json(true));
    EXPECT_TRUE(capacity->shownError().isEmpty());
}

TEST_F(BatteryCardTest, TickWithAStoredCapacityIsStoredAtOnceAndUntickingHidesTheFields) {
    // Set before the form is built, so the tick finds a usable capacity and has nothing to wait
    // for.
    controller->setProjectField("battery.usableKwh", 8);
    auto form = plant();
    QCheckBox* tick = batterySwitch(*form);
    ASSERT_NE(tick, nullptr);
    tick->click();
    EXPECT_EQ(value("battery.enabled"), Json(true));
    ASSERT_NE(numberAt(*form, "battery.usableKwh"), nullptr);
    EXPECT_TRUE(numberAt(*form, "battery.usableKwh")->shownError().isEmpty());
    // The missing power is marked at its field but does not keep the storage from being switched
    // on.
    EXPECT_EQ(numberAt(*form, "battery.powerKw")->shownError().toStdString(), kPowerMissing);

    tick->click();
    EXPECT_EQ(value("battery.enabled"), Json(false));
    EXPECT_EQ(form->field("battery.usableKwh"), nullptr);
    // Unticking removes the fields from view only; the 8 kWh stay in the project and are there for
    // the next tick.
    EXPECT_TRUE(jsonEquals(value("battery.usableKwh"), Json(8)));
}

TEST_F(BatteryCardTest, AStorageEnabledElsewhereEndsTheHeldTick) {
    auto form = plant();
    QCheckBox* tick = batterySwitch(*form);
    ASSERT_NE(tick, nullptr);
    tick->click();
    // As "Speicherkapazität im Projekt verwenden" does it.
    controller->setProjectField("battery.usableKwh", 9.6);
    // The stored value now agrees with the held tick, so the box looks the same before and after.
    // The difference shows only when unticking, which must change the project and not just drop a
    // held state.
    controller->setProjectField("battery.enabled", true);
    EXPECT_TRUE(tick->isChecked());
    EXPECT_TRUE(numberAt(*form, "battery.usableKwh")->shownError().isEmpty());
    // Unticking now switches the stored storage off.
    tick->click();
    EXPECT_EQ(value("battery.enabled"), Json(false));
    EXPECT_FALSE(tick->isChecked());
}

TEST_F(BatteryCardTest, AHeldTickOutlivesItsPageUntilUntickedOrAnotherProjectOpens) {
    // The held state shows in three things together: the box is ticked, the capacity field exists
    // and it carries the error for a missing capacity. The null checks come first so that a
    // missing widget yields false.
    const auto heldAgain = [this](ProjectInputForm& form) {
        QCheckBox* tick = batterySwitch(form);
        return tick != nullptr && tick->isChecked() && numberAt(form, "battery.usableKwh") != nullptr &&
               numberAt(form, "battery.usableKwh")->shownError().toStdString() == kCapacityMissing;
    };
    {
        // The block ends the life of the first form, so whatever the next form shows cannot come
        // from the old widgets.
        auto form = plant();
        batterySwitch(*form)->click();
        ASSERT_TRUE(heldAgain(*form));
    }
    // The page was left and is built anew.
    auto form = plant();
    EXPECT_TRUE(heldAgain(*form));
    EXPECT_EQ(value("battery.enabled"), Json(false));
    // Still the held tick: the first capacity in range stores it.
    retype(numberAt(*form, "battery.usableKwh")->lineEdit(), "6");
    EXPECT_EQ(value("battery.enabled"), Json(true));
    batterySwitch(*form)->click();
    EXPECT_EQ(value("battery.enabled"), Json(false));
    // Back to zero, because the 6 kWh would otherwise let the next tick be stored at once, and no
    // held tick would arise.
    controller->setProjectField("battery.usableKwh", 0);

    // Unticked, it stays unticked on the next page.
    batterySwitch(*form)->click();
    batterySwitch(*form)->click();
    form = plant();
    EXPECT_FALSE(batterySwitch(*form)->isChecked());
    EXPECT_EQ(form->field("battery.usableKwh"), nullptr);

    // Another project opens: its page starts without the tick, also when
    // the first project is opened again.
    batterySwitch(*form)->click();
    const std::string first = controller->projectId();
    // A copy is kept because the calls below replace the controller's project.
    const Json firstProject = controller->project();
    // The content is identical and only the identity differs, as no id is passed. The held tick
    // must therefore belong to the project's id and not to its values.
    controller->replaceCurrentProject(firstProject);
    // The same form stays open across the change, so it has to drop the tick on refresh and not
    // only when built anew.
    form->refresh();
    EXPECT_FALSE(batterySwitch(*form)->isChecked());
    // With its old id the first project is back, but the change in between has ended its held tick
    // for good.
    controller->replaceCurrentProject(firstProject, first);
    form = plant();
    EXPECT_FALSE(batterySwitch(*form)->isChecked());
}

// The whole way on the workspace screen: tick, capacity, power, "Berechnen".
class BatteryCalculation : public WorkspaceFixture {
protected:
    void SetUp() override {
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        // The shipped field definitions: the card is built from them.
        std::filesystem::copy_file(std::filesystem::path(assetsDirectory()) / "form_fields.json", assets / "form_fields.json",
                                   std::filesystem::copy_options::overwrite_existing);
        // The definitions have to be in place before the start, so the copy comes first.
        start();
        // The example project supplies everything else a calculation needs; only its storage is
        // reset, so a storage in the result can come only from the steps of the test.
        Json p = controller->referenceData()["exampleProject"];
        p["planningWorkflow"] = defaultPlanningWorkflow(true);
        p["battery"]["enabled"] = false;
        p["battery"]["usableKwh"] = 0;
        p["battery"]["powerKw"] = 0;
        controller->replaceCurrentProject(p);
    }
};

TEST_F(BatteryCalculation, APlannedStorageIsInTheResult) {
    // The fixture's controller is empty after the move, so c is used from here on. The screen is
    // declared after the model and thus destroyed before it.
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.resize(1280, 800);
    screen.show();
    screen.selectWorkspaceSection(3);
    vantero::testing::settleEvents();

    ProjectInputForm* form = nullptr;
    for (ProjectInputForm* f : screen.findChildren<ProjectInputForm*>()) {
        // More than one input form can exist on the screen; the one that is not the project part
        // carries the battery card.
        if (!f->projectPart()) form = f;
    }
    ASSERT_NE(form, nullptr);
    QCheckBox* tick = batterySwitch(*form);
    ASSERT_NE(tick, nullptr);
    tick->click();
    vantero::testing::settleEvents();
    GermanNumberField* capacity = numberAt(*form, "battery.usableKwh");
    ASSERT_NE(capacity, nullptr);
    retype(capacity->lineEdit(), "10,2");
    GermanNumberField* power = numberAt(*form, "battery.powerKw");
    ASSERT_NE(power, nullptr);
    retype(power->lineEdit(), "5");
    vantero::testing::settleEvents();
    // Stops before the calculation if the storage was not stored, since a later failure would
    // otherwise look like a fault of the calculation.
    ASSERT_EQ(readValueAtPath(c.project(), "battery.enabled"), Json(true));

    screen.calculateButton()->click();
    // Both conditions are needed: the calculation must have ended, and it must have left a result.
    // Waiting for the end alone would also accept a failed run.
    ASSERT_TRUE(dispatcher->runUntil([&] { return !c.calculating && c.lastResult.has_value(); }));
    vantero::testing::settleEvents();
    EXPECT_EQ(c.status(), kStatusCalculated);
    const Json& result = *c.lastResult;
    EXPECT_EQ(readValueAtPath(result, "project.battery.enabled"), Json(true));
    EXPECT_TRUE(jsonEquals(readValueAtPath(result, "project.battery.usableKwh"), Json(10.2)));
    // The inputs in the result show only that the storage was passed on. Charge and discharge
    // above zero show that it took part in the simulated year.
    EXPECT_GT(readNumber(readValueAtPath(result, "year1.totals.charge")), 0.0);
    EXPECT_GT(readNumber(readValueAtPath(result, "year1.totals.discharge")), 0.0);
}

// On the workspace screen: the held tick and its marked capacity are there
// again after another section was shown.
TEST_F(BatteryCalculation, AHeldTickIsFoundAgainAfterAnotherSection) {
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.resize(1280, 800);
    screen.show();
    // Looks the form up anew on each call and also asks for visibility, because changing the
    // section may replace or hide a form. A pointer kept from before the change must not be used.
    const auto plantForm = [&screen] {
        ProjectInputForm* form = nullptr;
        for (ProjectInputForm* f : screen.findChildren<ProjectInputForm*>()) {
            if (!f->projectPart() && f->isVisibleTo(&screen)) form = f;
        }
        return form;
    };
    screen.selectWorkspaceSection(3);
    vantero::testing::settleEvents();
    ASSERT_NE(plantForm(), nullptr);
    batterySwitch(*plantForm())->click();
    vantero::testing::settleEvents();

    // Going to another section and back is the step under test; the events are settled after each
    // change so that delayed updates have run.
    screen.selectWorkspaceSection(0);
    vantero::testing::settleEvents();
    screen.selectWorkspaceSection(3);
    vantero::testing::settleEvents();
    ProjectInputForm* form = plantForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(batterySwitch(*form)->isChecked());
    ASSERT_NE(numberAt(*form, "battery.usableKwh"), nullptr);
    EXPECT_EQ(numberAt(*form, "battery.usableKwh")->shownError().toStdString(), kCapacityMissing);
    EXPECT_EQ(readValueAtPath(c.project(), "battery.enabled"), Json(false));
    // The held tick must not only look ticked after the return but still work: the first capacity
    // in range switches the storage on.
    retype(numberAt(*form, "battery.usableKwh")->lineEdit(), "8");
    vantero::testing::settleEvents();
    EXPECT_EQ(readValueAtPath(c.project(), "battery.enabled"), Json(true));
}

}  // namespace
}  // namespace vantero::test
