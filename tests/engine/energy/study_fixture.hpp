#pragma once
// The example project and stored historical weather years at its site, for
// the tests of the calculation studies.
#include <cmath>
#include <memory>
#include <numbers>

#include "document/json.hpp"
#include "document/project_document.hpp"
#include "document/site_weather.hpp"
#include "document/weather_fixture.hpp"
#include "engine/energy/price_status.hpp"
#include "workspace/reference_data.hpp"

namespace vantero::test {

inline const std::shared_ptr<const Json>& studyReferenceData() {
    static const std::shared_ptr<const Json> data = std::make_shared<const Json>(loadReferenceData(assetsDirectory()));
    return data;
}

// The example project as a study (no surveyed roof) with its scenarios and
// confirmed prices, opened as the workspace holds every document.
inline Json exampleStudyProject() {
    Json p = studyReferenceData()->at("exampleProject");
    p["planningWorkflow"] = defaultPlanningWorkflow(true);
    p["scenarios"] = studyReferenceData()->at("scenarios");
    const ProjectDocumentService documents(studyReferenceData(), p["installer"]);
    p = documents.openProjectDocument(p);
    confirmPriceReview(p);
    return p;
}

// The location's weather set to a dataset with the monthly irradiation and
// the source text that go with it.
inline void useWeather(Json& location, const Json& dataset) {
    location["weather"] = dataset;
    Json months = Json::array();
    for (double month : monthlyGhiFromWeather(dataset)) months.push_back(month);
    location["ghiMonthly"] = std::move(months);
}

// One historical year at a site (by default the example's, Berlin): a
// clear-sky day shape by sun elevation, scaled by brightness so that the
// years differ.
inline Json historicalWeatherYear(int year, double brightness = 1.0, double offsetHours = 0.5, double latDeg = 52.52,
                                  double lonDeg = 13.405) {
    constexpr double kRad = std::numbers::pi / 180.0;
    Json d = testing::makeWeatherDataset(2, year, latDeg, lonDeg);
    d["provider"] = "PVGIS 5.2";
    // Appended, not concatenated: g++ 12 warns on the temporary strings.
    std::string url = "https://re.jrc.ec.europa.eu/api/v5_2/seriescalc?year=";
    url += std::to_string(year);
    d["sourceUrl"] = url;
    std::string raw(63, 'a');
    raw += static_cast<char>('0' + year % 10);
    d["rawSha256"] = raw;
    d["radiationDatabase"] = "PVGIS-SARAH3";
    d["irradianceOffsetHours"] = offsetHours;
    d["removedLeapDayGhiKwhM2"] = 1.25;
    d["interpolatedHours"] = 2;
    Json& series = d["series"];
    for (int h = 0; h < 8760; ++h) {
        const int day = h / 24;
        const double declination = 23.45 * std::sin(2.0 * std::numbers::pi * (284 + day + 1) / 365.0) * kRad;
        const double hourAngle = 15.0 * ((h % 24) + 0.5 + lonDeg / 15.0 - 12.0) * kRad;
        const double sinElevation = std::sin(latDeg * kRad) * std::sin(declination) +
                                    std::cos(latDeg * kRad) * std::cos(declination) * std::cos(hourAngle);
        const double global = sinElevation > 0.0 ? std::round(620.0 * brightness * sinElevation * 10.0) / 10.0 : 0.0;
        const double diffuse = std::round(global * 0.45 * 10.0) / 10.0;
        const double beam = sinElevation > 0.05 ? std::min(1000.0, (global - diffuse) / sinElevation) : 0.0;
        series["ghi"][h] = global;
        series["dhi"][h] = diffuse;
        series["dni"][h] = std::round(beam * 10.0) / 10.0;
        series["temperature"][h] = std::round((9.0 - 9.0 * std::cos(2.0 * std::numbers::pi * (day - 15) / 365.0)) * 10.0) / 10.0;
        series["wind"][h] = 3.2;
    }
    testing::sealWeather(d);
    return d;
}

// count consecutive years from 2001, each a little brighter than the last.
inline Json weatherYearSet(int count, double offsetHours = 0.5, double lat = 52.52, double lon = 13.405) {
    Json years = Json::array();
    for (int i = 0; i < count; ++i) {
        years.push_back(historicalWeatherYear(2001 + i, 0.9 + 0.02 * i, offsetHours, lat, lon));
    }
    return Json{{"kind", "vantero.weather-years"}, {"version", 1}, {"years", years}};
}

// The example with the weather of its first historical year and the set.
inline Json exampleWithWeatherYears(int count) {
    Json p = exampleStudyProject();
    Json set = weatherYearSet(count);
    useWeather(p["location"], set["years"][0]);
    p["location"]["weatherYears"] = std::move(set);
    p["schemaVersion"] = 20;
    confirmPriceReview(p);
    return p;
}

}  // namespace vantero::test
