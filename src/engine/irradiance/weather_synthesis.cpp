/*
 * Turns twelve monthly irradiation sums into an hourly year in two stages. synthesizeDailyTotals
 * splits each month over its days with pseudo-random weights and trims days above a cap;
 * synthesizeHourlyWeather spreads each daily total over the hours by sun geometry and trims again.
 * Both number the days 1 to 365 by their position in the calendar, so the records must be in date
 * order. The generator starts afresh in each call and is drawn once per day, so equal input gives
 * an equal year.
 */
#include "engine/irradiance/weather_synthesis.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/energy/hour_series.hpp"
#include "engine/irradiance/sun_position.hpp"

namespace vantero {

WeatherRandom makeWeatherRandom() { return WeatherRandom{20260904u}; }

double nextWeatherRandom(WeatherRandom& generator) {
    generator.state += 1831565813u;  // wraps modulo 2^32
    std::uint32_t t = generator.state;
    t = (t ^ (t >> 15)) * (t | 1u);
    t = t ^ (t + (t ^ (t >> 7)) * (t | 61u));
    // Dividing by 2^32 keeps the result below 1: the largest value is 4294967295 / 4294967296.
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

namespace {

constexpr int kMaxCapPasses = 20;

// A 366-day calendar is refused too, since the loops index exactly 365 days.
void requireFullYear(const std::vector<DayRecord>& days) {
    if (days.size() != 365) throw std::invalid_argument("day calendar must hold 365 days");
}

// month counts from 0, as the caller passes 0 to 11. The caller treats the records that follow as
// the rest of the month without checking them, so a month must be contiguous.
std::size_t firstDayOfMonth(const std::vector<DayRecord>& days, int month) {
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (days[i].month == month) return i;
    }
    throw std::invalid_argument("day calendar lacks a month");
}

}  // namespace

std::vector<double> synthesizeDailyTotals(const std::array<double, 12>& ghiMonthlyKwh,
                                          const std::vector<DayRecord>& days, double latitudeDeg) {
    requireFullYear(days);
    const double phi = latitudeDeg * kPi / 180.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);

    std::vector<double> totals(365, 0.0);
    // One generator serves all months, so a day's draw depends on its place in the year and not on
    // the irradiation values.
    WeatherRandom random = makeWeatherRandom();
    std::array<double, 31> weight{};
    std::array<double, 31> cap{};
    std::array<double, 31> h{};
    std::array<bool, 31> capped{};

    for (int m = 0; m < 12; ++m) {
        const int length = kCommonMonthLengths[m];
        const std::size_t first = firstDayOfMonth(days, m);
        // Keeps the write into totals at the end of the month in bounds. December fits up to index
        // 334, since 334 + 31 = 365.
        if (first + static_cast<std::size_t>(length) > totals.size()) {
            throw std::invalid_argument("day calendar month runs past the year");
        }
        const double monthTotal = 1000.0 * ghiMonthlyKwh[static_cast<std::size_t>(m)];
        double weightSum = 0.0;
        for (int i = 0; i < length; ++i) {
            // Weights run from 0.25 to just under 1.75, so the sum is never zero and no day starts
            // with seven times another's share.
            weight[i] = 0.25 + 1.5 * nextWeatherRandom(random);
            weightSum += weight[i];
        }
        for (int i = 0; i < length; ++i) {
            const int n = static_cast<int>(first) + i + 1;
            const double delta = solarDeclination(n);
            const double ws = sunsetHourAngle(latitudeDeg, delta);
            cap[i] = 8145.626381815887 * (1.0 + 0.033 * std::cos(2.0 * kPi * n / 365.0)) *
                     (std::cos(delta) * cosPhi * std::sin(ws) + ws * sinPhi * std::sin(delta));
            h[i] = monthTotal * weight[i] / weightSum;
            capped[i] = false;
        }
        // Surplus above the caps goes to the uncapped days in proportion to what they hold. With
        // caps of 5000, days of 6000, 3000 and 1000 become 5000, 3750 and 1250. This can lift
        // another day over its cap, hence the repeated passes.
        for (int pass = 0; pass < kMaxCapPasses; ++pass) {
            double excess = 0.0;
            for (int i = 0; i < length; ++i) {
                if (!capped[i] && h[i] > cap[i]) {
                    excess += h[i] - cap[i];
                    h[i] = cap[i];
                    capped[i] = true;
                }
            }
            double rest = 0.0;
            for (int i = 0; i < length; ++i) {
                if (!capped[i]) rest += h[i];
            }
            // Also avoids dividing by a zero rest. When every day is capped the surplus is
            // dropped, and the month ends below its input.
            if (excess <= 0.5 || rest <= 0.0) break;
            for (int i = 0; i < length; ++i) {
                if (!capped[i]) h[i] = h[i] + excess * h[i] / rest;
            }
        }
        for (int i = 0; i < length; ++i) totals[first + static_cast<std::size_t>(i)] = h[i];
    }
    return totals;
}

HourlyWeather synthesizeHourlyWeather(const std::array<double, 12>& ghiMonthlyKwh,
                                      const std::vector<DayRecord>& days, double latitudeDeg,
                                      double longitudeDeg) {
    const std::vector<double> daily = synthesizeDailyTotals(ghiMonthlyKwh, days, latitudeDeg);

    HourlyWeather w;
    w.G = newHourSeries();
    w.G0 = newHourSeries();
    w.cosZ = newHourSeries();
    w.omega = newHourSeries();

    const double phi = latitudeDeg * kPi / 180.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    std::array<double, 24> share{};
    std::array<bool, 24> limited{};

    for (int d = 0; d < 365; ++d) {
        const int n = d + 1;
        const double delta = solarDeclination(n);
        const double sinDelta = std::sin(delta);
        const double cosDelta = std::cos(delta);
        const double ws = sunsetHourAngle(latitudeDeg, delta);
        const double cosWs = std::cos(ws);
        const double a = 0.409 + 0.5016 * std::sin(ws - kPi / 3.0);
        const double b = 0.6609 - 0.4767 * std::sin(ws - kPi / 3.0);
        const double denominator = std::sin(ws) - ws * cosWs;
        // Hours to add to clock time to get solar time: four minutes per degree from the 15°
        // meridian, less one hour in summer time. At longitude 9 with a zero equation of time,
        // summer gives -0.4 - 1 = -1.4, so the middle of hour 13 lies at 12.1, an omega of 1.5°.
        const double shift = equationOfTime(n) / 60.0 + (longitudeDeg - 15.0) / 15.0 -
                             (days[static_cast<std::size_t>(d)].dst ? 1.0 : 0.0);
        const double g0Factor = 1367.0 * (1.0 + 0.033 * std::cos(2.0 * kPi * n / 365.0));

        double shareSum = 0.0;
        for (int hour = 0; hour < 24; ++hour) {
            const std::size_t j = static_cast<std::size_t>(d * 24 + hour);
            const double omega = (hour + 0.5 + shift - 12.0) * 15.0 * kPi / 180.0;
            const double cosOmega = std::cos(omega);
            const double cosZ = cosDelta * cosPhi * cosOmega + sinDelta * sinPhi;
            w.omega[j] = omega;
            w.cosZ[j] = cosZ;
            w.G0[j] = cosZ > 0.0 ? g0Factor * cosZ : 0.0;
            double r = 0.0;
            // With ws at 0 no hour passes the first test, so the denominator, then zero as well,
            // is never used.
            if (std::fabs(omega) < ws && cosZ > 0.02) {
                r = std::max(0.0, (a + b * cosOmega) * (kPi / 24.0) * (cosOmega - cosWs) / denominator);
            }
            share[hour] = r;
            shareSum += r;
        }

        const double dayTotal = daily[static_cast<std::size_t>(d)];
        double excess = 0.0;
        double rest = 0.0;
        for (int hour = 0; hour < 24; ++hour) {
            const std::size_t j = static_cast<std::size_t>(d * 24 + hour);
            // The shares are sampled at mid-hour and need not add up to 1, so they are normalised.
            // A day without any share stays at 0.
            const double g = shareSum > 0.0 ? dayTotal * share[hour] / shareSum : 0.0;
            const double limit = 0.85 * w.G0[j];
            limited[hour] = g > limit;
            if (limited[hour]) {
                w.G[j] = limit;
                excess += g - limit;
            } else {
                w.G[j] = g;
                rest += g;
            }
        }
        // A single pass, unlike the daily caps. If 600 is cut to 500 and the other hours hold 400,
        // they are scaled by 1 + 100 / 400 = 1.25 and the day keeps its 1000.
        if (excess > 0.0 && rest > 0.0) {
            const double scale = 1.0 + excess / rest;
            for (int hour = 0; hour < 24; ++hour) {
                if (!limited[hour]) w.G[static_cast<std::size_t>(d * 24 + hour)] *= scale;
            }
        }
    }
    return w;
}

HourlyWeather synthesizeHourlyWeather(const Json& ghiMonthly, const std::vector<DayRecord>& days,
                                      double latitudeDeg, double longitudeDeg) {
    // Months past the end of a short list stay 0, entries after the twelfth are ignored, and a
    // value that is not a list gives a year without irradiation.
    std::array<double, 12> monthly{};
    if (ghiMonthly.is_array()) {
        for (std::size_t m = 0; m < 12 && m < ghiMonthly.size(); ++m) {
            const Json& v = ghiMonthly[m];
            if (v.is_number()) monthly[m] = v.get<double>();
        }
    }
    return synthesizeHourlyWeather(monthly, days, latitudeDeg, longitudeDeg);
}

}  // namespace vantero
