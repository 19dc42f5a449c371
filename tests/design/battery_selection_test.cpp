/*
 * Follows a battery pair from the card to the project and back. The card state is a plain value
 * that tests edit freely; it reaches the project only when it is stored or adopted. Storing puts a
 * new pair under designChoices as the pair under test, while adopting requires a compatible
 * verdict, writes batterySelection and sets the planned storage values. Once a pair is adopted,
 * storing the same devices updates batterySelection, and another device goes back under
 * designChoices. Devices and texts have to be set before the confirmation, because changing them
 * withdraws it.
 */
#include "design/battery_selection.hpp"

#include <gtest/gtest.h>

#include "string_design_workspace.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

class BatterySelection : public test::StringDesignWorkspace {
protected:
    Json rule;
    BatterySelectionCardState card;

    // The base creates the controller and the articles, so it has to run first. The rule goes into
    // the catalog and into the confirmation unchanged, which is what makes the two match.
    void SetUp() override {
        StringDesignWorkspace::SetUp();
        rule = compatibilityRule();
        useCatalog(Json::array({module, inverter, battery}), Json::array({rule}));
        card = initialBatterySelectionState(controller->project());
        // The flag picks the side: true sets the inverter, false the battery.
        chooseBatteryCardDevice(card, true, "a");
        chooseBatteryCardDevice(card, false, "bat-9");
        setBatteryCardText(card, "inverterFirmware", "1.2");
        setBatteryCardText(card, "batteryFirmware", "B-4");
        // Last on purpose: a changed device clears tick and stamp, and a changed text removes the
        // tick.
        confirmBatteryConditions(card, rule, true);
    }
    // Returns a new project for the fixed pair and leaves the controller's project as it is, so
    // tests can vary project, selection and units alone.
    Json build(const Json& project, const Json& selection, int units = 1) {
        return buildBatteryCombinationProject(project, controller->catalog(), "a", "bat-9", selection, units);
    }
};

TEST_F(BatterySelection, TheCardStateFollowsTheConfirmationRules) {
    EXPECT_EQ(card.selection["ruleStamp"], canonicalJson(rule));
    EXPECT_EQ(evaluateBatteryCard(controller->project(), controller->catalog(), card)["status"], "compatible");

    // A text edit unticks and keeps the stamp; another device clears both.
    setBatteryCardText(card, "batteryFirmware", "B-5");
    EXPECT_EQ(card.selection["conditionsConfirmed"], false);
    EXPECT_EQ(card.selection["ruleStamp"], canonicalJson(rule));
    // Ticked again with B-5 in place, so that the two repeated values below have a tick to lose.
    confirmBatteryConditions(card, rule, true);
    // The same text or device again changes nothing and keeps the tick.
    setBatteryCardText(card, "batteryFirmware", "B-5");
    chooseBatteryCardDevice(card, false, "bat-9");
    EXPECT_EQ(card.selection["conditionsConfirmed"], true);
    EXPECT_EQ(card.selection["ruleStamp"], canonicalJson(rule));
    // The card is given no catalog, so the new id is taken as it is. The old stamp belonged to a
    // rule for another pair and must not survive the change.
    chooseBatteryCardDevice(card, false, "bat-10");
    EXPECT_EQ(card.selection["conditionsConfirmed"], false);
    EXPECT_EQ(card.selection["ruleStamp"], "");
    EXPECT_TRUE(controller->project()["batterySelection"].is_null());  // nothing reached the project

    // An empty project still yields all five fields, with blank texts and no tick, so readers of
    // the state need not handle absent keys.
    const BatterySelectionCardState fresh = initialBatterySelectionState(Json::object());
    EXPECT_EQ(fresh.inverterId, "");
    EXPECT_EQ(fresh.selection, Json({{"inverterFirmware", ""}, {"batteryFirmware", ""}, {"verificationNote", ""},
                                     {"ruleStamp", ""}, {"conditionsConfirmed", false}}));
}

TEST_F(BatterySelection, TheAdoptedPairSetsStorageAndPlant) {
    Json project = controller->project();
    // Starts with the storage off and with other numbers, so every value the adoption should set
    // is seen to change.
    project["battery"] = {{"enabled", false}, {"usableKwh", 7.0}, {"powerKw", 3.0}};
    const Json next = build(project, card.selection);
    EXPECT_EQ(next["battery"]["enabled"], true);
    EXPECT_EQ(next["battery"]["usableKwh"], 9.6);
    EXPECT_EQ(next["battery"]["powerKw"], 4.6);  // the smaller limit
    // Without an adopted design the inverter sets the plant's power and phases.
    EXPECT_EQ(next["system"]["inverterKw"], 10.0);
    EXPECT_EQ(next["system"]["phases"], 3);
    EXPECT_EQ(next["batterySelection"]["inverterId"], "a");
    EXPECT_EQ(next["batterySelection"]["batteryId"], "bat-9");
    EXPECT_EQ(next["batterySelection"]["units"], 1);
    EXPECT_EQ(next["batterySelection"]["ruleStamp"], canonicalJson(rule));
    EXPECT_EQ(next["batterySelection"]["batteryFirmware"], "B-4");
    EXPECT_EQ(project["battery"]["enabled"], false);  // the given project stays

    // Equal limits store the discharge value as it is stored.
    rule["maxChargeKw"] = 5;
    rule["maxDischargeKw"] = 5.0;
    // The changed rule has to reach the catalog and be confirmed again; with the old stamp the
    // pair would not be compatible and build() would refuse it.
    useCatalog(Json::array({module, inverter, battery}), Json::array({rule}));
    confirmBatteryConditions(card, rule, true);
    const Json equal = build(project, card.selection);
    EXPECT_TRUE(equal["battery"]["powerKw"].is_number_float());
}

TEST_F(BatterySelection, OnlyACompatiblePairIsAdopted) {
    setBatteryCardText(card, "verificationNote", "geprüft");  // unticks
    // The refusal uses the same sentence the card shows for this state, so the user reads one
    // reason in both places.
    EXPECT_EQ(sentenceOf([&] { build(controller->project(), card.selection); }),
              evaluateBatteryCard(controller->project(), controller->catalog(), card)["reason"].get<std::string>());
    // Leaves the catalog without a rule. The card is still unticked, but the lack of a rule is
    // reported first.
    useCatalog(Json::array({module, inverter, battery}));
    const Json before = controller->project();
    EXPECT_EQ(sentenceOf([&] { applyInverterBatteryCombination(*controller, "a", "bat-9", card.selection); }),
              "Keine geprüfte Herstellerregel für diese konkrete Kombination.");
    // A refused adoption must not leave a half-changed project, such as new storage values without
    // a selection.
    EXPECT_EQ(controller->project(), before);
}

TEST_F(BatterySelection, TheControllerActionStoresAndRemoves) {
    applyInverterBatteryCombination(*controller, "a", "bat-9", card.selection);
    // Read back straight away, with no autosave delay to pass: adopting a pair saves at once,
    // unlike storing the card state.
    const std::optional<Json> stored = storedProject(controller->projectId());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["batterySelection"]["batteryId"], "bat-9");
    EXPECT_EQ((*stored)["battery"]["powerKw"], 4.6);

    // The adopted pair left the pair under test.
    EXPECT_FALSE(controller->project().contains("designChoices"));
    // The state is read from the project while the pair is still adopted, and this is how its
    // devices and texts survive the removal.
    removeBatterySelection(*controller, batteryCardState(controller->project()));
    const Json& project = controller->project();
    EXPECT_FALSE(project.contains("batterySelection"));
    // The chosen devices and texts stay under test, unconfirmed.
    EXPECT_EQ(project["designChoices"]["battery"]["batteryId"], "bat-9");
    EXPECT_EQ(project["designChoices"]["battery"]["batteryFirmware"], "B-4");
    EXPECT_EQ(project["designChoices"]["battery"]["conditionsConfirmed"], false);
    // Removing the pair withdraws the check, not the plan: the storage stays enabled with the
    // capacity and power the adoption gave it.
    EXPECT_EQ(project["battery"]["enabled"], true);
    EXPECT_EQ(project["battery"]["usableKwh"], 9.6);
    EXPECT_EQ(project["battery"]["powerKw"], 4.6);
}

TEST_F(BatterySelection, TheInverterMustBeTheAdoptedDesignsOne) {
    Json project = controller->project();
    // The adopted design uses inverter b, while the card's pair was checked with a. Adopting it
    // would leave the plan with two different inverters, so it is refused.
    project["electrical"] = {{"selected", {{"inverter", {{"id", "b"}}}, {"units", 2}}}};
    controller->setProject(project);
    EXPECT_EQ(sentenceOf([&] { applyInverterBatteryCombination(*controller, "a", "bat-9", card.selection); }),
              "Der Wechselrichter muss zum übernommenen Verschaltungsvorschlag passen.");
    EXPECT_EQ(adoptedInverterUnits(project), 2);
    // Without an adopted design one unit is assumed.
    EXPECT_EQ(adoptedInverterUnits(Json::object()), 1);
    EXPECT_EQ(initialBatterySelectionState(project).inverterId, "b");
}

// Once adopted, the card shows the plan's pair: a firmware changed there
// is one of that pair, so the plan never keeps a tick the card no longer
// shows; the same text again writes nothing, and another device goes under
// test beside the adopted pair.
TEST_F(BatterySelection, TheAdoptedPairTakesTheCardsTextsAndTick) {
    applyInverterBatteryCombination(*controller, "a", "bat-9", card.selection);
    const Json adopted = controller->project()["batterySelection"];
    ASSERT_EQ(adopted["conditionsConfirmed"], true);

    BatterySelectionCardState shown = batteryCardState(controller->project());
    // The edit revision serves as the measure of writing: if it stays equal, the store call
    // changed nothing in the project.
    const std::int64_t revision = controller->editRevision();
    setBatteryCardText(shown, "batteryFirmware", "B-4");
    storeBatteryCardState(*controller, shown);
    EXPECT_EQ(controller->editRevision(), revision);

    // Both devices are unchanged, so the edit belongs to the adopted pair and is written there,
    // together with the tick it removes.
    setBatteryCardText(shown, "batteryFirmware", "B-5");
    storeBatteryCardState(*controller, shown);
    const Json& project = controller->project();
    EXPECT_FALSE(project.contains("designChoices"));
    EXPECT_EQ(project["batterySelection"]["batteryFirmware"], "B-5");
    EXPECT_EQ(project["batterySelection"]["conditionsConfirmed"], false);
    // What the adoption set beside the texts stays.
    EXPECT_EQ(project["batterySelection"]["units"], adopted["units"]);
    EXPECT_EQ(project["batterySelection"]["ruleStamp"], adopted["ruleStamp"]);
    // The whole record comes back as the card's selection, including units, so a later store does
    // not lose what the adoption added.
    EXPECT_EQ(batteryCardState(project).selection, project["batterySelection"]);

    // Ticked again on the card, the adopted pair is checked again.
    BatterySelectionCardState again = batteryCardState(controller->project());
    confirmBatteryConditions(again, rule, true);
    storeBatteryCardState(*controller, again);
    EXPECT_EQ(controller->project()["batterySelection"]["conditionsConfirmed"], true);

    BatterySelectionCardState other = batteryCardState(controller->project());
    // This clears tick and stamp in the card's copy only. The adopted pair keeps its own
    // confirmation, as the last check shows.
    chooseBatteryCardDevice(other, false, "bat-10");
    storeBatteryCardState(*controller, other);
    EXPECT_EQ(controller->project()["designChoices"]["battery"]["batteryId"], "bat-10");
    EXPECT_EQ(controller->project()["batterySelection"]["conditionsConfirmed"], true);
}

// What the card chooses is stored as it is chosen, survives a reopening of
// the project, and counts as no adoption.
TEST_F(BatterySelection, ThePairUnderTestIsStoredAndReadBack) {
    storeBatteryCardState(*controller, card);
    // Storing the card state waits for the autosave, so the delay has to pass and the save has to
    // finish before the stored project can be read.
    passAutosaveDelay();
    waitForSave();
    const std::optional<Json> stored = storedProject(controller->projectId());
    ASSERT_TRUE(stored.has_value());
    // The two ids and the five selection fields are merged into one record. There is no units
    // field, which belongs to an adopted pair.
    EXPECT_EQ((*stored)["designChoices"]["battery"],
              Json({{"inverterId", "a"}, {"batteryId", "bat-9"}, {"inverterFirmware", "1.2"},
                    {"batteryFirmware", "B-4"}, {"verificationNote", ""}, {"ruleStamp", canonicalJson(rule)},
                    {"conditionsConfirmed", true}}));
    EXPECT_FALSE((*stored).contains("batterySelection"));
    // Built from the stored project, not from the controller's, so it stands for what a reopened
    // project would show.
    const BatterySelectionCardState read = batteryCardState(*stored);
    EXPECT_EQ(read.inverterId, "a");
    EXPECT_EQ(read.batteryId, "bat-9");
    EXPECT_EQ(read.selection, card.selection);
    EXPECT_EQ(evaluateBatteryCard(*stored, controller->catalog(), read)["status"], "compatible");

    // The same state again writes nothing.
    const std::int64_t revision = controller->editRevision();
    storeBatteryCardState(*controller, read);
    EXPECT_EQ(controller->editRevision(), revision);

    // A text beyond the record's limit is refused and stores nothing.
    BatterySelectionCardState tooLong = read;
    // One character over the limit of 2.000. The card accepts the text; the limit is enforced only
    // when the state is stored, and the earlier state then remains.
    setBatteryCardText(tooLong, "verificationNote", std::string(2001, 'x'));
    EXPECT_EQ(sentenceOf([&] { storeBatteryCardState(*controller, tooLong); }),
              "Speicherauswahl Prüfvermerk: Text mit höchstens 2.000 Zeichen erforderlich.");
    EXPECT_EQ(batteryCardState(controller->project()).selection, card.selection);
}

// Without a stored pair the devices of the adopted design and offer are
// preselected.
TEST_F(BatterySelection, TheAdoptedDevicesArePreselected) {
    struct Case {
        const char* name;
        Json project;
        std::string inverter;
        std::string battery;
    };
    // Offer items are told apart by category, so each can supply one of the two devices.
    const Json offer = Json::array({{{"id", "inv-o"}, {"category", "inverter"}}, {{"id", "bat-o"}, {"category", "battery"}}});
    // Each device is looked up on its own. In the third row the adopted design names only an
    // inverter, so b is taken from it while the battery still comes from the offer. The last row
    // shows the pair under test winning over both design and offer, even though it is unconfirmed.
    const std::vector<Case> cases = {
        {"nothing chosen", Json::object(), "", ""},
        {"offer only", Json({{"offerItems", offer}}), "inv-o", "bat-o"},
        {"adopted design before the offer",
         Json({{"offerItems", offer}, {"electrical", {{"selected", {{"inverter", {{"id", "b"}}}}}}}}), "b", "bat-o"},
        {"tested pair before the offer",
         Json({{"offerItems", offer}, {"batterySelection", {{"inverterId", "a"}, {"batteryId", "bat-9"}}}}), "a",
         "bat-9"},
        {"pair under test before everything",
         Json({{"offerItems", offer},
               {"electrical", {{"selected", {{"inverter", {{"id", "b"}}}}}}},
               {"designChoices", {{"battery", {{"inverterId", "a"}, {"batteryId", "bat-10"}, {"conditionsConfirmed", false}}}}}}),
         "a", "bat-10"},
    };
    for (const Case& c : cases) {
        const BatterySelectionCardState state = batteryCardState(c.project);
        EXPECT_EQ(state.inverterId, c.inverter) << c.name;
        EXPECT_EQ(state.batteryId, c.battery) << c.name;
    }
}

}  // namespace
}  // namespace vantero
