/*
 * Turns image bytes into ImageData the renderer can place, and takes data URIs apart.
 * readRasterImage picks a reader by the leading bytes; each reader checks the size stated in the
 * header before it decodes or allocates pixels. PNG, JPEG and SVG keep their encoded bytes, while
 * GIF and WebP become premultiplied pixels. Unreadable images end in the same FormatError, whereas
 * parseDataUri and rasterHeaderSize answer with an empty optional.
 */
#include "reports/pdf_images.hpp"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>
#include <webp/decode.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "document/base64.hpp"
#include "document/format_error.hpp"

namespace vantero {

namespace {

// Marked noreturn so that a function may end in this call without a return value, as
// readRasterImage does.
[[noreturn]] void unreadable() { throw FormatError("Bild lässt sich nicht lesen."); }

// Gives 0 to 15, or -1 for a character that is no hex digit; parseDataUri relies on the negative
// value.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, which a plain char above 127 can be, hence
    // the detour over unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Takes long long so that an unsigned 32-bit size from a PNG stays positive and the product does
// not overflow; the sides are tested before they are multiplied.
void checkSize(long long w, long long h) {
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels) unreadable();
}

// Big-endian, highest byte first. The caller must make sure that at + 3 lies inside the string.
// Without the inner cast a byte such as 0xFF could be sign-extended and overwrite the higher bits.
unsigned be32(const std::string& b, std::size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(b[at + 3]));
}

unsigned u8(const std::string& b, std::size_t at) { return static_cast<unsigned char>(b[at]); }

// Width and height from the first frame header of a JPEG stream.
bool jpegSize(const std::string& b, int& w, int& h) {
    // Skips the two-byte start marker and then walks from segment to segment.
    std::size_t at = 2;
    // The furthest byte read in a round is at + 8, so this bound covers a whole frame header.
    while (at + 9 < b.size()) {
        if (u8(b, at) != 0xFF) return false;
        const unsigned marker = u8(b, at + 1);
        // A marker may be preceded by extra 0xFF fill bytes; step over them one at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::size_t length = (u8(b, at + 2) << 8) | u8(b, at + 3);
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditions).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Behind the marker come two length bytes and one precision byte, then the height and,
            // after it, the width.
            h = static_cast<int>((u8(b, at + 5) << 8) | u8(b, at + 6));
            w = static_cast<int>((u8(b, at + 7) << 8) | u8(b, at + 8));
            return true;
        }
        if (length < 2) return false;
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
        // followed by the next marker at 20. A length below 2 is impossible and was refused above.
        at += 2 + length;
    }
    return false;
}

// Read position in a borrowed string, which must outlive the reader.
struct PngReader {
    const std::string* bytes;
    std::size_t at = 0;
};

cairo_status_t readPngChunk(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // cairo expects exactly the requested number of bytes, so a request past the end is an error
    // and not a short read.
    if (reader->at + length > reader->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

std::shared_ptr<ImageData> pixelsImage(int w, int h) {
    auto image = std::make_shared<ImageData>();
    image->kind = ImageData::Kind::Pixels;
    image->pixelWidth = w;
    image->pixelHeight = h;
    image->width = w;
    image->height = h;
    // Four bytes per pixel without padding between rows. Widening before the multiplication keeps
    // the product out of int range limits.
    image->argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    return image;
}

// Straight RGBA rows into cairo's premultiplied native-endian ARGB32.
void storeRgba(ImageData& image, int x, int y, unsigned r, unsigned g, unsigned b, unsigned a) {
    // Colours are scaled by alpha with the fraction dropped: red 200 at alpha 128 is stored as
    // 100. At alpha 255 they stay unchanged, at 0 they become 0.
    const std::uint32_t pixel = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
    // The buffer is made of bytes; memcpy writes the pixel in the machine's own byte order, as
    // cairo's ARGB32 wants it.
    std::memcpy(&image.argb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.pixelWidth) +
                             static_cast<std::size_t>(x)) * 4],
                &pixel, 4);
}

std::shared_ptr<const ImageData> encodedImage(ImageData::Kind kind, const std::string& bytes, int w, int h) {
    auto image = std::make_shared<ImageData>();
    image->kind = kind;
    image->bytes = bytes;
    image->pixelWidth = w;
    image->pixelHeight = h;
    image->width = w;
    image->height = h;
    return image;
}

std::shared_ptr<const ImageData> readPng(const std::string& bytes) {
    // The width stands at bytes 16 to 19 and the height at 20 to 23, behind the signature and the
    // first chunk's length and type.
    if (bytes.size() < 24) unreadable();
    checkSize(be32(bytes, 16), be32(bytes, 20));
    // Decoded only to learn whether cairo can read the file; the surface is dropped and the
    // encoded bytes are kept. An error surface must be destroyed too.
    cairo_surface_t* surface = decodePngSurface(bytes);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) unreadable();
    return encodedImage(ImageData::Kind::Png, bytes, static_cast<int>(be32(bytes, 16)), static_cast<int>(be32(bytes, 20)));
}

std::shared_ptr<const ImageData> readJpeg(const std::string& bytes) {
    int w = 0, h = 0;
    if (!jpegSize(bytes, w, h)) unreadable();
    checkSize(w, h);
    // The bytes go into the file unchanged; the pixels are never decoded.
    return encodedImage(ImageData::Kind::Jpeg, bytes, w, h);
}

std::shared_ptr<const ImageData> readGif(const std::string& bytes) {
    if (bytes.size() < 10) unreadable();
    // GIF stores its size low byte first: 0x40 0x01 reads as 64 + 256 = 320.
    checkSize(u8(bytes, 6) | (u8(bytes, 7) << 8), u8(bytes, 8) | (u8(bytes, 9) << 8));
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("gif", nullptr);
    if (!loader) unreadable();
    GError* error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    if (error) g_clear_error(&error);
    // The loader has to be closed before it is released, even after a failed write. The error was
    // cleared before, since GLib expects an empty error variable.
    const bool closed = gdk_pixbuf_loader_close(loader, &error);
    if (error) g_clear_error(&error);
    // The pixbuf belongs to the loader, so the loader must live until the pixels are copied.
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (!pixbuf) {
        g_object_unref(loader);
        unreadable();
    }
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
    std::shared_ptr<ImageData> image;
    // The loader is a plain C object: it has to be released by hand when the size check or the
    // allocation throws.
    try {
        // Checked again because the decoder's size, not the header's, decides how much is
        // allocated and copied.
        checkSize(w, h);
        image = pixelsImage(w, h);
    } catch (...) {
        g_object_unref(loader);
        throw;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows are addressed by rowstride, as they may be padded at the end. Without an alpha
            // channel there is no fourth byte, so the pixel counts as opaque.
            const guchar* p = data + y * stride + x * channels;
            storeRgba(*image, x, y, p[0], p[1], p[2], alpha ? p[3] : 255);
        }
    }
    g_object_unref(loader);
    return image;
}

std::shared_ptr<const ImageData> readWebp(const std::string& bytes) {
    int w = 0, h = 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (!WebPGetInfo(data, bytes.size(), &w, &h)) unreadable();
    checkSize(w, h);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Rows are packed tightly, w * 4 bytes each, which the index in the loop below relies on.
    if (!WebPDecodeRGBAInto(data, bytes.size(), rgba.data(), rgba.size(), w * 4)) unreadable();
    auto image = pixelsImage(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
            storeRgba(*image, x, y, p[0], p[1], p[2], p[3]);
        }
    }
    return image;
}

}  // namespace

// The caller owns the surface and must check its status, as cairo reports failure through an error
// surface, not null. The local reader suffices because cairo reads the stream to its end within
// this call.
cairo_surface_t* decodePngSurface(const std::string& bytes) {
    PngReader reader{&bytes};
    return cairo_image_surface_create_from_png_stream(readPngChunk, &reader);
}

// Returns nullopt for a text that is no data URI or whose data is malformed, leaving the response
// to the caller.
std::optional<DataUri> parseDataUri(const std::string& text) {
    if (text.size() < 5 || lower(text.substr(0, 5)) != "data:") return std::nullopt;
    // The first comma ends the header; later ones belong to the data.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const std::string header = text.substr(5, comma - 5);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        // Splits at semicolons: "image/svg+xml;charset=utf-8;base64" gives three parts. The loop
        // adds at least one part, possibly empty, so front() below is valid.
        const std::size_t semi = header.find(';', start);
        parts.push_back(header.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    DataUri uri;
    uri.mediaType = lower(parts.front());
    if (uri.mediaType.empty()) uri.mediaType = "text/plain";
    // Counts only as the last part and not as the first, where the media type stands.
    const bool base64 = parts.size() > 1 && lower(parts.back()) == "base64";
    const std::string data = text.substr(comma + 1);
    if (base64) {
        auto bytes = decodeBase64Strict(data);
        if (!bytes) return std::nullopt;
        uri.bytes = std::move(*bytes);
    } else {
        for (std::size_t i = 0; i < data.size(); ++i) {
            if (data[i] != '%') {
                uri.bytes += data[i];
                continue;
            }
            // Both digits must lie inside the data: "%3C" becomes 3 * 16 + 12 = 60, the character
            // "<", while a cut-off "%3" is refused.
            if (i + 2 >= data.size() || hexValue(data[i + 1]) < 0 || hexValue(data[i + 2]) < 0) return std::nullopt;
            uri.bytes += static_cast<char>(hexValue(data[i + 1]) * 16 + hexValue(data[i + 2]));
            i += 2;
        }
    }
    return uri;
}

// Takes the drawing and its size as given; apart from the length limit nothing is parsed or
// checked here, unlike in readSvgImage.
std::shared_ptr<const ImageData> ownSvgImage(std::string svg, double width, double height) {
    if (svg.size() > kMaxSvgBytes) unreadable();
    auto image = std::make_shared<ImageData>();
    image->kind = ImageData::Kind::Svg;
    image->bytes = std::move(svg);
    image->width = width;
    image->height = height;
    return image;
}

std::shared_ptr<const ImageData> readSvgImage(const std::string& svg) {
    // No entities at all: neither external ones nor expansion bombs.
    if (svg.size() > kMaxSvgBytes || svg.find("<!ENTITY") != std::string::npos) unreadable();
    GError* error = nullptr;
    // Without a base file librsvg loads no external references.
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        if (error) g_clear_error(&error);
        unreadable();
    }
    gdouble w = 0, h = 0;
    // Fails when width or height cannot be turned into pixels without a surrounding area, as with
    // percentages. The viewBox then supplies the size; without one both stay 0 and are refused
    // below.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength width, height;
        RsvgRectangle viewBox;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
        if (hasViewBox) {
            w = viewBox.width;
            h = viewBox.height;
        }
    }
    g_object_unref(handle);
    // Written as a negated comparison so that NaN is refused as well.
    if (!(w > 0) || !(h > 0) || w > 1e6 || h > 1e6) unreadable();
    auto image = std::make_shared<ImageData>();
    image->kind = ImageData::Kind::Svg;
    image->bytes = svg;
    image->width = w;
    image->height = h;
    return image;
}

// Goes by the content alone; a media type stated elsewhere plays no part. Other formats, SVG among
// them, end in the FormatError.
std::shared_ptr<const ImageData> readRasterImage(const std::string& bytes) {
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return readPng(bytes);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) return readJpeg(bytes);
    if (bytes.size() >= 6 && (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0))
        return readGif(bytes);
    // Bytes 4 to 7 hold the RIFF length, which varies, so the two names around it are compared
    // separately.
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0)
        return readWebp(bytes);
    unreadable();
}

// Reads the size from the header without decoding pixels or applying checkSize, so it can report
// sizes that readRasterImage refuses. Unknown or too short input gives nullopt.
std::optional<std::pair<int, int>> rasterHeaderSize(const std::string& bytes) {
    if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return std::make_pair(static_cast<int>(be32(bytes, 16)), static_cast<int>(be32(bytes, 20)));
    int w = 0, h = 0;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0 && jpegSize(bytes, w, h))
        return std::make_pair(w, h);
    if (bytes.size() >= 10 && (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0))
        return std::make_pair(static_cast<int>(u8(bytes, 6) | (u8(bytes, 7) << 8)),
                              static_cast<int>(u8(bytes, 8) | (u8(bytes, 9) << 8)));
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0 &&
        WebPGetInfo(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &w, &h))
        return std::make_pair(w, h);
    return std::nullopt;
}

}  // namespace vantero
