#pragma once
// Pictures for documents: data URIs read, SVG checked and measured, raster
// images decoded (PNG, GIF, WebP) or kept as they are (JPEG). Sizes are
// capped before anything is allocated.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "reports/page_model.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace vantero {

struct DataUri {
    std::string mediaType;  // lower case, "text/plain" when empty
    std::string bytes;
};

// Nothing when the text is no data URI or its data does not decode.
std::optional<DataUri> parseDataUri(const std::string& text);

// Throw a FormatError when the data is no readable picture of that
// kind, too large, or (SVG) refers to entities.
std::shared_ptr<const ImageData> readSvgImage(const std::string& svg);
// An SVG drawing this program wrote itself with the given natural size: it
// is not parsed just to learn that size (a large plan's pictures spend much
// of the report's time there). The same size limit applies.
std::shared_ptr<const ImageData> ownSvgImage(std::string svg, double width, double height);
std::shared_ptr<const ImageData> readRasterImage(const std::string& bytes);
// Pixel width and height from the header alone (PNG, JPEG, GIF, WebP);
// nothing for other data. The picture itself is not checked.
std::optional<std::pair<int, int>> rasterHeaderSize(const std::string& bytes);

// A cairo image surface of PNG bytes; the caller destroys it and checks
// its status.
cairo_surface_t* decodePngSurface(const std::string& bytes);

inline constexpr long long kMaxImagePixels = 25'000'000;
inline constexpr int kMaxImageSide = 10'000;
inline constexpr std::size_t kMaxSvgBytes = 16u << 20;

}  // namespace vantero
