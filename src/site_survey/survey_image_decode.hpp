#pragma once
// Pictures the toolkit cannot decode itself (WebP, HEIC), decoded for a
// preview at a given size: WebP scaled while decoding, HEIC decoded once
// and scaled down. The stored original is never touched.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vantero {

// HEIC decodes at full size first; larger ones get no preview.
inline constexpr std::uint64_t kMaxHeicPreviewPixels = 50000000;

struct PreviewPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // 8-bit RGBA rows without padding.
    std::vector<std::uint8_t> rgba;
};

// Fits within maxWidth × maxHeight keeping the ratio; nothing for another
// format, a damaged or too large picture.
std::optional<PreviewPixels> decodeSurveyPreview(std::string_view bytes, std::uint32_t maxWidth,
                                                 std::uint32_t maxHeight);

}  // namespace vantero
