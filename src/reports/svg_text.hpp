#pragma once
// Number forms of the document drawings, appended to one growing buffer so
// a drawing of many modules allocates no text per element.
#include <string>

namespace vantero {

// Shortest round-trip text with ".0" on whole values (250.0, 0.5).
void appendSvgDec(std::string& out, double value);
// Exactly two decimals with ".", half away from zero on the shortest
// decimal form (12.30, -3.05).
void appendSvgFix2(std::string& out, double value);
// The same rule with any number of decimals (0 to 6).
void appendFixedText(std::string& out, double value, int decimals);
// Whole number without decimal point.
void appendSvgInt(std::string& out, long long value);

}  // namespace vantero
