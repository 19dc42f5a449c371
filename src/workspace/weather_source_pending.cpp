/*
 * Defines describeWeatherSource with only the VANTERO_PENDING macro as its body.
 */
#include "document/pending.hpp"
#include "workspace/weather_source.hpp"

namespace vantero {

std::string describeWeatherSource(const Json&) { VANTERO_PENDING("describeWeatherSource"); }

}  // namespace vantero
