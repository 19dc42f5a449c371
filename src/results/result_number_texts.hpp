#pragma once
// Number texts of the results and reports that are not de_DE display
// numbers: fixed-point text with a decimal point and the exponent form of
// the energy balance residual.
#include <string>

namespace vantero {

// Decimal point, no thousands separators, exactly `decimals` decimals,
// rounded half away from zero on the double value itself (12.345 is stored
// as 12.3450000000000006 and gives "12.35"). From 1e21 up in magnitude,
// and for non-finite values, the plain number text.
std::string fixedPointText(double value, int decimals);

// Two mantissa decimals, "e", the sign and the exponent without leading
// zeros: 0 → "0.00e+0", 0.0000123 → "1.23e-5".
std::string exponentText(double value);

}  // namespace vantero
