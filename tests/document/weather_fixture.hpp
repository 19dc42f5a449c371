/*
 * Builds datasets that pass validation unless the arguments break a rule, so a test can spoil one
 * detail and know what caused the failure. makeWeatherDataset fills the common fields, adds those
 * of the chosen version and seals last; makeWeatherYears strings such datasets together. After an
 * edit a test has to call sealWeather again, unless it wants the fingerprint to fail.
 */
#pragma once
// Valid weather datasets for tests: a typical year (version 1) or one
// historical year (version 2), sealed with their fingerprint.
#include "document/json.hpp"
#include "document/site_weather.hpp"

namespace vantero::testing {

// 8,760 is 365 days of 24 hours; leap days have no place in a series.
inline Json constantSeries(double value) {
    Json series = Json::array();
    for (int i = 0; i < 8760; ++i) series.push_back(value);
    return series;
}

inline void sealWeather(Json& dataset) { dataset["fingerprint"] = weatherFingerprint(dataset); }

inline Json makeWeatherDataset(int version = 1, int year = 2020, double lat = 51.0, double lon = 10.0) {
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
    if (version == 2) {
        d["yearMin"] = year;
        d["yearMax"] = year;
        d["year"] = year;
        d["normalization"] = "29. Februar entfernt";
        d["removedLeapDayGhiKwhM2"] = 0.0;
        d["interpolatedHours"] = 0;
    } else {
        d["yearMin"] = 2005;
        d["yearMax"] = 2020;
        Json months = Json::array();
        // The years run from 2005 for October to 2014 for September, so they stay within yearMin
        // and yearMax.
        for (int m = 1; m <= 12; ++m) months.push_back(Json{{"month", m}, {"year", 2005 + m % 10}});
        d["monthsSelected"] = months;
    }
    Json series = Json::object();
    series["ghi"] = constantSeries(100.0);
    series["dni"] = constantSeries(50.5);
    series["dhi"] = constantSeries(40.0);
    series["temperature"] = constantSeries(10.0);
    series["wind"] = constantSeries(3.0);
    d["series"] = series;
    // Comes last because the fingerprint covers the fields set above.
    sealWeather(d);
    return d;
}

// Gives consecutive historical years at one position. The count is not checked, so tests can also
// build sets that are empty or too long.
inline Json makeWeatherYears(int firstYear, int count) {
    Json years = Json::array();
    for (int i = 0; i < count; ++i) years.push_back(makeWeatherDataset(2, firstYear + i));
    return Json{{"kind", "vantero.weather-years"}, {"version", 1}, {"years", years}};
}

}  // namespace vantero::testing
