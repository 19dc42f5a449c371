#pragma once
// A survey photo made ready for the survey PDF: decoded (JPEG, PNG, WebP),
// turned upright by its EXIF orientation as the annotation editor shows it,
// reduced to at most 1400 px width by nearest-neighbour sampling and
// encoded again as JPEG at quality 85. The original is never changed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantero {

inline constexpr std::uint32_t kSurveyPdfPhotoMaxWidth = 1400;
inline constexpr int kSurveyPdfJpegQuality = 85;
// PNG and WebP are decoded whole (3 bytes a pixel); larger ones get no
// preview. JPEG is sampled row by row and needs no such bound.
inline constexpr std::uint64_t kMaxSurveyPdfDecodePixels = 40000000;

struct PreparedSurveyPhoto {
    std::string jpeg;
    // Pixels of the prepared picture, as seen.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The pixel size of the prepared picture for a picture of this size as
// seen: 1400 px wide with the height in proportion, rounded to the nearest
// pixel, when it is wider; else its own size.
std::pair<std::uint32_t, std::uint32_t> surveyPdfPhotoSize(std::uint32_t width, std::uint32_t height);

// Nothing when the bytes are no readable JPEG, PNG or WebP picture, are too
// large, or a step fails; the size is checked from the header first.
std::optional<PreparedSurveyPhoto> prepareSurveyPdfPhoto(std::string_view bytes);

}  // namespace vantero
