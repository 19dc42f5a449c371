#pragma once
// Site areas and exclusions of a ground project written for GIS tools: a
// GeoJSON feature collection or a KML 2.2 document, WGS84 longitude and
// latitude, every ring counter-clockwise and closed.
#include <string>

#include "document/json.hpp"

namespace vantero {

// {type "FeatureCollection", features}: one feature per planner roof, then
// per obstacle, in list order. Throws "Freiflächenprojekt erforderlich.",
// "Noch keine Flächen erfasst." or the planner rules' sentence.
Json siteBoundariesToGeoJson(const Json& project);
// The same features as KML text (UTF-8, no byte order mark, no final line
// break); throws as siteBoundariesToGeoJson.
std::string siteBoundariesToKml(const Json& project);

struct SiteBoundaryFile {
    std::string fileName;
    std::string bytes;
    std::string mediaType;
};
// What "GeoJSON exportieren" / "KML exportieren" offers the save dialog:
// the project with the planner working copy (results left out) in place
// of its stored planner.
SiteBoundaryFile siteBoundaryExportFile(const Json& project, const Json& plannerWorkingCopy, bool asKml);

}  // namespace vantero
