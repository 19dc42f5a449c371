#pragma once
// Small helpers of the yield-settings tests: run a check and get its
// sentence, and derive a broken record from a valid one by a dotted path.
#include <functional>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero::testing_support {

// The FormatError sentence of the call, or "" when it passes. Any other
// exception fails the test by escaping.
inline std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// A copy of base with the value at path replaced (or added to an object).
inline Json edited(const Json& base, std::string_view path, Json value) {
    Json copy = base;
    setValueAtPath(copy, path, std::move(value));
    return copy;
}

// A copy of base without the key at the end of path.
inline Json without(const Json& base, std::string_view path) {
    Json copy = base;
    const std::size_t dot = path.rfind('.');
    const std::string key(dot == std::string_view::npos ? path : path.substr(dot + 1));
    if (dot == std::string_view::npos) {
        copy.erase(key);
        return copy;
    }
    Json* parent = &copy;
    std::string_view rest = path.substr(0, dot);
    while (!rest.empty()) {
        const std::size_t next = rest.find('.');
        const std::string step(rest.substr(0, next));
        parent = parent->is_array() ? &(*parent)[std::stoul(step)] : &(*parent)[step];
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    parent->erase(key);
    return copy;
}

}  // namespace vantero::testing_support
