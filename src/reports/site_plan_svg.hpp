#pragma once
// The schematic site plan of one planned surface (500 × 260, plane metres)
// with obstacles, modules, string colours, module numbers and tables.
#include <string>

#include "document/json.hpp"

namespace vantero {

// strings: the string records of the selected design, or nullptr for none;
// a given list (even an empty one) adds the module numbers.
std::string buildSitePlanSvg(const Json& surface, const Json* strings = nullptr);

}  // namespace vantero
