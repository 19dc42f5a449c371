/*
 * Checks the small calculations and yes/no tests on demand records. The energy helpers add up a
 * year's demand from whichever parts a unit has, and missing or wrongly typed parts count as
 * nothing instead of failing. The yes/no tests are strict about JSON types, so a text such as
 * "true" does not pass for a boolean.
 */
#include <gtest/gtest.h>

#include "consumption/demand_helpers.hpp"

namespace vantero {
namespace {

TEST(DemandHelpers, HomeChargingOfAFlatVehicle) {
    const Json record = parseJson(R"({"ev": {"enabled": true, "kmPerYear": 12000, "kwhPer100km": 18, "homeShare": 0.7}})");
    // 12000 km at 18 kWh per 100 km are 2160 kWh, of which 0.7 are charged at home: 1512.
    EXPECT_NEAR(evHomeChargingKwh(record), 1512.0, 1e-9);
    // Only the boolean true switches the vehicle on; "true", 1, a missing flag and a null record
    // all give 0.
    for (const char* text : {R"({"ev": {"enabled": "true", "kmPerYear": 12000, "kwhPer100km": 18, "homeShare": 0.7}})",
                             R"({"ev": {"kmPerYear": 12000, "kwhPer100km": 18, "homeShare": 0.7}})",
                             R"({"ev": {"enabled": 1, "kmPerYear": 12000}})", R"({})", R"(null)"}) {
        EXPECT_EQ(evHomeChargingKwh(parseJson(text)), 0.0) << text;
    }
    EXPECT_EQ(evHomeChargingKwh(parseJson(R"({"ev": {"enabled": true, "kmPerYear": 12000}})")), 0.0);
}

TEST(DemandHelpers, UnitAnnualDemand) {
    const Json unit = parseJson(R"({"annualKwh": 2500,
        "ev": {"enabled": true, "kmPerYear": 12000, "kwhPer100km": 18, "homeShare": 0.7},
        "vehicle": {"dailyDriveKwh": 6, "efficiency": 0.9}})");
    EXPECT_NEAR(unitAnnualDemandKwh(unit), 6445.33, 0.005);
    // The daily drive is scaled to 365 days and divided by the efficiency: 2190 / 0.9 = 2433.33.
    // Without an efficiency the divisor is 1, as the next check shows.
    EXPECT_NEAR(unitAnnualDemandKwh(unit), 2500 + 1512 + 6 * 365 / 0.9, 1e-9);
    EXPECT_DOUBLE_EQ(unitAnnualDemandKwh(parseJson(R"({"vehicle": {"dailyDriveKwh": 6}})")), 2190.0);

    const Json empty = Json::object();
    EXPECT_EQ(unitAnnualDemandKwh(empty), 0.0);
    EXPECT_FALSE(unitHasDemand(empty));
    EXPECT_TRUE(unitHasDemand(unit));
    // Zero drive over zero efficiency must not count as demand.
    EXPECT_FALSE(unitHasDemand(parseJson(R"({"vehicle": {"dailyDriveKwh": 0, "efficiency": 0}})")));
}

TEST(DemandHelpers, UnitAndChecklistTests) {
    EXPECT_TRUE(isParticipatingUnit(parseJson(R"({"participating": true})")));
    EXPECT_FALSE(isParticipatingUnit(parseJson(R"({"participating": "true"})")));
    EXPECT_FALSE(isParticipatingUnit(parseJson(R"({})")));
    EXPECT_TRUE(unitHasWeight(parseJson(R"({"weight": 0.5})")));
    EXPECT_FALSE(unitHasWeight(parseJson(R"({"weight": "2"})")));
    EXPECT_FALSE(unitHasWeight(parseJson(R"({"weight": 0})")));

    const Json checks = parseJson(R"({"meters": false, "contracts": true, "allocation": null, "sameBuilding": "ja"})");
    // Asks whether the question was answered, so false counts as much as true.
    EXPECT_TRUE(isChecklistAnswer(checks, "meters"));
    EXPECT_TRUE(isChecklistAnswer(checks, "contracts"));
    EXPECT_FALSE(isChecklistAnswer(checks, "allocation"));
    EXPECT_FALSE(isChecklistAnswer(checks, "sameBuilding"));
    EXPECT_FALSE(isChecklistAnswer(checks, "residualSupply"));
    EXPECT_FALSE(isChecklistAnswer(Json::array(), "meters"));
}

TEST(DemandHelpers, DefaultThermalBlockIsFreshEachTime) {
    Json first = defaultThermalBlock();
    const Json second = defaultThermalBlock();
    EXPECT_EQ(writeJson(first),
              R"({"enabled":false,"source":"","annualSpaceKwh":null,"annualDhwKwh":null,"heatingLimitC":15.0,)"
              R"("volumeL":null,"minimumC":30.0,"comfortC":45.0,"maximumC":60.0,"initialC":30.0,"roomC":20.0,)"
              R"("lossWK":null,"electricMaxKw":null,"backupKw":null,"mode":"pv","cop":[]})");
    // Filling one block's map must leave the other's empty, so callers may edit what they get.
    first["cop"].push_back(Json::object());
    EXPECT_TRUE(second.at("cop").empty());
}

}  // namespace
}  // namespace vantero
