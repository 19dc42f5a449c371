/*
 * Reads a one-column tariff in a single pass. A line walker hands trimmed, non-blank lines to a
 * callback, which expects the header first and a price on each later line; the number of prices is
 * judged only after the last line.
 */
#include "consumption/tariff_csv.hpp"

#include <cstddef>

#include "consumption/german_number_input.hpp"
#include "document/format_error.hpp"
#include "document/trim_text.hpp"

namespace vantero {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kMaxPrices = 35040;

// Calls take(line) for every non-blank line, trimmed, in order.
template <typename Take>
void forEachContentLine(std::string_view text, Take&& take) {
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start <= n) {
        std::size_t end = start;
        while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string_view line = trimWhitespace(text.substr(start, end - start));
        if (!line.empty()) take(line);
        // Ends after a last line without a line break; otherwise start would never move past it.
        if (end >= n) break;
        start = end + ((text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1);
    }
}

}  // namespace

std::vector<double> parseTariffCsv(std::string_view text) {
    if (const std::size_t at = text.find(kBom); at == 0) text.remove_prefix(kBom.size());
    std::vector<double> prices;
    std::size_t count = 0;
    bool header = false;
    forEachContentLine(text, [&](std::string_view line) {
        if (!header) {
            if (line != "ct/kWh") throw FormatError(kTariffHeaderMessage);
            header = true;
            return;
        }
        const auto value = parseGermanNumber(line);
        if (!value || *value < -1000.0 || *value > 1000.0) throw FormatError(kTariffValueMessage);
        // count runs on after storing stops, so 35,041 prices fail the count check below instead
        // of passing as 35,040.
        if (count < kMaxPrices) prices.push_back(*value);
        ++count;
    });
    // Reached without a header only when the text has no content line at all.
    if (!header) throw FormatError(kTariffHeaderMessage);
    if (count != 24 && count != 96 && count != 8760 && count != kMaxPrices) throw FormatError(kTariffCountMessage);
    return prices;
}

}  // namespace vantero
