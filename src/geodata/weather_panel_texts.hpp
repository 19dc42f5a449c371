#pragma once
// The texts of the site weather panel that follow the stored weather of
// the project's `location`.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The bold line: the stored dataset's source, or the monthly values.
std::string weatherCurrentLine(const Json& location);
// What the base year is, its hours and its annual global irradiation.
std::string weatherBasisText(const Json& location);
// "<n> Jahre · <first>–<last> · offline verfügbar", or the line for none.
std::string weatherYearsSubtitle(const Json& location);
// "Quelle: <radiation database> / <meteo database>" of the first year.
std::string weatherYearsSourceLine(const Json& location);
// One line per stored historical year.
std::vector<std::string> weatherYearLines(const Json& location);

}  // namespace vantero
