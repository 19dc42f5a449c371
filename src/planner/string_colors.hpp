#pragma once
// The one palette of string colours: the plan painter, the planner map, the
// string chips and the document site plans all take their colours here.
#include <cstdint>
#include <string>

#include "document/json.hpp"

namespace vantero {

// Six lower-case hex digits for a string record {device, tracker, port}
// (numbers cut to integers, missing as 0): entry (device·6 + tracker·2 +
// port) mod 8 of the palette, the remainder taken non-negative.
std::string stringColorHex(const Json& stringRecord);
// The same colour as opaque 0xffRRGGBB.
std::uint32_t stringColorArgb(const Json& stringRecord);

}  // namespace vantero
