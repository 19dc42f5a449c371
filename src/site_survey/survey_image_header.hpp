#pragma once
// The size of a survey photo as it is seen, from its header alone: JPEG
// (with the EXIF orientation), PNG, WebP and HEIC (with its rotation). No
// pixel is decoded and nothing is allocated by the picture's size.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantero {

// Larger pictures are refused before anything is allocated for them.
inline constexpr std::uint32_t kMaxSurveyImageSide = 30000;
inline constexpr std::uint64_t kMaxSurveyImagePixels = 250000000;

struct SurveyImageSize {
    // As the photo is seen, the orientation already applied.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // EXIF orientation 1 to 8 of a JPEG; 1 for every other format.
    int exifOrientation = 1;
};

// Nothing for a picture that is damaged, of another format or too large.
std::optional<SurveyImageSize> readSurveyImageSize(std::string_view bytes);

}  // namespace vantero
