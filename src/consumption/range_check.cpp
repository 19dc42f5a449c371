/*
 * Tests a JSON value for visible text, checking the type first so get_ref meets only strings.
 */
#include "consumption/range_check.hpp"
#include "document/trim_text.hpp"

#include "consumption/german_number_input.hpp"

namespace vantero::consumption_detail {

bool isBlankValue(const Json& value) {
    return !value.is_string() || isBlankText(value.get_ref<const std::string&>());
}

}  // namespace vantero::consumption_detail
