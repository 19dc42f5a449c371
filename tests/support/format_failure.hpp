#pragma once
// The German sentence a check throws, or "" when it passes. Any other
// exception escapes and fails the test.
#include <string>

#include "document/format_error.hpp"

namespace vantero::testing_support {

template <typename Check>
std::string sentenceOf(Check&& check) {
    try {
        check();
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

}  // namespace vantero::testing_support
