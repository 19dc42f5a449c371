#pragma once
// Small helpers of the park tests.
#include <functional>
#include <string>

#include "document/format_error.hpp"
#include "document/json.hpp"

namespace vantero::park_tests {

// The sentence of the FormatError the call throws, "" when it passes. Any
// other exception escapes and fails the test.
template <class Call>
std::string failureOf(Call&& call) {
    try {
        call();
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

// One row of a table of rule cases: a change to a valid record and the
// sentence it must produce ("" for a record that still passes).
struct RuleCase {
    const char* name;
    std::function<void(Json&)> change;
    std::string expected;
};

inline std::string text(std::size_t length, char c = 'x') { return std::string(length, c); }

}  // namespace vantero::park_tests
