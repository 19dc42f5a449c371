/*
 * Builds the adopted project in a new document, step by step: layout, optional reset, given
 * values, string design, then the site's irradiation. The order matters, since the reset would
 * delete a design applied before it and the irradiation must be settled on the final location.
 */
#include "workspace/planner_adoption.hpp"

#include "design/electrical_selection.hpp"
#include "document/site_weather.hpp"
#include "geodata/reference_irradiation.hpp"
#include "layout/layout_adoption.hpp"
#include "workspace/workspace_actions.hpp"

namespace vantero {

namespace {

// The irradiation of the adopted site: a stored dataset of this very site
// wins over the reference grid.
void settleSiteWeather(Json& location, const Json& referenceData) {
    // Copies: the edits below move the members of location.
    const Json lat = jsonAt(location, "lat");
    const Json lon = jsonAt(location, "lon");
    const Json& weather = jsonAt(location, "weather");
    // Weather stored for other coordinates is replaced along with its dataset, so the monthly
    // values never describe a former site.
    if (weather.is_null() || !weatherMatchesLocation(weather, lat, lon)) {
        Json reference = referenceMonthlyIrradiation(referenceData, readNumber(lat), readNumber(lon));
        location.erase("weather");
        assignEntries(location, std::move(reference));
    } else {
        // Months and source are both built before the first write, because writing to location can
        // move the weather they are read from.
        Json months = Json::array();
        for (const double month : monthlyGhiFromWeather(weather)) months.push_back(month);
        std::string source = describeWeatherSource(weather);
        location["ghiMonthly"] = std::move(months);
        location["source"] = std::move(source);
    }
    if (location.contains("weatherYears")) {
        const Json& years = jsonAt(jsonAt(location, "weatherYears"), "years");
        // The first year stands for the whole list: if its place does not match, all years are
        // dropped.
        const Json& first = years.is_array() && !years.empty() ? years[0] : Json();
        if (!weatherMatchesLocation(first, lat, lon)) location.erase("weatherYears");
    }
}

}  // namespace

Json prepareAdoptedProject(const Json& project, const Json& planner, const PlannerAdoption& adoption,
                           const FieldEditContext& context) {
    Json adopted = adoptLayoutIntoProject(project, planner);
    // A copy, because adopted is replaced as a whole when the string design is applied; the
    // adopted layout's location is put back afterwards.
    const Json location = jsonAt(adopted, "location");

    if (adoption.resetElectrical) {
        adopted.erase("electrical");
        adopted.erase("compatibilityStatus");
        adopted["offerItems"] = Json::array();
    }
    if (!adoption.invest.is_null()) setValueAtPath(adopted, "economics.invest", adoption.invest);
    if (!adoption.inverterKw.is_null()) setValueAtPath(adopted, "system.inverterKw", adoption.inverterKw);
    // Both parts are needed; a proposal without a selection, or the reverse, is ignored. The
    // products are checked before the design is applied.
    if (!adoption.electricalProposal.is_null() && !adoption.electricalSelection.is_null()) {
        checkSelectedProducts(context, jsonAt(adoption.electricalProposal, "module"),
                              jsonAt(adoption.electricalSelection, "inverter"));
        adopted = applyStringDesignProposal(adopted, adoption.electricalProposal, adoption.electricalSelection,
                                            context.catalog, false);
        adopted["location"] = location;
    }

    Json& site = adopted["location"];
    if (!site.is_object()) site = Json::object();
    settleSiteWeather(site, context.referenceData);
    return adopted;
}

}  // namespace vantero
