/*
 * Drives the state object behind the string design screen, using a workspace controller, a
 * dispatcher and a product catalog from the base fixture. A run starts with a chosen module and
 * ends in a result or an error text once the dispatcher has been pumped. The result goes when the
 * state is replaced, while the module choice and the options are held in the project, so opening
 * again shows what survives. Adoption writes a proposal into that project. The last two tests push
 * a module to the planner through the controller alone, with no screen state.
 */
#include "design/string_design_screen_state.hpp"

#include <gtest/gtest.h>

#include "design/battery_selection.hpp"
#include "design/design_options.hpp"
#include "design/electrical_selection.hpp"
#include "planner/module_spec.hpp"
#include "string_design_workspace.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

// Owns at most one screen state over the base fixture's controller; replacing the object stands
// for leaving the screen and returning to it.
class StringDesignState : public test::StringDesignWorkspace {
protected:
    std::unique_ptr<StringDesignScreenState> state;
    int changes = 0;

    // The new state is built before the assignment destroys the previous one. What a second open()
    // finds must therefore already be in the project; a write from the old destructor would come
    // too late.
    void open() {
        state = std::make_unique<StringDesignScreenState>(*controller);
        state->setOnChange([this] { ++changes; });
    }
    // A test can end with a job still running, for example after a failed ASSERT. The job finishes
    // first, then the state goes, and the base class takes down its workspace last.
    void TearDown() override {
        if (state && state->busy()) dispatcher->runUntil([this] { return !state->busy(); });
        state.reset();
        StringDesignWorkspace::TearDown();
    }
    // Chooses the sample module and runs the proposal to its end.
    void propose() {
        state->selectDesignModule("mod-400");
        state->runStringProposal();
        // busy() turns false after a failure too, so callers have to check lastResult() before
        // they read a proposal.
        runUntil([this] { return !state->busy(); });
    }
};

TEST_F(StringDesignState, WithoutAKnownModuleNoJobStarts) {
    for (const std::string id : {"", "gibt-es-nicht"}) {
        open();
        state->selectDesignModule(id);
        state->runStringProposal();
        EXPECT_EQ(state->errorText(), kChooseModuleFirst) << id;
        EXPECT_FALSE(state->busy()) << id;
        EXPECT_EQ(dispatcher->queued(), 0u) << id;
    }
}

TEST_F(StringDesignState, AProposalRunDeliversTheDesignResult) {
    open();
    EXPECT_EQ(state->options(), defaultDesignOptions());
    state->selectDesignModule("mod-400");
    // Taken after the selection, which may itself report a change, so the growth below belongs to
    // the start of the run.
    const int before = changes;
    state->runStringProposal();
    EXPECT_TRUE(state->busy());
    EXPECT_GT(changes, before);
    runUntil([this] { return !state->busy(); });
    ASSERT_TRUE(state->lastResult().has_value()) << state->errorText();
    EXPECT_EQ(state->errorText(), "");
    EXPECT_FALSE((*state->lastResult())["matches"].empty());
    EXPECT_EQ((*state->lastResult())["module"]["id"], "mod-400");

    // Any change of the inputs drops the result.
    const std::uint64_t generation = state->resultGeneration();
    state->setDesignOption("maxInverters", 2);
    EXPECT_FALSE(state->lastResult().has_value());
    EXPECT_NE(state->resultGeneration(), generation);
    EXPECT_EQ(state->options()["maxInverters"], 2);
}

TEST_F(StringDesignState, AnEditDuringTheRunDropsTheAnswer) {
    open();
    state->selectDesignModule("mod-400");
    state->runStringProposal();
    // Falls between the start and the wait, so the answer meets a project other than the one the
    // run was started for.
    editCustomer("Neu");
    runUntil([this] { return !state->busy(); });
    EXPECT_EQ(state->errorText(), kProjectChangedDuringProposal);
    EXPECT_FALSE(state->lastResult().has_value());
}

TEST_F(StringDesignState, AnAnswerAfterTheScreenClosedChangesNothing) {
    open();
    state->selectDesignModule("mod-400");
    state->runStringProposal();
    const Json before = controller->project();
    state.reset();
    // The predicate never holds, so this pumps for the full 200 ms and gives the orphaned answer
    // time to arrive. Waiting on busy() is impossible because the state is gone.
    dispatcher->runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(controller->project(), before);
}

TEST_F(StringDesignState, SearchFailuresBecomeTheErrorText) {
    // An emptied option field stores null; the options check names it.
    open();
    state->setDesignOption("minCellTemp", Json());
    EXPECT_TRUE(state->options()["minCellTemp"].is_null());
    propose();
    EXPECT_EQ(state->errorText(), "Minimale Zelltemperatur: gültige Zahl von −50 bis 25 erforderlich.");
    EXPECT_FALSE(state->lastResult().has_value());

    // A module id of another category still runs with that article.
    controller->project()["planner"]["moduleId"] = "a";
    controller->markProjectChanged(false);
    open();
    EXPECT_EQ(state->moduleId(), "a");
    // The emptied field is held for the project; filled again here.
    ASSERT_TRUE(state->options()["minCellTemp"].is_null());
    // Options are checked before the module, so a null left here would hide the module error this
    // part is after.
    state->setDesignOption("minCellTemp", -15.0);
    state->runStringProposal();
    runUntil([this] { return !state->busy(); });
    // The id "a" belongs to an inverter in the catalog, so a job does start and the search refuses
    // it, unlike an unknown id.
    EXPECT_EQ(state->errorText(), "PV-Modul auswählen.");
}

TEST_F(StringDesignState, AdoptingStoresTheProposalAtOnce) {
    open();
    propose();
    ASSERT_TRUE(state->lastResult().has_value()) << state->errorText();
    // A copy, because adoptProposal() clears the last result while the checks below still need the
    // proposal.
    const Json proposal = (*state->lastResult())["matches"][0];
    // A pair under test with another inverter follows the adopted one.
    BatterySelectionCardState pair = batteryCardState(controller->project());
    chooseBatteryCardDevice(pair, true, "b");
    chooseBatteryCardDevice(pair, false, "bat-9");
    storeBatteryCardState(*controller, pair);
    state->adoptProposal(proposal, false);
    EXPECT_FALSE(state->lastResult().has_value());
    const Json& project = controller->project();
    EXPECT_TRUE(isElectricalSelectionCurrent(project));
    // The adopted record holds module and options now; the pair keeps its battery.
    EXPECT_EQ(writeJson(project["designChoices"]),
              R"({"battery":{"inverterId":"a","batteryId":"bat-9","inverterFirmware":"","batteryFirmware":"",)"
              R"("verificationNote":"","ruleStamp":"","conditionsConfirmed":false}})");
    EXPECT_EQ(project["electrical"]["selected"]["inverter"]["id"], "a");
    EXPECT_EQ(project["system"]["inverterKw"], proposal["acKw"]);
    // Read without passing the autosave delay, so the adoption must have saved by itself.
    const std::optional<Json> stored = storedProject(controller->projectId());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["electrical"]["selected"]["inverter"]["id"], "a");

    // The next opening finds module and options in the adopted record.
    open();
    EXPECT_EQ(state->moduleId(), "mod-400");
    EXPECT_EQ(state->options(), project["electrical"]["options"]);

    // Removal sets the record to null and keeps the key, so readers must test for null and not for
    // absence.
    removeAdoptedProposal(*controller);
    EXPECT_TRUE(controller->project().contains("electrical"));
    EXPECT_TRUE(controller->project()["electrical"].is_null());
}

// Leaving "Verschaltung" ends the state; what the planner set is found
// again on return, until the project adopts other options.
TEST_F(StringDesignState, ChangedOptionsOutliveTheScreen) {
    open();
    state->setDesignOption("currentFactor", 1.1);
    state->setDesignOption("maxInverters", Json());
    // Replaces the state, so the null as well as the 1.1 must have been held outside it.
    open();
    EXPECT_EQ(state->options()["currentFactor"], 1.1);
    EXPECT_TRUE(state->options()["maxInverters"].is_null());
    // The null has to go before the run, since the options check wants a whole number from 1 to 4.
    state->setDesignOption("maxInverters", 2);

    // Adopted with them, then changed again: the change stays.
    propose();
    ASSERT_TRUE(state->lastResult().has_value()) << state->errorText();
    state->adoptProposal((*state->lastResult())["matches"][0], false);
    EXPECT_EQ(controller->project()["electrical"]["options"]["currentFactor"], 1.1);
    open();
    EXPECT_EQ(state->options(), controller->project()["electrical"]["options"]);
    state->setDesignOption("currentFactor", 1.3);
    open();
    EXPECT_EQ(state->options()["currentFactor"], 1.3);
    // Without an adopted design nothing overrides them.
    removeAdoptedProposal(*controller);
    open();
    EXPECT_EQ(state->options()["currentFactor"], 1.3);

    // Options adopted elsewhere win over what was held.
    Json adopted = defaultDesignOptions();
    // 1.4 differs from the default 1.25 and from the held 1.3, so the comparison shows which
    // source was read.
    adopted["currentFactor"] = 1.4;
    controller->project()["electrical"] = Json::object({{"options", adopted}});
    open();
    EXPECT_EQ(state->options(), adopted);

    // Held in the project: a project without choices starts from the defaults.
    controller->project()["electrical"] = nullptr;
    // Clearing the adopted record alone would bring back the held 1.3, as seen above.
    controller->project().erase("designChoices");
    open();
    EXPECT_EQ(state->options(), defaultDesignOptions());
}

TEST_F(StringDesignState, TheChosenModuleOutlivesTheScreenUntilAnotherIsAdopted) {
    open();
    state->selectDesignModule("mod-400");
    open();
    EXPECT_EQ(state->moduleId(), "mod-400");

    // A module adopted since wins over the choice held, and so does
    // another module planned on the roof.
    controller->project()["electrical"] = Json::object({{"module", Json::object({{"id", "mod-adopted"}})}});
    open();
    EXPECT_EQ(state->moduleId(), "mod-adopted");
    state->selectDesignModule("mod-400");
    open();
    EXPECT_EQ(state->moduleId(), "mod-400");
    controller->project()["electrical"] = nullptr;
    controller->project()["planner"]["moduleId"] = "mod-roof";
    open();
    EXPECT_EQ(state->moduleId(), "mod-roof");

    // Held in the project: the stored document holds the choice.
    state->selectDesignModule("mod-400");
    // The choice reaches the store through the autosave, so the delay must pass and the save must
    // finish before reading.
    passAutosaveDelay();
    waitForSave();
    const std::optional<Json> stored = storedProject(controller->projectId());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["designChoices"]["moduleId"], "mod-400");
    // Loads the saved document back, so the next open() depends on what was stored, not on the
    // live project.
    controller->setProject(*stored);
    open();
    EXPECT_EQ(state->moduleId(), "mod-400");
}

TEST_F(StringDesignState, AnIncompatibleBatteryRefusesTheAdoption) {
    open();
    propose();
    ASSERT_TRUE(state->lastResult().has_value()) << state->errorText();
    // The storage is chosen after the run: the adoption checks it again.
    Json& project = controller->project();
    project["battery"]["enabled"] = true;
    project["batterySelection"] = {{"inverterId", "a"},       {"batteryId", "bat-9"},       {"inverterFirmware", ""},
                                   {"batteryFirmware", ""},   {"verificationNote", ""},     {"ruleStamp", ""},
                                   {"conditionsConfirmed", false}};
    controller->markProjectChanged(false);
    // Snapshot and revision are taken after the setup edit, so a difference could come from the
    // refused adoption alone.
    const Json before = controller->project();
    const std::int64_t revision = controller->editRevision();
    EXPECT_EQ(sentenceOf([&] { state->adoptProposal((*state->lastResult())["matches"][0], false); }),
              "Keine geprüfte Herstellerregel für diese konkrete Kombination.");
    EXPECT_EQ(controller->project(), before);
    EXPECT_EQ(controller->editRevision(), revision);
    // A refusal leaves the result in place, whereas a successful adoption clears it.
    EXPECT_TRUE(state->lastResult().has_value());
}

TEST_F(StringDesignState, ChangedProductsRefuseTheAdoption) {
    open();
    propose();
    ASSERT_TRUE(state->lastResult().has_value()) << state->errorText();
    Json changed = inverter;
    // Changes the proposed inverter after the run. The proposal still carries the old article, so
    // the adoption can tell that the catalog has moved on.
    changed["electrical"]["maxPvKw"] = 14.0;
    useCatalog(Json::array({module, changed, battery}));
    EXPECT_EQ(sentenceOf([&] { state->adoptProposal((*state->lastResult())["matches"][0], false); }),
              "Produktdaten wurden geändert. Vorschläge neu berechnen.");
    EXPECT_FALSE(isPresent(controller->project(), "electrical"));
}

TEST_F(StringDesignState, PushingTheModuleWritesThePlannerAndDropsTheLayout) {
    Json& project = controller->project();
    // Starts out confirmed, so the false expected below shows that the push withdraws the
    // confirmation.
    project["planner"]["roofs"][0]["bifacial"] = {{"enabled", false}, {"factor", 0.7}, {"albedo", 0.2},
                                                  {"rearLoss", 0.05}, {"source", ""}, {"confirmed", true}};
    controller->markProjectChanged(false);
    // Without a layout to begin with, its absence at the end would prove nothing.
    ASSERT_TRUE(isPresent(controller->project(), "roof"));
    applyChosenModuleToPlanner(*controller, "mod-400");
    const Json& planner = controller->project()["planner"];
    EXPECT_EQ(planner["spec"], Json({{"w", 1.134}, {"h", 1.762}, {"wp", 400}}));
    EXPECT_EQ(planner["moduleId"], "mod-400");
    EXPECT_EQ(planner["layoutReady"], false);
    EXPECT_EQ(planner["roofs"][0]["bifacial"]["confirmed"], false);
    EXPECT_FALSE(isPresent(controller->project(), "roof"));
}

TEST_F(StringDesignState, APushThatFailsLeavesThePlanner) {
    Json narrow = module;
    // This module is found in the catalog but lacks its width, so the push fails at the conversion
    // to a planner spec and not at the lookup.
    narrow["id"] = "mod-schmal";
    narrow["electrical"].erase("width");
    useCatalog(Json::array({module, narrow, inverter}));
    const Json before = controller->project();
    EXPECT_EQ(sentenceOf([&] { applyChosenModuleToPlanner(*controller, "mod-schmal"); }),
              sentenceOf([&] { moduleSpecFromProduct(narrow); }));
    // Two empty sentences would also compare equal above; this makes sure that the conversion
    // really failed.
    EXPECT_NE(sentenceOf([&] { moduleSpecFromProduct(narrow); }), "");
    EXPECT_EQ(sentenceOf([&] { applyChosenModuleToPlanner(*controller, "fehlt"); }), kChooseModuleFirst);
    EXPECT_EQ(sentenceOf([&] { applyChosenModuleToPlanner(*controller, "a"); }), "Moduldaten fehlen.");
    EXPECT_EQ(controller->project(), before);
}

}  // namespace
}  // namespace vantero
