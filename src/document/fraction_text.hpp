#pragma once
// Fixed-point text of a fraction with the shortest digits that read back as
// the same double: the characters std::to_chars(fixed) writes, at about
// twice its speed (the series of large projects are mostly such numbers).
namespace vantero {

// v finite, not whole, 1e-6 <= |v| < 1e15; out has room for the text (at
// most 26 characters). Returns its end ("-0.125", "12.5").
char* writeShortestFraction(char* out, double v);

}  // namespace vantero
