/*
 * Checks the German lines shown for a location's weather, from the empty case to a typical year
 * and a set of historical years. The functions take the location JSON alone, so the tests need no
 * panel, project or network.
 */
#include "geodata/weather_panel_texts.hpp"

#include <gtest/gtest.h>

#include "document/site_weather.hpp"
#include "document/weather_fixture.hpp"

namespace vantero {
namespace {

// A location without weather keys must give fallback sentences and an empty list, not an error.
TEST(WeatherPanelTexts, MonthlyValuesWithoutStoredWeather) {
    const Json location = Json::object({{"lat", 51.0}, {"lon", 10.0}});
    EXPECT_EQ(weatherCurrentLine(location), "Aktuell: hinterlegte Monatswerte mit modelliertem Tagesgang.");
    EXPECT_EQ(weatherBasisText(location), "PVGIS liefert ein typisches Wetterjahr mit 8.760 Stunden. Der Abruf "
                                          "übermittelt nur die Standortkoordinaten an EU JRC.");
    EXPECT_EQ(weatherYearsSubtitle(location), "Noch keine historischen Jahresreihen");
    EXPECT_TRUE(weatherYearLines(location).empty());
}

TEST(WeatherPanelTexts, BaseYearAndStoredYears) {
    Json location = Json::object({{"lat", 51.0}, {"lon", 10.0}});
    // 100 W/m² in every hour: 876 kWh/m² a year.
    location["weather"] = testing::makeWeatherDataset(1);
    EXPECT_EQ(weatherCurrentLine(location), "PVGIS 5.2 · PVGIS-SARAH2 · 2005–2020 · Abruf 05.03.2024");
    EXPECT_EQ(weatherBasisText(location),
              "Basisrechnung: typisches Wetterjahr · 8.760 Stunden · Geländehorizont berücksichtigt · 876 kWh/m² "
              "Globalstrahlung pro Jahr. Quelle und Stundenwerte sind im Projekt gespeichert.");

    Json years = testing::makeWeatherYears(2019, 2);
    // The three edits cover the number formats: 2.345 is rounded to "2,35", 1234 gets a thousands
    // dot as "1.234", and null shows as a dash because an unknown count is not zero.
    years["years"][1]["removedLeapDayGhiKwhM2"] = 2.345;
    years["years"][1]["interpolatedHours"] = 1234;
    years["years"][0]["interpolatedHours"] = nullptr;
    location["weatherYears"] = years;
    // With a year of the set as the base year, the text must switch from the typical year to
    // "historisches Jahr 2019".
    location["weather"] = years["years"][0];
    // rfind with position 0 tests for a prefix, leaving the rest of the sentence open.
    EXPECT_EQ(weatherBasisText(location).rfind("Basisrechnung: historisches Jahr 2019 · 8.760 Stunden", 0), 0u);
    EXPECT_EQ(weatherYearsSubtitle(location), "2 Jahre · 2019–2020 · offline verfügbar");
    EXPECT_EQ(weatherYearsSourceLine(location), "Quelle: PVGIS-SARAH2 / ERA5");
    EXPECT_EQ(weatherYearLines(location),
              (std::vector<std::string>{
                  "2019: 876 kWh/m² · – interpolierte Stunden · entfernter Schalttag 0,00 kWh/m²",
                  "2020: 876 kWh/m² · 1.234 interpolierte Stunden · entfernter Schalttag 2,35 kWh/m²"}));
}

}  // namespace
}  // namespace vantero
