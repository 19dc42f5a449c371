/*
 * Finds the width and height at which a photo is shown without decoding it. readSurveyImageSize
 * chooses a reader by the first bytes, and each reader returns either a size with both sides above
 * 0 or nothing. The limits on side and area are applied once at the end, for all formats alike.
 */
#include "site_survey/survey_image_header.hpp"

#include <libheif/heif.h>
#include <webp/decode.h>

#include <memory>
#include <utility>

#include "document/image_check.hpp"

namespace vantero {

namespace {

// Bytes 4 to 7 hold the length of the RIFF data and differ from file to file, so they are not
// compared.
bool isWebp(std::string_view b) { return b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP"; }

// An ISO base media file whose first box is "ftyp" (HEIC, HEIF, AVIF).
bool isIsoMedia(std::string_view b) { return b.size() >= 12 && b.substr(4, 4) == "ftyp"; }

// WebPGetFeatures parses only the start of the data, so a success does not prove that the rest can
// be decoded.
std::optional<SurveyImageSize> webpSize(std::string_view bytes) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &features) != VP8_STATUS_OK) {
        return std::nullopt;
    }
    if (features.width <= 0 || features.height <= 0) return std::nullopt;
    return SurveyImageSize{static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height), 1};
}

// The context uses bytes without a copy; that holds because context and handle end with this
// function and only plain numbers leave it.
std::optional<SurveyImageSize> heifSize(std::string_view bytes) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context) return std::nullopt;
    // Reads the boxes only; the picture stays coded.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr).code !=
        heif_error_Ok) {
        return std::nullopt;
    }
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok || !raw) return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(raw, heif_image_handle_release);
    // The size after the file's rotation and mirroring, as it is shown.
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0) return std::nullopt;
    // Orientation 1, because the rotation is already part of the size and must not be applied a
    // second time.
    return SurveyImageSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1};
}

// A missing orientation, or one outside 1 to 8, counts as 1. A 4000 × 3000 picture with
// orientation 6 is returned as 3000 × 4000 with the 6 kept, so the sides are already turned while
// the stored pixels are not.
std::optional<SurveyImageSize> jpegSize(std::string_view bytes) {
    const auto header = readJpegHeader(bytes);
    if (!header || header->width == 0 || header->height == 0) return std::nullopt;
    SurveyImageSize size{header->width, header->height, 1};
    if (header->exifOrientation && *header->exifOrientation >= 1 && *header->exifOrientation <= 8) {
        size.exifOrientation = *header->exifOrientation;
    }
    // Orientations 5 to 8 turn the picture by a quarter.
    if (size.exifOrientation >= 5) std::swap(size.width, size.height);
    return size;
}

std::optional<SurveyImageSize> pngSize(std::string_view bytes) {
    const auto header = readPngHeader(bytes);
    if (!header || header->width == 0 || header->height == 0) return std::nullopt;
    return SurveyImageSize{header->width, header->height, 1};
}

}  // namespace

std::optional<SurveyImageSize> readSurveyImageSize(std::string_view bytes) {
    std::optional<SurveyImageSize> size;
    // sniffImageFormat has no value for WebP or HEIC; they arrive as Unknown and are told apart by
    // their own signatures.
    switch (sniffImageFormat(bytes)) {
        case ImageFormat::Jpeg: size = jpegSize(bytes); break;
        case ImageFormat::Png: size = pngSize(bytes); break;
        case ImageFormat::Unknown:
            if (isWebp(bytes)) {
                size = webpSize(bytes);
            } else if (isIsoMedia(bytes)) {
                size = heifSize(bytes);
            }
            break;
    }
    if (!size) return std::nullopt;
    // The area is limited apart from the sides: 20000 × 15000 keeps both sides under 30000 but has
    // 300 million pixels and is refused. Values equal to a limit pass.
    if (size->width > kMaxSurveyImageSide || size->height > kMaxSurveyImageSide ||
        static_cast<std::uint64_t>(size->width) * size->height > kMaxSurveyImagePixels) {
        return std::nullopt;
    }
    return size;
}

}  // namespace vantero
