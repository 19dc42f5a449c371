#pragma once
// The polygons of a KML file as GeoJSON-shaped features, so one reader
// checks both formats alike.
#include <cstddef>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// A ring never needs more positions than this to be refused for its size;
// the rest of a longer coordinates text is still checked but not kept.
inline constexpr std::size_t kKeptRingPositions = 202;
// Objects (features or KML polygons) of one file, and rings of a polygon.
inline constexpr std::size_t kMaxGeodataObjects = 120;
inline constexpr std::size_t kMaxKmlRings = 101;
inline constexpr const char* kGeodataObjectCount = "1 bis 120 Geodaten-Objekte erforderlich.";

// One {type "Feature", properties, geometry {type "Polygon", coordinates}}
// per Polygon of every Placemark, in document order; positions are
// [longitude, latitude] or [longitude, latitude, altitude]. Refuses DTDs
// and entities before parsing, linked files, points and lines. Stops with
// the object count sentence as soon as a 121st polygon is found and reads
// no ring past the 102nd of a polygon: such files are refused anyway.
Json readKmlFeatures(std::string_view text);

}  // namespace vantero
