/*
 * Joins text parts into one line, with both joinedParts overloads handing their list to one
 * template so that skipping and trimming work alike for either container.
 */
#include "document/joined_parts.hpp"

#include "document/trim_text.hpp"

namespace vantero {

namespace {

template <typename Parts>
std::string joinNonBlank(const Parts& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (isBlankText(part)) continue;
        // Asks whether out has text, not whether this is the first part: "", "a", "b" gives "a ·
        // b" without a leading separator.
        if (!out.empty()) out += separator;
        out += trimWhitespace(part);
    }
    return out;
}

}  // namespace

std::string joinedParts(std::initializer_list<std::string> parts, std::string_view separator) {
    return joinNonBlank(parts, separator);
}

std::string joinedParts(const std::vector<std::string>& parts, std::string_view separator) {
    return joinNonBlank(parts, separator);
}

std::string labelledPart(std::string_view label, const std::string& value) {
    if (isBlankText(value)) return "";
    return std::string(label) + ": " + std::string(trimWhitespace(value));
}

}  // namespace vantero
