#pragma once
// The options of the string and inverter design search: cell temperatures,
// current and voltage reserves, device count, grid phases, hybrid choice.
#include "document/json.hpp"

namespace vantero {

// A new options record with the defaults, in the stored key order.
Json defaultDesignOptions();

// Nothing when the options hold; otherwise the first broken rule as a
// FormatError.
void validateDesignOptions(const Json& options);

}  // namespace vantero
