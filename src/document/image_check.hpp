#pragma once
// Low-level reading of PNG and JPEG files from memory: format, header size,
// EXIF orientation, chunk walk and a full decode. Nothing here trusts the
// bytes: every length is checked against the buffer and every codec error
// ends in a plain "no" instead of a crash.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantero {

enum class ImageFormat { Unknown, Png, Jpeg };

ImageFormat sniffImageFormat(std::string_view bytes);

struct ImageHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames = 1;
    // JPEG only: the orientation tag (274) of IFD0, when the file has one;
    // -1 when the tag is there but unreadable.
    std::optional<int> exifOrientation;
};

// Header of a PNG (IHDR, and acTL for animation) or a JPEG (frame header
// and the first EXIF segment); nothing when it cannot be read.
std::optional<ImageHeader> readPngHeader(std::string_view bytes);
std::optional<ImageHeader> readJpegHeader(std::string_view bytes);

enum class PngChunkWalk { Complete, Truncated, HasExif, NonAsciiType };
// Walks the chunks from byte 8 by their lengths alone (no CRC check).
PngChunkWalk walkPngChunks(std::string_view bytes);

// Decodes every pixel; the decoded size, or nothing when the data is damaged.
struct DecodedSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
std::optional<DecodedSize> decodePng(std::string_view bytes);
std::optional<DecodedSize> decodeJpeg(std::string_view bytes);

// Orientation tag of IFD0 in an EXIF block that starts with "Exif\0\0".
std::optional<int> exifOrientationOf(const unsigned char* data, std::size_t size);

}  // namespace vantero
