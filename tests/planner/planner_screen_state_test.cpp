// The planner's edit cycle: commits with their three modes, the refusals
// that leave nothing half-applied, adoption, undo and redo over the
// project, and the histories the controller keeps.
#include "planner/planner_screen_fixture.hpp"

#include <functional>
#include <utility>
#include <vector>

#include "document/format_error.hpp"
#include "layout/planner_copy.hpp"
#include "planner/building_check_actions.hpp"
#include "planner/module_settings.hpp"
#include "planner/planner_roof_edits.hpp"

namespace vantero {
namespace {

using test::PlannerScreenFixture;

// Runs the planner screen through edits, layouts, adoption and history steps and compares the
// working copy in screen->planner, the planner stored in the project, and the undo entries. The
// usual path is openWith, which stores a planner and opens the screen, then placeModules, which
// waits for the layout, then adoptPlannerLayout, which writes the project's roof and system
// surfaces. Refusals surface in different ways: as a sentence in view.errors, as plannerMessage,
// or as a thrown FormatError. Each test expects its own way. Project states are mostly compared as
// canonical text taken before and after a step.
class PlannerScreen : public PlannerScreenFixture {
protected:
    // Laid out and adopted.
    void openAdopted() {
        openWith(onePlanner());
        // The layout has to end before the adoption, which otherwise refuses with "Zuerst Module
        // platzieren."
        placeModules();
        adoptPlannerLayout(*screen);
        // A refused adoption does not throw, it leaves a sentence in the view. A failing ASSERT in
        // this helper ends the helper but not the calling test.
        ASSERT_TRUE(view.errors.empty()) << view.errors.front();
        ASSERT_TRUE(controller->project()["roof"].is_object());
    }
};

TEST_F(PlannerScreen, StartsFromTheProjectWithTheAddressAndOneEntry) {
    // The customer fields are set before the screen exists, because the address text is expected
    // right after opening. The empty city must leave neither a separator nor a trailing blank
    // behind the street.
    controller->project()["meta"]["customerStreet"] = "Hauptstraße 1";
    controller->project()["meta"]["customerCity"] = "";
    openWith(onePlanner());
    EXPECT_EQ(screen->addressText, "Hauptstraße 1");
    EXPECT_EQ(canonicalJson(screen->planner), canonicalJson(storedPlanner()));
    // Opening already records the starting state, so the first edit has something to go back to.
    EXPECT_EQ(undoEntries(), 1u);
    EXPECT_EQ(screen->undoHistory->lastText, canonicalJson(plannerViewSnapshot(*screen)));
}

TEST_F(PlannerScreen, TheSnapshotTextIsTheCanonicalTextOfTheSnapshot) {
    openWith(onePlanner());
    screen->drawing = "roof";
    screen->draft = Json::array({Json::array({51.0, 7.0})});
    // Given as 4, 1 and expected back as 1, 4: the snapshot lists selected modules in ascending
    // order, whatever order they were set in.
    screen->selectedModules = {4, 1};
    screen->point = 2;
    const SnapshotText text = plannerViewSnapshotText(*screen);
    EXPECT_EQ(joinedText(text), canonicalJson(plannerViewSnapshot(*screen)));
    // The snapshot text also comes as compressed pieces. Joined into one zlib stream they must
    // inflate to exactly the plain text, or an entry read back later would differ from what was
    // recorded.
    EXPECT_EQ(inflateZlibStream(assembleZlibStream(text.pieces)), joinedText(text));
    EXPECT_EQ(plannerViewSnapshot(*screen)["selectedModules"], Json::array({1, 4}));
}

TEST_F(PlannerScreen, EntriesShareTheProjectSectionsThatDidNotChange) {
    openWith(onePlanner());
    // Size of the history with the opening entry alone, the yardstick for what a second entry may
    // add.
    const std::size_t first = undoHistoryBytes(*screen->undoHistory);
    screen->draft = Json::array({Json::array({51.0, 7.0})});
    pushPlannerSnapshot(*screen);
    ASSERT_EQ(undoEntries(), 2u);
    // Between the two entries just the draft changed, so the second may cost less than half of the
    // first: with 1000 bytes for the first, under 500 more. An entry that stored the whole project
    // again would exceed that.
    EXPECT_LT(undoHistoryBytes(*screen->undoHistory) - first, first / 2);
    // Each entry still reads back whole.
    EXPECT_EQ(inflateZlibStream(undoEntryBytes(screen->undoHistory->entries[1])), screen->undoHistory->lastText);
}

TEST_F(PlannerScreen, AGeometryEditAfterAdoptionWithdrawsItAndUndoBringsItBack) {
    openAdopted();
    // A copy, not a reference: the tilt edit below changes the project, and the undo is measured
    // against the surfaces as adopted.
    const Json surfaces = controller->project()["system"]["surfaces"];
    setRoofTilt(*screen, 35.0);
    // A changed tilt makes the adopted layout stale, so the edit clears the project's roof and the
    // ready flag in the same step.
    EXPECT_TRUE(controller->project()["roof"].is_null());
    EXPECT_EQ(storedPlanner()["roofs"][0]["tilt"], Json(35.0));
    EXPECT_EQ(screen->planner["layoutReady"], Json(false));

    applyUndoStep(*screen, UndoDirection::Backward);
    EXPECT_EQ(screen->plannerMessage, kEditUndone);
    EXPECT_TRUE(controller->project()["roof"].is_object());
    EXPECT_EQ(canonicalJson(controller->project()["system"]["surfaces"]), canonicalJson(surfaces));
    // The restored ready planner is laid out again from the cache.
    EXPECT_EQ(screen->planner["layoutReady"], Json(true));
    // No finishLayout is called after the undo, so the result must be there as soon as
    // applyUndoStep returns, with no job left running.
    EXPECT_TRUE(screen->planner["roofs"][0].contains("result"));
    EXPECT_FALSE(screen->layoutBusy);
    // Counted after the step back: redoing moves along the existing entries and must not append
    // one.
    const std::size_t entries = undoEntries();

    applyUndoStep(*screen, UndoDirection::Forward);
    EXPECT_EQ(screen->plannerMessage, kEditRestored);
    EXPECT_EQ(screen->planner["roofs"][0]["tilt"], Json(35.0));
    EXPECT_EQ(undoEntries(), entries);
    // The history already stands at its newest entry, so another step forward has nowhere to go
    // and is answered with a sentence in the view.
    applyUndoStep(*screen, UndoDirection::Forward);
    EXPECT_EQ(view.errors.back(), kNoFurtherEditStep);
}

TEST_F(PlannerScreen, UndoingAViewStateStepLeavesTheProjectAlone) {
    openWith(onePlanner());
    screen->drawing = "roof";
    // The history now holds the opening state and the drawing mode. The push after the draft makes
    // a third entry, so one step back lands here, with "roof" being drawn and no points yet.
    pushPlannerSnapshot(*screen);
    screen->draft = Json::array({Json::array({51.0, 7.0}), Json::array({51.0001, 7.0})});
    pushPlannerSnapshot(*screen);
    const auto revision = controller->editRevision();
    applyUndoStep(*screen, UndoDirection::Backward);
    EXPECT_EQ(screen->drawing, std::optional<std::string>("roof"));
    EXPECT_TRUE(screen->draft.empty());
    // Neither entry differs in its project part, so the steps must not count as project edits. A
    // raised revision would, for instance, make a pending optimisation answer outdated.
    EXPECT_EQ(controller->editRevision(), revision);
    EXPECT_EQ(screen->panelKey, 1);
    applyUndoStep(*screen, UndoDirection::Forward);
    EXPECT_EQ(screen->draft.size(), 2u);
    EXPECT_EQ(controller->editRevision(), revision);
    // The stored planner carries no layout results, so they are removed from the working copy
    // before the two are compared.
    EXPECT_EQ(canonicalJson(storedPlanner()), canonicalJson(copyPlannerWithoutResults(screen->planner)));
}

// A step back reverses what the step itself changed and keeps later edits elsewhere in the
// project. If a later edit touched a value the step had set, the whole step is refused, since
// taking it back would overwrite that edit.
TEST_F(PlannerScreen, AStepTakenBackOrAgainKeepsWhatWasChangedBesideThePlannerSince) {
    struct Case {
        const char* name;
        std::function<void(WorkspaceController&)> besideThePlanner;
        // Null where the step is taken back whole with the edit kept.
        const char* refusal;
    };
    const Case cases[] = {
        {"the building check confirmed and its notes changed",
         [](WorkspaceController& c) {
             // These fields are filled in before the confirmation, which answers with a sentence
             // when it refuses and with nothing when it accepts.
             for (const auto& [field, value] :
                  std::vector<std::pair<std::string, Json>>{{"source", "Aufmaß vor Ort"},
                                                            {"sourceDate", "2025-03-01"},
                                                            {"method", "measured"},
                                                            {"notes", "Traufe +-5 cm"},
                                                            {"buildingChecked", true},
                                                            {"obstaclesChecked", true},
                                                            // No address nor roof sources in this fixture.
                                                            {"demonstration", true}}) {
                 setBuildingCheckField(c, field, value);
             }
             const std::optional<std::string> refused = confirmBuildingCheck(c);
             ASSERT_FALSE(refused.has_value()) << *refused;
             // Changed after the confirmation, so the undo has to keep both the confirmation and
             // an edit made on top of it.
             setBuildingCheckField(c, "notes", "Traufe +-3 cm");
         },
         nullptr},
        {"the module count the adoption set, changed since",
         [](WorkspaceController& c) { c.commitProjectEdit([](Json& project) { project["system"]["moduleCount"] = 20; }); },
         kUndoMeetsLaterEdit},
    };
    const Json fresh = controller->project();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one controller, so each starts from the untouched project. The view's
        // errors are not cleared here, while openAdopted asserts that there are none: a case
        // ending in a refusal has to come last or clear them.
        controller->project() = fresh;
        openAdopted();
        const std::string adopted = canonicalJson(controller->project());
        k.besideThePlanner(*controller);
        // The project after adoption and later edit. A refused step must leave exactly this, and
        // undo followed by redo must return to it.
        const Json edited = controller->project();
        const std::ptrdiff_t index = screen->undoHistory->index;
        applyUndoStep(*screen, UndoDirection::Backward);
        if (k.refusal) {
            ASSERT_FALSE(view.errors.empty());
            EXPECT_EQ(view.errors.back(), k.refusal);
            // A refusal changes neither the project nor the position in the history, so the same
            // step can be tried again.
            EXPECT_EQ(canonicalJson(controller->project()), canonicalJson(edited));
            EXPECT_EQ(screen->undoHistory->index, index);
            continue;
        }
        ASSERT_TRUE(view.errors.empty()) << view.errors.front();
        // The adoption is taken back; what was edited beside it stays.
        EXPECT_TRUE(controller->project()["roof"].is_null());
        EXPECT_EQ(canonicalJson(controller->project()["browserWorkflow"]), canonicalJson(edited["browserWorkflow"]));
        EXPECT_EQ(screen->undoHistory->index, index - 1);
        // Again: the adoption and the edits after it, as they stood.
        applyUndoStep(*screen, UndoDirection::Forward);
        ASSERT_TRUE(view.errors.empty()) << view.errors.front();
        EXPECT_EQ(canonicalJson(controller->project()), canonicalJson(edited));
        // Guards against a redo that puts back the project as it was at adoption and so loses the
        // edits made afterwards.
        EXPECT_NE(canonicalJson(controller->project()), adopted);
    }
}

TEST_F(PlannerScreen, RenamingAfterAdoptionReadoptsAndBeforeOnlyStores) {
    openWith(onePlanner());
    placeModules();
    // Not adopted yet: the name goes into the stored planner and the project's roof stays null.
    renameRoof(*screen, "Vorderseite");
    EXPECT_EQ(storedPlanner()["roofs"][0]["name"], Json("Vorderseite"));
    EXPECT_TRUE(controller->project()["roof"].is_null());

    adoptPlannerLayout(*screen);
    // A name is no geometry, so the adoption survives, unlike after a tilt edit. It is renewed,
    // because the system surface carries a copy of the name that would otherwise stay old.
    renameRoof(*screen, "Hauptdach");
    EXPECT_TRUE(view.errors.empty());
    EXPECT_TRUE(controller->project()["roof"].is_object());
    EXPECT_EQ(controller->project()["system"]["surfaces"][0]["name"], Json("Hauptdach"));
    EXPECT_EQ(storedPlanner()["roofs"][0]["name"], Json("Hauptdach"));
}

TEST_F(PlannerScreen, ARefusedReadoptionFallsBackToThePlainStoreAndShowsTheRefusal) {
    openAdopted();
    // An address far from the roofs, typed before and not yet adopted.
    screen->planner["address"] = Json{{"lat", 52.0}, {"lng", 7.0}, {"street", ""}, {"postcode", ""},
                                      {"city", "Weit weg"}, {"state", ""}};
    // The address lies one degree of latitude, about 111 km, from the roofs near 51° N. Renewing
    // the adoption is refused, yet the rename must not be lost: it is stored, the adoption is
    // withdrawn and the refusal is shown once.
    renameRoof(*screen, "Hauptdach");
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Adresse und Dachflächen passen nicht zusammen.");
    EXPECT_TRUE(controller->project()["roof"].is_null());
    EXPECT_EQ(storedPlanner()["roofs"][0]["name"], Json("Hauptdach"));
}

TEST_F(PlannerScreen, APlannerTheRulesRefuseStaysInTheWorkingCopyAndTheProjectKeepsItsAdoption) {
    openAdopted();
    const std::string stored = canonicalJson(controller->project());
    const std::size_t entries = undoEntries();
    // A writer that does not check first (a corner drag, a dialog) leaves a
    // working copy the rules refuse; here a limit of 0.
    screen->planner["maxKwp"] = 0.0;
    // The limit of 0 lies below the permitted 0.1. The commit reports this in plannerMessage and
    // leaves the project alone, but still records a history entry, so the refused working copy can
    // be undone.
    commitPlannerEdit(*screen);
    EXPECT_EQ(screen->plannerMessage, "Maximale Anlagenleistung: gültige Zahl von 0,1 bis 1.000 erforderlich.");
    EXPECT_EQ(screen->planner["maxKwp"], Json(0.0));
    EXPECT_EQ(canonicalJson(controller->project()), stored);
    EXPECT_EQ(undoEntries(), entries + 1);
    // The autosave never meets the half-typed value.
    passAutosaveDelay();
    // The save must succeed, because the project still holds the last accepted planner.
    waitForSave();
    EXPECT_FALSE(controller->lastSaveError());

    // A valid limit lets the whole working copy through again and clears the message. The adoption
    // is withdrawn even though 24 modules of 490 Wp, 11.76 kWp, stay below 40.
    setPowerLimit(*screen, 40.0, false);
    EXPECT_EQ(storedPlanner()["maxKwp"], Json(40.0));
    EXPECT_TRUE(screen->plannerMessage.empty());
    EXPECT_TRUE(controller->project()["roof"].is_null());
}

// These setters check before they write and throw, unlike commitPlannerEdit, which accepts the
// working copy first and reports afterwards. An emptied field is refused like a number outside the
// range.
TEST_F(PlannerScreen, AnAreaValueTheRulesRefuseIsNotWrittenAnywhere) {
    const struct Case {
        const char* name;
        std::function<void(PlannerScreenState&)> edit;
        const char* sentence;
    } cases[] = {
        {"negative tilt", [](PlannerScreenState& s) { setRoofTilt(s, -35.0); },
         "Neigung: gültige Zahl von 0 bis 85 erforderlich."},
        {"emptied tilt", [](PlannerScreenState& s) { setRoofTilt(s, std::nullopt); },
         "Neigung: gültige Zahl von 0 bis 85 erforderlich."},
        {"azimuth past 180", [](PlannerScreenState& s) { setRoofAzimuth(s, 200.0); },
         "Ausrichtung: gültige Zahl von −180 bis 180 erforderlich."},
        {"row gap", [](PlannerScreenState& s) { setSelectedItemNumber(s, "rowGap", 25.0); },
         "Lichter Reihenabstand: gültige Zahl von 0 bis 20 erforderlich."},
    };
    for (const Case& c : cases) {
        openAdopted();
        const Json before = screen->planner;
        const std::string stored = canonicalJson(controller->project());
        const std::size_t entries = undoEntries();
        try {
            c.edit(*screen);
            // Reached just when the setter returned normally. Without it, a value wrongly accepted
            // would skip the checks in the handler.
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const FormatError& refused) {
            EXPECT_EQ(std::string(refused.sentence()), c.sentence) << c.name;
        }
        // The whole working copy is compared, so a value written before the check fails here.
        EXPECT_EQ(screen->planner, before) << c.name;
        EXPECT_EQ(canonicalJson(controller->project()), stored) << c.name;
        EXPECT_EQ(undoEntries(), entries) << c.name;
        EXPECT_TRUE(screen->plannerMessage.empty()) << c.name;
    }
}

TEST_F(PlannerScreen, AnAreaEditIsNotBlamedForARefusalTheWorkingCopyHadBefore) {
    openWith(onePlanner());
    screen->planner["maxKwp"] = 0.0;
    commitPlannerEdit(*screen);
    ASSERT_FALSE(screen->plannerMessage.empty());
    // The limit of 0 is still refused by the rules at this point. The setter must tell a refusal
    // its own value causes from one that was there before, or one bad field would block all area
    // edits.
    setRoofTilt(*screen, 20.0);
    EXPECT_EQ(screen->planner["roofs"][0]["tilt"], Json(20.0));
}

TEST_F(PlannerScreen, AdoptionRefusalsLeaveProjectPlannerAndHistoryUnchanged) {
    const struct Case {
        const char* name;
        bool placed;
        const char* message;
    } cases[] = {{"not laid out", false, "Zuerst Module platzieren."}, {"too much power", true,
                                                                          "Belegung überschreitet die maximale "
                                                                          "Anlagenleistung. Erneut platzieren."}};
    for (const Case& c : cases) {
        openWith(onePlanner());
        if (c.placed) {
            placeModules();
            // Written straight into the working copy, so the layout stays ready while its 11.76
            // kWp exceed the limit of 1. The adoption has to compare the power itself.
            screen->planner["maxKwp"] = 1.0;  // 24 × 490 Wp is more
        }
        const std::string project = canonicalJson(controller->project());
        const std::size_t entries = undoEntries();
        view.errors.clear();
        adoptPlannerLayout(*screen);
        ASSERT_EQ(view.errors.size(), 1u) << c.name;
        EXPECT_EQ(view.errors[0], c.message) << c.name;
        EXPECT_EQ(canonicalJson(controller->project()), project) << c.name;
        EXPECT_EQ(undoEntries(), entries) << c.name;
        // The screen's callback counts successful adoptions, so a refusal must not reach it.
        EXPECT_EQ(adoptions, 0) << c.name;
    }
}

TEST_F(PlannerScreen, LaidOutPlannersTheAdoptionRefuses) {
    Json tiny = onePlanner();
    tiny["roofs"][0] = test::southRoof("roof-1", 1.5, 1.5);  // too small for a module
    Json apart = onePlanner();
    apart["roofs"].push_back(test::southRoof("roof-2", 10, 6, "pitched", 30, 1200, 0));
    const struct Case {
        const char* name;
        Json planner;
        const char* message;
    } cases[] = {{"no module", tiny, "Keine Module platziert."},
                 {"1.2 km apart", apart, "Dächer liegen zu weit auseinander."}};
    for (const Case& c : cases) {
        openWith(c.planner);
        // Both planners count as laid out, even the one without a module, so the refusals below
        // come from the adoption's own checks and not from a missing layout.
        placeModules();
        view.errors.clear();
        adoptPlannerLayout(*screen);
        ASSERT_EQ(view.errors.size(), 1u) << c.name;
        EXPECT_EQ(view.errors[0], c.message) << c.name;
        EXPECT_TRUE(controller->project()["roof"].is_null()) << c.name;
    }
}

TEST_F(PlannerScreen, AnOptimisationAnswerAfterAnotherEditIsRefused) {
    openWith(onePlanner());
    placeModules();
    // The revision the calculation started from. The customer edit below raises it, which makes
    // the answer outdated although the planner itself did not change.
    const std::int64_t revision = controller->editRevision();
    const Json answer = Json{{"planner", screen->planner}, {"inverterKw", 10}};
    editCustomer("Zwischendurch");
    adoptOptimizationAnswer(*screen, answer, revision);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], kProjectChangedRecalculate);
    EXPECT_TRUE(controller->project()["roof"].is_null());

    // The same answer passes with the current revision, so the revision alone caused the refusal.
    // The error count stays at the earlier one.
    adoptOptimizationAnswer(*screen, answer, controller->editRevision());
    EXPECT_EQ(view.errors.size(), 1u);
    EXPECT_TRUE(controller->project()["roof"].is_object());
    EXPECT_EQ(controller->project()["system"]["inverterKw"], Json(10.0));
}

TEST_F(PlannerScreen, TheHistoryIsReusedOnlyWhileTheProjectIsUnchanged) {
    openWith(onePlanner());
    setRoofTilt(*screen, 33.0);
    selectPlannerItem(*screen, false, 0);
    screen->drawing = "obstacle";
    // Third entry, after the opening and the tilt. Selecting an area adds none.
    pushPlannerSnapshot(*screen);
    const auto history = screen->undoHistory;
    screen.reset();

    open();
    EXPECT_EQ(screen->undoHistory, history);
    EXPECT_EQ(screen->drawing, std::optional<std::string>("obstacle"));
    EXPECT_EQ(undoEntries(), 3u);
    screen.reset();

    // Changed while no screen is open. The kept entries no longer describe this project, so the
    // next opening starts a new history, and the drawing mode is gone with the old one.
    editCustomer("Anderswo geändert");
    open();
    EXPECT_NE(screen->undoHistory, history);
    EXPECT_EQ(undoEntries(), 1u);
    EXPECT_FALSE(screen->drawing.has_value());
}

TEST_F(PlannerScreen, TheControllerKeepsTheHistoriesOfTwoProjects) {
    const auto first = std::make_shared<PlannerUndoHistory>();
    const auto second = std::make_shared<PlannerUndoHistory>();
    controller->keepPlannerHistory("a", first);
    controller->keepPlannerHistory("b", second);
    // Keeping "a" again makes "b" the oldest, so "c" pushes out "b". By order of first arrival "a"
    // would have gone.
    controller->keepPlannerHistory("a", first);  // again: becomes the newest
    controller->keepPlannerHistory("c", std::make_shared<PlannerUndoHistory>());
    EXPECT_EQ(controller->plannerHistoryCount(), 2u);
    EXPECT_EQ(controller->plannerHistory("a"), first);
    EXPECT_EQ(controller->plannerHistory("b"), nullptr);
}

TEST_F(PlannerScreen, AThirdProjectDropsTheFirstHistory) {
    openWith(onePlanner());
    const std::string firstId = controller->projectId();
    screen.reset();
    // Opening and closing a screen is enough to keep a history under the current project id. With
    // the first project that makes three, one more than the controller keeps.
    for (const char* id : {"zweites", "drittes"}) {
        controller->setProjectId(id);
        open();
        screen.reset();
    }
    EXPECT_EQ(controller->plannerHistory(firstId), nullptr);
    EXPECT_NE(controller->plannerHistory("drittes"), nullptr);
}

TEST_F(PlannerScreen, AManualLayoutIsDroppedOnlyWhereTheGeometryChanged) {
    Json planner = onePlanner();
    planner["roofs"].push_back(test::southRoof("roof-2", 10, 6, "pitched", 30, 30, 0));
    openWith(planner);
    placeModules();
    WorkspaceController* owner = controller.get();
    for (std::int64_t roof : {0, 1}) {
        // Copied anew in each round, so the request for the second area already contains the
        // manual layout of the first.
        const Json current = screen->planner;
        runPlannerJob(*screen, [owner, current, roof](PlannerAnswer done, PlannerFailure failed) {
            requestRoofEdit(*owner, current, roof, {0}, 0.0, 0.0, true, std::move(done), std::move(failed));
        });
        // The answer must be in the working copy before the next round copies it, or the second
        // answer would be built on a planner without the first.
        finishLayout();
    }
    ASSERT_TRUE(screen->planner["roofs"][1].contains("manualLayout"));
    // The tilt setter works on the selected area. Without this line the edit could hit the other
    // roof.
    selectPlannerItem(*screen, false, 0);
    setRoofTilt(*screen, 25.0);
    EXPECT_FALSE(screen->planner["roofs"][0].contains("manualLayout"));
    EXPECT_TRUE(screen->planner["roofs"][1].contains("manualLayout"));
    EXPECT_EQ(screen->plannerMessage, kManualLayoutReset);
    EXPECT_FALSE(storedPlanner()["roofs"][0].contains("manualLayout"));
}

}  // namespace
}  // namespace vantero
