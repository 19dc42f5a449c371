#pragma once
// The yield audit of a result without the widgets: the waterfall rows on
// their common scale, the bar geometry, the weather-year texts, the
// parameter description of a plant surface and the exported record.
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// An absolute row shows one total (its before is 0); a relative row the
// change of one step.
struct WaterfallRow {
    std::string label;
    double before = 0;
    double after = 0;
    bool absolute = false;
};

struct Waterfall {
    double scale = 1;
    std::vector<WaterfallRow> rows;
};

// Start row, every step of at least 0.005 kWh, end row; the scale covers
// every step, also the hidden ones, and is at least 1.
Waterfall buildYieldAuditWaterfall(const Json& yieldAudit);
// One absolute row per weather year on the scale of the largest year (≥ 1).
Waterfall buildWeatherYearWaterfall(const Json& weatherAnalysis);

// Where the bar of a row lies in a track of width px: at least 1 px long.
struct WaterfallBar {
    double start = 0;
    double length = 1;
    const char* colour = "#1D1D1F";
};
WaterfallBar placeWaterfallBar(const WaterfallRow& row, double scale, double width);
// "12,3 kWh" for an absolute row, "+1,5 kWh" / "-0,4 kWh" for a step.
std::string waterfallValueText(const WaterfallRow& row);
// "<before> → <after> kWh", one decimal each.
std::string waterfallTooltip(const WaterfallRow& row);

// "Bilanzrest 0.00 kWh. Stufen unter 0,005 kWh sind im Diagramm …"
std::string describeYieldAuditResidual(const Json& yieldAudit);
// The bold headline and the four statistics lines of the weather years.
std::vector<std::string> describeWeatherAnalysis(const Json& weatherAnalysis);

// [label, value] pairs describing one surface's module and mounting
// parameter set.
std::vector<std::pair<std::string, std::string>> describeSurfaceParameterSet(const Json& surface);

// {yieldAudit, surfaces, weatherAnalysis (only when present)} with every
// step, for "Vantero-Ertragsnachweis.json".
Json buildYieldAuditExport(const Json& result);

}  // namespace vantero
