#pragma once
// The load-profile CSV ("Zeitstempel;kWh" or "Zeitstempel;kW", one calendar
// year of 15- or 60-minute values in local normalised time) and how its
// record enters a project.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// The largest text the reader accepts, in characters (UTF-16 code units).
inline constexpr std::size_t kMaxLoadProfileChars = 8388608;

// Reads the file text into a measured load profile record that has passed
// validateMeasuredLoadProfile. Throws a FormatError at the first broken rule.
Json parseLoadProfileCsv(std::string_view text, const std::string& source = "CSV-Import");

// A copy of the project with the record as the building's consumption:
// profile "measured", annualKwh the 365-day sum, heat pump and vehicle
// profiles switched off, schemaVersion raised. Never changes its arguments;
// throws a FormatError when the record or the project does not allow it.
Json applyMeasuredLoadProfile(const Json& project, const Json& record);

}  // namespace vantero
