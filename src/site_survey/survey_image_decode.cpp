/*
 * Turns WebP or HEIC bytes into RGBA pixels small enough for a preview. decodeSurveyPreview reads
 * the size from the header first, so oversized pictures are turned away before a decoder allocates
 * for them, and then picks the decoder by the file signature. Both decoders get their target size
 * from fitInto and fill rows without padding. A step that a library refuses ends in an empty
 * result.
 */
#include "site_survey/survey_image_decode.hpp"

#include <libheif/heif.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "site_survey/survey_image_header.hpp"

namespace vantero {

namespace {

// The tighter limit sets the scale, and the 1.0 keeps small pictures from being enlarged. 4000 ×
// 3000 into 800 × 800 gives min(1, 0.2, 0.267) = 0.2 and so 800 × 600. Fractions are cut, so 10000
// × 5 into 100 × 100 would end with height 0 and is raised to 1. Width and height must not be 0,
// as they are divisors.
void fitInto(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth, std::uint32_t maxHeight,
             std::uint32_t& outWidth, std::uint32_t& outHeight) {
    const double scale = std::min({1.0, double(maxWidth) / width, double(maxHeight) / height});
    outWidth = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(width * scale));
    outHeight = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(height * scale));
}

std::optional<PreviewPixels> webpPreview(std::string_view bytes, const SurveyImageSize& size, std::uint32_t maxWidth,
                                         std::uint32_t maxHeight) {
    WebPDecoderConfig config;
    // Fails when the WebP header compiled against and the linked library do not match.
    if (!WebPInitDecoderConfig(&config)) return std::nullopt;
    PreviewPixels out;
    fitInto(size.width, size.height, maxWidth, maxHeight, out.width, out.height);
    config.options.use_scaling = 1;
    config.options.scaled_width = static_cast<int>(out.width);
    config.options.scaled_height = static_cast<int>(out.height);
    // Four bytes per pixel. The buffer must have its final size before its address goes into
    // config below, as a later resize could move it.
    out.rgba.resize(std::size_t(out.width) * out.height * 4);
    config.output.colorspace = MODE_RGBA;
    // The decoder writes straight into out.rgba and does not own it.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.rgba.data();
    config.output.u.RGBA.stride = static_cast<int>(out.width * 4);
    config.output.u.RGBA.size = out.rgba.size();
    const VP8StatusCode status =
        WebPDecode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &config);
    // Called before the status check so that a failed decode is cleaned up too. Memory marked as
    // external is left alone, so out.rgba stays valid.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return std::nullopt;
    return out;
}

// The context reads bytes in place, so they must outlive it. The owners release in reverse order:
// scaled image, image, handle, context.
std::optional<PreviewPixels> heicPreview(std::string_view bytes, std::uint32_t maxWidth, std::uint32_t maxHeight) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context || heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr)
                            .code != heif_error_Ok) {
        return std::nullopt;
    }
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle,
                                                                                     heif_image_handle_release);
    heif_image* rawImage = nullptr;
    // Rotation and mirroring of the file are applied, as the picture is seen.
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok) {
        return std::nullopt;
    }
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    // Keeps zero or negative sizes away from the divisions in fitInto.
    if (width <= 0 || height <= 0) return std::nullopt;
    PreviewPixels out;
    fitInto(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), maxWidth, maxHeight, out.width,
            out.height);
    heif_image* scaledRaw = nullptr;
    if (heif_image_scale_image(image.get(), &scaledRaw, static_cast<int>(out.width), static_cast<int>(out.height),
                               nullptr)
            .code != heif_error_Ok) {
        return std::nullopt;
    }
    std::unique_ptr<heif_image, decltype(&heif_image_release)> scaled(scaledRaw, heif_image_release);
    int stride = 0;
    const std::uint8_t* data = heif_image_get_plane_readonly(scaled.get(), heif_channel_interleaved, &stride);
    // The stride is the length of a source row in bytes; one shorter than the pixels of a row
    // would make the copy below read too far.
    if (!data || stride < static_cast<int>(out.width * 4)) return std::nullopt;
    out.rgba.resize(std::size_t(out.width) * out.height * 4);
    // Copied row by row because source rows may be padded. With width 100 and a stride of 416, row
    // 2 starts at byte 832 in the source and at 800 in the result.
    for (std::uint32_t y = 0; y < out.height; ++y) {
        std::memcpy(out.rgba.data() + std::size_t(y) * out.width * 4, data + std::size_t(y) * stride, out.width * 4);
    }
    return out;
}

}  // namespace

std::optional<PreviewPixels> decodeSurveyPreview(std::string_view bytes, std::uint32_t maxWidth,
                                                 std::uint32_t maxHeight) {
    // Without this check fitInto would raise a zero side to 1 and return a picture larger than
    // allowed.
    if (maxWidth == 0 || maxHeight == 0) return std::nullopt;
    const auto size = readSurveyImageSize(bytes);
    if (!size) return std::nullopt;
    // RIFF also holds other formats, so the type at byte 8 has to match as well.
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") {
        return webpPreview(bytes, *size, maxWidth, maxHeight);
    }
    if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp") {
        // At four bytes per pixel the limit stands for about 200 MB of decoded picture; exactly
        // the limit still passes.
        if (std::uint64_t(size->width) * size->height > kMaxHeicPreviewPixels) return std::nullopt;
        return heicPreview(bytes, maxWidth, maxHeight);
    }
    // JPEG and PNG have a readable size but end here without a preview.
    return std::nullopt;
}

}  // namespace vantero
