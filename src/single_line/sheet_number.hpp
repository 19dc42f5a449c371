#pragma once
// The numbers of a single-line sheet. The sheet format tells a fixed whole
// number ("18", a radius, a font size) from a value computed as a real
// ("18.0", every coordinate derived from a position or a sheet size), so a
// sheet number carries which of the two it is.
#include <string>

namespace vantero {

class SheetNumber {
public:
    // A fixed whole number, written without a decimal part.
    constexpr SheetNumber(int whole) : value_(whole), fixed_(true) {}
    // A computed real, written with at least one decimal ("452.0").
    constexpr SheetNumber(double real) : value_(real), fixed_(false) {}

    constexpr double value() const { return value_; }
    constexpr bool isFixed() const { return fixed_; }

private:
    double value_;
    bool fixed_;
};

// Numbers compare by value: the integer 430 equals the real 430.0.
constexpr bool operator==(SheetNumber a, SheetNumber b) { return a.value() == b.value(); }

// A point [x, y] in sheet units (x to the right, y downwards).
struct SheetPoint {
    SheetNumber x;
    SheetNumber y;
};
constexpr bool operator==(const SheetPoint& a, const SheetPoint& b) { return a.x == b.x && a.y == b.y; }

// Fixed numbers as digits; reals by the number rule of our JSON writer
// (shortest round trip, ".0" when whole), but never in exponent form: a
// real below 1e-6 or from 1e21 up is written out in positional digits.
void appendSheetNumber(std::string& out, SheetNumber number);
std::string sheetNumberText(SheetNumber number);

}  // namespace vantero
