#pragma once
// A rooftop project ready for the cell-level electrical model: the example
// project with a 10 m × 6 m south roof laid out by the planner and adopted,
// the sample module and inverter wired by the string design, hourly weather
// at the roof's site and confirmed device curves.
#include <stdexcept>
#include <string>

#include "design/design_options.hpp"
#include "design/electrical_selection.hpp"
#include "design/product_checks.hpp"
#include "design/string_design.hpp"
#include "engine/electrical/cell_network_fixture.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/study_fixture.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "support/design_fixtures.hpp"
#include "workspace/planner_adoption.hpp"

namespace vantero::test {

// A 72-cell network fitted to the sample module: about 48 V open circuit,
// 10.8 A short circuit and 400 W at STC.
inline Json moduleNetwork() {
    Json network = testing_support::cellNetwork(1, 300.0, 6, 12);
    network["reference"]["il"] = 10.8;
    network["reference"]["a"] = 1.9;
    return network;
}

inline Json inverterCurve() {
    return parseJson(R"({"version": 1, "source": "OND-Datei", "standbyW": 2.0, "startupW": 20.0,
      "curves": [{"voltage": 350.0, "points": [[0.0, 0.0], [500.0, 0.93], [3000.0, 0.965], [10000.0, 0.97]]},
                 {"voltage": 600.0, "points": [[0.0, 0.0], [500.0, 0.94], [3000.0, 0.97], [10000.0, 0.975]]}]})");
}

struct Rooftop {
    Json catalog;     // the module and the inverter the design uses
    Json simple;      // the adopted rooftop with its string design, simple model
    Json electrical;  // the same with the cell-level model enabled
};

// The example project with a 10 m × 6 m south roof laid out by the
// planner, adopted, wired by the string design and given hourly weather.
inline Rooftop rooftop() {
    const Json& data = *studyReferenceData();
    const Json module = design_fixtures::releasedModule();
    const Json inverter = design_fixtures::inverterVariant("inv-e2e");
    const Json catalog{{"products", Json::array({module, inverter})}};

    Json planner = basePlanner(3, "portrait");
    planner["spec"]["wp"] = 400;
    planner["roofs"].push_back(southRoof("roof-1", 10, 6));
    planner = recomputePlannerLayout(std::move(planner));

    Json project = prepareAdoptedProject(exampleStudyProject(), planner, PlannerAdoption{},
                                         FieldEditContext{data, catalog});
    // Adoption moves the site to the roof; the weather belongs to it.
    const double lat = project["location"]["lat"].get<double>();
    const double lon = project["location"]["lon"].get<double>();
    useWeather(project["location"], historicalWeatherYear(2001, 1.0, 0.5, lat, lon));
    const Json design =
        designStringsAndInverters(project, module, Json::array({inverter}), defaultDesignOptions(), catalog);
    if (design["matches"].empty()) throw std::logic_error("no design match: " + writeJson(design["rejected"]));
    project = applyStringDesignProposal(project, design, design["matches"][0], catalog);
    confirmPriceReview(project);

    Json settings = parseJson(R"({"version": 1, "enabled": true, "confirmed": true,
        "u0": 25.0, "u1": 6.84, "deltaT": 3.0, "thermalSource": "Faiman-Werte laut Gutachten",
        "residualLoss": 0.01, "lossSource": "Kabelberechnung 2026", "stringResistance": {},
        "batteryDevice": 0, "batteryVoltage": null, "parkEquipment": [], "parkModule": null})");
    settings["moduleId"] = module["id"];
    settings["inverterId"] = inverter["id"];
    settings["moduleFingerprint"] = fingerprintProduct(module);
    settings["inverterFingerprint"] = fingerprintProduct(inverter);
    settings["module"] = moduleNetwork();
    settings["inverter"] = inverterCurve();
    for (const Json& string : project["electrical"]["selected"]["strings"]) {
        settings["stringResistance"][string["id"].get<std::string>()] = 0.35;
    }

    Rooftop r;
    r.catalog = catalog;
    r.simple = project;
    r.simple["system"]["electricalYield"] = settings;
    r.simple["system"]["electricalYield"]["enabled"] = false;
    r.electrical = project;
    r.electrical["system"]["electricalYield"] = settings;
    return r;
}

}  // namespace vantero::test
