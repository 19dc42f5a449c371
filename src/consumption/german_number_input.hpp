#pragma once
// Reading numbers that users type or import: decimal comma or a single
// decimal point, "." or blank groups of three as thousands separators,
// "−" as minus. Texts whose meaning is not certain give no number.
#include <optional>
#include <string>
#include <string_view>

namespace vantero {

// The finite number the text stands for, or nothing. Never throws.
std::optional<double> parseGermanNumber(std::string_view text);

// True for a single point followed by exactly three digits (1.234, -12.345):
// thousands or decimals cannot be told apart. Never throws.
bool isAmbiguousThousandsNumber(std::string_view text);

// The two explanations of a refused number text.
inline constexpr const char* kAmbiguousNumberHint =
    "Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen mit Komma (9,000).";
inline constexpr const char* kNumberInputHint = "Zahl eingeben, z. B. 1234,56 oder 1.234,56";

// The explanation that fits a text parseGermanNumber refused.
const char* germanNumberHint(std::string_view text);

// What a number field shows for a text parseGermanNumber refused: for an
// ambiguous point the hint above followed by both readings of the text as
// typed ("4.500": "Bitte 4500 oder 4,5 eingeben."), else the input hint.
std::string numberFieldHint(std::string_view text);

}  // namespace vantero
