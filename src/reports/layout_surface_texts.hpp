#pragma once
// Small readers of the adopted layout shared by the reports and the
// planner's painters: the current string design, module orientation and the
// compass text of a module table.
#include <cstddef>
#include <string>

#include "document/json.hpp"

namespace vantero {

// The strings of the selected electrical design while it is current, else
// an empty list.
Json selectedStringDesigns(const Json& project);
// For a "mixed" layout the module's own entry decides (width over height,
// equal sizes portrait); otherwise the result's orientation.
bool isModuleLandscape(const Json& result, std::size_t moduleIndex);
// "Ost / West" style for east-west racks, else the compass name of the face.
std::string describeTableAzimuth(const Json& surface);

}  // namespace vantero
