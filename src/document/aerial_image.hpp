#pragma once
// The aerial image embedded in a project (`aerial`): geo-reference, source
// and the image file itself, checked down to its pixels.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Throws a FormatError at the first broken rule of an aerial record.
void validateAerialImage(const Json& aerial);
// [width, height] of a PNG or JPEG aerial image after checking its format,
// size, EXIF orientation and a full decode; throws a FormatError.
std::array<int, 2> inspectAerialImageBytes(std::string_view bytes);

// The per-thread cache of image sizes by SHA-256 (at most 8 entries, oldest
// out first), so an embedded image is decoded once per thread.
std::vector<std::string> aerialImageCacheKeys();
void clearAerialImageCache();
// How many images this thread has inspected because the cache missed.
std::size_t aerialImageInspections();

}  // namespace vantero
