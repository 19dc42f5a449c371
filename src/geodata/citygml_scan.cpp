/*
 * Reads one word with std::from_chars, which ignores the locale, and refuses it if any character
 * is left over.
 */
#include "geodata/citygml_scan.hpp"

#include <charconv>

namespace vantero {

std::optional<double> readDecimalWord(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace vantero
