#pragma once
// The one-line description of a stored weather dataset, shown as the
// location's source.
#include <string>

#include "document/json.hpp"

namespace vantero {

// "<provider> · <radiationDatabase> · <yearMin>–<yearMax> · Abruf <date>"
// ("Dateiimport" for imported files).
std::string describeWeatherSource(const Json& weather);

}  // namespace vantero
