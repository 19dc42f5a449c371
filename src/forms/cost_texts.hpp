#pragma once
// Texts of the cost sections: the first-year operating cost line, the
// ground park cost sums they count, the small money, percent and energy
// formatters and the names the input form uses for surfaces and the planner.
#include <string>

#include "document/json.hpp"

namespace vantero {

// formatGermanNumber(value, 0) + " €"; "– €" for anything not finite.
std::string formatEuro(double value);
std::string formatEuro(const Json& value);
// readNumber(value) × 100 with one decimal + " %".
std::string formatPercentFromFraction(const Json& value);
// "<label> offen" for null, else "<value, 2 decimals> kWh <label>".
std::string formatKwhOrOpen(const Json& value, const std::string& label);

// Yearly lease, care and marketing costs (and market storage operation) of
// a ground park; 0 for other projects.
double sumGroundParkAnnualCosts(const Json& project);
// Connection investment (and market storage) of a ground park; 0 otherwise.
double sumGroundParkExtraInvestment(const Json& project);
// "Betriebskosten im 1. Jahr (…): <first> = <fixed> fix + <rate> von <total> Gesamtinvestition. …"
std::string describeOperatingCosts(const Json& project);
// The revenue hint above the operating cost line.
std::string describeRevenueBasis(const Json& project, const Json& referenceData);

// "Flächenplaner" for a ground project, else "Dachplaner".
std::string plannerToolName(const Json& project);
// "Freifläche" for a ground project, else "Dachfläche".
std::string describeSurfaceKind(const Json& project);

// "<a> € brutto|netto" with two decimals, as the cost choice dialog writes
// the investment of the project and of the draft.
std::string describeInvestment(double total, const Json& priceBasis);

}  // namespace vantero
