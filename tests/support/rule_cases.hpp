#pragma once
// Tables of rule cases: a change to a valid record and the sentence it
// must produce ("" for a record that still passes).
#include <functional>
#include <string>

#include "document/json.hpp"
#include "support/format_failure.hpp"

namespace vantero::testing_support {

struct RuleCase {
    const char* name;
    std::function<void(Json&)> change;
    std::string expected;
};

inline std::string text(std::size_t length, char c = 'x') { return std::string(length, c); }

}  // namespace vantero::testing_support
