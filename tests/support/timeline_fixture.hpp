#pragma once
// A complete vehicle and a heat pump map of the quarter-hour timeline, as
// the consumption checks and the calculation tests use them.
#include <string>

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

}  // namespace vantero::testing_support
