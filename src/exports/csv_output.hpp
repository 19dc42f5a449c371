#pragma once
// The two CSV files purchasing and the electrician import: the material
// list under a CSV profile, and the cable list of the electrician plan.
// Both are UTF-8 text that starts with U+FEFF; every cell is quoted, cells
// are separated by ";" and every line, the last included, ends in CR LF.
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

inline constexpr const char* kCableListNeedsPlan = "Elektrikerplan zuerst als optionalen Planungsposten auswählen.";

// The cable list's eleven fixed headers, in column order.
inline constexpr const char* kCableListHeaders[] = {
    "Kennung",         "Leitung",          "Von",                 "Nach",      "Stromkreis",   "Material",
    "Querschnitt mm²", "Einfache Länge m", "Spannungsänderung %", "Verlust W", "Offene Punkte",
};

// A number in its shortest decimal text with a decimal comma (12.0 → "12,0").
std::string csvNumberText(const Json& number);
// A material quantity: csvNumberText, a whole real as a whole number ("24").
std::string csvQuantityText(const Json& quantity);
// Appends one cell: an apostrophe in front of a text a spreadsheet would
// read as a formula (=, +, - or @ after optional white space) when guarded,
// inner quotes doubled, the whole in quotes.
void appendCsvCell(std::string& out, std::string_view text, bool guarded = true);

// Validates the list and the profile (a copy of it; the default profile
// when null) and writes one row per position under the profile's columns.
// Throws a FormatError with the first broken rule.
std::string writeMaterialListCsv(const Json& list, const Json* profile = nullptr);

// One row per cable of the plan, in plan order. A cable whose run cannot be
// evaluated keeps its row, with empty computed cells and the reason under
// "Offene Punkte". The token is checked between cables.
std::string writeCableListCsv(const Json& project, const CancellationToken* cancel = nullptr);

}  // namespace vantero
