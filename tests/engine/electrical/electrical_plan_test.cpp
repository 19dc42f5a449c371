// The adopted design read for the annual yield: trackers in the order of
// first use, module ordinals, limits, and indices that name nothing.
#include "engine/electrical/electrical_plan.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "yield_test_support.hpp"

namespace vantero {
namespace {

using testing_support::edited;
using testing_support::errorOf;

// Strings A and C share device 1, tracker 1, and B sits alone on device 0, tracker 0. Two of the
// four possible trackers therefore stay unused, and A coming first puts device 1 ahead of device
// 0.
Json project() {
    return parseJson(R"({
      "system": {"surfaces": [{}, {}], "electricalYield": {"residualLoss": 0.02,
        "stringResistance": {"A": 0.4},
        "inverter": {"source": "Datenblatt", "curves": [{"voltage": 550.0, "points": [[0, 0.96]]}]}}},
      "electrical": {"selected": {"units": 2,
        "inverter": {"electrical": {"acKw": 8, "maxDcKw": 9.5, "maxDcVoltage": 800, "startVoltage": 150,
          "trackers": [{"minV": 100, "maxV": 900, "maxI": 20, "inputI": 12, "maxPvKw": 6},
                       {"minV": 120, "maxV": 700, "maxI": 15, "inputI": 12}]}},
        "strings": [
          {"id": "A", "device": 1, "tracker": 1, "group": 0, "roofIndex": 0, "moduleIndices": [3, 4]},
          {"id": "B", "device": 0, "tracker": 0, "group": 1, "roofIndex": 1, "moduleIndices": [0]},
          {"id": "C", "device": 1, "tracker": 1, "group": 0, "roofIndex": 0, "moduleIndices": [5]}]}}})");
}

TEST(ElectricalPlan, ReadsTrackersModulesAndLimits) {
    const ElectricalPlan plan = readElectricalPlan(project());
    const NetworkPlan& n = plan.network;
    ASSERT_EQ(n.devices.size(), 2u);
    EXPECT_EQ(n.devices[0].maxDcKw, 9.5);
    EXPECT_EQ(n.devices[0].idleVoltageV, 550.0);
    EXPECT_EQ(n.residualLoss, 0.02);
    // Only trackers that a string uses enter the plan.
    ASSERT_EQ(n.trackers.size(), 2u);
    // First used by string A: device 1, tracker 1, its maxV capped by the inverter.
    EXPECT_EQ(n.trackers[0].device, 1u);
    // The lower of the tracker's own limit and maxDcVoltage counts: min(700, 800) = 700 here,
    // min(900, 800) = 800 for the other tracker.
    EXPECT_EQ(n.trackers[0].maxV, 700.0);
    // Without maxPvKw the tracker has no power limit; the other one's 6 kW becomes 6000 W.
    EXPECT_TRUE(std::isinf(n.trackers[0].maxPowerW));
    EXPECT_EQ(n.trackers[0].strings, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(n.trackers[1].maxV, 800.0);
    EXPECT_EQ(n.trackers[1].maxPowerW, 6000.0);
    EXPECT_EQ(n.trackers[1].startVoltage, 150.0);
    EXPECT_EQ(n.strings[0].resistanceOhm, 0.4);
    EXPECT_EQ(n.strings[1].resistanceOhm, 0.0);  // no entry, no cable loss
    // One entry per module, numbered through the strings in order: A takes ordinals 0 and 1, B
    // takes 2 and C takes 3. Module index 5 of string C is therefore ordinal 3 below.
    EXPECT_EQ(plan.surfaceOf, (std::vector<std::size_t>{0, 0, 1, 0}));
    EXPECT_EQ(plan.ordinals.at({0, 5}), 3u);
    EXPECT_EQ(plan.blockIds[0], nullptr);
}

TEST(ElectricalPlan, DeviceGroupsBringTheirOwnInverterCurveAndBlock) {
    Json p = project();
    Json& selected = p["electrical"]["selected"];
    // A copy, so erasing maxDcKw affects only group B1, while B2 keeps the shared inverter's
    // limit.
    Json inverter = selected["inverter"];
    inverter["electrical"].erase("maxDcKw");
    selected["devices"] = Json::array(
        {{{"blockId", "B1"}, {"inverter", inverter}, {"curve", {{"curves", Json::array({{{"voltage", 700.0}}})}}}},
         {{"blockId", "B2"}, {"inverter", selected["inverter"]}, {"curve", nullptr}}});
    const ElectricalPlan plan = readElectricalPlan(p);
    EXPECT_EQ(plan.network.devices[0].maxDcKw, std::nullopt);
    EXPECT_EQ(plan.network.devices[0].idleVoltageV, 700.0);
    // A null curve gives 0 and does not fall back to the 550 V curve under electricalYield.
    EXPECT_EQ(plan.network.devices[1].idleVoltageV, 0.0);
    EXPECT_EQ(*plan.blockIds[1], "B2");
    // Compares addresses: the plan points into the project's JSON instead of copying the curve, so
    // p has to outlive the plan.
    EXPECT_EQ(plan.profiles[0], &p["electrical"]["selected"]["devices"][0]["curve"]);
    // Fewer groups than devices is an incomplete design, not a read past the list.
    p["electrical"]["selected"]["units"] = 3;
    EXPECT_EQ(errorOf([&] { readElectricalPlan(p); }),
              "Übernommene Stringauslegung ist unvollständig. Strings und Wechselrichter neu zuordnen.");
}

// Indices count from 0, and the project has two devices, two trackers per inverter and two
// surfaces, so 2 is the first value past the end in each of the three index rows.
TEST(ElectricalPlan, IndicesThatNameNothingAreRefused) {
    struct Case {
        const char* name;
        const char* path;
        Json value;
        const char* message;
    };
    const Case cases[] = {
        {"device", "electrical.selected.strings.0.device", 2, "Gerätezuordnung: gültige Zahl von 0 bis 1 erforderlich."},
        {"tracker", "electrical.selected.strings.1.tracker", 2, "MPPT-Zuordnung: gültige Zahl von 0 bis 1 erforderlich."},
        {"surface", "electrical.selected.strings.2.group", 2, "Flächenzuordnung: gültige Zahl von 0 bis 1 erforderlich."},
        {"no strings", "electrical.selected.strings", Json::array(),
         "Übernommene Stringauslegung ist unvollständig. Strings und Wechselrichter neu zuordnen."},
    };
    // Each row edits a fresh project, so one broken index cannot mask the next.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { readElectricalPlan(edited(project(), c.path, c.value)); }), c.message) << c.name;
}

}  // namespace
}  // namespace vantero
