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

    void SetUp() override {
        StringDesignWorkspace::SetUp();
        rule = compatibilityRule();
        useCatalog(Json::array({module, inverter, battery}), Json::array({rule}));
        card = initialBatterySelectionState(controller->project());
        chooseBatteryCardDevice(card, true, "a");
        chooseBatteryCardDevice(card, false, "bat-9");
        setBatteryCardText(card, "inverterFirmware", "1.2");
        setBatteryCardText(card, "batteryFirmware", "B-4");
        confirmBatteryConditions(card, rule, true);
    }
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
    confirmBatteryConditions(card, rule, true);
    // The same text or device again changes nothing and keeps the tick.
    setBatteryCardText(card, "batteryFirmware", "B-5");
    chooseBatteryCardDevice(card, false, "bat-9");
    EXPECT_EQ(card.selection["conditionsConfirmed"], true);
    EXPECT_EQ(card.selection["ruleStamp"], canonicalJson(rule));
    chooseBatteryCardDevice(card, false, "bat-10");
    EXPECT_EQ(card.selection["conditionsConfirmed"], false);
    EXPECT_EQ(card.selection["ruleStamp"], "");
    EXPECT_TRUE(controller->project()["batterySelection"].is_null());  // nothing reached the project

    const BatterySelectionCardState fresh = initialBatterySelectionState(Json::object());
    EXPECT_EQ(fresh.inverterId, "");
    EXPECT_EQ(fresh.selection, Json({{"inverterFirmware", ""}, {"batteryFirmware", ""}, {"verificationNote", ""},
                                     {"ruleStamp", ""}, {"conditionsConfirmed", false}}));
}

TEST_F(BatterySelection, TheAdoptedPairSetsStorageAndPlant) {
    Json project = controller->project();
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
    useCatalog(Json::array({module, inverter, battery}), Json::array({rule}));
    confirmBatteryConditions(card, rule, true);
    const Json equal = build(project, card.selection);
    EXPECT_TRUE(equal["battery"]["powerKw"].is_number_float());
}

TEST_F(BatterySelection, OnlyACompatiblePairIsAdopted) {
    setBatteryCardText(card, "verificationNote", "geprüft");  // unticks
    EXPECT_EQ(sentenceOf([&] { build(controller->project(), card.selection); }),
              evaluateBatteryCard(controller->project(), controller->catalog(), card)["reason"].get<std::string>());
    useCatalog(Json::array({module, inverter, battery}));
    const Json before = controller->project();
    EXPECT_EQ(sentenceOf([&] { applyInverterBatteryCombination(*controller, "a", "bat-9", card.selection); }),
              "Keine geprüfte Herstellerregel für diese konkrete Kombination.");
    EXPECT_EQ(controller->project(), before);
}

TEST_F(BatterySelection, TheControllerActionStoresAndRemoves) {
    applyInverterBatteryCombination(*controller, "a", "bat-9", card.selection);
    const std::optional<Json> stored = storedProject(controller->projectId());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["batterySelection"]["batteryId"], "bat-9");
    EXPECT_EQ((*stored)["battery"]["powerKw"], 4.6);

    removeBatterySelection(*controller);
    const Json& project = controller->project();
    EXPECT_FALSE(project.contains("batterySelection"));
    EXPECT_EQ(project["battery"]["enabled"], true);
    EXPECT_EQ(project["battery"]["usableKwh"], 9.6);
    EXPECT_EQ(project["battery"]["powerKw"], 4.6);
}

TEST_F(BatterySelection, TheInverterMustBeTheAdoptedDesignsOne) {
    Json project = controller->project();
    project["electrical"] = {{"selected", {{"inverter", {{"id", "b"}}}, {"units", 2}}}};
    controller->setProject(project);
    EXPECT_EQ(sentenceOf([&] { applyInverterBatteryCombination(*controller, "a", "bat-9", card.selection); }),
              "Der Wechselrichter muss zum übernommenen Verschaltungsvorschlag passen.");
    EXPECT_EQ(adoptedInverterUnits(project), 2);
    EXPECT_EQ(adoptedInverterUnits(Json::object()), 1);
    EXPECT_EQ(initialBatterySelectionState(project).inverterId, "b");
}

}  // namespace
}  // namespace vantero
