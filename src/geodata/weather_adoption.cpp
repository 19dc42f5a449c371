/*
 * Edits the weather entries of the project's location for four operations: taking a base year,
 * taking a multi-year set, returning to monthly reference values and removing the set. Data from
 * outside is checked before the first edit, so a refused dataset leaves the project as it was.
 * Each operation then opens an EditTargetScope for the location and calls markProjectChanged while
 * that scope is alive.
 */
#include "geodata/weather_adoption.hpp"

#include "document/site_weather.hpp"
#include "geodata/reference_irradiation.hpp"
#include "geodata/site_coordinates.hpp"
#include "workspace/workspace_actions.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {

namespace {

// location.weather with the monthly sums and the source text that follow it.
void setBaseYear(Json& location, const Json& dataset) {
    // Monthly sums and source text are worked out before the first assignment, so an exception in
    // deriving them leaves the location untouched and the three entries stay in step.
    Json months = Json::array();
    for (const double month : monthlyGhiFromWeather(dataset)) months.push_back(month);
    std::string source = describeWeatherSource(dataset);
    location["weather"] = deepCopyJson(dataset);
    location["ghiMonthly"] = std::move(months);
    location["source"] = std::move(source);
}

}  // namespace

void adoptWeatherDataset(WorkspaceController& controller, const Json& dataset) {
    validateWeatherDataset(dataset);
    Json& location = controller.project()["location"];
    requireCondition(weatherMatchesLocation(dataset, jsonAt(location, "lat"), jsonAt(location, "lon")),
                     "Wetterdaten gehören zu einem anderen Standort.");
    setBaseYear(location, dataset);
    const EditTargetScope target({"location"});
    controller.markProjectChanged();
    controller.setStatus(kWeatherAdoptedStatus);
}

void adoptWeatherYears(WorkspaceController& controller, const Json& weatherYears) {
    Json& project = controller.project();
    // A value that reads as NaN is refused as well, because its comparison with 0.0 is false.
    requireCondition(readNumber(jsonAt(jsonAt(project, "system"), "specificYieldOverride")) == 0.0,
                     "Manuelle Ertragsvorgabe zuerst entfernen; sie würde die Wetterstreuung überschreiben.");
    Json& location = project["location"];
    validateWeatherYears(weatherYears, jsonAt(location, "lat"), jsonAt(location, "lon"));
    location["weatherYears"] = deepCopyJson(weatherYears);
    // A base year already in the project is kept. Only when there is none does the first entry of
    // the set also supply weather, monthly sums and source.
    if (jsonAt(location, "weather").is_null()) setBaseYear(location, weatherYears["years"][0]);
    const EditTargetScope target({"location"});
    controller.markProjectChanged();
}

void useReferenceMonthlyValues(WorkspaceController& controller) {
    Json& location = controller.project()["location"];
    validateSiteCoordinates(jsonAt(location, "lat"), jsonAt(location, "lon"));
    // Fetched before the hourly weather is erased, so a failure here does not leave the location
    // without either.
    Json reference = referenceMonthlyIrradiation(controller.referenceData(), readNumber(jsonAt(location, "lat")),
                                                 readNumber(jsonAt(location, "lon")));
    location.erase("weather");
    assignEntries(location, std::move(reference));
    const EditTargetScope target({"location"});
    controller.markProjectChanged();
}

void removeWeatherYears(WorkspaceController& controller) {
    controller.project()["location"].erase("weatherYears");
    const EditTargetScope target({"location"});
    controller.markProjectChanged();
}

}  // namespace vantero
