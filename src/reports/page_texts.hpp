#pragma once
// Small text pieces the report pages share: texts a page requires, plain
// numbers, subheadings and link lines.
#include <string>
#include <vector>

#include "document/json.hpp"
#include "reports/page_model.hpp"
#include "reports/report_context.hpp"

namespace vantero {

// The one azimuth convention of every document, the stored one.
inline constexpr const char* kReportAzimuthConvention = "Azimut: Süd = 0°, Ost = −90°, West = 90°.";

// "Jan" … "Dez" as the documents' tables write them.
const std::vector<std::string>& reportMonthNames();

// The value when it is a text; throws a FormatError naming field otherwise.
std::string requireReportText(const Json& value, const std::string& field);
// A factor as a person reads it, up to three decimals ("1", "0,25"); "–" for no number.
std::string factorText(const Json& value);
bool isTrueValue(const Json& value);
// The value when it is a list, else an empty list.
const Json& listOrEmpty(const Json& value);
// The project prices are net (`economics.priceBasis` "net"), else gross.
bool isNetBasis(const Json& project);
// Sum of readNumber of the given keys of one record.
double sumOf(const Json& record, std::initializer_list<const char*> keys);

// Subheading inside a section: 14 pt bold, 12 pt above and 7 pt below.
BlockPtr reportSubheading(const std::string& text);
// Small print: 8.5 pt with line spacing 1.5.
BlockPtr reportSmallPrint(const std::string& text);
// An underlined 8 pt teal text that opens the address when clicked.
BlockPtr reportLink(const std::string& label, const std::string& uri);

// Width of the text column of the report pages.
double reportTextWidth();

}  // namespace vantero
