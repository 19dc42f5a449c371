#pragma once
// Planner sections and roof records for the layout engine tests.
#include <cmath>
#include <numbers>
#include <string>

#include "document/json.hpp"
#include "geo_fixture.hpp"

namespace vantero::test {

inline Json basePlanner(int layoutVersion = 2, const std::string& orientation = "auto") {
    Json planner = parseJson(R"({"version": 1, "spec": {"w": 1.134, "h": 1.762, "wp": 490},
        "margin": 0.3, "gap": 0.02, "layoutReady": false, "center": null, "address": null,
        "roofs": [], "obstacles": []})");
    planner["layoutVersion"] = layoutVersion;
    planner["orientation"] = orientation;
    return planner;
}

inline double cosDegrees(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }

inline Json roofRecord(const std::string& id, Json polygon, const std::string& mounting = "pitched", double tilt = 30,
                       double azimuth = 0) {
    Json roof = Json::object();
    roof["id"] = id;
    roof["name"] = "Dach " + id;
    roof["polygon"] = std::move(polygon);
    roof["tilt"] = tilt;
    roof["azimuth"] = azimuth;
    roof["mounting"] = mounting;
    if (mounting == "eastWest") roof["pairAzimuth"] = -90;
    return roof;
}

// A south-facing face whose roof-plane outline is width × depth metres,
// its first vertex at (east0, north0).
inline Json southRoof(const std::string& id, double width, double depth, const std::string& mounting = "pitched",
                      double tilt = 30, double east0 = 0, double north0 = 0) {
    const double c = mounting == "pitched" ? cosDegrees(tilt) : 1.0;
    return roofRecord(id, rectangle(east0, north0, east0 + width, north0 + depth * c), mounting, tilt, 0);
}

// A module table record on a ground or east-west area.
inline Json withTable(Json roof, int columns, int rows, double sideGap = 0.5, double rowGap = 2.0) {
    roof["table"] = Json{{"columns", columns}, {"rows", rows}, {"gap", sideGap}};
    roof["rowGap"] = rowGap;
    return roof;
}

}  // namespace vantero::test
