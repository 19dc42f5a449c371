#pragma once
#include <cstdint>
#include <string>

#include "document/json.hpp"

namespace vantero {

// Reads an ISO-8601 date and time with seconds, an optional fraction and a
// zone ("Z" or ±hh:mm) and returns the instant in UTC microseconds.
// Failures are FormatErrors that begin with label.
std::int64_t parseZonedTimestamp(const Json& value, const std::string& label);

}  // namespace vantero
