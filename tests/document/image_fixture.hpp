#pragma once
// Small PNG and JPEG files made at test time with libpng and libjpeg.
#include <cstdint>
#include <optional>
#include <string>

namespace vantero::testing {

// A grey gradient PNG of the given size.
std::string makePng(std::uint32_t width, std::uint32_t height);
// A baseline JPEG, with an EXIF block holding the orientation when given.
std::string makeJpeg(std::uint32_t width, std::uint32_t height, std::optional<int> exifOrientation = std::nullopt,
                     bool progressive = false);
// The PNG with one chunk inserted right after IHDR (valid CRC).
std::string insertPngChunk(const std::string& png, const std::string& type, const std::string& data);
// A PNG that claims any size in IHDR but carries no image data.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height);

}  // namespace vantero::testing
