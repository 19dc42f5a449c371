#pragma once
// The measured load profile: one metered year on the 365-day axis, stored as
// consumption.measured and as measured of a shared-supply unit.
#include "document/json.hpp"
#include "document/year_axis.hpp"

namespace vantero {

// Throws a FormatError with the first broken rule; never changes the record.
void validateMeasuredLoadProfile(const Json& record);

// Sum of hourlyKwh in list order, non-numbers counted as 0, rounded at the
// most decimals of its entries: a sum of readings of 3 decimals reads
// 12606.025, not 12606.024999999994. The caller guarantees that hourlyKwh
// is a list.
double sumMeasuredHourlyKwh(const Json& record);

// The most decimals a measured energy keeps; finer digits are binary rests
// of a conversion, not readings.
inline constexpr int kMaxMeasuredDecimals = 9;

// The decimals of value's shortest form when more than atLeast, at most
// kMaxMeasuredDecimals; else atLeast.
int measuredDecimals(double value, int atLeast = 0);

// A sum or product of readings at decimals (at most kMaxMeasuredDecimals):
// the double nearest to it with that many decimals.
double roundMeasuredKwh(double value, int decimals);

}  // namespace vantero
