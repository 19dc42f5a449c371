#pragma once
// Lenient reading of ISO-8601 date-times as stored by the program and by
// other tools: the zone and the seconds are optional.
#include <string_view>

namespace vantero {

// True when text is "YYYY-MM-DD" followed by "T" (or a blank) and
// "HH:MM[:SS[.fraction]]" with an optional "Z" or "±HH:MM" / "±HHMM" zone,
// naming an existing day and time. With dateOnlyAllowed a bare calendar
// date passes too.
bool isIsoDateTime(std::string_view text, bool dateOnlyAllowed = false);

}  // namespace vantero
