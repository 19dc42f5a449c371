// The writers of the project under the window's edit watch, on fixture
// projects: the same value again leaves the document byte for byte as it
// was and says nothing; a real change names every confirmation it ends and
// every value it changes outside its target; "Rückgängig" brings back the
// document byte for byte, and the switches on screen with it.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "consumption/operating_rules.hpp"
#include "design/electrical_inputs.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/site_weather.hpp"
#include "document/weather_fixture.hpp"
#include "document/building_check.hpp"
#include "electrician_plan/electrical_design_writes.hpp"
#include "engine/energy/price_status.hpp"
#include "fake_workspace.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "planner/building_check_actions.hpp"
#include "controller_screen.hpp"
#include "shell/controller_model.hpp"
#include "shell/cost_sections.hpp"
#include "shell/feedback.hpp"
#include "shell/form_fields.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/said_edit.hpp"
#include "shell/workspace_screen.hpp"
#include "single_line/metering_stamp.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/planner_adoption.hpp"
#include "support/rooftop_sheet_projects.hpp"
#include "workspace/workspace_fixture.hpp"

using namespace vantero;

namespace {

// A missing notice and a notice without its text label both give an empty string, so a test that
// must tell them apart asks currentSnackBar as well.
QString saidText(QWidget* screen) {
    QFrame* bar = currentSnackBar(screen);
    if (!bar) return {};
    auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
    return label ? label->text() : QString();
}

// Holds references only, so the controller and the host must outlive it; both stand in the test
// body for as long as the table runs.
struct SaidWriter {
    WorkspaceController& controller;
    FormHost& host;
};

// A planned metering concept with its approval given for the project as it is.
void approveMetering(Json& project) {
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    plan["version"] = 2;
    plan["metering"] = "surplus";
    plan["gridOperator"] = "Netze BW";
    plan["meteringReference"] = "MK-4711";
    plan["meteringApproved"] = true;
    project["electricalDesign"] = plan;
    // The stamp is computed from the whole project, so the plan has to be stored in it first.
    // Taken before that, it would belong to a project without this plan, and the approval would
    // not match what is stored.
    project["electricalDesign"]["meteringStamp"] = computeMeteringStamp(project);
}

// The roof check confirmed for the project as it is.
void confirmRoofCheck(Json& project) {
    Json check = defaultBuildingCheck();
    check["source"] = "Aufmaß";
    check["method"] = "measured";
    project["browserWorkflow"] = check;
    // Same order as for the metering plan: the check goes in first, then the stamp over the
    // project that holds it. Whatever a case changes in the roofs must be in place before this
    // runs.
    project["browserWorkflow"]["stamp"] = buildingCheckStamp(project);
}

// A 10 m × 6 m south roof with its modules placed.
Json laidOutSouthRoof() {
    // Builds the layout anew from fixed input on each call, so adopting it twice stands for
    // adopting the same result again, and a second adoption can differ in price and inverter
    // alone.
    Json planner = test::basePlanner(3, "portrait");
    planner["roofs"].push_back(test::southRoof("roof-1", 10, 6));
    return recomputePlannerLayout(std::move(planner));
}

class SaidWriters : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is built, so this runs ahead of
        // the rest of the setup.
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        useShippedFormFields();
        start();
    }
};

// Runs each of the 12 cases on both fixtures, 24 rounds in one open window. A round opens a fresh
// project, takes its canonical JSON, writes the stored value again and expects no trace, then
// makes a real change, reads the notice and clicks its button. The canonical text makes the
// comparison cover the whole document and not just the path that was written.
TEST_F(SaidWriters, SameValueKeepsEveryByteAChangeIsNamedAndUndoBringsAllBack) {
    // One row of the table. The prepare step works on a loose copy of the project before it is
    // opened; same and change work on the open one. The last member defaults to an empty function,
    // which the loop tests before calling.
    struct Case {
        const char* name;
        std::function<void(Json&)> prepare;
        std::function<void(SaidWriter&)> same;
        std::function<void(SaidWriter&)> change;
        // Each sentence part the change must say.
        std::vector<std::string> said;
        // Written after the project is open, for records the opening
        // checks against the catalog (an adopted wiring).
        std::function<void(WorkspaceController&)> opened = {};
    };
    // The path is captured as a pointer, which holds because the callers pass string literals; the
    // value is captured by copy, so the function can run once per fixture with the same value.
    const auto field = [](const char* path, Json value) {
        return [path, value](SaidWriter& w) { w.controller.setProjectField(path, value); };
    };
    // Reads the value when it is run and not when the table is built, so it writes back what the
    // project holds after opening, whichever fixture that is.
    const auto sameField = [](const char* path) {
        return [path](SaidWriter& w) { w.controller.setProjectField(path, readValueAtPath(w.controller.project(), path)); };
    };
    const Case cases[] = {
        {"a switch whose rule switches another one off",
         [](Json& p) {
             // Full feed-in starts on and unpaid export off, so switching the second on has
             // something to switch off. With full feed-in already off there would be no second
             // change to name.
             p["economics"]["fullFeedIn"] = true;
             p["economics"]["unpaidExport"] = false;
         },
         sameField("economics.unpaidExport"), field("economics.unpaidExport", true),
         {"Ebenfalls geändert: Volleinspeisung ausgeschaltet."}},
        {"the phase comparison taking over the plant's figures",
         [](Json& p) {
             // The comparison starts off with a figure of 4 kW. The expected text stops after the
             // arrow, so it fixes the old figure and leaves the plant's own figure open.
             p["phaseComparison"]["enabled"] = false;
             p["phaseComparison"]["singlePhaseKw"] = 4;
         },
         sameField("phaseComparison.enabled"), field("phaseComparison.enabled", true),
         {"AC-Leistung einphasig 4 kW → "}},
        {"a typed price that ends the confirmed prices",
         [](Json& p) {
             p["economics"]["investBattery"] = 6000;
             // Confirmed after the battery price is set, because a price written afterwards would
             // not be part of what was confirmed.
             confirmPriceReview(p);
         },
         sameField("economics.investOther"),
         [](SaidWriter& w) {
             // Adds to the stored price instead of writing a fixed one, so it is a real change
             // whatever amount the fixture has.
             w.controller.setProjectField("economics.investOther",
                                          readNumber(w.controller.project()["economics"]["investOther"]) + 100);
         },
         {"„Anlagenpreise vollständig erfasst und geprüft“ aufgehoben"}},
        {"the roof check's source", confirmRoofCheck,
         [](SaidWriter& w) { setBuildingCheckField(w.controller, "source", Json("Aufmaß")); },
         [](SaidWriter& w) { setBuildingCheckField(w.controller, "source", Json("Luftbild")); },
         {"„Gebäudeprüfung für diesen Dachstand bestätigt“ aufgehoben"}},
        {"the metering reference of the plan", approveMetering,
         [](SaidWriter& w) {
             // The plan's writer is given a way to read and a way to write, both leading to the
             // controller, so its writes pass through setProjectField like those of the other
             // fields. The spelled-out const Json& return type hands out the live document;
             // without it the lambda would return a copy.
             ElectricalDesignWrites writes([&w]() -> const Json& { return w.controller.project(); },
                                           [&w](const std::string& path, const Json& value) {
                                               w.controller.setProjectField(path, value);
                                           });
             // MK-4711 is the reference approveMetering stored, so this must count as no change.
             writes.setElectricalDesignField("meteringReference", "MK-4711");
         },
         [](SaidWriter& w) {
             ElectricalDesignWrites writes([&w]() -> const Json& { return w.controller.project(); },
                                           [&w](const std::string& path, const Json& value) {
                                               w.controller.setProjectField(path, value);
                                           });
             // One digit differs from the approved reference, which is enough to end the approval.
             writes.setElectricalDesignField("meteringReference", "MK-4712");
         },
         {"„Freigabe des konkreten Messkonzepts liegt vor“ aufgehoben"}},
        {"a typed latitude, which drops the drawn areas",
         [](Json& p) {
             // The planner gets a roof so that moving the site has a drawn area to drop; with no
             // roof the sentence about removed areas would have no cause.
             Json planner = test::basePlanner();
             planner["roofs"].push_back(test::southRoof("roof-1", 10, 6));
             p["planner"] = planner;
         },
         sameField("location.lat"),
         [](SaidWriter& w) {
             // A shift of 0.1 degrees from the stored latitude, so the step changes the value in
             // both fixtures.
             w.controller.setProjectField("location.lat", readNumber(w.controller.project()["location"]["lat"]) + 0.1);
         },
         {"Ebenfalls geändert: Im Dachplaner erfasste Flächen entfernt."}},
        {"the planner stored again",
         [](Json& p) {
             Json planner = test::basePlanner();
             planner["roofs"].push_back(test::southRoof("roof-1", 10, 6));
             p["planner"] = planner;
             // Comes after the planner is put in, since the stamp has to belong to the project
             // with this roof. The later tilt change is then what ends the confirmation.
             confirmRoofCheck(p);
         },
         [](SaidWriter& w) { w.controller.storePlannerState(w.controller.project()["planner"]); },
         [](SaidWriter& w) {
             // A copy of the planner, so changing the tilt leaves the open document alone until
             // storePlannerState is given the result. The previous step stores the planner
             // untouched.
             Json planner = w.controller.project()["planner"];
             planner["roofs"][0]["tilt"] = 40;
             w.controller.storePlannerState(planner);
         },
         {"„Gebäudeprüfung für diesen Dachstand bestätigt“ aufgehoben"}},
        {"a price basis that empties the offer's positions",
         [](Json& p) {
             // Set explicitly, so that writing net is a change in both fixtures.
             p["economics"]["priceBasis"] = "gross";
             // Positions that add up to the prices.
             Json modules = parseJson(R"({"id":"p1","sku":"S1","name":"Module","unit":"Stück","notes":"",
                                          "manufacturer":"Sonnwerk","quantity":1,"category":"module"})");
             // The price comes from the project's own figure, with quantity 1, so position and
             // price agree before the basis changes.
             modules["price"] = p["economics"]["invest"];
             // Starts as a copy of the first position and then gets its own id, sku, name,
             // category and price; unit, manufacturer and quantity stay the same. That makes two
             // positions, the 2 the expected text counts.
             Json storage = modules;
             storage["id"] = "p2";
             storage["sku"] = "S2";
             storage["name"] = "Speicher";
             storage["category"] = "battery";
             storage["price"] = p["economics"]["investBattery"];
             p["offerItems"] = Json::array({modules, storage});
         },
         sameField("economics.priceBasis"), field("economics.priceBasis", "net"),
         {"Angebotspositionen entfernt (2)"}},
        {"a battery coupling that drops the battery choice",
         [](Json& p) {
             // Forces the starting value, so that dc is a change even where the fixture brings
             // another coupling.
             p["battery"]["coupling"] = "ac";
             // A battery choice has to exist for the change to drop it. Its conditions are left
             // unconfirmed, so the case is about the removed choice and not about an ended
             // confirmation.
             p["batterySelection"] = {{"inverterId", "a"},     {"batteryId", "bat-9"},   {"inverterFirmware", ""},
                                      {"batteryFirmware", ""}, {"verificationNote", ""}, {"ruleStamp", ""},
                                      {"conditionsConfirmed", false}};
         },
         sameField("battery.coupling"), field("battery.coupling", "dc"), {"Speicherauswahl entfernt"}},
        {"a longitude that drops the site's weather data",
         [](Json& p) {
             Json& site = p["location"];
             // The weather is made for the site's own coordinates, so it fits the project as
             // opened. Moving the longitude by 0.1 afterwards is what parts the two.
             site["weather"] =
                 vantero::testing::makeWeatherDataset(1, 2020, readNumber(site["lat"]), readNumber(site["lon"]));
             // Emptied first, so the monthly figures are those of this dataset alone and are not
             // appended to the fixture's own.
             site["ghiMonthly"] = Json::array();
             for (const double month : monthlyGhiFromWeather(site["weather"])) site["ghiMonthly"].push_back(month);
         },
         sameField("location.lon"),
         [](SaidWriter& w) {
             w.controller.setProjectField("location.lon", readNumber(w.controller.project()["location"]["lon"]) + 0.1);
         },
         {"Wetterdaten entfernt"}},
        {"a phase count that drops the adopted wiring", [](Json&) {}, sameField("system.phases"),
         [](SaidWriter& w) {
             // Picks a value other than the stored one: 1 becomes 3, anything else becomes 1. A
             // fixed number could be the value the fixture already has, and then nothing would
             // change.
             const Json phases = w.controller.project()["system"]["phases"];
             w.controller.setProjectField("system.phases", Json(phases == Json(1) ? 3 : 1));
         },
         {"Übernommene Verschaltung entfernt"},
         [](WorkspaceController& c) {
             // Writes the wiring into the open project with a fingerprint of its present inputs,
             // so it matches the project until the phase count changes. Since this goes around
             // setProjectField, the controller has to be told about the change afterwards.
             Json& project = c.project();
             project["electrical"] = Json{{"fingerprint", serializeElectricalInputs(project)},
                                          {"selected", Json{{"acKw", project["system"]["inverterKw"]}}}};
             c.markProjectChanged(false);
         }},
        {"a layout adopted with the optimizer's price and inverter", [](Json&) {},
         [](SaidWriter& w) { w.controller.adoptPlannerResult(laidOutSouthRoof()); },
         [](SaidWriter& w) {
             // The layout is the one already adopted when the project was opened, so what differs
             // is the price, up by 1000, and the inverter, up by 1 kW. These are the two values
             // the notice must name.
             PlannerAdoption adoption;
             adoption.invest = readNumber(w.controller.project()["economics"]["invest"]) + 1000;
             adoption.inverterKw = readNumber(w.controller.project()["system"]["inverterKw"]) + 1;
             w.controller.adoptPlannerResult(laidOutSouthRoof(), adoption);
         },
         {"PV-Gesamtpreis ", "Wechselrichterleistung AC "},
         [](WorkspaceController& c) { c.adoptPlannerResult(laidOutSouthRoof()); }},
    };
    // The projects are functions because they need the controller's reference data, and the
    // controller is only taken up further down.
    const struct {
        const char* name;
        std::function<Json(WorkspaceController&)> project;
    } fixtures[] = {
        {"example", [](WorkspaceController& c) { return c.referenceData()["exampleProject"]; }},
        {"cascade with AC battery",
         [](WorkspaceController& c) {
             // The fixture's plant and battery in the example house.
             Json project = c.referenceData()["exampleProject"];
             const Json fixture = rooftop_sheet_projects::fixtureProject("rooftop-cascade-ac-battery");
             // Merges key by key instead of replacing the two objects, so entries that only the
             // example project has are kept.
             for (const char* key : {"system", "battery"}) {
                 for (const auto& [name, value] : fixture[key].items()) project[key][name] = value;
             }
             return project;
         }},
    };
    // The fixture's controller is moved into the model, so from here on the project is reached
    // through c. The screen and the host are declared after the model they refer to and are
    // therefore destroyed before it.
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    WorkspaceScreen screen(model);
    screen.show();
    ModelFormHost host(model);
    SaidWriter writer{c, host};
    for (const auto& fixture : fixtures) {
        for (const Case& k : cases) {
            const std::string name = std::string(fixture.name) + " · " + k.name;
            // A fresh project per round, so nothing one case changed, not even after a failed
            // undo, reaches the next case.
            Json project = fixture.project(c);
            k.prepare(project);
            // A project that cannot be opened or prepared fails its own round with name and
            // reason; the loop then goes on with the next case.
            try {
                c.replaceCurrentProject(project);
                if (k.opened) k.opened(c);
            } catch (const std::exception& error) {
                ADD_FAILURE() << name << ": " << error.what();
                continue;
            }
            // Goes through sections 0 to 7 before anything is written. The switch check at the end
            // can only look at fields that exist below the screen, so the pages have to be visited
            // first.
            for (int section = 0; section < 8; ++section) screen.selectWorkspaceSection(section);
            vantero::testing::settleEvents();
            // Clears a notice left from the round before, which would otherwise fail the check
            // that the same value says nothing. Deleting null does nothing, so no test for a
            // notice is needed.
            delete currentSnackBar(&screen);
            // Taken after the opening steps and the page visits, so whatever those settle in the
            // document is part of the baseline and not counted as a change.
            const std::string before = canonicalJson(c.project());

            k.same(writer);
            vantero::testing::settleEvents();
            EXPECT_EQ(canonicalJson(c.project()), before) << name;
            EXPECT_EQ(currentSnackBar(&screen), nullptr) << name;

            k.change(writer);
            vantero::testing::settleEvents();
            // A fatal check: it leaves the test function, so the remaining cases do not run.
            // Without a change there would be no notice to read or to undo.
            ASSERT_NE(canonicalJson(c.project()), before) << name;
            const std::string said = saidText(&screen).toStdString();
            // Looks for the parts inside the whole text, so a notice may say more than the case
            // lists, such as a second value that also changed.
            for (const std::string& part : k.said) EXPECT_NE(said.find(part), std::string::npos) << name << ": " << said;
            QFrame* bar = currentSnackBar(&screen);
            ASSERT_NE(bar, nullptr) << name;
            auto* undo = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
            ASSERT_NE(undo, nullptr) << name;
            undo->click();
            vantero::testing::settleEvents();
            EXPECT_EQ(canonicalJson(c.project()), before) << name;
            // The switches on screen show the document as it is again.
            for (DefinitionField* f : screen.findChildren<DefinitionField*>()) {
                // Fields that are not switches have no switch box and are passed over.
                if (!f->switchBox()) continue;
                const Json stored = readValueAtPath(c.project(), f->definition().path);
                // Compares with a JSON true, so a missing value, null or any other type counts as
                // off.
                EXPECT_EQ(f->switchBox()->isChecked(), stored == Json(true)) << name << ": " << f->definition().path;
            }
        }
    }
}

}  // namespace

namespace {

// An action run through runSaidEdit: its own sentence is said as given;
// without one the values it changed outside the paths it wrote are named.
// Ctrl+Z says what it took back, in the step's own first sentence where it
// has one.
TEST_F(SaidWriters, ASaidEditSaysItsOwnSentenceElseTheChangedValues) {
    // The project is set up so that the edit has visible effects: a battery that is on and costs
    // 7200, later switched off and set to 0. All cases share this one project, so each has to put
    // it back for the next.
    ControllerModel model(std::move(controller));
    WorkspaceController& c = *model.workspaceController();
    Json house = c.referenceData()["exampleProject"];
    house["battery"]["enabled"] = true;
    house["battery"]["usableKwh"] = 10.2;
    house["economics"]["investBattery"] = 7200;
    c.replaceCurrentProject(house);
    WorkspaceScreen screen(model);
    screen.show();
    ModelFormHost host(model);
    const std::string before = canonicalJson(c.project());
    // Costs taken over from positions without a battery.
    const auto takeOver = [&host] {
        // Names the path the edit is meant for while the three writes run. The total price
        // therefore does not appear in the expected sentence, although it changes to 15000; the
        // battery switch and its price lie outside the target and do appear.
        const EditTargetScope target({"economics.invest"});
        host.setProjectField("economics.invest", Json(15000));
        host.setProjectField("battery.enabled", Json(false));
        host.setProjectField("economics.investBattery", Json(0));
    };
    // Three sentences in one notice. They are shown in full, while the text after Ctrl+Z repeats
    // only the first of them.
    const auto adopted = [](const Json&, const Json&) {
        return std::string("Kosten übernommen. Technische Anlagendaten separat prüfen. Batteriespeicher ausgeschaltet.");
    };
    // An empty function for the replaced text makes the notice name the changed values itself. A
    // null in the last member selects the button as the way back.
    struct Case {
        const char* name;
        ReplacedInput replaced;
        const char* said;
        // Taken back by Ctrl+Z, and what it says then; else by the notice's button.
        const char* undone = nullptr;
    };
    const Case cases[] = {
        {"own sentence", [](const Json&, const Json&) { return std::string("Kosten übernommen."); },
         "Kosten übernommen."},
        {"no sentence", {}, "Ebenfalls geändert: Batteriespeicher ausgeschaltet und Speicherpreis 7.200 € → 0 €."},
        {"own sentence, Ctrl+Z", [](const Json&, const Json&) { return std::string("Kosten übernommen."); },
         "Kosten übernommen.", "Rückgängig gemacht: Kosten übernommen."},
        {"own sentences, Ctrl+Z names the first", adopted,
         "Kosten übernommen. Technische Anlagendaten separat prüfen. Batteriespeicher ausgeschaltet.",
         "Rückgängig gemacht: Kosten übernommen."},
        {"no sentence, Ctrl+Z", {}, "Ebenfalls geändert: Batteriespeicher ausgeschaltet und Speicherpreis 7.200 € → 0 €.",
         "Letzte Änderung rückgängig gemacht."},
    };
    for (const Case& k : cases) {
        // The three writes of the action count as one step: a single click or a single Ctrl+Z
        // below has to bring back all of them.
        ASSERT_TRUE(runSaidEdit(host, &screen, takeOver, k.replaced)) << k.name;
        vantero::testing::settleEvents();
        EXPECT_EQ(saidText(&screen).toStdString(), k.said) << k.name;
        QFrame* bar = currentSnackBar(&screen);
        ASSERT_NE(bar, nullptr) << k.name;
        if (k.undone) {
            undoInWindow(&screen);
            vantero::testing::settleEvents();
            EXPECT_EQ(saidText(&screen).toStdString(), k.undone) << k.name;
            QFrame* said = currentSnackBar(&screen);
            ASSERT_NE(said, nullptr) << k.name;
            // The notice of an undo carries no button, since it has nothing further to offer.
            EXPECT_EQ(said->findChild<QPushButton*>(QStringLiteral("snackBarAction")), nullptr) << k.name;
            delete said;
        } else {
            bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"))->click();
            vantero::testing::settleEvents();
        }
        // Checks the undo and also secures the next case, which starts from this same document.
        EXPECT_EQ(canonicalJson(c.project()), before) << k.name;
    }
}

}  // namespace

namespace {

// The notice of a said edit stays until the next edit (at least 30 s and
// while the pointer is over it), and Ctrl+Z in the window does what its
// "Rückgängig" does; a text field with typing of its own and an area with
// its own history keep their Ctrl+Z.
class SaidUndo : public SaidWriters {
protected:
    void SetUp() override {
        SaidWriters::SetUp();
        model = std::make_unique<ControllerModel>(std::move(controller));
        // Valid once the model owns the controller; the project is replaced before the screen is
        // built, so the pages start with the battery in place.
        WorkspaceController& c = *model->workspaceController();
        Json house = c.referenceData()["exampleProject"];
        house["battery"]["enabled"] = true;
        house["battery"]["usableKwh"] = 10.2;
        house["economics"]["investBattery"] = 7200;
        c.replaceCurrentProject(house);
        screen = std::make_unique<WorkspaceScreen>(*model);
        screen->show();
        // Focus and key presses only behave as for a user in an active window, so the setup waits
        // for it.
        screen->activateWindow();
        // If the window does not become active, setup ends here and googletest skips the test
        // body. The host is then still empty, which TearDown can take, since resetting an empty
        // pointer does nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        host = std::make_unique<ModelFormHost>(*model);
    }
    void TearDown() override {
        // Host and screen refer to the model, so they go first and the model last.
        host.reset();
        screen.reset();
        model.reset();
    }
    WorkspaceController& c() { return *model->workspaceController(); }

    // Costs taken over from positions without a battery, said with "Rückgängig".
    std::string takeOverCosts() {
        // Hands back the document from before the edit, so the caller can tell an undone edit from
        // a standing one.
        const std::string before = canonicalJson(c().project());
        // EXPECT and not ASSERT, because a fatal googletest check needs a function that returns
        // nothing, and this one returns the earlier document.
        EXPECT_TRUE(runSaidEdit(*host, screen.get(), [this] {
            const EditTargetScope target({"economics.invest"});
            host->setProjectField("economics.invest", Json(15000));
            host->setProjectField("battery.enabled", Json(false));
            host->setProjectField("economics.investBattery", Json(0));
        }, {}));
        vantero::testing::settleEvents();
        EXPECT_FALSE(saidText(screen.get()).isEmpty());
        return before;
    }
    // Looked up anew on each call, because the timer is a child of the notice and goes with it;
    // null means there is no notice or no timer in it.
    QTimer* timer() {
        QFrame* bar = currentSnackBar(screen.get());
        return bar ? bar->findChild<QTimer*>(QStringLiteral("snackBarTimer")) : nullptr;
    }
    void timeUp() {
        ASSERT_NE(timer(), nullptr);
        // Fires the signal directly, so whatever is connected to it runs at once and the test need
        // not wait 30 seconds. The check above leaves only this helper when it fails, not the test
        // that called it.
        QMetaObject::invokeMethod(timer(), "timeout");
        vantero::testing::settleEvents();
    }
    // Focus is settled before the key press, so changes that come from leaving the earlier widget
    // are done before Ctrl+Z arrives.
    void ctrlZ(QWidget* focus) {
        focus->setFocus();
        vantero::testing::settleEvents();
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        vantero::testing::settleEvents();
    }

    // Declared in the order they are built, so even without TearDown host and screen would be
    // destroyed before the model.
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<WorkspaceScreen> screen;
    std::unique_ptr<ModelFormHost> host;
};

// Steps the notice through its life by hand: the first timeout finds no later edit and shortens
// the interval from 30000 ms to 1000 ms; then an edit of an unrelated field, the pointer over the
// notice, and at last neither reason to stay.
TEST_F(SaidUndo, TheNoticeStaysUntilTheNextEditAndNeverUnderThePointer) {
    const std::string before = takeOverCosts();
    ASSERT_NE(timer(), nullptr);
    EXPECT_EQ(timer()->interval(), 30000);
    // 30 s on and nothing edited since: the offer stays, looked at each second.
    timeUp();
    ASSERT_NE(currentSnackBar(screen.get()), nullptr);
    EXPECT_EQ(timer()->interval(), 1000);
    EXPECT_TRUE(timer()->isActive());
    timeUp();
    ASSERT_NE(currentSnackBar(screen.get()), nullptr);

    // The next edit: the notice goes, but not while the pointer is over it.
    host->setProjectField("meta.customerName", Json("Familie Berg"));
    vantero::testing::settleEvents();
    QFrame* bar = currentSnackBar(screen.get());
    ASSERT_NE(bar, nullptr);
    // Sets the flag that QWidget::underMouse reads, so no real pointer has to be moved. The next
    // timeout must leave the very same notice standing, not a new one in its place.
    bar->setAttribute(Qt::WA_UnderMouse, true);
    timeUp();
    ASSERT_EQ(currentSnackBar(screen.get()), bar);
    bar->setAttribute(Qt::WA_UnderMouse, false);
    timeUp();
    EXPECT_EQ(currentSnackBar(screen.get()), nullptr);

    // Ctrl+Z answers as the notice's "Rückgängig" would: the offer is stale.
    auto* button = new QPushButton(QStringLiteral("x"), screen.get());
    // A child added to a window already shown stays hidden until it is shown itself, and a hidden
    // widget cannot take the focus that Ctrl+Z needs.
    button->show();
    ctrlZ(button);
    EXPECT_EQ(saidText(screen.get()).toStdString(), kDocumentUndoStale);
    // The later edit of the customer name makes the offer stale, so the costs taken over stay in
    // the project.
    EXPECT_NE(canonicalJson(c().project()), before);
}

// The typed field has typing of its own in all three cases, and the focus alone decides: from the
// button or the other field Ctrl+Z reaches the window's undo, and only inside the typed field does
// it go to the typing.
TEST_F(SaidUndo, CtrlZUndoesTheLastSaidEditOnceAndFieldsWithTypingKeepTheirOwn) {
    auto* button = new QPushButton(QStringLiteral("x"), screen.get());
    auto* typed = new QLineEdit(screen.get());
    auto* untouched = new QLineEdit(screen.get());
    // The casts give the list one element type; with button and line edits mixed the compiler
    // could not deduce it.
    for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(typed), static_cast<QWidget*>(untouched)}) {
        w->show();
    }
    struct Case {
        const char* name;
        QWidget* focus;
        bool windowUndoes;
    };
    const Case cases[] = {
        {"a button", button, true},
        {"a text field with typing to take back", typed, false},
        {"a text field just entered", untouched, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string before = takeOverCosts();
        const std::string after = canonicalJson(c().project());
        // setText clears a line edit's undo history, so the key presses that follow are all there
        // is to take back. For the same reason the other field, filled by setText alone, has
        // nothing of its own to undo.
        typed->setText(QString());
        typed->setFocus();
        QTest::keyClicks(typed, QStringLiteral("Notiz"));
        untouched->setText(QStringLiteral("fest"));
        QFrame* notice = currentSnackBar(screen.get());
        ctrlZ(k.focus);
        if (k.windowUndoes) {
            EXPECT_EQ(canonicalJson(c().project()), before);
            // The notice went with its offer; what was taken back is said.
            QFrame* said = currentSnackBar(screen.get());
            ASSERT_NE(said, nullptr);
            EXPECT_NE(said, notice);
            EXPECT_EQ(saidText(screen.get()).toStdString(), "Letzte Änderung rückgängig gemacht.");
            EXPECT_EQ(said->findChild<QPushButton*>(QStringLiteral("snackBarAction")), nullptr);
            // Taken up once: a second Ctrl+Z has nothing left to take back, and says nothing more.
            ctrlZ(k.focus);
            EXPECT_EQ(canonicalJson(c().project()), before);
            EXPECT_EQ(currentSnackBar(screen.get()), said);
            delete said;
        } else {
            EXPECT_EQ(canonicalJson(c().project()), after);
            // Only says that the typing is no longer complete, without fixing how much of it one
            // Ctrl+Z takes.
            EXPECT_NE(typed->text(), QStringLiteral("Notiz"));
            EXPECT_NE(currentSnackBar(screen.get()), nullptr);
            // The offer is still there for the notice's button.
            currentSnackBar(screen.get())->findChild<QPushButton*>(QStringLiteral("snackBarAction"))->click();
            vantero::testing::settleEvents();
            EXPECT_EQ(canonicalJson(c().project()), before);
        }
        // Holds in all three cases: a text that was set and not typed is not touched, even with
        // the focus in its field.
        EXPECT_EQ(untouched->text(), QStringLiteral("fest"));
    }
}

// The area brings its own undo function and step number. Ctrl+Z goes to whichever step came last,
// the area's or the said edit, and where the focus sits makes no difference: both focus places are
// tried with both orders.
TEST_F(SaidUndo, CtrlZTakesBackTheLatestStepOfTheAreaWithItsOwnHistoryOrTheSaidEdit) {
    auto* area = new QWidget(screen.get());
    auto* inside = new QPushButton(QStringLiteral("Karte"), area);
    auto* outside = new QPushButton(QStringLiteral("x"), screen.get());
    outside->show();
    int ownUndos = 0;
    std::uint64_t ownStep = 1;
    // The first function takes back a step, here just counted; the second reports the number of
    // the latest step. A higher number after a said edit is how the area shows that its own step
    // is the newer one.
    keepOwnUndo(area, [&ownUndos] { ++ownUndos; }, [&ownStep] { return ownStep; });
    area->show();
    struct Case {
        const char* name;
        bool areaStepsAfterTheSaidEdit;
        QWidget* focus;
        // Whose step the Ctrl+Z takes back.
        bool own;
    };
    const Case cases[] = {
        {"said edit last, focus in the area", false, inside, false},
        {"said edit last, focus outside", false, outside, false},
        {"area step last, focus in the area", true, inside, true},
        {"area step last, focus outside", true, outside, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Counted per case, so the expected values are 0 or 1 and do not add up over the table.
        ownUndos = 0;
        const std::string before = takeOverCosts();
        const std::string after = canonicalJson(c().project());
        // Raising the number stands for a step made in the area after the said edit; otherwise it
        // stays as it was and the said edit is the latest.
        if (k.areaStepsAfterTheSaidEdit) ++ownStep;
        ctrlZ(k.focus);
        // With an area step last the count is 1 and the document keeps the costs taken over; with
        // the said edit last the count is 0 and the document is back to before.
        EXPECT_EQ(ownUndos, k.own ? 1 : 0);
        EXPECT_EQ(canonicalJson(c().project()), k.own ? after : before);
        // With the said edit used up, the second Ctrl+Z must reach the area from inside and
        // outside alike, although its step number has not moved, and must leave the project alone.
        if (!k.own) {
            // The said edit was taken up; the next Ctrl+Z belongs to the area.
            ctrlZ(k.focus);
            EXPECT_EQ(ownUndos, 1);
            EXPECT_EQ(canonicalJson(c().project()), before);
        }
    }
    // Hidden, the area takes no Ctrl+Z from outside it.
    area->hide();
    ownUndos = 0;
    // Makes the area's step the latest again, the state in which Ctrl+Z from outside did reach it
    // in the last case. Being hidden is thus the only thing that keeps the count at 0.
    ++ownStep;
    ctrlZ(outside);
    EXPECT_EQ(ownUndos, 0);
}

// The window's Ctrl+Z over the order of edits in the operating rules: a
// field keeps its own undo only for the typing of its open edit, so the
// said edit is taken back, the document and every shown field as they were
// before it; an edit after the said one withdraws its offer, and Ctrl+Z says
// why it cannot.
class WindowUndoOrder : public test::ControllerScreenFixture {
protected:
    void SetUp() override {
        showScreen(QSize(1366, 768), true);
        Json house = c().referenceData()["exampleProject"];
        house["battery"]["enabled"] = true;
        house["battery"]["usableKwh"] = 10.2;
        c().replaceCurrentProject(house);
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    }
    void ctrlZ(QWidget* focus) {
        // The Tab reason makes a line edit select its text on entry, as it does for a user; a
        // plain setFocus would not.
        focus->setFocus(Qt::TabFocusReason);
        vantero::testing::settleEvents();
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        vantero::testing::settleEvents();
    }

    // These texts are how the helpers find their widgets, so they must equal the labels on screen
    // character for character; a changed label shows up as a failure that prints the text looked
    // for.
    static constexpr const char* kRulesTick = "Tarif, Reserve und täglich verschiebbare Anteile geprüft";
    static constexpr const char* kReserve = "Speicherreserve für Spitzen kWh";
    static constexpr const char* kDischarge = "Normale Entladung ab Bezugspreis ct/kWh";
    static constexpr const char* kPeakPrice = "Jährlicher Leistungspreis €/kW";

    // The rules of the house, its reserve 2,5 kWh, not yet confirmed; the
    // consumption page shown afresh with its rules open.
    void openRules() {
        // Works on a copy and opens it as a whole. Section 0 is shown first and section 3 only
        // after the project is replaced, so the fields of the rules start from the new values and
        // not from an earlier case.
        Json house = c().project();
        Json rules = defaultOperatingRules();
        rules["source"] = "Tarifblatt 2026";
        rules["reserveKwh"] = 2.5;
        rules["dischargeAboveCt"] = 0.0;
        house["consumption"]["management"] = rules;
        screen->selectWorkspaceSection(0);
        vantero::testing::settleEvents();
        c().replaceCurrentProject(house);
        screen->selectWorkspaceSection(3);
        vantero::testing::settleEvents();
        for (QCheckBox* box : screen->findChildren<QCheckBox*>()) {
            // Climbs from each check box through all its parents and opens the groups on the way,
            // nested ones included, because fields in a closed group could not take focus or
            // clicks.
            for (QWidget* w = box; w; w = w->parentWidget()) {
                if (auto* group = qobject_cast<CollapsibleGroup*>(w)) group->setOpen(true);
            }
        }
        vantero::testing::settleEvents();
        delete currentSnackBar(screen);
    }
    QLineEdit* field(const char* label) {
        // Gives the first field with this label. A missing one is recorded as a failure and null
        // is returned.
        for (GermanNumberField* f : screen->findChildren<GermanNumberField*>()) {
            if (f->labelText() == QString::fromUtf8(label)) return f->lineEdit();
        }
        ADD_FAILURE() << label;
        return nullptr;
    }
    QCheckBox* tick() {
        for (QCheckBox* box : screen->findChildren<QCheckBox*>()) {
            if (box->text() == QString::fromUtf8(kRulesTick)) return box;
        }
        ADD_FAILURE() << kRulesTick;
        return nullptr;
    }
    // As a user: into the field by Tab, the text typed over its selection,
    // then Tab (offscreen the Tab may find nowhere to go: the edit ends anyway).
    void typeAndTab(QLineEdit* edit, const QString& text) {
        edit->setFocus(Qt::TabFocusReason);
        // Selects everything even if entering the field did not, for instance when it already had
        // the focus, so the typed text replaces the old instead of joining it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        if (edit->hasFocus()) edit->clearFocus();
        vantero::testing::settleEvents();
    }
    // A reference into the live document, so the tests call it again after each step instead of
    // keeping it.
    const Json& rules() { return c().project()["consumption"]["management"]; }
    // The notice's "Rückgängig", while it offers one.
    QPushButton* offer() {
        QFrame* bar = currentSnackBar(screen);
        auto* button = bar ? bar->findChild<QPushButton*>(QStringLiteral("snackBarAction")) : nullptr;
        // A notice can stay as plain text with its button hidden, so hidden and absent both count
        // as no offer.
        return button && !button->isHidden() ? button : nullptr;
    }
};

// Confirms the rules, then changes the reserve from 2,5 to 3, which ends the confirmation and so
// brings up an offer. Ctrl+Z in the chosen field must then take back the whole edit, tick
// included, unless that field has typing still open.
TEST_F(WindowUndoOrder, CtrlZTakesBackTheSaidEditWhereverTheFocusAndAFieldOnlyItsOpenTyping) {
    struct Case {
        const char* name;
        // 28 typed into "Normale Entladung" earlier on the same page visit.
        bool typedEarlier;
        // Where the focus is at Ctrl+Z: in that field, entered by Tab, or in another.
        const char* focus;
        // Typing of the focused field's open edit before Ctrl+Z.
        const char* openTyping;
        // The said edit ended by Enter: its field keeps the focus.
        bool enter = false;
    };
    const Case cases[] = {
        {"fresh page, Ctrl+Z in the next field", false, kDischarge, ""},
        {"field typed earlier, Ctrl+Z in it", true, kDischarge, ""},
        {"field typed earlier, Ctrl+Z in another field", true, kPeakPrice, ""},
        {"field typed earlier, Ctrl+Z in the field the said edit was typed in", true, kReserve, ""},
        {"said edit ended by Enter, Ctrl+Z in its field", true, kReserve, "", true},
        {"typing of the field's open edit", true, kDischarge, "5"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        openRules();
        // The text the discharge field must show again at the end: 28 where it was typed earlier,
        // otherwise the 0 that openRules put in.
        const QString discharge = k.typedEarlier ? QStringLiteral("28") : QStringLiteral("0");
        // Typed before the tick, so the confirmation covers it. Typed afterwards it would itself
        // end the confirmation, and the reserve would have none left to end.
        if (k.typedEarlier) typeAndTab(field(kDischarge), discharge);
        tick()->click();
        vantero::testing::settleEvents();
        ASSERT_EQ(rules()["confirmed"], Json(true));
        // Removes any notice of the steps so far, so the offer found later can only come from the
        // change of the reserve.
        delete currentSnackBar(screen);
        const std::string before = canonicalJson(c().project());

        // The keys are sent by hand here because typeAndTab leaves the field, while this case
        // needs Enter to end the edit with the focus still in it.
        if (k.enter) {
            QLineEdit* reserve = field(kReserve);
            reserve->setFocus(Qt::TabFocusReason);
            QTest::keyClick(reserve, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(reserve, QStringLiteral("3"));
            QTest::keyClick(reserve, Qt::Key_Return);
            vantero::testing::settleEvents();
        } else {
            typeAndTab(field(kReserve), QStringLiteral("3"));
        }
        ASSERT_EQ(rules()["reserveKwh"], Json(3.0));
        ASSERT_EQ(rules()["confirmed"], Json(false));
        ASSERT_NE(offer(), nullptr);
        const std::string said = canonicalJson(c().project());
        QLineEdit* focus = field(k.focus);
        focus->setFocus(Qt::TabFocusReason);
        // Entering by Tab has selected the text, so a typed 5 replaces the 28 in full and is still
        // open when Ctrl+Z comes.
        if (*k.openTyping != 0) QTest::keyClicks(focus, QString::fromUtf8(k.openTyping));
        vantero::testing::settleEvents();
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        vantero::testing::settleEvents();

        // Traced: 28 becomes 5, Ctrl+Z shows 28 again, and leaving the field keeps 28 in the
        // rules. The reserve stays at 3, so the said edit was not taken back along with the
        // typing.
        if (*k.openTyping != 0) {
            // The field's own typing goes, the said edit stays.
            EXPECT_EQ(focus->text(), discharge);
            EXPECT_EQ(canonicalJson(c().project()), said);
            focus->clearFocus();
            vantero::testing::settleEvents();
            EXPECT_EQ(rules()["dischargeAboveCt"], Json(discharge.toDouble()));
            EXPECT_EQ(rules()["reserveKwh"], Json(3.0));
            continue;
        }
        // The said edit is taken back: the document and every field as before it.
        EXPECT_EQ(canonicalJson(c().project()), before);
        EXPECT_EQ(offer(), nullptr);
        EXPECT_EQ(saidText(screen).toStdString(), "Letzte Änderung rückgängig gemacht.");
        EXPECT_EQ(field(kDischarge)->text(), discharge);
        // The project holds 2.5, the field shows it with the German decimal comma. The fields are
        // checked besides the document, because a field left showing 3 could store it again on
        // leaving.
        EXPECT_EQ(field(kReserve)->text(), QStringLiteral("2,5"));
        EXPECT_TRUE(tick()->isChecked());
        // Leaving the field stores nothing: it showed what the project holds.
        focus->clearFocus();
        vantero::testing::settleEvents();
        EXPECT_EQ(canonicalJson(c().project()), before);
    }
}

// Changes the reserve to 5, which ends the confirmation, and then does one more step. If that step
// alters the project, the button goes and Ctrl+Z only explains; if it does not, Ctrl+Z still takes
// the reserve back.
TEST_F(WindowUndoOrder, AnEditAfterTheSaidOneWithdrawsItsOfferAndCtrlZSaysWhy) {
    struct Case {
        const char* name;
        std::function<void()> next;
        // Whether the project changed: the same value again is no change.
        bool changes;
    };
    const Case cases[] = {
        {"a figure typed into the next field",
         [this] { typeAndTab(field(kDischarge), QStringLiteral("30")); }, true},
        {"a switch of the same rules",
         [this] {
             for (QCheckBox* box : screen->findChildren<QCheckBox*>()) {
                 if (box->text() == QStringLiteral("AC-Speicher bei niedrigem Preis aus dem Netz laden")) {
                     // Clicks 8 pixels from the left edge at half height, on the box itself. The
                     // default click in the middle of a wide check box can land right of its text,
                     // where it does not switch.
                     QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
                 }
             }
             vantero::testing::settleEvents();
         },
         true},
        {"the same figure typed again", [this] { typeAndTab(field(kDischarge), QStringLiteral("0")); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        openRules();
        tick()->click();
        vantero::testing::settleEvents();
        delete currentSnackBar(screen);
        const std::string before = canonicalJson(c().project());
        typeAndTab(field(kReserve), QStringLiteral("5"));
        ASSERT_EQ(rules()["confirmed"], Json(false));
        const QString notice = saidText(screen);
        // The notice must name the confirmation that the new reserve ended; without that there is
        // no said edit for the next step to withdraw.
        ASSERT_NE(notice.indexOf(QString::fromUtf8(kRulesTick)), -1);
        ASSERT_NE(offer(), nullptr);

        k.next();
        const std::string after = canonicalJson(c().project());
        // The same 0 typed again goes through a full edit of the field yet stores nothing new, so
        // the offer must not be lost by it.
        if (!k.changes) {
            // Nothing changed since: the offer stands and takes the edit back.
            ASSERT_NE(offer(), nullptr);
            // Pressed in a field no case has typed into, so there is no typing of its own to take
            // back and Ctrl+Z is left to the window.
            ctrlZ(field(kPeakPrice));
            EXPECT_EQ(canonicalJson(c().project()), before);
            continue;
        }
        // The notice stays as text for its time; it offers nothing it cannot do.
        EXPECT_EQ(saidText(screen), notice);
        EXPECT_EQ(offer(), nullptr);
        ctrlZ(field(kPeakPrice));
        EXPECT_EQ(saidText(screen).toStdString(), kDocumentUndoStale);
        // Ctrl+Z changes nothing here: both the new reserve and the step after it stay in the
        // project.
        EXPECT_EQ(canonicalJson(c().project()), after);
    }
}

}  // namespace
