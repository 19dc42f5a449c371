#pragma once
// Number texts of the documents (de_DE, "–" for anything not a finite number).
#include <string>

#include "document/json.hpp"

namespace vantero {

std::string formatReportNumber(const Json& value, int decimals = 0);
// formatReportNumber(value, 0) + " €".
std::string formatReportEuro(const Json& value);
// An offer quantity: whole pieces as counted ("2", "48"), a measured
// quantity with up to two decimals ("12,5").
std::string formatReportQuantity(const Json& value);
// "–" for null; else readNumber(value) × 100 with one decimal + " %".
std::string formatReportPercent(const Json& value);

}  // namespace vantero
