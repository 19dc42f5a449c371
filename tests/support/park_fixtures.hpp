#pragma once
// Ground parks for the string assignment and infrastructure tests and
// benchmarks: wide-limit inverters, groups, equipment and a complete park.
#include <string>

#include "design/electrician_plan_defaults.hpp"
#include "design/park_review_stamp.hpp"
#include "parks/ground_park.hpp"
#include "parks/ground_site.hpp"
#include "design_fixtures.hpp"
#include "../layout/planner_fixture.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_layout.hpp"
#include "parks/ground_site_review.hpp"
#include "parks/park_structure.hpp"

namespace vantero::park_fixtures {

inline Json curve() {
    return parseJson(R"({"version": 1, "source": "Datenblatt", "standbyW": 2.0, "startupW": 20.0,
        "curves": [{"voltage": 600.0, "points": [[0.0, 0.0], [500.0, 0.9], [10000.0, 0.97]]}]})");
}

inline Json parkModule() {
    Json module = samples::moduleArticle();
    module["electrical"]["maxReverseCurrent"] = 100;
    return samples::released(module);
}

// A wide-limit inverter of acKw 10 with the given trackers of `inputs` inputs each.
inline Json parkInverter(const std::string& id, int trackers, int inputs, double firstMinV = 1) {
    return design_fixtures::inverterVariant(id, [=](Json& a) {
        Json& e = a["electrical"];
        e["maxDcVoltage"] = 1500;
        e["startVoltage"] = 1;
        e["maxPvKw"] = 1000.0;
        Json tracker = e["trackers"][0];
        for (const char* key : {"maxI", "maxIsc", "inputI", "inputIsc"}) tracker[key] = 1000.0;
        tracker["minV"] = 1;
        tracker["maxV"] = 1500;
        tracker["inputs"] = inputs;
        tracker["maxPvKw"] = 1000.0;
        e["trackers"] = Json::array();
        for (int t = 0; t < trackers; ++t) e["trackers"].push_back(tracker);
        e["trackers"][0]["minV"] = firstMinV;
    });
}

inline Json block(const std::string& id, int units, Json allocations) {
    return Json{{"id", id},        {"name", "Gruppe " + id}, {"units", units},
                {"unitAcKw", 10.0}, {"dcLoss", 0.0},          {"allocations", std::move(allocations)}};
}

inline Json allocation(int surface, int strings, int modules) {
    return Json{{"surface", surface}, {"strings", strings}, {"modulesPerString", modules}};
}

inline Json equipment(const std::string& id, const Json& inverter) {
    return Json{{"id", id}, {"inverter", inverter}, {"curve", curve()}};
}

inline Json parkCable(const std::string& id, double voltage) {
    Json cable = newCableRecord(id);
    cable["length"] = 120.0;
    cable["voltage"] = voltage;
    cable["source"] = "Datenblatt";
    return cable;
}

// A medium-voltage park with one group on one station: nothing open.
inline Json completePark() {
    Json project = parseJson(R"({
      "system": {"phases": 3, "inverterKw": 200.0, "surfaces": [{"name": "Feld 1", "modules": 400}]},
      "economics": {"fullFeedIn": true}, "battery": {"enabled": false}, "roof": {"surfaces": []},
      "groundPark": {"enabled": true,
        "blocks": [{"id": "g1", "name": "Gruppe 1", "units": 2, "unitAcKw": 100.0, "dcLoss": 0, "model": "WR 100",
                    "source": "Datenblatt", "stationId": "s1", "acCableId": "ac1",
                    "allocations": [{"surface": 0, "strings": 20, "modulesPerString": 20}]}],
        "stations": [{"id": "s1", "name": "Station 1", "ratedKva": 250, "noLoadKw": 0.4, "loadLossKw": 2.5,
                      "model": "Trafo", "source": "Datenblatt", "mvCableId": "mv1"}],
        "collectorCableId": "col",
        "contract": {"kind": "fixed", "reference": "V-1", "counterparty": "Abnehmer", "feeCt": 0.2, "years": 20,
                     "priceCt": 7.1, "afterCt": 4.0},
        "costs": {"importPriceCt": 25.0}}})");
    Json design = defaultElectricalDesign();
    design["voltageLevel"] = "mv";
    design["exportKw"] = 200.0;
    design["referencePoint"] = "Übergabestation";
    design["gridOperator"] = "Netz AG";
    design["cables"] = Json::array({parkCable("ac1", 690.0), parkCable("mv1", 20000.0), parkCable("col", 20000.0)});
    project["electricalDesign"] = design;
    project["groundPark"]["inputReview"] = computeParkReviewStamp(project);
    return project;
}

// The reference example moved onto a ground site with the complete park:
// 400 modules of 400 Wp on one field, two 100 kW inverters behind one
// 250 kVA station; ready for the calculation. example: the reference
// data's exampleProject.
inline Json calculableGroundPark(Json example) {
    const Json park = completePark();
    Json& system = example["system"];
    system["installationType"] = "ground";
    system["surfaces"] = Json::array({Json{{"name", "Feld 1"}, {"kwp", 160.0}, {"tilt", 25},
                                           {"azimuth", 0}, {"modules", 400}, {"moduleWp", 400}}});
    system["moduleCount"] = 400;
    system["inverterKw"] = 200.0;
    example["economics"]["fullFeedIn"] = true;
    example["battery"]["enabled"] = false;
    Json groundPark = defaultGroundPark();
    for (const auto& [key, value] : park["groundPark"].items()) groundPark[key] = value;
    groundPark["contract"]["escalation"] = 0.0;
    example["groundPark"] = std::move(groundPark);
    example["groundSite"] = defaultGroundSiteEvidence();
    example["groundPark"]["stations"][0]["powerFactor"] = 1.0;
    example["electricalDesign"] = park["electricalDesign"];
    return example;
}

// The park under a market contract with a park storage: cheap middays
// (negative every seventh day), dear evenings, a 150 kW hourly export limit.
inline Json withMarketContract(Json project) {
    Json& park = project["groundPark"];
    park["contract"]["kind"] = "market";
    park["contract"]["escalation"] = 0.01;
    Json market = parseJson(R"({"version": 1, "timeBasis": "CET-fixed", "source": "Börse",
        "sourceDate": "2025-01-01", "referenceYear": 2023, "curtailBelowCt": 0.0,
        "storage": {"enabled": true, "usableKwh": 200.0, "powerKw": 100.0, "roundTripEff": 0.9,
                    "annualDegradation": 0.02, "replacementYear": 0, "standbyKw": 0.5,
                    "chargeBelowCt": 2.0, "dischargeAboveCt": 9.0, "source": "Datenblatt"}})");
    Json prices = Json::array();
    Json limits = Json::array();
    for (int h = 0; h < 8760; ++h) {
        const int hour = h % 24;
        prices.push_back(hour >= 11 && hour <= 14 ? (h / 24 % 7 == 0 ? -1.0 : 1.5) : hour >= 18 ? 12.0 : 6.0);
        limits.push_back(150.0);
    }
    market["pricesCt"] = std::move(prices);
    market["exportLimitsKw"] = std::move(limits);
    park["market"] = std::move(market);
    return project;
}

// The reference example on a laid-out and adopted ground field of 357
// modules of 490 Wp (about 175 kWp). example: the reference data's
// exampleProject.
inline Json adoptedGroundField(Json example) {
    Json planner = test::basePlanner(2);
    planner["roofs"] = Json::array({test::southRoof("f1", 60.0, 24.0, "ground", 20)});
    planner["layoutReady"] = true;
    example["location"]["lat"] = test::kOrigin.lat;
    example["location"]["lon"] = test::kOrigin.lng;
    example["system"]["installationType"] = "ground";
    example["planner"] = planner;
    example["roof"] = nullptr;
    return adoptLayoutIntoProject(example, recomputePlannerLayout(planner));
}

// The site evidence of a surveyed field, every review stamped on the
// project as it stands (its groundSite record must exist).
inline void reviewGroundSiteEvidence(Json& p) {
    Json& site = p["groundSite"];
    site["sourceKind"] = "survey";
    site["source"] = "Vermessung 2025";
    site["sourceDate"] = "2025-04-01";
    site["useReference"] = "Pachtvertrag";
    site["gridReference"] = "Netzauskunft 12";
    for (const char* kind : {"boundary", "use", "grid"}) {
        site[std::string(kind) + "Review"] = computeGroundEvidenceStamp(p, kind);
    }
}

// A park of calculableGroundPark put on the adopted field: the field's
// surfaces, all its modules in strings spread over the blocks (one inverter
// each, 150 kW AC in all), the site evidence and every review stamped last.
inline Json reviewedGroundPark(Json p, const Json& field) {
    p["system"]["surfaces"] = field["system"]["surfaces"];
    p["system"]["moduleCount"] = field["system"]["moduleCount"];
    p["roof"] = field["roof"];
    p["planner"] = field["planner"];
    p["location"] = field["location"];
    const int modules = p["system"]["surfaces"][0]["modules"].get<int>();
    int perString = 20;
    while (perString > 1 && modules % perString != 0) --perString;
    Json& blocks = p["groundPark"]["blocks"];
    const int count = static_cast<int>(blocks.size());
    const int strings = modules / perString;
    for (int b = 0; b < count; ++b) {
        Json& block = blocks[static_cast<std::size_t>(b)];
        block["units"] = 1;
        block["unitAcKw"] = 150.0 / count;
        block["allocations"] = Json::array({allocation(0, strings / count + (b < strings % count ? 1 : 0), perString)});
    }
    p["system"]["inverterKw"] = 150.0;

    reviewGroundSiteEvidence(p);
    p["groundPark"]["inputReview"] = computeParkReviewStamp(p);
    return p;
}

// A park as the park form stores it: one group "WRG1" of `units` devices
// with `strings` strings of ten modules on one surface, its devices chosen
// in the electrical yield settings.
inline Json storedPark(int units, double unitAcKw, int strings) {
    Json project = design_fixtures::designProject({strings * 10});
    project["schemaVersion"] = 23;
    project["system"]["installationType"] = "ground";
    Json park = defaultGroundPark();
    park["enabled"] = true;
    Json group = newParkInverterGroup("g");
    group["name"] = "WRG1";
    group["units"] = units;
    group["unitAcKw"] = unitAcKw;
    group["dcLoss"] = 0.0;
    group["allocations"] = Json::array({allocation(0, strings, 10)});
    park["blocks"] = Json::array({group});
    project["groundPark"] = park;
    Json inverter = parkInverter("wr", 2, 4);
    inverter["electrical"]["acKw"] = unitAcKw;
    inverter = samples::released(inverter);
    project["system"]["electricalYield"] =
        Json{{"parkModule", parkModule()}, {"parkEquipment", Json::array({equipment("g", inverter)})}};
    return project;
}

}  // namespace vantero::park_fixtures
