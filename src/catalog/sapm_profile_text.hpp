#pragma once
// The JSON text of a SAPM module profile ("vantero.sapm-profile") as the
// planner pastes or opens it, and the empty template the dialog offers.
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kSapmProfileMaxBytes = 50000;

// At most 50,000 UTF-8 bytes, then decoded, guarded as outside JSON and
// checked with validateSapmProfile; FormatError with the first broken rule.
Json parseSapmProfileText(std::string_view text);

// Every key of the profile in the documented order, values null or empty.
Json emptySapmProfileTemplate();

}  // namespace vantero
