#pragma once
// Plain decimal numbers in exchange files (KML coordinates, terrain grid
// CSV): a decimal point, an optional sign and exponent, nothing else.
#include <optional>
#include <string_view>

namespace vantero {

// The value of text when it is one finite decimal number; none for an
// empty text, a comma, blanks, "inf", "nan" or a value beyond double range.
std::optional<double> parseFiniteDecimal(std::string_view text);

}  // namespace vantero
