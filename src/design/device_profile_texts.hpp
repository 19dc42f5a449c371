#pragma once
// The text forms in which the profile dialogs edit device data: bypass
// groups as cell ranges ("1-3,5 | 6-8,10", one line per group, cells
// counted from 1) and efficiency curves as rows of "DC-Watt:Wirkungsgrad"
// points joined by ";".
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// Stored cell indices (from 0) of one token "n" or "a-b"; "Zellbereich
// ungültig." for any other form, "Zellbereich zu groß." beyond 901 cells.
Json parseCellRange(std::string_view token);
// The groups of the text in line order; blank lines are skipped.
Json parseBypassStages(std::string_view text);
// Cells plus 1 joined by ",", paths by " | ", groups by line feeds.
std::string formatBypassStages(const Json& stages);

// A number of a points text: shortest plain decimal with a point, ".0" on
// a whole real, never an exponent, and a trailing zero where the text would
// read as a thousands group ("5.125" → "5.1250").
std::string curveNumberText(const Json& number);
// Rows {voltage, points} of the curves.
Json formatCurveRows(const Json& curves);
// Curves {voltage, points} of the rows, points read with German number
// rules; "Kennlinienzahl ungültig." for a part that reads as no number.
Json parseCurveRows(const Json& rows);

}  // namespace vantero
