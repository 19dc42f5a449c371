#pragma once
// A complete vehicle and a heat pump map of the quarter-hour timeline, as
// the consumption checks and the calculation tests use them.
#include <string>
#include <utility>

#include "consumption/consumption_timeline.hpp"
#include "document/json.hpp"

namespace vantero::testing_support {

inline Json completeTimelineVehicle(const std::string& id) {
    Json v = defaultTimelineVehicle();
    v["id"] = id;
    v["name"] = "Kombi";
    v["source"] = "Fahrtenbuch 2024";
    v["capacityKwh"] = 60.0;
    v["initialKwh"] = 30.0;
    v["targetKwh"] = 50.0;
    v["dailyDriveKwh"] = 12.0;
    v["powerKw"] = 11.0;
    v["minimumKw"] = 1.4;
    v["efficiency"] = 0.9;
    return v;
}

// airs × waters points from −10 °C / 35 °C in steps of 10 K / 20 K.
inline Json timelineCopMap(int airs, int waters, double cop = 3.0) {
    Json map = Json::array();
    for (int a = 0; a < airs; ++a) {
        for (int w = 0; w < waters; ++w) {
            map.push_back(Json::object(
                {{"airC", -10.0 + 10 * a}, {"waterC", 35.0 + 20 * w}, {"cop", cop}, {"thermalKw", 8.0}}));
        }
    }
    return map;
}

// An enabled, confirmed timeline: vehicles "ev-1" (PV surplus) and "ev-2"
// (cheapest quarter hours) and a 500 l buffer heat pump in mode "pv".
inline Json vehiclesAndBufferTimeline() {
    Json timeline = defaultTimelineRecord();
    timeline["enabled"] = true;
    timeline["confirmed"] = true;
    timeline["source"] = "Betriebsplanung mit Kunde";
    for (const char* id : {"ev-1", "ev-2"}) {
        Json v = completeTimelineVehicle(id);
        v["mode"] = id == std::string("ev-1") ? "pv" : "tariff";
        timeline["vehicles"].push_back(std::move(v));
    }
    Json& thermal = timeline["thermal"];
    thermal["enabled"] = true;
    thermal["source"] = "Datenblatt WP";
    thermal["annualSpaceKwh"] = 9000.0;
    thermal["annualDhwKwh"] = 2000.0;
    thermal["volumeL"] = 500.0;
    thermal["lossWK"] = 2.0;
    thermal["electricMaxKw"] = 4.0;
    thermal["backupKw"] = 2.0;
    thermal["mode"] = "pv";
    // Cold air lowers the COP, more so for hot water.
    thermal["cop"] = timelineCopMap(3, 2, 3.5);
    thermal["cop"][0]["cop"] = 2.5;
    thermal["cop"][1]["cop"] = 2.0;
    return timeline;
}

}  // namespace vantero::testing_support
