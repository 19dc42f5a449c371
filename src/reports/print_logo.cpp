/*
 * Turns a logo's data URL into the image the reports embed, shrinking rasters that have more
 * pixels than the printed box needs. printLogoImage drives everything: it looks in memory by hash,
 * then for a PNG copy on disk, and only then decodes and scales the original, filling both caches
 * on the way back. Memory and folder path sit in one mutex-guarded Store, and the lock is held
 * just for lookups and updates, not while decoding. Failures of the disk cache or the scaling fall
 * back to more work or to the original picture; unreadable data throws.
 */
#include "reports/print_logo.hpp"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "document/format_error.hpp"
#include "document/json.hpp"
#include "reports/pdf_images.hpp"

namespace vantero {

namespace {

// A handful of logos at most: one per company profile seen in this run.
constexpr std::size_t kKeptInMemory = 4;

// The mutex guards both the folder and the map. Images are shared and const, so a report can go on
// using one after it has been dropped from the map.
struct Store {
    std::mutex mutex;
    std::filesystem::path folder;
    std::map<std::string, std::shared_ptr<const ImageData>> images;
};

// Built on first use, which C++ makes thread-safe for a local static, so no start-up order
// matters.
Store& store() {
    static Store s;
    return s;
}

// Cairo hands over the PNG in several pieces, so each is appended. The closure must be the
// std::string given to cairo_surface_write_to_png_stream.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Premultiplied ARGB32 rows of a decoded JPEG; nullptr when it does not
// decode here.
cairo_surface_t* jpegSurface(const std::string& bytes) {
    // The loader must be closed before its last reference goes, so close runs even when the write
    // failed. Both results count: a truncated JPEG may be reported only on closing.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
    if (!loader) return nullptr;
    GError* error = nullptr;
    const bool written =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    if (error) g_clear_error(&error);
    const bool closed = gdk_pixbuf_loader_close(loader, &error);
    if (error) g_clear_error(&error);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    cairo_surface_t* surface = nullptr;
    // The copy loop reads three 8-bit samples per pixel, so any other layout is refused here. A
    // fourth channel would be skipped, since the step is the channel count.
    if (pixbuf && gdk_pixbuf_get_n_channels(pixbuf) >= 3 && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            // Cairo requires a flush before its pixels are touched directly and mark_dirty
            // afterwards, or it may go on using stale contents.
            cairo_surface_flush(surface);
            unsigned char* dst = cairo_image_surface_get_data(surface);
            const int dstStride = cairo_image_surface_get_stride(surface);
            for (int y = 0; y < h; ++y) {
                // Rows are found by stride, not by width times channels, because both libraries
                // may pad the end of a row.
                const guchar* row = src + static_cast<std::size_t>(y) * stride;
                unsigned char* out = dst + static_cast<std::size_t>(y) * dstStride;
                for (int x = 0; x < w; ++x) {
                    const guchar* p = row + static_cast<std::size_t>(x) * channels;
                    // Cairo pixels are 32-bit numbers in native byte order, so the value is put
                    // together by shifts and copied whole. Red 255, green 128, blue 0 becomes
                    // 0xFFFF8000.
                    const std::uint32_t pixel = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
                    std::memcpy(out + static_cast<std::size_t>(x) * 4, &pixel, 4);
                }
            }
            cairo_surface_mark_dirty(surface);
        }
    }
    // The pixbuf belongs to the loader, so the loader is released only after the pixels have been
    // copied out.
    g_object_unref(loader);
    return surface;
}

// The caller destroys the surface. For Pixels it borrows image.argb without copying, so the image
// must outlive it, and the rows must be packed at four bytes per pixel. Svg gives nullptr, which
// scaledPng reports as not drawable.
cairo_surface_t* sourceSurface(const ImageData& image) {
    switch (image.kind) {
        case ImageData::Kind::Png:
            return decodePngSurface(image.bytes);
        case ImageData::Kind::Jpeg:
            return jpegSurface(image.bytes);
        case ImageData::Kind::Pixels: {
            // Only read; cairo does not write to a source.
            auto* data = const_cast<unsigned char*>(image.argb.data());
            return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.pixelWidth, image.pixelHeight,
                                                       image.pixelWidth * 4);
        }
        case ImageData::Kind::Svg:
            break;
    }
    return nullptr;
}

// PNG bytes of the picture drawn at w × h pixels; nothing when it cannot be
// drawn here (the original is then used as it is).
std::optional<std::string> scaledPng(const ImageData& image, int w, int h) {
    cairo_surface_t* source = sourceSurface(image);
    if (!source) return std::nullopt;
    std::optional<std::string> png;
    if (cairo_surface_status(source) == CAIRO_STATUS_SUCCESS) {
        // JPEG has no transparency, so its copy is written without an alpha channel; other kinds
        // keep theirs.
        const bool opaque = image.kind == ImageData::Kind::Jpeg;
        cairo_surface_t* target = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(target);
        // Each axis has its own factor, so the source fills the target exactly although both sides
        // were rounded up separately.
        cairo_scale(cr, static_cast<double>(w) / image.pixelWidth, static_cast<double>(h) / image.pixelHeight);
        cairo_set_source_surface(cr, source, 0, 0);
        // GOOD averages the source pixels under each target pixel when
        // shrinking; PAD keeps the edges from fading to transparent.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        // One check covers the whole chain: a target that could not be created puts the context in
        // an error state, and so does a failed paint.
        const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        std::string bytes;
        if (drawn && cairo_surface_write_to_png_stream(target, appendPng, &bytes) == CAIRO_STATUS_SUCCESS)
            png = std::move(bytes);
        cairo_surface_destroy(target);
    }
    cairo_surface_destroy(source);
    return png;
}

// Separates the two sizes of a copy: pixelWidth and pixelHeight describe the reduced PNG, width
// and height keep the original's size, which layout relies on.
std::shared_ptr<const ImageData> copyImage(std::string png, int w, int h, int naturalWidth, int naturalHeight) {
    auto image = std::make_shared<ImageData>();
    image->kind = ImageData::Kind::Png;
    image->bytes = std::move(png);
    image->pixelWidth = w;
    image->pixelHeight = h;
    image->width = naturalWidth;
    image->height = naturalHeight;
    return image;
}

std::optional<std::string> readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in.good() && !in.eof()) return std::nullopt;
    return bytes.str();
}

// A copy file counts only when it is a PNG of exactly the expected size.
std::shared_ptr<const ImageData> keptCopy(const std::filesystem::path& file, int w, int h, int naturalWidth,
                                          int naturalHeight) {
    if (file.empty()) return nullptr;
    std::optional<std::string> bytes = readFileBytes(file);
    // The header is compared first because it is cheap; the full decode after it catches a file
    // whose header is fine but whose body is damaged. If the box or resolution constants change
    // the expected size, old files fail here and are replaced.
    if (!bytes || rasterHeaderSize(*bytes) != std::make_pair(w, h)) return nullptr;
    cairo_surface_t* surface = decodePngSurface(*bytes);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                    cairo_image_surface_get_width(surface) == w && cairo_image_surface_get_height(surface) == h;
    cairo_surface_destroy(surface);
    return ok ? copyImage(std::move(*bytes), w, h, naturalWidth, naturalHeight) : nullptr;
}

// Written under a temporary name and moved into place, so a reader never
// sees half a file; a failure only costs the next start the scaling again.
void keepCopyFile(const std::filesystem::path& file, const std::string& png) {
    if (file.empty()) return;
    // The error_code overloads do not throw, so a full or read-only disk cannot stop a report. An
    // already existing folder is no error.
    std::error_code error;
    // One level only: a folder whose company folder is gone stays gone.
    std::filesystem::create_directory(file.parent_path(), error);
    if (error) return;
    // Two exports may make the same copy at once: each writes its own file.
    std::filesystem::path temporary = file;
    temporary += ".tmp-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        // The inner scope closes the stream before the rename, so buffered bytes are written out
        // before the file gets its final name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) std::filesystem::remove(temporary, error);
}

// When four images are held and a new key arrives, the one with the smallest hash goes, not the
// oldest. Replacing a key already present evicts nothing.
void remember(const std::string& key, const std::shared_ptr<const ImageData>& image) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (s.images.size() >= kKeptInMemory && !s.images.contains(key)) s.images.erase(s.images.begin());
    s.images[key] = image;
}

// An empty path stands for "no folder set"; keptCopy and keepCopyFile both return at once on it.
std::filesystem::path fileFor(const std::filesystem::path& folder, const std::string& key) {
    return folder.empty() ? std::filesystem::path() : folder / (key + ".png");
}

}  // namespace

// Both sides share one scale, so proportions hold. For 2000 × 1000 pixels the scale is
// min(140/2000, 65/1000) = 0.065 pt per pixel; times 300/72 that gives 541.67 × 270.83, rounded up
// to 542 × 271. A 400 × 200 logo would come out at 542 × 271 too, so it keeps its own size.
std::pair<int, int> logoPrintPixelSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return {pixelWidth, pixelHeight};
    const double scale = std::min(kLogoBoxWidthPt / pixelWidth, kLogoBoxHeightPt / pixelHeight);
    const double perPt = kLogoPrintDpi / 72.0;
    // The tolerance keeps a size that is whole up to rounding from growing
    // by a pixel.
    const int w = static_cast<int>(std::ceil(pixelWidth * scale * perPt - 1e-6));
    const int h = static_cast<int>(std::ceil(pixelHeight * scale * perPt - 1e-6));
    if (pixelWidth <= w && pixelHeight <= h) return {pixelWidth, pixelHeight};
    // The lower bound matters for extremely long, thin pictures, whose short side could otherwise
    // round to 0 pixels.
    return {std::clamp(w, 1, pixelWidth), std::clamp(h, 1, pixelHeight)};
}

// The key hashes the whole data URL, so a changed logo gets a new entry and a new file. Two
// threads may prepare the same logo at once; both results are equivalent and the later one stays
// in the map.
std::shared_ptr<const ImageData> printLogoImage(const std::string& dataUrl) {
    const std::string key = sha256Hex(dataUrl);
    std::filesystem::path folder;
    {
        Store& s = store();
        std::lock_guard lock(s.mutex);
        if (auto found = s.images.find(key); found != s.images.end()) return found->second;
        folder = s.folder;
    }
    const std::optional<DataUri> uri = parseDataUri(dataUrl);
    if (!uri) throw FormatError("Bild lässt sich nicht lesen.");
    // Vector logos need no pixel copy, so they are kept in memory only and have no file.
    if (uri->mediaType == "image/svg+xml") {
        auto image = readSvgImage(uri->bytes);
        remember(key, image);
        return image;
    }
    const std::filesystem::path file = fileFor(folder, key);
    // Reading just the header gives the expected copy size, so a copy on disk spares decoding the
    // original. Logos that are small enough skip the disk altogether.
    if (const auto header = rasterHeaderSize(uri->bytes)) {
        const auto [w, h] = logoPrintPixelSize(header->first, header->second);
        if (w < header->first || h < header->second) {
            if (auto kept = keptCopy(file, w, h, header->first, header->second)) {
                remember(key, kept);
                return kept;
            }
        }
    }
    std::shared_ptr<const ImageData> image = readRasterImage(uri->bytes);
    const auto [w, h] = logoPrintPixelSize(image->pixelWidth, image->pixelHeight);
    if (w < image->pixelWidth || h < image->pixelHeight) {
        // If scaling fails, image still holds the original, which is then remembered and returned.
        if (std::optional<std::string> png = scaledPng(*image, w, h)) {
            keepCopyFile(file, *png);
            image = copyImage(std::move(*png), w, h, image->pixelWidth, image->pixelHeight);
        }
    }
    remember(key, image);
    return image;
}

// Images already in memory are still served from there and are not written to the new folder.
void setLogoPrintFolder(std::filesystem::path folder) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.folder = std::move(folder);
}

std::filesystem::path logoPrintFolder() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.folder;
}

// Only names the path. The file need not exist: logos that are SVG or already small enough are not
// written.
std::filesystem::path logoPrintFile(const std::string& dataUrl) {
    return fileFor(logoPrintFolder(), sha256Hex(dataUrl));
}

void forgetLogoPrintCopies() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.images.clear();
}

}  // namespace vantero
