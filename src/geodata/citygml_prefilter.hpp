#pragma once
// The download prefilter: a CityGML text cut down, before any XML parse,
// to the buildings within 300 m of a position. Hand-written linear
// scanners (no std::regex: it recurses on long matches).
#include <array>
#include <string>
#include <string_view>

namespace vantero {

// The CityModel start tag, the first Envelope with a srsName and the
// Building elements whose posList box reaches within 300 m of the position
// (or that have no coordinates), closed by the CityModel end tag. A text
// without those two tags or in another system than UTM 32/33 comes back
// unchanged.
std::string prefilterCityGmlAround(std::string_view text, const std::array<double, 2>& position);

}  // namespace vantero
