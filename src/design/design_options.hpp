#pragma once
// The options of the string and inverter design search: cell temperatures,
// current and voltage reserves, device count, grid phases, hybrid choice.
#include <string>

#include "document/json.hpp"

namespace vantero {

// A new options record with the defaults, in the stored key order.
Json defaultDesignOptions();

// Nothing when the options hold; otherwise the first broken rule as a
// FormatError.
void validateDesignOptions(const Json& options);

// The options as the page holds them before a run: every key one of the
// defaults' keys, each value null (a cleared field) or within its rule.
void validateHeldDesignOptions(const Json& options);
// The sentence that refuses value for key, empty when it holds (null holds).
std::string designOptionRefusal(const std::string& key, const Json& value);

}  // namespace vantero
