#pragma once
#include <cstdint>
#include <string>

#include "document/json.hpp"

namespace vantero {

// Reads an ISO-8601 date-time with seconds and a zone ("Z" or ±hh:mm) and
// returns the instant as UTC microseconds since the epoch. The label starts
// every message.
std::int64_t parseZonedTimestamp(const Json& value, const std::string& label);

}  // namespace vantero
