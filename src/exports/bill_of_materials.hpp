#pragma once
// The price-free bill of materials of a plan: planned devices, park
// equipment, mounting tables and the user's extra material rows. The common
// source of every material statement.
#include <cstddef>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kTruncatedSuffix = "… (vollständig im Projekt)";

// The longest start of text with at most `units` UTF-16 code units.
std::string utf16Prefix(std::string_view text, std::size_t units);

// At most limit UTF-16 code units: a longer text keeps its first limit - 26
// units followed by kTruncatedSuffix.
std::string truncateText(std::string_view text, std::size_t limit);

// "#,##0.###" in German ("1.234,5", "0,123"); "offen" for a non-number.
std::string formatQuantity(const Json& value);
// A quantity with its unit, joined by separator: "24 Stück"; "Menge offen"
// without the unit for a quantity not known yet.
std::string quantityWithUnitText(const Json& quantity, const std::string& unit, const std::string& separator = " ");

// The positions (maps) in bill order; throws the first broken precondition.
Json buildBillOfMaterials(const Json& project, const Json& catalog);

}  // namespace vantero
