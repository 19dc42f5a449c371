#pragma once
// The one way the parts of a line a person reads are joined: blank parts
// are left out, so no line starts or ends in its separator and no two
// separators meet ("Mein Solarbetrieb · 2026-0142", not "Mein Solarbetrieb · ").
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vantero {

inline constexpr std::string_view kPartSeparator = " · ";

std::string joinedParts(std::initializer_list<std::string> parts, std::string_view separator = kPartSeparator);
std::string joinedParts(const std::vector<std::string>& parts, std::string_view separator = kPartSeparator);

// "<label>: <value>", or "" when the value is blank: a label with nothing
// after it is left out of a joined line.
std::string labelledPart(std::string_view label, const std::string& value);

}  // namespace vantero
