#pragma once
// The measured load profile: one metered year on the 365-day axis, stored as
// consumption.measured and as measured of a shared-supply unit.
#include "document/json.hpp"
#include "document/year_axis.hpp"

namespace vantero {

// Throws a FormatError with the first broken rule; never changes the record.
void validateMeasuredLoadProfile(const Json& record);

// Sum of hourlyKwh in list order, non-numbers counted as 0. The caller
// guarantees that hourlyKwh is a list.
double sumMeasuredHourlyKwh(const Json& record);

}  // namespace vantero
