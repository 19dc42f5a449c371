#pragma once
// The geographic picture of the adopted layout that documents draw: roofs
// with module corners, tables, obstacles, unoccupied outlines, strings, an
// 800 : 510 Web-Mercator box, the site centre, the drawing basis line and
// the embedded aerial image.
#include <array>
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

// None without an adopted layout or without any module; throws the layout
// message when the planner no longer matches the adopted surfaces.
std::optional<Json> buildRoofPlanSnapshot(const Json& project);
std::array<double, 2> webMercatorPoint(const Json& latLng);
std::string describeAerialImageSource(const Json& aerial);
// The first source whose `bbox` holds the snapshot's centre, or nullptr.
const Json* findAerialSourceAtCenter(const Json& snapshot, const Json& sources);

}  // namespace vantero
