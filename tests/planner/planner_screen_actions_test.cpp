// The planner screen's own handlers on the real controller: module choice
// and dimensions, power limit, shading, tables, bifacial, the module
// selection bar and the building check.
#include "document/building_check.hpp"
#include "planner/building_check_actions.hpp"
#include "planner/module_selection_actions.hpp"
#include "document/format_error.hpp"
#include "planner/module_settings.hpp"
#include "planner/planner_screen_fixture.hpp"
#include "support/design_fixtures.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using test::PlannerScreenFixture;

// The fixture adds a released module and a planner with two roofs to the screen on the real
// controller. Some handlers report a refusal by throwing FormatError; wrapped in runPlannerEdit it
// ends up in view.errors instead. Tests therefore either catch the exception or count the errors,
// depending on how they call the handler.
class PlannerScreenActionsTest : public PlannerScreenFixture {
protected:
    Json module = design_fixtures::releasedModule();

    // Replaces the whole product list with the one module. It has to run before a test picks the
    // module by its id, which is looked up in this catalog.
    void useModuleCatalog() {
        Json catalog = controller->catalog();
        catalog["products"] = Json::array({module});
        controller->setCatalog(catalog);
    }

    // Two roofs, one with response records.
    Json twoRoofs() {
        Json planner = onePlanner();
        planner["roofs"][0]["pvResponse"] = Json::object({{"confirmed", true}});
        // The gain is off but confirmed, so a withdrawn confirmation can be seen without the gain
        // itself playing a part. The second roof gets neither record.
        planner["roofs"][0]["bifacial"] = Json::object({{"confirmed", true}, {"enabled", false}});
        planner["roofs"].push_back(test::southRoof("roof-2", 5, 4, "flat", 10, 20, 0));
        return planner;
    }
};

TEST_F(PlannerScreenActionsTest, CatalogModuleSetsSpecAndIdTypedWidthDropsTheId) {
    useModuleCatalog();
    openWith(twoRoofs());
    const std::string id = module["id"].get<std::string>();
    // Passed through runPlannerEdit so that a refusal would be collected in view.errors and shown
    // by the check below.
    runPlannerEdit(*screen, [&] { applyModuleProduct(*screen, id); });
    EXPECT_TRUE(view.errors.empty()) << (view.errors.empty() ? "" : view.errors[0]);
    EXPECT_EQ(screen->planner["moduleId"], Json(id));
    EXPECT_EQ(screen->planner["spec"]["wp"], module["electrical"]["wp"]);
    // Another module has other electrical data, so confirmations given for the earlier one no
    // longer hold.
    EXPECT_EQ(screen->planner["roofs"][0]["pvResponse"]["confirmed"], Json(false));
    EXPECT_EQ(screen->planner["roofs"][0]["bifacial"]["confirmed"], Json(false));
    // A roof without a response record must not be given one just to mark it unconfirmed.
    EXPECT_FALSE(screen->planner["roofs"][1].contains("pvResponse"));

    // Set back to true by hand; otherwise the false after the typed width could be left over from
    // the change of module.
    screen->planner["roofs"][0]["pvResponse"]["confirmed"] = true;
    setModuleDimension(*screen, "w", 1.2);
    // A typed width makes the dimensions the user's own, so the planner may no longer name the
    // catalog product.
    EXPECT_FALSE(screen->planner.contains("moduleId"));
    EXPECT_EQ(screen->planner["spec"]["w"], Json(1.2));
    EXPECT_EQ(screen->planner["roofs"][0]["pvResponse"]["confirmed"], Json(false));
}

TEST_F(PlannerScreenActionsTest, UnknownOrRefusedModuleChangesNothing) {
    openWith(twoRoofs());
    const Json before = screen->planner;
    runPlannerEdit(*screen, [&] { applyModuleProduct(*screen, "nope"); });
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Moduldaten fehlen.");
    // The module is looked up before anything is written, so a failed lookup leaves no
    // half-changed spec behind.
    EXPECT_EQ(screen->planner, before);
}

TEST_F(PlannerScreenActionsTest, PowerLimitStartsAtTheLaidOutPower) {
    openWith(onePlanner());
    setPowerLimitEnabled(*screen, true);
    // Nothing is laid out yet, so there is no power to start from and 10 kWp is used.
    EXPECT_EQ(screen->planner["maxKwp"], Json(10.0));
    setPowerLimitEnabled(*screen, false);
    EXPECT_FALSE(screen->planner.contains("maxKwp"));
    placeModules();
    const double kwp = readNumber(screen->planner["roofs"][0]["result"]["kwp"]);
    setPowerLimitEnabled(*screen, true);
    // The start value is the placed power rounded up to the next 0.01 kWp. Rounding down could put
    // the limit below what is already placed.
    EXPECT_GE(readNumber(screen->planner["maxKwp"]), kwp);
    EXPECT_LT(readNumber(screen->planner["maxKwp"]), kwp + 0.01);
}

TEST_F(PlannerScreenActionsTest, ALimitTheRulesRefuseIsRefusedWithItsBoundAndTheLimitHeldStays) {
    const std::string wayOut = " Ohne Grenze („Anlagenleistung begrenzen“ aus) setzt die Belegung alle passenden Module.";
    const std::string range = "Maximale Anlagenleistung: gültige Zahl von 0,1 bis 1.000 erforderlich.";
    // The two numbers lie just outside the allowed 0.1 to 1,000 or well above it, and get the
    // range sentence. An emptied or unreadable field has no number to judge and gets the general
    // one.
    const struct Case {
        const char* name;
        bool ground;
        std::optional<double> value;
        bool unreadable;
        std::string sentence;
    } cases[] = {
        {"above the bound", false, 2150.0, false, range + wayOut},
        {"below the bound", false, 0.05, false, range + wayOut},
        {"in a park the park's own limit is said too", true, 2150.0, false,
         range + wayOut +
             " Die Parkstruktur nimmt höchstens 4 Wechselrichter mit zusammen 1.000 kW AC auf (in bis zu 4 Gruppen, "
             "an bis zu 4 Trafostationen)."},
        {"emptied", false, std::nullopt, false, kInvalidPowerLimit},
        {"unreadable", false, std::nullopt, true, kInvalidPowerLimit},
    };
    for (const Case& c : cases) {
        Json planner = onePlanner();
        planner["maxKwp"] = 900.0;
        if (c.ground) {
            // Written into the project before openWith. The loop does not set it back, so a case
            // that depends on another installation type should come earlier in the table.
            controller->project()["system"]["installationType"] = "ground";
            planner["roofs"][0]["mounting"] = "ground";
        }
        openWith(planner);
        // Working copy, project and undo count are recorded after opening, so that opening itself
        // does not show up as a difference.
        const std::string held = canonicalJson(screen->planner);
        const std::string stored = canonicalJson(controller->project());
        const std::size_t entries = undoEntries();
        try {
            setPowerLimit(*screen, c.value, c.unreadable);
            ADD_FAILURE() << c.name << ": taken";
        } catch (const FormatError& refused) {
            EXPECT_EQ(std::string(refused.sentence()), c.sentence) << c.name;
        }
        EXPECT_EQ(canonicalJson(screen->planner), held) << c.name;
        EXPECT_EQ(canonicalJson(controller->project()), stored) << c.name;
        EXPECT_EQ(undoEntries(), entries) << c.name;
        // A refusal must not block the next entry. 1000 is the upper bound itself and is accepted,
        // and it differs from the 900 held, so the stored value shows a real change.
        setPowerLimit(*screen, 1000.0, false);
        EXPECT_EQ(storedPlanner()["maxKwp"], Json(1000.0)) << c.name << screen->plannerMessage;
    }
}

TEST_F(PlannerScreenActionsTest, ModuleSettingsTheRulesRefuseNeverReachTheWorkingCopy) {
    const struct Case {
        const char* name;
        // The edit takes the state as a parameter instead of capturing it, because the table is
        // built before openWith has prepared the screen for the case.
        std::function<void(PlannerScreenState&)> edit;
        const char* sentence;
    } cases[] = {
        {"module width", [](PlannerScreenState& s) { setModuleDimension(s, "w", 7.0); },
         "Modulbreite: gültige Zahl von 0,2 bis 5 erforderlich."},
        {"emptied module power", [](PlannerScreenState& s) { setModuleDimension(s, "wp", std::nullopt); },
         "Modulleistung: gültige Zahl von 1 bis 2.000 erforderlich."},
        {"margin", [](PlannerScreenState& s) { setPlannerSpacing(s, "margin", 12.0); },
         "Randabstand: gültige Zahl von 0 bis 10 erforderlich."},
        {"gap", [](PlannerScreenState& s) { setPlannerSpacing(s, "gap", 2.5); },
         "Modulabstand: gültige Zahl von 0 bis 2 erforderlich."},
    };
    for (const Case& c : cases) {
        // Opened anew for every case, so a value wrongly taken by one cannot pass for the held
        // state of the next.
        openWith(onePlanner());
        const std::string held = canonicalJson(screen->planner);
        try {
            c.edit(*screen);
            ADD_FAILURE() << c.name << ": taken";
        } catch (const FormatError& refused) {
            EXPECT_EQ(std::string(refused.sentence()), c.sentence) << c.name;
        }
        // Checking the sentence is not enough: a handler that wrote first and checked afterwards
        // would throw the same text with the bad value already in the working copy.
        EXPECT_EQ(canonicalJson(screen->planner), held) << c.name;
    }
}

TEST_F(PlannerScreenActionsTest, SwitchingTheLimitOnOrOffKeepsThePlacedAndAdoptedModules) {
    openWith(onePlanner());
    placeModules();
    adoptPlannerLayout(*screen);
    ASSERT_TRUE(view.errors.empty()) << view.errors.front();
    const Json result = screen->planner["roofs"][0]["result"];
    // Without placed modules the later comparisons of the result would hold for an empty layout
    // too.
    ASSERT_GT(readNumber(result["count"]), 0.0);
    const Json surfaces = controller->project()["system"]["surfaces"];
    EXPECT_FALSE(powerLimitDropsLayout(screen->planner));

    // The limit starts at the placed power rounded up, so every placed module fits under it and
    // neither the layout nor its adoption has to go.
    setPowerLimitEnabled(*screen, true);
    EXPECT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_EQ(screen->planner["layoutReady"], Json(true));
    EXPECT_EQ(screen->planner["roofs"][0]["result"], result);
    // The project's roof is an object while a layout is adopted; the last part of this test shows
    // it gone once the layout is dropped.
    EXPECT_TRUE(controller->project()["roof"].is_object());
    EXPECT_EQ(controller->project()["system"]["surfaces"], surfaces);
    EXPECT_EQ(storedPlanner()["maxKwp"], screen->planner["maxKwp"]);

    // Without a limit every placed module still fits: layout and adoption stay.
    setPowerLimitEnabled(*screen, false);
    EXPECT_TRUE(view.errors.empty()) << view.errors.front();
    EXPECT_EQ(screen->planner["layoutReady"], Json(true));
    EXPECT_EQ(screen->planner["roofs"][0]["result"], result);
    EXPECT_TRUE(controller->project()["roof"].is_object());
    EXPECT_EQ(controller->project()["system"]["surfaces"], surfaces);
    EXPECT_FALSE(storedPlanner().contains("maxKwp"));

    // A new limit drops the layout, as any change of the layout inputs does.
    setPowerLimitEnabled(*screen, true);
    // 1 kWp is a limit the user chose, not one derived from the layout, so the placed modules can
    // no longer be taken as the answer.
    setPowerLimit(*screen, 1.0, false);
    EXPECT_EQ(screen->planner["layoutReady"], Json(false));
    EXPECT_FALSE(jsonAt(controller->project(), "roof").is_object());
}

TEST_F(PlannerScreenActionsTest, PlacingAgainAfterTheLimitWentOffPlacesWithoutIt) {
    struct Case {
        const char* name;
        // The planner was placed once without a limit before the limit came.
        bool placedWithoutLimitFirst;
    };
    // The two cases differ in what the computation cache knows when the limit goes off: a result
    // without the limit, or just the cut one. Placing again must give the full count in both.
    for (const Case& c : {Case{"placed without the limit before", true}, Case{"placed only with the limit", false}}) {
        // Clears what the case before left in the cache, since both use the same roof.
        controller->clearRoofComputationCache();
        openWith(onePlanner());
        placeModules();
        const std::int64_t full = placedModuleCount(screen->planner);
        // More than 4 modules must fit, so that the 2 under the limit are clearly a cut layout.
        ASSERT_GT(full, 4) << c.name;
        // Forgets the placement that was needed to learn the full count, leaving the limited one
        // as the first the cache sees.
        if (!c.placedWithoutLimitFirst) controller->clearRoofComputationCache();
        setPowerLimitEnabled(*screen, true);
        // The power of exactly two modules in kWp: with 400 Wp each it would be 400 * 2 / 1000 =
        // 0.8.
        setPowerLimit(*screen, readNumber(screen->planner["spec"]["wp"]) * 2.0 / 1000.0, false);
        placeModules();
        ASSERT_EQ(placedModuleCount(screen->planner), 2) << c.name;

        // Switching off keeps the cut layout on screen ...
        setPowerLimitEnabled(*screen, false);
        EXPECT_EQ(screen->planner["layoutReady"], Json(true)) << c.name;
        EXPECT_EQ(placedModuleCount(screen->planner), 2) << c.name;
        // ... and placing again places without the limit.
        placeModules();
        // A cached result computed under the limit would give 2 again here, so the limit has to
        // count as part of the layout's inputs.
        EXPECT_EQ(placedModuleCount(screen->planner), full) << c.name;
        EXPECT_TRUE(view.errors.empty()) << c.name << ": " << view.errors.front();
    }
}

TEST_F(PlannerScreenActionsTest, APlacedPowerAboveTheHighestLimitStartsAtItAndDropsTheLayout) {
    Json planner = onePlanner();
    planner["layoutReady"] = true;
    // A result written by hand, as both functions read plain JSON and need no screen. 1,200 kWp
    // lies above the highest limit of 1,000, so no allowed limit can keep this layout.
    planner["roofs"][0]["result"] = Json{{"count", 3000}, {"kwp", 1200.0}};
    EXPECT_TRUE(powerLimitDropsLayout(planner));
    EXPECT_EQ(powerLimitStartKwp(planner), kMaxPowerLimitKwp);
    planner["roofs"][0]["result"]["kwp"] = 12.341;
    EXPECT_FALSE(powerLimitDropsLayout(planner));
    // 12.341 is rounded up to 12.35, not to the nearer 12.34, which would be less than the placed
    // power.
    EXPECT_EQ(powerLimitStartKwp(planner), 12.35);
}

TEST_F(PlannerScreenActionsTest, ShadingSwitchKeepsTheLayoutAndTablesForceScene3d) {
    openWith(onePlanner());
    placeModules();
    setShadingEnabled(*screen, true);
    EXPECT_EQ(screen->planner["shadingModel"], Json("scene3d"));
    // Shading changes the yield, not where modules sit, so the placed layout stays valid.
    EXPECT_EQ(screen->planner["layoutReady"], Json(true));
    setShadingModel(*screen, "legacy");
    EXPECT_EQ(shownShadingModel(screen->planner), "legacy");
    // Puts a table into the working copy without going through a handler, so the stored model is
    // still "legacy" when the next line asks for the shown one.
    screen->planner["roofs"][0] = test::withTable(screen->planner["roofs"][0], 4, 2);
    // The shown model is derived from the roofs and can differ from the stored field, so display
    // code should ask shownShadingModel.
    EXPECT_EQ(shownShadingModel(screen->planner), "scene3d");
    // Margin invalidates.
    setPlannerSpacing(*screen, "margin", 0.4);
    // Compared with true because a dropped layout may be marked by false or by a missing key.
    EXPECT_NE(screen->planner["layoutReady"], Json(true));
}

TEST_F(PlannerScreenActionsTest, TableSwitchSetsTheDefaultGridAndWholeValues) {
    // Set before opening, because the roof added below has the ground mounting that belongs to
    // such a project.
    controller->project()["system"]["installationType"] = "ground";
    openWith(Json(test::basePlanner()));
    screen->planner["roofs"].push_back(test::southRoof("roof-1", 30, 20, "ground", 20));
    // The table handlers act on the selected roof and take no index.
    screen->selected = 0;
    setSelectedTableEnabled(*screen, true);
    EXPECT_EQ(screen->planner["roofs"][0]["table"]["columns"], Json(4));
    EXPECT_EQ(screen->planner["shadingModel"], Json("scene3d"));
    setSelectedTableValue(*screen, "columns", 6.0);
    // The field hands over 6.0 as a double, but a number of columns must be stored whole. The gap
    // below is a length and stays a float even at 1.0.
    EXPECT_TRUE(screen->planner["roofs"][0]["table"]["columns"].is_number_integer());
    setSelectedTableValue(*screen, "gap", 1.0);
    EXPECT_TRUE(screen->planner["roofs"][0]["table"]["gap"].is_number_float());
    setSelectedTableEnabled(*screen, false);
    EXPECT_FALSE(screen->planner["roofs"][0].contains("table"));
}

TEST_F(PlannerScreenActionsTest, BifacialOnTurnsThe3dShadingOn) {
    openWith(twoRoofs());
    screen->selected = 1;
    // Stands in for the editor's own write: afterBifacialChange is called once the roof already
    // holds the new record and reacts to it.
    screen->planner["roofs"][1]["bifacial"] = Json::object({{"enabled", true}});
    afterBifacialChange(*screen);
    // twoRoofs is opened without touching the shading, so both values here follow from the
    // bifacial gain being on.
    EXPECT_EQ(screen->planner["shadingEnabled"], Json(true));
    EXPECT_EQ(screen->planner["shadingModel"], Json("scene3d"));
}

TEST_F(PlannerScreenActionsTest, ShiftNeedsBothOffsetsAndRefusesOutOfRange) {
    openWith(onePlanner());
    placeModules();
    screen->moduleMode = true;
    screen->selected = 0;
    screen->selectedModules = {0};
    // One offset is emptied. It must be refused as missing and not be read as a shift of 0.
    screen->shiftAlongRow.reset();
    runPlannerEdit(*screen, [&] { shiftSelectedModules(*screen); });
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], kShiftMissing);
    // The missing offset is found before any layout run is started; otherwise the screen would
    // stay busy with nothing to finish it.
    EXPECT_FALSE(screen->layoutBusy);

    screen->shiftAlongRow = 150.0;
    screen->shiftAcrossRows = 0.0;
    runPlannerEdit(*screen, [&] { shiftSelectedModules(*screen); });
    // The range is judged by the layout run, not by the handler, so the screen is busy first and
    // the error appears after finishLayout.
    EXPECT_TRUE(screen->layoutBusy);
    finishLayout();
    // The list still holds the error of the first attempt, so the second one is at index 1.
    ASSERT_EQ(view.errors.size(), 2u);
    EXPECT_NE(view.errors[1].find("Seitliche Verschiebung"), std::string::npos) << view.errors[1];
    // The failed run leaves the roof on its automatic layout, without an empty manual one.
    EXPECT_FALSE(screen->planner["roofs"][0].contains("manualLayout"));
}

TEST_F(PlannerScreenActionsTest, ExcludeMakesAManualLayoutAndSelectAllFollowsTheSelection) {
    openWith(onePlanner());
    placeModules();
    const auto count = static_cast<std::size_t>(readNumber(screen->planner["roofs"][0]["result"]["count"]));
    screen->selected = 0;
    selectAllModulesOfArea(*screen);
    EXPECT_EQ(screen->selectedModules.size(), count);
    // With an obstacle selected the same index no longer names a roof, so selecting all modules
    // has to clear the selection instead of keeping the earlier one.
    screen->obstacle = true;
    selectAllModulesOfArea(*screen);
    EXPECT_TRUE(screen->selectedModules.empty());
    screen->obstacle = false;
    screen->selectedModules = {0};
    excludeSelectedModules(*screen);
    // Excluding runs as a layout too; the roof holds the new result after this call.
    finishLayout();
    EXPECT_TRUE(screen->planner["roofs"][0].contains("manualLayout"));
    // The indexes refer to the layout before the exclusion and could name other modules now.
    EXPECT_TRUE(screen->selectedModules.empty());
    EXPECT_LT(readNumber(screen->planner["roofs"][0]["result"]["count"]), static_cast<double>(count));
}

// A rooftop project whose building check lacks only the adoption.
class BuildingCheckActionsTest : public PlannerScreenActionsTest {
protected:
    void SetUp() override {
        // Comes first because the lines below already use the controller.
        PlannerScreenActionsTest::SetUp();
        controller->project()["system"]["installationType"] = "rooftop";
        controller->project()["meta"]["customerStreet"] = "Hauptstraße 1";
        controller->project()["meta"]["customerCity"] = "Köln";
        Json planner = onePlanner();
        Json& roof = planner["roofs"][0];
        // Confirmed values with a source are part of what the building check asks for, so they are
        // set on the record before it is opened.
        roof["tiltConfirmed"] = true;
        roof["azimuthConfirmed"] = true;
        roof["azimuthSource"] = "manual";
        roof["tiltSource"] = "manual";
        roof["dataSource"] = "Aufmaß vor Ort";
        openWith(planner);
        // Read from the project after openWith, changed and written back as a whole, so fields not
        // named here keep their values.
        Json record = readBrowserWorkflow(controller->project());
        record["source"] = "Aufmaß vor Ort";
        record["sourceDate"] = "2024-05-01";
        record["buildingChecked"] = true;
        record["obstaclesChecked"] = true;
        controller->setProjectField("browserWorkflow", record);
    }
};

TEST_F(BuildingCheckActionsTest, ConfirmationNeedsTheAdoptedLayout) {
    // The function returns the sentence that stopped it, or nullopt once confirmed. Here the
    // adoption is the one thing still missing.
    EXPECT_EQ(confirmBuildingCheck(*controller), std::optional<std::string>(kAdoptLayoutFirst));
    EXPECT_EQ(controller->project()["browserWorkflow"]["stamp"], Json(""));
    placeModules();
    adoptPlannerLayout(*screen);
    EXPECT_EQ(confirmBuildingCheck(*controller), std::nullopt);
    // The stamp is computed from the project's state, so a confirmation can be told from one given
    // for another state by comparing the two.
    EXPECT_EQ(controller->project()["browserWorkflow"]["stamp"], Json(buildingCheckStamp(controller->project())));
    EXPECT_EQ(buildingCheckStatusLine(controller->project()), "Gebäudeprüfung für die aktuelle Belegung bestätigt.");

    // Even a note ends the confirmation: the stamp is emptied and the status line asks for a new
    // one.
    setBuildingCheckField(*controller, "notes", Json("x"));
    EXPECT_EQ(controller->project()["browserWorkflow"]["stamp"], Json(""));
    EXPECT_NE(buildingCheckStatusLine(controller->project()).find("Gebäudeprüfung für den aktuellen Dachstand bestätigen"),
              std::string::npos);
}

// Each field of the check written again with its value keeps the confirmed
// review and leaves the project as it was; another value ends it.
TEST_F(BuildingCheckActionsTest, TheSameValueAgainKeepsTheConfirmedReview) {
    placeModules();
    adoptPlannerLayout(*screen);
    // An assertion, since the loop needs a confirmed state to start from.
    ASSERT_EQ(confirmBuildingCheck(*controller), std::nullopt);
    struct Case {
        const char* field;
        Json other;
    };
    const Case cases[] = {{"source", "Luftbild"},
                          {"sourceDate", "2024-06-01"},
                          {"method", "imagery"},
                          {"buildingChecked", false},
                          {"notes", "Gaube vermessen"}};
    for (const Case& k : cases) {
        // Taken again in each round, because the confirmation at the end of the round before has
        // written to the project.
        const std::string confirmed = canonicalJson(controller->project());
        const std::int64_t revision = controller->editRevision();
        // Read through readBrowserWorkflow, the same way the record was set up, so a field such as
        // method that SetUp does not name has a value too.
        const Json same = readBrowserWorkflow(controller->project())[k.field];
        setBuildingCheckField(*controller, k.field, same);
        EXPECT_EQ(canonicalJson(controller->project()), confirmed) << k.field;
        // The revision catches a write that leaves equal content but still counts as an edit.
        EXPECT_EQ(controller->editRevision(), revision) << k.field;

        setBuildingCheckField(*controller, k.field, k.other);
        EXPECT_EQ(controller->project()["browserWorkflow"]["stamp"], Json("")) << k.field;
        // Puts the old value back and confirms again, so the next field starts from a confirmed
        // review. Without it buildingChecked would stay false and the confirmation would be
        // refused.
        setBuildingCheckField(*controller, k.field, same);
        ASSERT_EQ(confirmBuildingCheck(*controller), std::nullopt) << k.field;
    }
}

TEST_F(BuildingCheckActionsTest, ImpossibleDateIsRefusedAndNotStored) {
    placeModules();
    adoptPlannerLayout(*screen);
    // A valid date is stored first, so the check after the refusal can tell a kept value from one
    // that was overwritten.
    setBuildingCheckField(*controller, "sourceDate", Json("2024-03-01"));
    // Month 13 has the right form but is no date, so testing the pattern of digits would not be
    // enough.
    EXPECT_EQ(testing_support::sentenceOf([&] { setBuildingCheckField(*controller, "sourceDate", Json("2024-13-01")); }),
              "Stand der Dachquelle: gültiges Datum erforderlich.");
    EXPECT_EQ(controller->project()["browserWorkflow"]["sourceDate"], Json("2024-03-01"));
    EXPECT_EQ(controller->project()["browserWorkflow"]["stamp"], Json(""));
}

TEST_F(BuildingCheckActionsTest, SensitivityPurposeShowsThePlanningPurpose) {
    controller->project()["planningWorkflow"] = Json::object({{"purpose", "sensitivity"}});
    // No layout is adopted here, yet the line speaks of the purpose: a sensitivity study is shown
    // as such ahead of the state of the check.
    EXPECT_EQ(buildingCheckStatusLine(controller->project()), "Hypothetische Sensitivität · keine Kundenempfehlung");
}

}  // namespace
}  // namespace vantero
