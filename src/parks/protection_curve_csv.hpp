#pragma once
// The protection curve file: UTF-8 text, header "A;min_s;max_s", then one
// line "<current A>;<min s>;<max s>" per supporting point in German number
// notation (decimal comma), at most 1000 points.
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kProtectionCurveMaxBytes = 8u * 1024u * 1024u;

// The list of {current, min, max}, checked as a curve of the selectivity
// comparison. A broken rule throws a FormatError with its sentence.
Json parseProtectionCurveCsv(std::string_view text);

}  // namespace vantero
