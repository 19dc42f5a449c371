#include "geodata/weather_panel_texts.hpp"

#include "document/count_text.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "document/site_weather.hpp"
#include "workspace/workspace_actions.hpp"

namespace vantero {

namespace {

double annualGhi(const Json& dataset) {
    double sum = 0.0;
    for (const double month : monthlyGhiFromWeather(dataset)) sum += month;
    return sum;
}

std::string yearText(const Json& year) {
    return year.is_number() ? figureText(year, Figure::Year) : valueText(year);
}

const Json& storedYears(const Json& location) { return jsonAt(jsonAt(location, "weatherYears"), "years"); }

}  // namespace

std::string weatherCurrentLine(const Json& location) {
    if (!isPresent(location, "weather")) return "Aktuell: hinterlegte Monatswerte mit modelliertem Tagesgang.";
    return describeWeatherSource(location["weather"]);
}

std::string weatherBasisText(const Json& location) {
    if (!isPresent(location, "weather")) {
        return "PVGIS liefert ein typisches Wetterjahr mit 8.760 Stunden. Der Abruf übermittelt nur die "
               "Standortkoordinaten an EU JRC.";
    }
    const Json& weather = location["weather"];
    std::string text = numberIs(jsonAt(weather, "version"), 2)
                           ? "Basisrechnung: historisches Jahr " + yearText(jsonAt(weather, "year"))
                           : std::string("Basisrechnung: typisches Wetterjahr");
    text += " · 8.760 Stunden · Geländehorizont berücksichtigt · ";
    text += formatGermanNumber(annualGhi(weather), 0);
    text += " kWh/m² Globalstrahlung pro Jahr. Quelle und Stundenwerte sind im Projekt gespeichert.";
    return text;
}

std::string weatherYearsSubtitle(const Json& location) {
    const Json& years = storedYears(location);
    if (!isPresent(location, "weatherYears") || !years.is_array() || years.empty()) {
        return "Noch keine historischen Jahresreihen";
    }
    return countText(years.size(), "Jahr", "Jahre") + " · " + yearText(jsonAt(years.front(), "year")) + "–" +
           yearText(jsonAt(years.back(), "year")) + " · offline verfügbar";
}

std::string weatherYearsSourceLine(const Json& location) {
    const Json& years = storedYears(location);
    if (!years.is_array() || years.empty()) return std::string();
    return "Quelle: " + valueText(jsonAt(years.front(), "radiationDatabase")) + " / " +
           valueText(jsonAt(years.front(), "meteoDatabase"));
}

std::vector<std::string> weatherYearLines(const Json& location) {
    std::vector<std::string> lines;
    const Json& years = storedYears(location);
    if (!years.is_array()) return lines;
    for (const Json& year : years) {
        lines.push_back(yearText(jsonAt(year, "year")) + ": " + formatGermanNumber(annualGhi(year), 0) +
                        " kWh/m² · " + formatGermanNumber(jsonAt(year, "interpolatedHours"), 0) +
                        " interpolierte Stunden · entfernter Schalttag " +
                        formatGermanNumber(jsonAt(year, "removedLeapDayGhiKwhM2"), 2) + " kWh/m²");
    }
    return lines;
}

}  // namespace vantero
