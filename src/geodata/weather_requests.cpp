#include "geodata/weather_requests.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "document/clock.hpp"
#include "document/range_rules.hpp"
#include "document/site_weather.hpp"
#include "document/utf8_text.hpp"
#include "geodata/site_coordinates.hpp"

namespace vantero {

namespace {

constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The answer's position may be rounded by the service.
constexpr double kPositionTolerance = 2e-5;

void appendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// One value of a row: the range check words the failure only when it fails.
double rangeChecked(const Json& value, const char* label, double min, double max) {
    if (value.is_number()) {
        const double v = value.get<double>();
        if (std::isfinite(v) && v >= min && v <= max) return v;
    }
    requireNumberInRange(value, label, Json(min), Json(max));
    return 0.0;
}

}  // namespace

std::string weatherCoordinateText(double degrees) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, degrees, std::chars_format::fixed, 5);
    return std::string(buf, res.ptr);
}

std::string typicalYearRequestUrl(double lat, double lon, std::string_view base) {
    std::string url(base);
    url += "/api/v5_3/tmy?lat=" + weatherCoordinateText(lat) + "&lon=" + weatherCoordinateText(lon);
    url += "&usehorizon=1&outputformat=json";
    return url;
}

std::string weatherSeriesRequestUrl(int firstYear, int lastYear, double lat, double lon, std::string_view base,
                                    std::string_view radiationDatabase) {
    std::string url(base);
    url += "/api/v5_3/seriescalc?lat=" + weatherCoordinateText(lat) + "&lon=" + weatherCoordinateText(lon);
    url += "&startyear=" + std::to_string(firstYear) + "&endyear=" + std::to_string(lastYear);
    url += "&angle=0&aspect=0&components=1&usehorizon=1&pvcalculation=0&raddatabase=";
    url += radiationDatabase;
    url += "&outputformat=json";
    return url;
}

PvgisAnswerSources checkAnswerSources(const Json& inputs, double lat, double lon, const char* otherSite) {
    const Json& location = jsonAt(inputs, "location");
    const Json& meteo = jsonAt(inputs, "meteo_data");
    requireCondition(location.is_object() && meteo.is_object(), "PVGIS-Quellenangaben fehlen.");
    const Json& latitude = jsonAt(location, "latitude");
    const Json& longitude = jsonAt(location, "longitude");
    validateSiteCoordinates(latitude, longitude);
    requireCondition(std::abs(latitude.get<double>() - lat) <= kPositionTolerance &&
                         std::abs(longitude.get<double>() - lon) <= kPositionTolerance,
                     otherSite);
    return PvgisAnswerSources{location, meteo};
}

Json parseTypicalYearResponse(std::string_view text, double lat, double lon, bool downloaded, std::string_view base) {
    requireCondition(text.size() <= kTypicalYearMaxBytes, "Wetterdatei ist zu groß.");
    const Json answer = parseJson(text);
    checkImportedJson(answer);
    return typicalYearFromAnswer(answer, text, lat, lon, downloaded, base);
}

Json typicalYearFromAnswer(const Json& answer, std::string_view rawText, double lat, double lon, bool downloaded,
                           std::string_view base) {
    const Json& inputs = jsonAt(answer, "inputs");
    const Json& outputs = jsonAt(answer, "outputs");
    requireCondition(answer.is_object() && inputs.is_object() && outputs.is_object(), "PVGIS-TMY-Antwort erwartet.");
    const auto [location, meteo] =
        checkAnswerSources(inputs, lat, lon, "Wetterdaten gehören zu einem anderen Standort.");
    const Json& useHorizon = jsonAt(meteo, "use_horizon");
    requireCondition(useHorizon.is_boolean() && useHorizon.get<bool>(),
                     "PVGIS-Daten mit Berücksichtigung des Geländehorizonts erforderlich.");
    const Json& rows = jsonAt(outputs, "tmy_hourly");
    const Json& months = jsonAt(outputs, "months_selected");
    requireCondition(rows.is_array() && rows.size() == 8760 && months.is_array() && months.size() == 12,
                     "Vollständiges typisches Jahr mit 8.760 Stunden und zwölf Herkunftsmonaten erforderlich.");

    static constexpr const char* kKeys[5] = {"G(h)", "Gb(n)", "Gd(h)", "T2m", "WS10m"};
    static constexpr double kMin[5] = {0.0, 0.0, 0.0, -70.0, 0.0};
    static constexpr double kMax[5] = {1500.0, 1500.0, 1500.0, 70.0, 100.0};
    std::array<Json, 5> series;
    for (Json& s : series) {
        s = Json::array();
        s.get_ref<Json::array_t&>().reserve(8760);
    }
    std::size_t row = 0;
    std::string expected;
    for (int m = 1; m <= 12; ++m) {
        const Json& entry = months[static_cast<std::size_t>(m - 1)];
        requireCondition(entry.is_object() && numberIs(jsonAt(entry, "month"), m),
                         "Herkunftsmonate sind ungeordnet oder doppelt.");
        const Json& sourceYear = jsonAt(entry, "year");
        requireYearInRange(sourceYear, "PVGIS-Herkunftsjahr", 1980.0, 2100.0);
        const int year = static_cast<int>(sourceYear.get<double>());
        for (int day = 1; day <= kMonthDays[static_cast<std::size_t>(m - 1)]; ++day) {
            for (int hour = 0; hour < 24; ++hour, ++row) {
                expected = std::to_string(year);
                appendTwoDigits(expected, m);
                appendTwoDigits(expected, day);
                expected += ':';
                appendTwoDigits(expected, hour);
                expected += "00";
                const Json& r = rows[row];
                requireCondition(r.is_object() && textIs(jsonAt(r, "time(UTC)"), expected),
                                 "Wetterzeitreihe enthält fehlende, doppelte oder ungeordnete Stunden (" + expected +
                                     ").");
                for (std::size_t k = 0; k < 5; ++k) {
                    series[k].push_back(rangeChecked(jsonAt(r, kKeys[k]), kKeys[k], kMin[k], kMax[k]));
                }
            }
        }
    }

    Json d = Json::object();
    d["kind"] = "vantero.site-weather";
    d["version"] = 1;
    d["lat"] = readNumber(jsonAt(location, "latitude"));
    d["lon"] = readNumber(jsonAt(location, "longitude"));
    d["provider"] = kTypicalYearProvider;
    d["sourceUrl"] = typicalYearRequestUrl(lat, lon, base);
    d["acquisition"] = downloaded ? "download" : "file-import";
    d["fetchedAt"] = utcNowIso();
    d["rawSha256"] = sha256Hex(rawText);
    d["radiationDatabase"] = jsonAt(meteo, "radiation_db");
    d["meteoDatabase"] = jsonAt(meteo, "meteo_db");
    d["yearMin"] = jsonAt(meteo, "year_min");
    d["yearMax"] = jsonAt(meteo, "year_max");
    d["useHorizon"] = true;
    d["timeBasis"] = "UTC";
    d["irradianceOffsetHours"] = jsonAt(location, "irradiance_time_offset");
    d["monthsSelected"] = months;
    Json s = Json::object();
    s["ghi"] = std::move(series[0]);
    s["dni"] = std::move(series[1]);
    s["dhi"] = std::move(series[2]);
    s["temperature"] = std::move(series[3]);
    s["wind"] = std::move(series[4]);
    d["series"] = std::move(s);
    d["fingerprint"] = weatherFingerprint(d);
    validateWeatherDataset(d);
    return d;
}

Json readTypicalYearFile(std::string_view text, double lat, double lon) {
    requireCondition(text.size() <= kTypicalYearMaxBytes, "Wetterdatei ist zu groß.");
    requireCondition(isValidUtf8(text), "Wetterdatei ist kein gültiger UTF-8-Text.");
    Json value = parseJson(text);
    checkImportedJson(value);
    if (value.is_object() && textIs(jsonAt(value, "kind"), "vantero.site-weather")) return value;
    return typicalYearFromAnswer(value, text, lat, lon, false);
}

Json weatherYearsRecord(Json years) {
    Json record = Json::object();
    record["kind"] = "vantero.weather-years";
    record["version"] = 1;
    record["years"] = std::move(years);
    return record;
}

}  // namespace vantero
