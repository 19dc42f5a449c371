#pragma once
// The aerial layout of a roof plan snapshot: roofs, obstacles, modules with
// their cell grid, strings, tables, scale bar and north arrow over the
// aerial image (or a plain background) in an 800 × 510 frame.
#include <array>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "reports/page_model.hpp"

namespace vantero {

// [x, y, width, height] of an image of the record's pixel size fitted into
// the 800 × 510 frame.
std::array<double, 4> fitImageIntoFrame(const Json& aerial);
// A [latitude, longitude] point in the snapshot's 800 × 510 frame.
std::array<double, 2> projectSnapshotPoint(const Json& snapshot, const Json& point);
// The overlay SVG; only the focus roof (all roofs without one) gets labels
// and string colours.
std::string buildAerialOverlaySvg(const Json& snapshot, std::optional<std::size_t> focusRoof = std::nullopt);
// The picture block, width × width · 510 / 800 points: the image stretched
// into its rectangle under the overlay, clipped to the box. A focus roof
// with an aerial image zooms on that roof.
BlockPtr buildAerialLayoutSvg(const Json& snapshot, double width = 505.0,
                              std::optional<std::size_t> focusRoof = std::nullopt);
// The combined SVG text of that picture (image layer and overlay).
std::string buildAerialPictureSvg(const Json& snapshot, std::optional<std::size_t> focusRoof = std::nullopt);

}  // namespace vantero
