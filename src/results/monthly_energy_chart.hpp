#pragma once
// The monthly energy bar chart (840 × 280 SVG) of the first-year PV
// generation, grid import and battery discharge, shared by the results page
// and the customer report.
#include <array>
#include <string>

#include "document/json.hpp"

namespace vantero {

// "Jan" … "Dez".
extern const std::array<const char*, 12> kMonthAbbreviations;

// The chart of a `monthly` record (keys pv, imp, discharge: twelve kWh
// values each). Throws FormatError "Für das Energiediagramm fehlen gültige
// Monatswerte: <Label>." for the first series that is no list of twelve
// finite numbers ≥ −1e−9; nothing partial is returned.
// Without discharge (a plant without storage that sells all it
// generates), the battery series is neither read, drawn nor named.
std::string buildMonthlyEnergyChartSvg(const Json& monthly, bool withDischarge = true);

}  // namespace vantero
