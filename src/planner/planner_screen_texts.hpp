#pragma once
// The texts the planner screen shows beside its controls: the measuring
// hint, the list lines of roofs and areas, the area check summary, the
// source lines, the power limit line and the per-area results.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kMeasureTwoPoints =
    "Zwei Punkte auf der Karte wählen. Gemessen wird der horizontale Abstand im Grundriss.";

// The hint while measuring: the plan distance A–B, or the request for two points.
std::string measuringHintText(const Json& measurePoints);

// True for an east-west roof without pair azimuth or a confirmed tilt.
bool isRoofTiltConfirmed(const Json& roof);
// Azimuth and tilt both confirmed.
bool roofValuesConfirmed(const Json& roof);
// The label of a tiltSource or azimuthSource value.
std::string valueSourceLabel(const Json& source);
// The compass name of the roof's azimuth (0 when it is no number).
std::string roofCompassName(const Json& roof);

// "<compass> · <tilt>° · <state>".
std::string plannerListLine(const Json& roof);
// "<modules> Module · <obstacles> erfasste Hindernisse[ · Grenze <kWp> kWp]".
std::string areaCheckSummary(const Json& planner);
// The second line of a roof in the sources tile.
std::string roofSourceLine(const Json& roof);
// "Bei <wp> Wp höchstens <n> Module. …"; <n> is "–" without module power.
std::string moduleLimitText(const Json& planner);
// "<name>: [<tables> Tische · ]<count> Module · <kwp> kWp".
std::string roofResultLine(const Json& roof);
// Each laid-out area's kWp against the 1.000 kWp an electrical surface
// carries and the placed modules against the project's 5.000, with the way
// to split an area that is over; empty without placed modules.
// <surfaceWord> names the dimensions tool ("<surfaceWord> über Maße").
std::string areaLimitText(const Json& planner, const std::string& surfaceWord);
// The line over the selected area's own settings (rear side, module
// response), which every area holds for itself: "Nur für „<name>“: …";
// with several areas, which of them have the rear side switched on.
std::string selectedAreaSettingsText(const Json& planner, std::size_t selected);

}  // namespace vantero
