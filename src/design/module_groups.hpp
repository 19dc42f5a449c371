#pragma once
// Module groups of the adopted roof layout, one per system surface, with the
// module positions in wiring order. Strings are cut from the front of each
// group, so they run row by row from the eave upwards.
#include "document/json.hpp"

namespace vantero {

// A list of {name, roofIndex, azimuth, tilt, moduleIndices, count}, in
// system-surface order. Throws a FormatError when the adopted layout, the
// module and system.surfaces disagree; never returns a partial list.
Json collectStringSurfaces(const Json& project, const Json& moduleElectrical);

}  // namespace vantero
