#include <gtest/gtest.h>

#include <cmath>

#include "engine/irradiance/sun_position.hpp"

namespace vantero {
namespace {

double degrees(double radians) { return radians * 180.0 / kPi; }

TEST(SunPosition, DeclinationAndEquationOfTime) {
    EXPECT_NEAR(degrees(solarDeclination(172)), 23.4498, 5e-5);
    EXPECT_NEAR(degrees(solarDeclination(355)), -23.4498, 5e-5);
    EXPECT_NEAR(solarDeclination(81), 0.0, 1e-15);
    EXPECT_NEAR(equationOfTime(81), -7.53, 1e-12);
    EXPECT_NEAR(equationOfTime(172), -1.5, 1e-12);
}

TEST(SunPosition, SunVectorAtNoonOfMidsummer) {
    const SunVector s = sunVector(50.0, solarDeclination(172), 0.0);
    EXPECT_NEAR(s.east, 0.0, 1e-15);
    EXPECT_NEAR(s.north, -0.44698, 5e-6);
    EXPECT_NEAR(s.up, 0.89454, 5e-6);
    EXPECT_NEAR(degrees(std::asin(s.up)), 63.45, 5e-3);
    EXPECT_NEAR(s.east * s.east + s.north * s.north + s.up * s.up, 1.0, 1e-15);
    // Morning sun stands in the east.
    EXPECT_GT(sunVector(50.0, solarDeclination(172), -0.5).east, 0.0);
}

TEST(SunPosition, HourAngleOfClockHour) {
    // λ 15°, day 81, clock 12 standard time, sun at the middle of the hour.
    EXPECT_NEAR(degrees(clockHourAngle(81, 12.0, 0.5, 1.0, 15.0)), 5.6175, 1e-9);
    // Daylight saving moves every hour angle 15° back.
    const double standard = clockHourAngle(200, 9.0, 0.5, 1.0, 13.4);
    const double summer = clockHourAngle(200, 9.0, 0.5, 2.0, 13.4);
    EXPECT_NEAR(degrees(standard - summer), 15.0, 1e-12);
}

TEST(SunPosition, ExtraterrestrialAndSunset) {
    EXPECT_EQ(extraterrestrialHorizontal(10, -0.1), 0.0);
    EXPECT_EQ(extraterrestrialHorizontal(10, 0.0), 0.0);
    EXPECT_NEAR(extraterrestrialHorizontal(1, 1.0), 1367.0 * (1.0 + 0.033 * std::cos(2.0 * kPi / 365.0)), 1e-9);
    EXPECT_NEAR(sunsetHourAngle(0.0, solarDeclination(100)), kPi / 2.0, 1e-15);
    EXPECT_EQ(sunsetHourAngle(80.0, solarDeclination(172)), kPi);  // polar day
    EXPECT_EQ(sunsetHourAngle(80.0, solarDeclination(355)), 0.0);  // polar night
}

TEST(SunPosition, ViewSunVectorInStandardTime) {
    // At λ 15° standard time UTC+1 is mean solar time; true noon is E/60 hours off.
    const int n = 172;
    const double clock = 12.0 - equationOfTime(n) / 60.0;
    const Vec3 v = viewSunVector(n, 50.0, 15.0, clock);
    EXPECT_NEAR(v.x, 0.0, 1e-12);
    EXPECT_NEAR(v.y, -0.44698, 5e-6);
    EXPECT_NEAR(v.z, 0.89454, 5e-6);
}

}  // namespace
}  // namespace vantero
