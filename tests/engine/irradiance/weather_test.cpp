/*
 * Checks the two sources of an hourly weather year: a stored dataset in UTC and a synthesis from
 * twelve monthly totals. Both take a day calendar whose daylight saving flags decide how clock
 * hours map to UTC, and both fill in the sun geometry next to the irradiance. The dataset tests
 * store each UTC index as its own value, so a result reveals the hour it was read from. The
 * synthesis tests go from the random sequence to daily totals and on to hours, and check energy,
 * limits and repeatability.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/irradiance/hourly_weather.hpp"
#include "engine/irradiance/sun_position.hpp"
#include "engine/irradiance/weather_synthesis.hpp"

namespace vantero {
namespace {

constexpr double kLat = 52.5;
constexpr double kLon = 13.4;

// A dataset whose ghi value is the UTC hour index, so the tests see which
// hour each clock hour took.
Json indexDataset(const Json& offset) {
    // Only ghi carries the index; the other series share the constant 1.5, which is enough to show
    // that they are read.
    Json ghi = Json::array();
    Json other = Json::array();
    for (int i = 0; i < 8760; ++i) {
        ghi.push_back(i);
        other.push_back(1.5);
    }
    Json dataset = Json::object();
    dataset["series"] = Json{{"ghi", ghi}, {"dni", other}, {"dhi", other}, {"temperature", other}, {"wind", other}};
    dataset["timeBasis"] = "UTC";
    // A null offset leaves the key out altogether, so the tests can tell a missing offset from one
    // of 0.
    if (!offset.is_null()) dataset["irradianceOffsetHours"] = offset;
    return dataset;
}

// Copies the raw doubles, so a comparison sees every bit, including the sign of a zero. The bytes,
// and with them a hash, depend on the byte order of the machine.
std::string seriesBytes(const std::vector<double>& s) {
    std::string bytes(s.size() * sizeof(double), '\0');
    std::memcpy(bytes.data(), s.data(), bytes.size());
    return bytes;
}

TEST(WeatherFromDataset, ClockHoursTakeTheirUtcHours) {
    const std::vector<DayRecord> days = buildDayCalendar(2025, false);
    const HourlyWeather w = hourlyWeatherFromDataset(indexDataset(Json(0.0)), days, kLat, kLon);
    ASSERT_EQ(w.G.size(), 8760u);
    // Standard time is one hour ahead of UTC, so the first clock hour belongs to the last UTC hour
    // before the year and wraps round to the end of the same dataset.
    EXPECT_EQ(w.G[0], 8759.0);
    EXPECT_EQ(w.G[1], 0.0);
    EXPECT_EQ(w.G[8759], 8758.0);
    // 30 March 2025 is the first day with daylight saving (index 88).
    const std::size_t first = 88 * 24;
    // The flag holds for the whole day, so the shift grows from one to two hours at midnight.
    // Clock hours 2111 and 2112 both read UTC hour 2110.
    EXPECT_EQ(w.G[first], w.G[first - 1]);
    EXPECT_EQ(w.G[first], static_cast<double>(first - 2));
    // 26 October (index 298): the UTC hour between clock 23 and 0 is skipped.
    const std::size_t back = 298 * 24;
    // Here the shift falls back to one hour: clock hour 7151 reads 7149 and 7152 reads 7151, so
    // 7150 is used by none.
    EXPECT_EQ(w.G[back - 1], static_cast<double>(back - 3));
    EXPECT_EQ(w.G[back], static_cast<double>(back - 1));
    EXPECT_EQ(w.DNI[5], 1.5);
    EXPECT_EQ(w.wind[8759], 1.5);
}

// The mapping must follow the flags in the records, not the date. With all of them cleared the
// shift is one hour throughout; the loop starts at 1 because hour 0 wraps round to 8759.
TEST(WeatherFromDataset, ClearedDaylightSavingGivesStandardTime) {
    std::vector<DayRecord> days = buildDayCalendar(2025, false);
    for (DayRecord& d : days) d.dst = false;
    const HourlyWeather w = hourlyWeatherFromDataset(indexDataset(Json(0.0)), days, kLat, kLon);
    for (std::size_t j = 1; j < 8760; ++j) ASSERT_EQ(w.G[j], static_cast<double>(j - 1)) << j;
}

TEST(WeatherFromDataset, SunGeometryAndOffset) {
    const std::vector<DayRecord> days = buildDayCalendar(2025, false);
    const HourlyWeather half = hourlyWeatherFromDataset(indexDataset(Json(0.5)), days, kLat, kLon);
    const HourlyWeather none = hourlyWeatherFromDataset(indexDataset(Json(nullptr)), days, kLat, kLon);
    // An offset given as text is not converted; it must act like a missing one.
    const HourlyWeather text = hourlyWeatherFromDataset(indexDataset(Json("0.5")), days, kLat, kLon);
    // The synthesis serves as reference for the sun at mid-hour, which an offset of 0.5 must
    // reproduce. Its monthly amounts do not matter here, as only angles are compared.
    const HourlyWeather synthetic = synthesizeHourlyWeather(parseJson("[20,40,80,120,150,160,160,140,100,60,25,15]"),
                                                            days, kLat, kLon);
    for (std::size_t j = 0; j < 8760; ++j) {
        ASSERT_NEAR(half.omega[j], synthetic.omega[j], 1e-12) << j;
        ASSERT_NEAR(half.cosZ[j], synthetic.cosZ[j], 1e-12) << j;
        // Without an offset the sun is taken at the start of the hour.
        ASSERT_NEAR(half.omega[j] - none.omega[j], 7.5 * kPi / 180.0, 1e-12) << j;
        ASSERT_EQ(text.omega[j], none.omega[j]);
        if (half.cosZ[j] > 0.0) {
            ASSERT_GT(half.G0[j], 0.0);
        } else {
            ASSERT_EQ(half.G0[j], 0.0);
        }
    }
    // Midnight hours: sun below the horizon, G kept as stored.
    EXPECT_LT(half.cosZ[2], 0.0);
    EXPECT_EQ(half.G0[2], 0.0);
    // Clock hour 2 is UTC hour 1, hence the value 1: stored light is not zeroed at night.
    EXPECT_EQ(half.G[2], 1.0);
}

TEST(WeatherFromDataset, ValuesThatAreNoNumbersCountAsZero) {
    Json dataset = indexDataset(Json(0.5));
    dataset["series"]["ghi"][0] = "viel";
    dataset["series"]["ghi"][1] = nullptr;
    // A series of one entry: clock hour 1 still finds it, and every later UTC hour lies past its
    // end and counts as 0.
    dataset["series"]["wind"] = Json::array({3.0});
    const HourlyWeather w = hourlyWeatherFromDataset(dataset, buildDayCalendar(2025, false), kLat, kLon);
    EXPECT_EQ(w.G[1], 0.0);  // UTC hour 0
    EXPECT_EQ(w.G[2], 0.0);  // UTC hour 1
    EXPECT_EQ(w.G[3], 2.0);
    EXPECT_EQ(w.wind[1], 3.0);
    EXPECT_EQ(w.wind[2], 0.0);
}

// The state is advanced by each call, so the three values hold only in this order from a fresh
// generator. They are written to ten decimals, which the tolerance matches.
TEST(WeatherRandom, Mulberry32FromTheFixedSeed) {
    WeatherRandom r = makeWeatherRandom();
    EXPECT_EQ(r.state, 20260904u);
    EXPECT_NEAR(nextWeatherRandom(r), 0.2836113074, 5e-11);
    EXPECT_NEAR(nextWeatherRandom(r), 0.7002657033, 5e-11);
    EXPECT_NEAR(nextWeatherRandom(r), 0.2636048070, 5e-11);
    for (int i = 0; i < 10000; ++i) {
        const double v = nextWeatherRandom(r);
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
}

const Json kBerlinMonthly = parseJson("[20.1,35.2,75.8,121.4,152.9,160.0,158.7,136.2,92.4,55.0,23.7,14.9]");

// Two calls in one process must agree to the last bit, which fails if random state is carried over
// from one call to the next.
TEST(WeatherSynthesis, BitIdenticalAcrossRuns) {
    const std::vector<DayRecord> days = buildDayCalendar(2026, false);
    const HourlyWeather a = synthesizeHourlyWeather(kBerlinMonthly, days, kLat, kLon);
    const HourlyWeather b = synthesizeHourlyWeather(kBerlinMonthly, days, kLat, kLon);
    // These four are the series the synthesis fills; DNI and temperature must stay absent.
    for (const auto member : {&HourlyWeather::G, &HourlyWeather::G0, &HourlyWeather::cosZ, &HourlyWeather::omega}) {
        ASSERT_EQ((a.*member).size(), 8760u);
        EXPECT_EQ(seriesBytes(a.*member), seriesBytes(b.*member));
    }
    EXPECT_FALSE(a.hasDni());
    EXPECT_FALSE(a.hasTemperature());
    // The bytes of the year, pinned so a change of any formula or of the
    // floating-point environment shows.
    EXPECT_EQ(sha256Hex(seriesBytes(a.G)), "3093225869ba24abe2bc6a0ea5bc26ad5e9d845bc7c8c72badf8ea5ac8d4a873");
}

// Follows the energy through both steps: days must add up to their month, and hours to the days.
TEST(WeatherSynthesis, MonthlyTotalsAreKeptAndNightIsDark) {
    const std::vector<DayRecord> days = buildDayCalendar(2025, false);
    std::array<double, 12> monthly{};
    for (std::size_t m = 0; m < 12; ++m) monthly[m] = kBerlinMonthly[m].get<double>();
    const std::vector<double> daily = synthesizeDailyTotals(monthly, days, kLat);
    // Index of the month's first day, moved on by the month length at the end of each pass.
    std::size_t first = 0;
    for (int m = 0; m < 12; ++m) {
        double sum = 0.0;
        for (int i = 0; i < kCommonMonthLengths[m]; ++i) sum += daily[first + static_cast<std::size_t>(i)];
        // The bounds are lopsided: a month may miss its target by up to 0.5 but may not exceed it
        // beyond rounding. January with 20.1 must land between 20099.5 and 20100.
        EXPECT_LE(sum, 1000.0 * monthly[static_cast<std::size_t>(m)] + 1e-6) << m;
        EXPECT_GE(sum, 1000.0 * monthly[static_cast<std::size_t>(m)] - 0.5) << m;
        first += static_cast<std::size_t>(kCommonMonthLengths[m]);
    }
    const HourlyWeather w = synthesizeHourlyWeather(monthly, days, kLat, kLon);
    double hourly = 0.0;
    double totals = 0.0;
    for (double v : daily) totals += v;
    for (std::size_t j = 0; j < 8760; ++j) {
        hourly += w.G[j];
        // Hours with a very low sun are dark too, so the rest of the day has to carry their share
        // for the yearly sum below to hold.
        if (w.cosZ[j] <= 0.02) {
            ASSERT_EQ(w.G[j], 0.0) << j;
        }
        ASSERT_GE(w.G[j], 0.0);
    }
    EXPECT_NEAR(hourly, totals, 1e-6 * totals);
}

TEST(WeatherSynthesis, MissingMonthAndOverfullMonth) {
    const std::vector<DayRecord> days = buildDayCalendar(2025, false);
    Json monthly = kBerlinMonthly;
    // A month that is not a number counts as 0: January gets no light, but its sun geometry is
    // still computed, as the positive G0 sum shows.
    monthly[0] = "hoch";
    monthly[11] = 500;
    const HourlyWeather w = synthesizeHourlyWeather(monthly, days, kLat, kLon);
    double january = 0.0;
    double januaryG0 = 0.0;
    for (std::size_t j = 0; j < 31 * 24; ++j) {
        january += w.G[j];
        januaryG0 += w.G0[j];
    }
    EXPECT_EQ(january, 0.0);
    EXPECT_GT(januaryG0, 0.0);

    std::array<double, 12> values{};
    // Spread over 31 days this asks for about 16100 a day, while the cap near the solstice is only
    // about 1300, so no December day can take its share.
    values[11] = 500.0;
    const std::vector<double> daily = synthesizeDailyTotals(values, days, kLat);
    const double phi = kLat * kPi / 180.0;
    // Days 335 to 365 are December. Each must sit exactly on its cap, so the order of operations
    // in the formula matters: regrouping it can change the last bit and fail the comparison.
    for (int n = 335; n <= 365; ++n) {
        const double delta = solarDeclination(n);
        const double ws = sunsetHourAngle(kLat, delta);
        const double cap = 8145.626381815887 * (1.0 + 0.033 * std::cos(2.0 * kPi * n / 365.0)) *
                           (std::cos(delta) * std::cos(phi) * std::sin(ws) + ws * std::sin(phi) * std::sin(delta));
        EXPECT_EQ(daily[static_cast<std::size_t>(n - 1)], cap) << n;
    }
}

}  // namespace
}  // namespace vantero
