#pragma once
// A rooftop project ready for the cell-level electrical model: the example
// project with a 10 m × 6 m south roof laid out by the planner and adopted,
// the sample module and inverter wired by the string design, hourly weather
// at the roof's site and confirmed device curves.
#include <stdexcept>
#include <string>

#include "design/battery_selection.hpp"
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

// The rooftop with its storage chosen from the catalog: a released battery,
// a released rule for the pair, a selection with confirmed conditions and
// the string design adopted again, as the design screen leaves it.
inline Rooftop rooftopWithCatalogStorage() {
    Rooftop r = rooftop();
    const Json battery = samples::released(samples::batteryArticle());
    const Json inverter = r.catalog["products"][1];
    Json rule = parseJson(R"({"id": "r-e2e", "batteryId": "bat-9", "status": "released", "revision": 1,
      "source": "Kompatibilitätsliste", "documentVersion": "2026-01", "inverterFirmware": "1.3",
      "batteryFirmware": "B-4", "accessories": "Zähler", "reviewer": "P. Prüfer", "reviewedAt": "2026-03-01",
      "reason": "", "minModules": 2, "maxModules": 6, "maxChargeKw": 5.0, "maxDischargeKw": 5.0})");
    rule["inverterId"] = inverter["id"];
    rule["inverterStamp"] = fingerprintProduct(inverter);
    rule["batteryStamp"] = fingerprintProduct(battery);
    r.catalog["products"].push_back(battery);
    r.catalog["compatibilityRules"] = Json::array({rule});
    const Json selection = {{"inverterFirmware", "1.3"}, {"batteryFirmware", "B-4"}, {"verificationNote", ""},
                            {"conditionsConfirmed", true}, {"ruleStamp", canonicalJson(rule)}};

    const auto choose = [&](const Json& project) {
        const Json withStorage = buildBatteryCombinationProject(project, r.catalog, inverter["id"].get<std::string>(),
                                                                "bat-9", selection, 1);
        const Json& electrical = withStorage["electrical"];
        const Json design = designStringsAndInverters(withStorage, electrical["module"], Json::array({inverter}),
                                                      electrical["options"], r.catalog);
        if (design["matches"].empty()) throw std::logic_error("no storage match: " + writeJson(design["rejected"]));
        return applyStringDesignProposal(withStorage, design, design["matches"][0], r.catalog);
    };
    r.simple = choose(r.simple);
    r.electrical = choose(r.electrical);
    return r;
}

}  // namespace vantero::test
