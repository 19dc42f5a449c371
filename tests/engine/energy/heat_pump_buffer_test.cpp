// Buffer heat pump over a quarter-hour year; expected values follow from
// the buffer energy k = litres × 4.186 kJ/(kg·K) and the map's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/format_failure.hpp"
#include "engine/energy/coupled_loads.hpp"
#include "engine/energy/heat_pump_map.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

using Series = std::vector<double>;

// The four map points are not listed in order of air or water temperature, so a lookup has to sort
// them itself. They span air from -10 to 10 °C and water from 35 to 65 °C. Heat demand is 5000 +
// 2000 = 7000 kWh a year.
Json thermalBlock() {
    return parseJson(R"({"enabled":true,"annualSpaceKwh":5000,"annualDhwKwh":2000,"heatingLimitC":15,
        "volumeL":500,"minimumC":30,"comfortC":45,"maximumC":60,"initialC":45,"roomC":20,"lossWK":2,
        "electricMaxKw":3,"backupKw":0,"mode":"comfort","cop":[
        {"airC":10,"waterC":35,"cop":4.5,"thermalKw":8},{"airC":-10,"waterC":35,"cop":2.5,"thermalKw":6},
        {"airC":-10,"waterC":65,"cop":1.5,"thermalKw":5},{"airC":10,"waterC":65,"cop":3.0,"thermalKw":7}]})");
}

// Air is hourly (8760 values), load and PV are quarter-hourly (8760 × 4 = 35040). Without startC
// the buffer starts at the block's initialC.
struct Year {
    Series air = Series(8760, 0.0);
    Series load = Series(35040, 0.0);
    Series pv = Series(35040, 0.0);
    HeatPumpBufferRun run(const Json& thermal, std::optional<double> startC = std::nullopt) const {
        return simulateHeatPumpBuffer(thermal, air, load, pv, startC);
    }
};

double number(const Json& summary, const char* key) { return summary.at(key).get<double>(); }

TEST(HeatPumpMap, GridGivesTheSameBitsAsTheSortedLookup) {
    const Json thermal = thermalBlock();
    // A grid holds one value field of the map, so COP and thermal power each need their own.
    const HeatPumpMapGrid cop(thermal, "cop");
    const HeatPumpMapGrid power(thermal, "thermalKw");
    // Both lists mix map points, values between them and values beyond either end, so
    // interpolation and clamping are compared for exact equality. At 0 °C air the COP is (4.5 +
    // 2.5) / 2 = 3.5 at 35 °C water and (2.5 minus 1.0 halfway, or 1.5 to 3.0) 2.25 at 65 °C; 50
    // °C lies midway between the two.
    const double airs[] = {-30.0, -10.0, -3.7, 0.0, 10.0, 12.5};
    const double waters[] = {20.0, 35.0, 41.3, 50.0, 65.0, 80.0};
    for (double air : airs) {
        for (double water : waters) {
            EXPECT_EQ(cop.lookup(air, water), lookupHeatPumpMap(thermal, "cop", air, water)) << air << " " << water;
            EXPECT_EQ(power.lookup(air, water), lookupHeatPumpMap(thermal, "thermalKw", air, water));
        }
    }
    // Bilinear in the middle, the edge outside.
    EXPECT_NEAR(lookupHeatPumpMap(thermal, "cop", 0.0, 50.0), (3.5 + 2.25) / 2.0, 1e-12);
    // Both values lie outside, so each is moved to its nearest edge, which leads to the point at
    // -10 °C air and 65 °C water.
    EXPECT_DOUBLE_EQ(lookupHeatPumpMap(thermal, "cop", -40.0, 90.0), 1.5);
    // One axis beyond its range is enough to count as outside. A point exactly on the edge still
    // counts as inside.
    EXPECT_TRUE(cop.outside(-10.5, 40.0));
    EXPECT_TRUE(cop.outside(0.0, 65.5));
    EXPECT_FALSE(cop.outside(-10.0, 65.0));
}

TEST(HeatPumpBuffer, BufferEnergyFollowsTheWaterVolume) {
    Json thermal = thermalBlock();
    // Buffer energy is counted from minimumC, not from 0 °C. A start at 60 °C therefore holds 30 K
    // worth of heat.
    thermal["initialC"] = 60;
    const HeatPumpBufferRun run = Year{}.run(thermal);
    // 500 l: k = 0.581 kWh/K, 30 K between 30 °C and 60 °C.
    EXPECT_NEAR(number(run.summary, "initialBufferKwh"), 17.44, 0.005);
    EXPECT_NEAR(number(run.summary, "initialBufferKwh") / 30.0, 0.581, 0.0005);
}

TEST(HeatPumpBuffer, YearBalanceClosesAndRecordHasItsKeysInOrder) {
    Year year;
    // One sine wave over the year with an amplitude of 10 keeps the air within the map's -10 to 10
    // °C, which the zero count of outside intervals below relies on.
    for (std::size_t h = 0; h < 8760; ++h) year.air[h] = 10.0 * std::sin(static_cast<double>(h) / 8760.0 * 6.283);
    const HeatPumpBufferRun run = year.run(thermalBlock());
    std::vector<std::string> keys;
    for (const auto& item : run.summary.items()) keys.push_back(item.key());
    // The order of the keys is part of the check, so a reordered summary fails even if its values
    // are right.
    EXPECT_EQ(keys, (std::vector<std::string>{"endC", "heatPumpHeatKwh", "backupHeatKwh", "deliveredHeatKwh",
                                               "bufferLossKwh", "unservedHeatKwh", "electricityKwh",
                                               "initialBufferKwh", "finalBufferKwh", "residualKwh",
                                               "outsideCurveIntervals"}));
    EXPECT_NEAR(number(run.summary, "deliveredHeatKwh"), 7000.0, 1e-6);
    EXPECT_NEAR(number(run.summary, "unservedHeatKwh"), 0.0, 1e-9);
    EXPECT_LT(std::abs(number(run.summary, "residualKwh")), 1e-6);
    double sum = 0.0;
    for (double v : run.load) sum += v;
    // The year's other load is zero and there is no backup heater, so the returned load series
    // sums to the heat pump's electricity alone.
    EXPECT_DOUBLE_EQ(number(run.summary, "electricityKwh"), sum);
    EXPECT_EQ(run.endC, run.bufferC.back());
    EXPECT_EQ(run.summary.at("outsideCurveIntervals"), 0);
}

TEST(HeatPumpBuffer, PvModeHeatsTowardsTheMaximumWithTheCopOfTheHotterWater) {
    Json thermal = thermalBlock();
    for (Json& point : thermal["cop"]) point["thermalKw"] = 4;  // 1 kWh of heat per quarter hour
    // Lifts the electrical limit out of the way, so the 4 kW of heat alone bounds what a quarter
    // hour can add.
    thermal["electricMaxKw"] = 100;
    Year year;
    // PV is present only in the first quarter hour, so that interval is the one compared. Its 1
    // kWh warms the 500 l by at most about 1 / 0.581 = 1.7 K, far from the 60 °C maximum.
    year.pv[0] = 10.0;
    const HeatPumpBufferRun comfort = year.run(thermal);
    thermal["mode"] = "pv";
    const HeatPumpBufferRun pv = year.run(thermal);
    EXPECT_NEAR(comfort.bufferC[0], 45.0, 1e-9);
    EXPECT_GT(pv.bufferC[0], 45.5);
    EXPECT_LE(pv.bufferC[0], 60.0);
    // The COP is read at the 60 °C target, not at the water temperature reached: 3.5 - 1.25 ×
    // 25/30 = 2.458, so 1 kWh of heat costs about 0.407 kWh of electricity.
    EXPECT_NEAR(pv.load[0], 1.0 / lookupHeatPumpMap(thermal, "cop", 0.0, 60.0), 1e-12);
}

TEST(HeatPumpBuffer, AirBelowTheMapUsesItsEdgeAndIsCounted) {
    Json thermal = thermalBlock();
    // Without space heat only hot water remains, so the two years differ just in how their air
    // temperature meets the map.
    thermal["annualSpaceKwh"] = 0;
    Year edge;
    edge.air.assign(8760, -10.0);
    Year below;
    below.air.assign(8760, -20.0);
    const HeatPumpBufferRun atEdge = edge.run(thermal);
    const HeatPumpBufferRun outside = below.run(thermal);
    EXPECT_EQ(atEdge.summary.at("outsideCurveIntervals"), 0);
    // Counted per quarter hour, so a whole year of cold air gives 35040 and not 8760.
    EXPECT_EQ(outside.summary.at("outsideCurveIntervals"), 35040);
    EXPECT_EQ(outside.load, atEdge.load);
}

TEST(HeatPumpBuffer, NoSpaceHeatAboveTheHeatingLimitIsOnlyHotWater) {
    Json thermal = thermalBlock();
    thermal["annualSpaceKwh"] = 0;
    Year warm;
    warm.air.assign(8760, 20.0);
    const HeatPumpBufferRun run = warm.run(thermal);
    EXPECT_NEAR(number(run.summary, "deliveredHeatKwh"), 2000.0, 1e-6);
    // At a constant 20 °C the air never falls below the 15 °C heating limit. There is no degree
    // hour to spread even 100 kWh over, so the run is refused.
    thermal["annualSpaceKwh"] = 100;
    EXPECT_EQ(sentenceOf([&] { warm.run(thermal); }),
              "Wetterreihe enthält keine Heizgradstunden. Heizgrenze und Raumwärmebedarf prüfen.");
}

TEST(HeatPumpBuffer, ShortfallIsUnservedHeatAndBackupCoversPartOfIt) {
    Json thermal = thermalBlock();
    // At 0.5 kW the heat pump yields at most 0.5 × 8760 = 4380 kWh, far below the 22000 kWh
    // needed. The flat COP of 3 makes electricity exactly a third of the heat.
    for (Json& point : thermal["cop"]) {
        point["thermalKw"] = 0.5;
        point["cop"] = 3;
    }
    thermal["annualSpaceKwh"] = 20000;
    Year year;
    const HeatPumpBufferRun small = year.run(thermal);
    EXPECT_GT(number(small.summary, "unservedHeatKwh"), 1000.0);
    EXPECT_EQ(number(small.summary, "backupHeatKwh"), 0.0);
    EXPECT_NEAR(number(small.summary, "electricityKwh"), number(small.summary, "heatPumpHeatKwh") / 3.0, 1e-6);
    thermal["backupKw"] = 5;
    const HeatPumpBufferRun backed = year.run(thermal);
    EXPECT_GT(number(backed.summary, "backupHeatKwh"), 0.0);
    EXPECT_LT(number(backed.summary, "unservedHeatKwh"), number(small.summary, "unservedHeatKwh"));
}

TEST(HeatPumpBuffer, LossesNeverExceedTheHeatInTheBuffer) {
    Json thermal = thermalBlock();
    // One litre stores about 0.00116 kWh/K, so 30 K hold some 0.035 kWh, while 10000 W/K at 40 K
    // above the room would draw 100 kWh in a quarter hour. The loss has to stop at the stored
    // heat, or the water would fall below 30 °C and the balance would not close.
    thermal["volumeL"] = 1;
    thermal["lossWK"] = 10000;
    thermal["initialC"] = 60;
    const HeatPumpBufferRun run = Year{}.run(thermal);
    for (double c : run.bufferC) ASSERT_GE(c, 30.0 - 1e-6);
    EXPECT_LT(std::abs(number(run.summary, "residualKwh")), 1e-6);
}

TEST(HeatPumpBuffer, NextYearStartsAtTheLastEnd) {
    Json thermal = thermalBlock();
    Year year;
    year.pv.assign(35040, 0.5);
    thermal["mode"] = "pv";
    const HeatPumpBufferRun first = year.run(thermal);
    const HeatPumpBufferRun second = year.run(thermal, first.endC);
    // 4.186 kJ divided by 3600 gives the kWh per litre and kelvin.
    const double k = 500 * 0.0011627777777777778;
    EXPECT_NEAR(number(second.summary, "initialBufferKwh"), (first.endC - 30.0) * k, 1e-9);
    // If the first year ended at 45 °C, the same as initialC, the check above could not tell
    // whether the passed start was used.
    EXPECT_NE(first.endC, 45.0);
}

TEST(HeatPumpBuffer, RefusesSeriesOfTheWrongLength) {
    Year year;
    // Hourly load values are refused, not stretched to quarter hours. The air series has its own
    // length check, tried separately below.
    year.load.resize(8760);
    EXPECT_EQ(sentenceOf([&] { year.run(thermalBlock()); }), "Wärmemodell: Zeitraster ungültig.");
    Year shortAir;
    shortAir.air.resize(100);
    EXPECT_EQ(sentenceOf([&] { shortAir.run(thermalBlock()); }), "Wärmemodell: Zeitraster ungültig.");
}

}  // namespace
}  // namespace vantero
