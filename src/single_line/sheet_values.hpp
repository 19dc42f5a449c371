#pragma once
// Reading the JSON values the sheet drawers show.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero::sheet_values {

inline bool isTrueAt(const Json& object, std::string_view key) {
    const Json& value = jsonAt(object, key);
    return value.is_boolean() && value.get<bool>();
}

// The text under key as stored; empty for a missing value or another type.
inline std::string textAt(const Json& object, std::string_view key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

}  // namespace vantero::sheet_values
