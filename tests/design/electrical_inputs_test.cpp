/*
 * Checks the text that captures those project inputs on which an electrical design depends.
 * serializeElectricalInputs gathers module data, surfaces and roof, and adds optimizer, inverter
 * requirements and backup storage when they apply. The members are written in sorted order, so two
 * texts can be compared to tell whether a design still fits its project. The tests change one
 * input at a time and look for a changed or unchanged text.
 */
#include <gtest/gtest.h>

#include "design/electrical_inputs.hpp"

namespace vantero {
namespace {

// Backup mode and an enabled fixed-bus optimizer make both optional blocks appear. inverterKw and
// the optimizer's manufacturer are present as well, to show that they are left out.
Json plantProject() {
    return parseJson(R"({
      "system": {"surfaces": [{"name": "Süd", "kwp": 9.6, "tilt": 35, "azimuth": 0, "modules": 24, "moduleWp": 400}],
        "moduleCount": 24, "modulePowerWp": 400, "inverterKw": 8.0,
        "electricalYield": {"optimizer": {"enabled": true, "mode": "fixedBus", "fixedVoltage": 380,
          "inputMaxV": 60, "manufacturer": "Optiwatt"}}},
      "roof": null,
      "battery": {"enabled": true, "usableKwh": 10.0},
      "batterySelection": {"batteryId": "bat-9", "inverterFirmware": "", "batteryFirmware": ""},
      "inverterRequirements": {"version": 1, "manufacturer": "", "mode": "backup", "phases": 3, "loadKw": 3.5}
    })");
}

TEST(ElectricalInputs, MinimalProjectWritesTheAlwaysPresentMembersAsNull) {
    // Four members are written even for an empty project, as null. The optional blocks are missing
    // entirely instead.
    EXPECT_EQ(serializeElectricalInputs(Json::object()),
              R"({"moduleCount":null,"modulePowerWp":null,"roof":null,"surfaces":null})");
    Json p = Json::object();
    // An explicit null for the requirements counts the same as having none.
    p["inverterRequirements"] = nullptr;
    EXPECT_EQ(serializeElectricalInputs(p), serializeElectricalInputs(Json::object()));
}

TEST(ElectricalInputs, FullProjectHoldsOptimizerRequirementsAndStorage) {
    const std::string text = serializeElectricalInputs(plantProject());
    // Optimizer fields that are not set appear as null, so filling one in later changes the text.
    // The enabled flag and the manufacturer are not copied into this block.
    EXPECT_EQ(text,
              R"({"backupStorage":{"enabled":true,"selection":{"batteryFirmware":"","batteryId":"bat-9","inverterFirmware":""}},)"
              R"("inverterRequirements":{"loadKw":3.5,"manufacturer":"","mode":"backup","phases":3,"version":1},)"
              R"("moduleCount":24,"modulePowerWp":400,)"
              R"("optimizerDesign":{"compatibilitySource":null,"fixedVoltage":380,"inputMaxIsc":null,"inputMaxV":60,)"
              R"("inputMaxW":null,"inverterId":null,"maxString":null,"maxStringW":null,"minString":null,"mode":"fixedBus",)"
              R"("outputMaxI":null,"outputMaxV":null,"source":null,"stringIsc":null,"systemMaxVoltage":null},)"
              R"("roof":null,)"
              R"("surfaces":[{"azimuth":0,"kwp":9.6,"moduleWp":400,"modules":24,"name":"Süd","tilt":35}]})");
}

// Each change says whether the design must be searched again.
TEST(ElectricalInputs, WhichChangesVoidADesign) {
    struct Case {
        const char* name;
        void (*change)(Json&);
        bool changesText;
        bool noBackupWish = false;
    };
    // The storage choice matters only while a backup is wanted: the same battery change alters the
    // text in the first case and leaves it alone in the second. A module count of 24.0 must be
    // written exactly like 24, or a mere change of number type would void a design.
    const Case cases[] = {
        {"storage choice while a backup is wanted", [](Json& p) { p["batterySelection"]["batteryId"] = "bat-12"; },
         true},
        {"storage choice without backup wish", [](Json& p) { p["batterySelection"]["batteryId"] = "bat-12"; },
         false, true},
        {"battery switched off while a backup is wanted", [](Json& p) { p["battery"]["enabled"] = false; }, true},
        {"fixed bus voltage", [](Json& p) { p["system"]["electricalYield"]["optimizer"]["fixedVoltage"] = 400; },
         true},
        {"optimizer manufacturer (not a design field)",
         [](Json& p) { p["system"]["electricalYield"]["optimizer"]["manufacturer"] = "Andere"; }, false},
        {"inverter power (not an input)", [](Json& p) { p["system"]["inverterKw"] = 10.0; }, false},
        {"module power", [](Json& p) { p["system"]["modulePowerWp"] = 420; }, true},
        {"roof snapshot", [](Json& p) { p["roof"] = Json::object({{"stamp", "x"}}); }, true},
        {"whole real for an integer", [](Json& p) { p["system"]["moduleCount"] = 24.0; }, false},
    };
    for (const Case& c : cases) {
        Json base = plantProject();
        // Set before the copy is made, so both projects have no backup wish and the comparison
        // shows the effect of the change alone.
        if (c.noBackupWish) base["inverterRequirements"]["mode"] = "none";
        Json changed = base;
        c.change(changed);
        EXPECT_EQ(serializeElectricalInputs(changed) != serializeElectricalInputs(base), c.changesText) << c.name;
    }
}

TEST(ElectricalInputs, BuckOrDisabledOptimizerAddsNothing) {
    Json withoutOptimizer = plantProject();
    // The reference text comes from a project without any yield settings. Equality with it proves
    // that a buck or disabled optimizer leaves no trace, not even a null member.
    withoutOptimizer["system"].erase("electricalYield");
    const std::string expected = serializeElectricalInputs(withoutOptimizer);
    EXPECT_EQ(expected.find("optimizerDesign"), std::string::npos);

    Json buck = plantProject();
    buck["system"]["electricalYield"]["optimizer"]["mode"] = "buck";
    EXPECT_EQ(serializeElectricalInputs(buck), expected);
    Json disabled = plantProject();
    disabled["system"]["electricalYield"]["optimizer"]["enabled"] = false;
    EXPECT_EQ(serializeElectricalInputs(disabled), expected);
}

TEST(ElectricalInputs, KeyOrderDoesNotMatter) {
    // The order differs both in the system object and inside the surface, so sorting has to reach
    // nested objects too.
    const Json a = parseJson(R"({"system": {"moduleCount": 2, "modulePowerWp": 400, "surfaces": [{"kwp": 0.8, "name": "A"}]}})");
    const Json b = parseJson(R"({"system": {"surfaces": [{"name": "A", "kwp": 0.8}], "modulePowerWp": 400, "moduleCount": 2}})");
    EXPECT_EQ(serializeElectricalInputs(a), serializeElectricalInputs(b));
}

TEST(ElectricalInputs, BackupWithoutBatteryRecordWritesNullEnabled) {
    // With the battery record gone, enabled is written as null and not as false, which keeps this
    // state distinct from a battery that is present but switched off.
    Json p = plantProject();
    p.erase("battery");
    p.erase("batterySelection");
    const std::string text = serializeElectricalInputs(p);
    EXPECT_NE(text.find(R"("backupStorage":{"enabled":null,"selection":null})"), std::string::npos) << text;
}

}  // namespace
}  // namespace vantero
