#pragma once
// Site boundary files read into new planner areas: GeoJSON (RFC 7946) or
// KML 2.2 polygons in WGS84 longitude/latitude become site areas and
// exclusions; the first broken rule refuses the whole file.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kGeodataFileLimit = 2097152;
inline constexpr const char* kGeodataFileTooLarge = "Geodatei darf höchstens 2 MiB groß sein.";

// {roofs: new site areas, obstacles: new exclusions, hasAltitude}. The
// text is KML when it starts with "<" after white space and byte order
// marks, GeoJSON otherwise; fileName is the default source of every area.
Json readGeodataFile(std::string_view text, const std::string& fileName);

// The confirmation question of the import for a result of readGeodataFile.
std::string siteBoundaryImportQuestion(const Json& geodata);

// A project without a location is placed at the middle of the imported
// site areas' bounds, as an adopted address places it (reference
// irradiation, city kept); its adopted layout stays. A project with a
// location, a result without site areas or a position without reference
// values changes nothing.
void locateProjectAtImportedSite(Json& project, const Json& referenceData, const Json& geodata);

}  // namespace vantero
