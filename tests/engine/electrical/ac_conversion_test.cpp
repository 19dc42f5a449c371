// Inverter efficiency lookup and the DC → AC conversion per device and per
// ground-park block.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/electrical/electrical_yield.hpp"
#include "engine/electrical/inverter_curve.hpp"

namespace vantero {
namespace {

InverterCurveTable table(const char* text) { return readInverterCurve(Json::parse(text)); }

TEST(InverterCurve, InterpolatesOverPowerAndVoltage) {
    // 550 W lies halfway between 100 W and 1000 W, so the efficiency is halfway too: 0.8 + 0.5 ·
    // 0.16 = 0.88. Outside the points the nearest end value holds, without extrapolation.
    const Json points = Json::parse("[[100, 0.8], [1000, 0.96]]");
    EXPECT_DOUBLE_EQ(interpolateCurvePoints(points, 50.0), 0.8);
    EXPECT_DOUBLE_EQ(interpolateCurvePoints(points, 550.0), 0.88);
    EXPECT_DOUBLE_EQ(interpolateCurvePoints(points, 5000.0), 0.96);

    // With a single curve the voltage has no influence: 500 W gives 0.925 both below and above 600
    // V.
    const InverterCurveTable one = table(R"({"curves": [{"voltage": 600, "points": [[0, 0.9], [1000, 0.95]]}]})");
    EXPECT_DOUBLE_EQ(inverterEfficiency(one, 500.0, 300.0), 0.925);
    EXPECT_DOUBLE_EQ(inverterEfficiency(one, 500.0, 900.0), 0.925);

    // Both curves are flat over power, so only the voltage can change the result. 600 V is midway
    // and gives 0.97; 300 V and 900 V lie outside and take the nearest curve.
    const InverterCurveTable two = table(R"({"curves": [{"voltage": 400, "points": [[0, 0.96], [1000, 0.96]]},
                                                        {"voltage": 800, "points": [[0, 0.98], [1000, 0.98]]}]})");
    EXPECT_NEAR(inverterEfficiency(two, 500.0, 600.0), 0.97, 1e-15);
    EXPECT_DOUBLE_EQ(inverterEfficiency(two, 500.0, 300.0), 0.96);
    EXPECT_DOUBLE_EQ(inverterEfficiency(two, 500.0, 900.0), 0.98);
}

TEST(InverterCurve, StartupThresholdAndInverse) {
    const InverterCurveTable t =
        table(R"({"startupW": 20, "curves": [{"voltage": 600, "points": [[100, 0.8], [1000, 0.96]]}]})");
    // The threshold is inclusive: 19.9 W gives exactly 0, while 20 W converts. 20 W is still below
    // the first point, so its 0.8 applies: 20 · 0.8 = 16 W.
    EXPECT_EQ(inverterAcOutput(t, 19.9, 600.0), 0.0);
    EXPECT_DOUBLE_EQ(inverterAcOutput(t, 20.0, 600.0), 16.0);
    // The optional last argument caps the AC side: 550 · 0.88 = 484 W is cut to 100 W.
    EXPECT_DOUBLE_EQ(inverterAcOutput(t, 550.0, 600.0, 100.0), 100.0);

    EXPECT_EQ(inverterDcForAcTarget(t, 0.0, 600.0, 1000.0), 0.0);
    // 1000 W DC yields only 960 W AC, so a target of 2000 W is out of reach and the upper search
    // bound comes back.
    EXPECT_EQ(inverterDcForAcTarget(t, 2000.0, 600.0, 1000.0), 1000.0);
    const double dc = inverterDcForAcTarget(t, 484.0, 600.0, 1000.0);  // 550 W · 0.88
    // The returned input must reach the target, never fall just short of it. The tolerance below
    // is two steps of the 1000 W range halved 48 times.
    EXPECT_GE(inverterAcOutput(t, dc, 600.0), 484.0);
    EXPECT_NEAR(dc, 550.0, 1000.0 / std::pow(2.0, 48) * 2);
    // Below the start-up output the smallest input that converts at all.
    EXPECT_NEAR(inverterDcForAcTarget(t, 5.0, 600.0, 1000.0), 20.0, 1e-9);
}

// One year of hourly values with DC power only at hour 12 of each day and a constant 600 V, so
// index 12 tests conversion and index 0 tests standby.
Json device(double dcKw, double acKw, const char* block = nullptr) {
    Json d = {{"dc", Json::array()}, {"voltage", Json::array()}, {"acKw", acKw}};
    for (int h = 0; h < 8760; ++h) {
        d["dc"].push_back(h % 24 == 12 ? dcKw : 0.0);
        d["voltage"].push_back(600.0);
    }
    if (block) d["blockId"] = block;
    return d;
}

// The efficiency is 0.95 at any power, which keeps the expected values simple products.
const Json kProfile = Json::parse(
    R"({"source": "Datenblatt", "startupW": 20, "standbyW": 5,
        "curves": [{"voltage": 600, "points": [[0, 0.95], [100000, 0.95]]}]})");

TEST(AcConversion, LimitClippingLossesAndStandby) {
    const Json result = {{"devices", Json::array({device(10.0, 8.0), device(4.0, 8.0)})}};
    const SeriesMap ac = convertDevicesToAc(result, kProfile, 0.9);
    ASSERT_EQ(ac.size(), 4u);
    EXPECT_EQ(ac.entries()[0].name, "pv");
    EXPECT_EQ(ac.entries()[3].name, "inverterAux");
    // Noon: 9 kW → 8.55 kW AC, cut to 8; 3.6 kW → 3.42 kW.
    EXPECT_NEAR(ac.at("pv")[12], 8.0 + 3.42, 1e-12);
    EXPECT_NEAR(ac.at("acClipping")[12], 0.55, 1e-12);
    // The loss is 5 % of each device's DC after the 0.9 factor: 9 kW gives 0.45 and 3.6 kW gives
    // 0.18. The clipped 0.55 kW is booked separately, so the three series add up to 12.6 kW.
    EXPECT_NEAR(ac.at("conversionLoss")[12], 0.45 + 0.18, 1e-12);
    EXPECT_NEAR(ac.at("pv")[12] + ac.at("acClipping")[12] + ac.at("conversionLoss")[12], 12.6, 1e-12);
    EXPECT_EQ(ac.at("inverterAux")[12], 0.0);
    EXPECT_DOUBLE_EQ(ac.at("inverterAux")[0], 0.01);  // two devices at 5 W each

    // A device below the start-up threshold: all of it is conversion loss.
    const SeriesMap low = convertDevicesToAc({{"devices", Json::array({device(0.0199, 8.0)})}}, kProfile, 1.0);
    EXPECT_EQ(low.at("pv")[12], 0.0);
    EXPECT_NEAR(low.at("conversionLoss")[12], 0.0199, 1e-15);
    // Standby is drawn although DC power is present, because nothing is converted.
    EXPECT_DOUBLE_EQ(low.at("inverterAux")[12], 0.005);

    // Its own profile without standby consumption adds none.
    Json own = device(0.0, 8.0);
    own["profile"] = Json::parse(R"({"curves": [{"voltage": 600, "points": [[0, 0.9]]}]})");
    EXPECT_EQ(convertDevicesToAc({{"devices", Json::array({own})}}, kProfile, 1.0).at("inverterAux")[0], 0.0);
}

TEST(AcConversion, BlocksInOrderOfFirstOccurrence) {
    const Json result = {
        {"devices", Json::array({device(2.0, 10.0, "B2"), device(3.0, 10.0, "B1"), device(4.0, 10.0, "B2")})}};
    const std::vector<BlockAcResult> blocks = convertBlocksToAc(result, kProfile, 0.5);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].blockId, "B2");
    EXPECT_EQ(blocks[1].blockId, "B1");
    // The factor is applied before the block sum is reported: (2 + 4) · 0.5 = 3. The third device
    // joins the existing B2 entry instead of opening a new one.
    EXPECT_DOUBLE_EQ(blocks[0].dc[12], 3.0);
    EXPECT_DOUBLE_EQ(blocks[1].dc[12], 1.5);
    EXPECT_NEAR(blocks[0].ac.at("pv")[12], 3.0 * 0.95, 1e-12);
    EXPECT_DOUBLE_EQ(blocks[1].ac.at("inverterAux")[0], 0.005);
}

}  // namespace
}  // namespace vantero
