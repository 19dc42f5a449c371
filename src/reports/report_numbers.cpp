/*
 * Fixes how amounts, quantities, euros and shares are spelled on the report pages by passing them
 * to the shared German formatters.
 */
#include "reports/report_numbers.hpp"

#include "document/german_number.hpp"
#include "forms/cost_texts.hpp"

namespace vantero {

std::string formatReportNumber(const Json& value, int decimals) { return formatGermanNumber(value, decimals); }

std::string formatReportQuantity(const Json& value) { return formatGermanNumberUpTo(value, 2); }

std::string formatReportEuro(const Json& value) { return formatEuro(value); }

std::string formatReportPercent(const Json& value) {
    // Null becomes a dash before the value is read as a number.
    if (value.is_null()) return "–";
    return formatPercentFromFraction(value);
}

}  // namespace vantero
