/*
 * Checks the fingerprints that tell whether two calculations rest on the same inputs. A project is
 * first reduced to a record of the entries that affect the energy balance; the energy key stands
 * for that record, and a second key stands for the reference data. The tests look at the record
 * itself, then change one input at a time and compare the keys before and after. Purely financial
 * inputs must leave the energy key alone, except where a price steers the energy flows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/energy/calculation_keys.hpp"

namespace vantero {
namespace {

// Timeline, management rules, shared supply and cell model are present but switched off, so a case
// can turn on just the one it needs. The disabled rules already hold a list of 24 prices, which
// lets a case enable them with prices by changing a single flag.
Json baseProject() {
    return parseJson(R"({
        "location":{"lat":52.52,"lon":13.405},
        "system":{"surfaces":[{"kwp":9.6}],"inverterKw":8.0,"electricalYield":{"enabled":false}},
        "consumption":{"annualKwh":4500,"profile":"h0",
            "timeline":{"enabled":false},
            "management":{"enabled":false,"pricesCt":[30,31,32,33,34,35,36,37,38,39,40,41,
                                                     30,31,32,33,34,35,36,37,38,39,40,41]}},
        "battery":{"enabled":true,"usableKwh":10.0},
        "economics":{"horizon":20,"fullFeedIn":false,"batteryReplaceYear":0,"batteryIncludedInPvPrice":false,
                     "electricityPrice":35.0,"invest":14000},
        "phaseComparison":{"enabled":true,"singlePhaseKw":4.6,"threePhaseKw":8.0,
                           "singlePhaseInvest":13000,"threePhaseInvest":14000},
        "scenarios":[{"key":"konservativ","yieldFactor":0.95,"priceIncrease":0.01,"negPriceShare":0.1},
                     {"key":"mittel","yieldFactor":1.0,"priceIncrease":0.02,"negPriceShare":0.05},
                     {"key":"optimistisch","yieldFactor":1.05,"priceIncrease":0.03,"negPriceShare":0.0}],
        "ggv":{"enabled":false},
        "electrical":{"selected":{"acKw":8.0}}
    })");
}

TEST(CalculationKeys, RecordHoldsTheEnergyInputs) {
    const Json record = energyKeyRecord(baseProject());
    // The calculation version is part of the record, so this expectation has to follow when the
    // engine's version is raised.
    EXPECT_EQ(record["calculationVersion"], 9);
    // These entries appear only when something uses them: the electrical design with the cell
    // model, the flat price when interval prices are read, the loads with shared supply. All of
    // that is off here.
    EXPECT_FALSE(record.contains("electrical"));
    EXPECT_FALSE(record.contains("dispatchElectricityPrice"));
    EXPECT_FALSE(record.contains("ggvLoads"));
    // Compares the written text, so field order and number format count too. The electricity price
    // and the investment of the base project are left out.
    EXPECT_EQ(writeJson(record["economics"]),
              R"({"horizon":20,"fullFeedIn":false,"batteryReplaceYear":0,"batteryIncludedInPvPrice":false})");
    EXPECT_EQ(writeJson(record["phaseComparison"]), R"({"enabled":true,"singlePhaseKw":4.6,"threePhaseKw":8.0})");
    EXPECT_EQ(writeJson(record["scenarios"][1]), R"({"key":"mittel","yieldFactor":1.0})");
    // An input the project does not have is recorded as null instead of being skipped.
    EXPECT_TRUE(record["integratedStorage"].is_null());
    EXPECT_EQ(computeEnergyKey(baseProject()).size(), 64u);
}

// The table names the effect of single changes. A key that changes too rarely would let outdated
// energy results be reused; one that changes too often would only cost time.
TEST(CalculationKeys, WhichChangesNeedANewEnergyBalance) {
    struct Case {
        const char* name;
        std::function<void(Json&)> setup;  // applied to both projects
        std::function<void(Json&)> change;
        bool newKey;
    };
    // Raises the flat price from 35 to 40. The same change gives a new key or not depending on the
    // setup.
    const auto price = [](Json& p) { p["economics"]["electricityPrice"] = 40.0; };
    const auto rulesOn = [](Json& p) { p["consumption"]["management"]["enabled"] = true; };
    const auto none = [](Json&) {};
    const Case cases[] = {
        {"price increase", none, [](Json& p) { p["scenarios"][1]["priceIncrease"] = 0.04; }, false},
        {"negative price share", none, [](Json& p) { p["scenarios"][0]["negPriceShare"] = 0.2; }, false},
        {"yield factor", none, [](Json& p) { p["scenarios"][1]["yieldFactor"] = 1.02; }, true},
        {"investment", none, [](Json& p) { p["economics"]["invest"] = 15000; }, false},
        {"single-phase investment", none, [](Json& p) { p["phaseComparison"]["singlePhaseInvest"] = 12000; }, false},
        {"single-phase inverter", none, [](Json& p) { p["phaseComparison"]["singlePhaseKw"] = 5.0; }, true},
        {"horizon", none, [](Json& p) { p["economics"]["horizon"] = 25; }, true},
        {"storage size", none, [](Json& p) { p["battery"]["usableKwh"] = 12.0; }, true},
        {"flat price, nothing reads interval prices", none, price, false},
        {"flat price, enabled rules with their own prices", rulesOn, price, false},
        {"flat price, enabled rules without prices",
         [](Json& p) {
             // With an empty list the enabled rules have no prices of their own and depend on the
             // flat price, so a change of that price now affects the energy flows.
             p["consumption"]["management"]["enabled"] = true;
             p["consumption"]["management"]["pricesCt"] = Json::array();
         },
         price, true},
        // The disabled rules' list is not used: the timeline reads the flat price.
        {"flat price, timeline on, disabled rules holding prices",
         [](Json& p) { p["consumption"]["timeline"]["enabled"] = true; }, price, true},
        {"flat price, shared supply on", [](Json& p) { p["ggv"] = parseJson(R"({"enabled":true,"inputMode":"units",
             "allocation":"static","units":[]})"); },
         price, true},
        {"adopted electrical design, cell model off", none, [](Json& p) { p["electrical"]["selected"]["acKw"] = 9.0; },
         false},
        {"adopted electrical design, cell model on",
         [](Json& p) { p["system"]["electricalYield"]["enabled"] = true; },
         [](Json& p) { p["electrical"]["selected"]["acKw"] = 9.0; }, true},
        {"meta", none, [](Json& p) { p["meta"] = parseJson(R"({"title":"Neu"})"); }, false},
    };
    for (const Case& c : cases) {
        Json before = baseProject();
        // The setup runs before the copy, so both projects share it and differ only by the change
        // under test.
        c.setup(before);
        Json after = before;
        c.change(after);
        EXPECT_EQ(computeEnergyKey(before) != computeEnergyKey(after), c.newKey) << c.name;
    }
}

TEST(CalculationKeys, CanonicalFormIgnoresKeyOrderAndWholeReals) {
    // The economics fields stand in reverse order, and 35, 0.0 and 20.0 replace 35.0, 0 and 20.
    // The values are equal, so the key must be too.
    Json reordered = parseJson(R"({"economics":{"invest":14000,"electricityPrice":35,"batteryIncludedInPvPrice":false,
        "batteryReplaceYear":0.0,"fullFeedIn":false,"horizon":20.0}})");
    Json original = baseProject();
    // The other sections are added after economics, which changes the order at the top level as
    // well.
    for (const auto& [key, value] : original.items()) {
        if (key != "economics") reordered[key] = value;
    }
    EXPECT_EQ(computeEnergyKey(reordered), computeEnergyKey(original));
}

// The key is asked for through the shared pointer and must always match the fingerprint of the
// content, whether the same object, an equal copy or a changed copy is passed.
TEST(CalculationKeys, ReferenceKeyOncePerObject) {
    const auto data = std::make_shared<const Json>(parseJson(R"({"eegSource":"A","profiles":{"h0":[1,2,3]}})"));
    const std::string key = referenceKeyOf(data);
    EXPECT_EQ(key, computeReferenceKey(*data));
    EXPECT_EQ(key, fingerprint(*data));
    EXPECT_EQ(referenceKeyOf(data), key);
    const auto other = std::make_shared<const Json>(parseJson(R"({"eegSource":"B","profiles":{"h0":[1,2,3]}})"));
    EXPECT_NE(referenceKeyOf(other), key);
    // An equal copy in another object has the same key.
    EXPECT_EQ(referenceKeyOf(std::make_shared<const Json>(*data)), key);
    // A copy that differs deep inside while the original lives does not.
    Json changed = *data;
    // Only the last number of a nested list changes, from 3 to 4. A shortcut that looked at the
    // top-level fields alone would wrongly return the key of the original.
    changed["profiles"]["h0"][2] = 4;
    EXPECT_EQ(referenceKeyOf(std::make_shared<const Json>(changed)), fingerprint(changed));
}

}  // namespace
}  // namespace vantero
