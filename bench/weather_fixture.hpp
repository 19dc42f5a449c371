/*
 * Builds thirty one-year weather datasets, 1994 to 2023, in memory, without a file or a download.
 * Each year starts from the common header, then gets its period, five hourly series and, last, a
 * fingerprint computed from the filled dataset. The values depend on the hour alone, so the series
 * are the same in every year. The finished set is created on the first call and shared as a
 * constant, so a benchmark that wants to leave out this cost must ask for it before its timed
 * loop.
 */
#pragma once
// A 30-year historical weather set with realistic decimals, for the
// benchmarks that meet stored weather.
#include <cmath>

#include "document/json.hpp"
#include "document/site_weather.hpp"

namespace vantero::bench {

// The keys every stored dataset carries, before its period and series.
inline Json weatherHeader(int version, double lat, double lon) {
    Json d = Json::object();
    d["kind"] = "vantero.site-weather";
    d["version"] = version;
    d["lat"] = lat;
    d["lon"] = lon;
    d["provider"] = "PVGIS 5.2";
    d["sourceUrl"] = "https://re.jrc.ec.europa.eu/api/v5_2/seriescalc";
    d["fetchedAt"] = "2024-03-05T10:00:00Z";
    d["rawSha256"] = std::string(64, 'a');
    d["radiationDatabase"] = "PVGIS-SARAH2";
    d["meteoDatabase"] = "ERA5";
    d["acquisition"] = "download";
    d["timeBasis"] = "UTC";
    d["useHorizon"] = true;
    d["irradianceOffsetHours"] = 0.5;
    return d;
}

inline Json historicalYear(int year) {
    Json d = weatherHeader(2, 51.0, 10.0);
    d["yearMin"] = year;
    d["yearMax"] = year;
    d["year"] = year;
    d["normalization"] = "29. Februar entfernt";
    d["removedLeapDayGhiKwhM2"] = 0.0;
    d["interpolatedHours"] = 0;
    Json series = Json::object();
    const char* keys[] = {"ghi", "dni", "dhi", "temperature", "wind"};
    for (int k = 0; k < 5; ++k) {
        Json values = Json::array();
        for (int h = 0; h < 8760; ++h) {
            // Realistic decimals, so the number writer does real work.
            const int hourOfDay = h % 24;
            // A triangle over the day: 0 at hours 6 and 18, 184.11 at 9 and 368.22 at 12.
            const double sun = hourOfDay >= 6 && hourOfDay <= 18 ? (6 - std::abs(hourOfDay - 12)) * 61.37 : 0.0;
            // The three radiation series divide the sun value by 1, 2 and 3. Hour 12 of the first
            // gives 368.22 + 5 * 0.13 = 368.87. Temperature runs from -5 to 16.229, wind from 0 to
            // 10.057.
            const double value = k < 3 ? sun / (k + 1) + (h % 7) * 0.13
                                       : (k == 3 ? -5.0 + (h % 300) * 0.071 : (h % 90) * 0.113);
            values.push_back(value);
        }
        series[keys[k]] = values;
    }
    d["series"] = series;
    d["fingerprint"] = weatherFingerprint(d);
    return d;
}

inline const Json& thirtyYears() {
    static const Json set = [] {
        Json years = Json::array();
        for (int i = 0; i < 30; ++i) years.push_back(historicalYear(1994 + i));
        return Json{{"kind", "vantero.weather-years"}, {"version", 1}, {"years", years}};
    }();
    return set;
}

}  // namespace vantero::bench
