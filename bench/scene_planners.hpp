#pragma once
// Planner records of the shading and 3D view benchmarks, in local metres
// around one site: the site projection, rectangles as [lat, lng] rings, a
// ground park of 2 × 4 module tables and a rolling 33 × 33 terrain grid.
#include <cmath>
#include <numbers>

#include "document/json.hpp"
#include "layout/local_projection.hpp"

namespace vantero::bench {

inline constexpr double kDeg = std::numbers::pi / 180.0;
inline const LatLng kSite{51.2, 7.1};
inline const LocalProjection& site() {
    static const LocalProjection p = initLocalProjection(kSite);
    return p;
}

inline Json geo(double x, double y) {
    const LatLng p = site().toLatLng({x, y});
    return Json::array({p.lat, p.lng});
}

inline Json rect(double x0, double y0, double x1, double y1) {
    return Json::array({geo(x0, y0), geo(x1, y0), geo(x1, y1), geo(x0, y1)});
}

inline Json basePlanner() {
    return parseJson(R"({"version": 1, "spec": {"w": 1.134, "h": 1.762, "wp": 490}, "margin": 0.3, "gap": 0.02,
        "orientation": "portrait", "layoutReady": true, "roofs": [], "obstacles": []})");
}

// A 33 × 33 grid from 10 m south-west of the site over spanX × spanY
// metres: a gentle slope to the north with low waves.
inline Json rollingTerrain(double spanX, double spanY) {
    Json grid = parseJson(R"({"version": 1, "mode": "grid", "source": "Vermessung", "sourceDate": "2024-01-01",
        "datum": "DHHN2016", "review": "", "accuracyM": 0.1, "horizontalAccuracyM": 0.5})");
    grid["origin"] = Json::array({kSite.lat, kSite.lng});
    Json east = Json::array(), north = Json::array(), heights = Json::array();
    for (int i = 0; i < 33; ++i) {
        east.push_back(-10.0 + i * spanX / 32.0);
        north.push_back(-10.0 + i * spanY / 32.0);
    }
    for (int r = 0; r < 33; ++r) {
        Json row = Json::array();
        for (int c = 0; c < 33; ++c) {
            const double x = east[c].get<double>(), y = north[r].get<double>();
            row.push_back(100.0 + 0.03 * y + 0.5 * std::sin(x / 15.0) * std::cos(y / 20.0));
        }
        heights.push_back(row);
    }
    grid["east"] = east;
    grid["north"] = north;
    grid["heights"] = heights;
    return grid;
}

// tablesX × tablesY south tables of 2 × 4 portrait modules at 20°, 0.5 m
// apart in a row and 3 m between rows; optionally on a 33 × 33 terrain grid.
inline Json parkPlanner(int tablesX, int tablesY, bool terrain) {
    Json planner = basePlanner();
    const double tilt = 20 * kDeg;
    const double p = 1.762 * std::cos(tilt);
    const double tableWidth = 4 * 1.134 + 3 * 0.02;
    const double tableDepth = 2 * p + 0.02 * std::cos(tilt);
    const double width = tablesX * (tableWidth + 0.5) + 1.0;
    const double length = tablesY * (tableDepth + 3.0) + 1.0;
    Json roof = Json::object();
    roof["id"] = "feld";
    roof["name"] = "Feld";
    roof["polygon"] = rect(0, 0, width, length);
    roof["tilt"] = 20;
    roof["azimuth"] = 0;
    roof["mounting"] = "ground";
    roof["rowGap"] = 3.0;
    roof["table"] = Json{{"columns", 4}, {"rows", 2}, {"gap", 0.5}};
    Json latlngs = Json::array();
    Json modules = Json::array();
    Json tables = Json::array();
    for (int ty = 0; ty < tablesY; ++ty) {
        for (int tx = 0; tx < tablesX; ++tx) {
            const double x0 = 0.5 + tx * (tableWidth + 0.5);
            const double y0 = 0.5 + ty * (tableDepth + 3.0);
            tables.push_back(rect(x0, y0, x0 + tableWidth, y0 + tableDepth));
            for (int j = 0; j < 2; ++j) {
                for (int l = 0; l < 4; ++l) {
                    const double x = x0 + l * 1.154;
                    const double y = y0 + j * (p + 0.02 * std::cos(tilt));
                    latlngs.push_back(rect(x, y, x + 1.134, y + p));
                    modules.push_back(Json::array({x, y, 1.134, p}));
                }
            }
        }
    }
    roof["result"] = Json{{"count", latlngs.size()}, {"tableCount", tables.size()}, {"orientation", "portrait"},
                          {"rowGap", 3.0}, {"latlngs", latlngs}, {"tableLatlngs", tables},
                          {"plane", {{"modules", modules}}}};
    planner["roofs"] = Json::array({roof});
    if (terrain) planner["terrain"] = rollingTerrain(width + 20.0, length + 20.0);
    return planner;
}

}  // namespace vantero::bench
