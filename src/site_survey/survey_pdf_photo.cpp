/*
 * Turns the bytes of a photo into an upright RGB picture of limited width and encodes that as a
 * new JPEG. prepareSurveyPdfPhoto takes size and orientation from the header, sets up an
 * OrientedSampler for the target size and passes it to the decoder for the format. The decoders
 * push stored rows from top to bottom into takeRow; shownPixels then hands the finished picture to
 * encodeJpeg. JPEG passes through row by row, while PNG and WebP are unpacked whole first. A codec
 * error ends as an empty result.
 */
#include "site_survey/survey_pdf_photo.hpp"

#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "document/image_check.hpp"
#include "site_survey/survey_image_header.hpp"

namespace vantero {

namespace {

// Nearest-neighbour sampling of the picture as seen, fed with the stored
// rows in order, so only the pixels that are kept are ever held. Each
// shown pixel (x, y) takes the stored pixel the EXIF orientation maps it to.
class OrientedSampler {
public:
    // Works out in advance which stored rows and columns are needed, so takeRow only has to copy.
    // The sizes must be at least 1, and the output size is given as seen, after turning.
    OrientedSampler(std::uint32_t storedWidth, std::uint32_t storedHeight, int orientation, std::uint32_t outWidth,
                    std::uint32_t outHeight)
        : storedWidth_(storedWidth), storedHeight_(storedHeight), orientation_(orientation), outWidth_(outWidth),
          outHeight_(outHeight) {
        const bool turned = orientation_ >= 5;
        const std::uint32_t shownWidth = turned ? storedHeight : storedWidth;
        const std::uint32_t shownHeight = turned ? storedWidth : storedHeight;
        // Source position per shown pixel: with 4000 pixels reduced to 1400, i = 0 gives 0.5 *
        // 4000 / 1400 = 1.43, so 1, and i = 1399 gives 3998. The min keeps rounding from reaching
        // past the last pixel.
        std::vector<std::uint32_t> shownX(outWidth), shownY(outHeight);
        // Pixel centres, so a picture that is not scaled maps onto itself.
        for (std::uint32_t i = 0; i < outWidth; ++i)
            shownX[i] = std::min<std::uint32_t>(shownWidth - 1, static_cast<std::uint32_t>((i + 0.5) * shownWidth / outWidth));
        for (std::uint32_t j = 0; j < outHeight; ++j)
            shownY[j] = std::min<std::uint32_t>(shownHeight - 1,
                                                static_cast<std::uint32_t>((j + 0.5) * shownHeight / outHeight));
        // Orientations 1 to 4 take stored rows by shown y, 5 to 8 by shown x.
        const std::vector<std::uint32_t>& rowSource = turned ? shownX : shownY;
        const std::vector<std::uint32_t>& colSource = turned ? shownY : shownX;
        // Orientation 6, for example, shows the top stored row at the right edge, so shown x = 0
        // needs the last stored row: rows are flipped, columns are not.
        const bool flipRows = orientation_ == 3 || orientation_ == 4 || orientation_ == 6 || orientation_ == 7;
        const bool flipCols = orientation_ == 2 || orientation_ == 3 || orientation_ == 7 || orientation_ == 8;
        for (std::uint32_t k = 0; k < rowSource.size(); ++k) {
            const std::uint32_t row = flipRows ? storedHeight - 1 - rowSource[k] : rowSource[k];
            rows_.push_back({row, k});
        }
        // A flip lists the rows from last to first. takeRow walks them with one forward cursor, so
        // they must be ascending; the key in each pair remembers where the row belongs.
        std::sort(rows_.begin(), rows_.end());
        for (std::uint32_t c : colSource) columns_.push_back(flipCols ? storedWidth - 1 - c : c);
        kept_.assign(static_cast<std::size_t>(rowSource.size()) * columns_.size() * 3, 0);
    }

    std::uint32_t storedWidth() const { return storedWidth_; }
    std::uint32_t storedHeight() const { return storedHeight_; }

    // One stored row of RGB pixels; rows come in order from the top.
    void takeRow(std::uint32_t row, const std::uint8_t* rgb) {
        while (next_ < rows_.size() && rows_[next_].first < row) ++next_;
        // One stored row may fill several keys, so the loop runs over all equal entries. next_
        // stays on them and moves on with the next higher row.
        for (std::size_t n = next_; n < rows_.size() && rows_[n].first == row; ++n) {
            std::uint8_t* out = kept_.data() + static_cast<std::size_t>(rows_[n].second) * columns_.size() * 3;
            for (std::size_t m = 0; m < columns_.size(); ++m) std::memcpy(out + m * 3, rgb + columns_[m] * 3, 3);
        }
    }

    // The shown picture, RGB rows of outWidth pixels.
    std::vector<std::uint8_t> shownPixels() const {
        // A row that never came in stays black, because kept_ starts as zeros. The decoders
        // therefore report failure separately.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(outWidth_) * outHeight_ * 3);
        const bool turned = orientation_ >= 5;
        const std::size_t columns = columns_.size();
        for (std::uint32_t j = 0; j < outHeight_; ++j) {
            std::uint8_t* dst = out.data() + static_cast<std::size_t>(j) * outWidth_ * 3;
            for (std::uint32_t i = 0; i < outWidth_; ++i) {
                // When turned, kept_ holds the picture transposed: its rows are shown columns.
                // Swapping i and j here puts each pixel back in reading order.
                const std::size_t key = turned ? i : j;
                const std::size_t m = turned ? j : i;
                std::memcpy(dst + static_cast<std::size_t>(i) * 3, kept_.data() + (key * columns + m) * 3, 3);
            }
        }
        return out;
    }

private:
    std::uint32_t storedWidth_, storedHeight_;
    int orientation_;
    std::uint32_t outWidth_, outHeight_;
    // (stored row, key) sorted by row; the key is the output row (or
    // column, when turned) the stored row fills.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows_;
    // Stored column for each position within a kept row, with any flip already applied.
    std::vector<std::uint32_t> columns_;
    std::vector<std::uint8_t> kept_;
    // Cursor into rows_. It only moves forward, so a sampler serves a single pass over one
    // picture.
    std::size_t next_ = 0;
};

// ---- libjpeg glue ----------------------------------------------------------
// error_exit must not return: it jumps back to the setjmp of the calling
// function, which holds only C data and pointers to objects made before.

struct JpegError {
    // Must stay the first member: libjpeg knows only the address of pub, and the callbacks cast it
    // back to JpegError.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool corrupt;
};

extern "C" void surveyJpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// Decoding goes on after a warning; jpegDecodeRows looks at the flag at the end and then rejects
// the picture. Levels of 0 and above are mere trace messages.
extern "C" void surveyJpegEmitMessage(j_common_ptr cinfo, int level) {
    // A warning about corrupt data: the decoder would invent pixels.
    if (level < 0) reinterpret_cast<JpegError*>(cinfo->err)->corrupt = true;
}

// Replaces the libjpeg default, which prints to stderr.
extern "C" void surveyJpegOutputMessage(j_common_ptr) {}

// Thousands of tiny progressive scans would cost minutes; photos have a dozen.
constexpr int kMaxJpegScans = 200;
// The coefficient memory of a large progressive file is bounded.
constexpr long kMaxJpegMemory = 512L << 20;

// Called by libjpeg while it works. Scan 201 triggers error_exit, which jumps out of the decoder.
// is_decompressor is checked first because the cast is valid only for a decompress object.
extern "C" void surveyJpegProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
        cinfo->err->error_exit(cinfo);
}

// Has to run before jpeg_create_*, which can already report errors. It does not fill jump, so the
// caller must call setjmp before its first libjpeg call on the object.
void setErrorManager(JpegError& err, jpeg_common_struct& common) {
    common.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = surveyJpegErrorExit;
    err.pub.emit_message = surveyJpegEmitMessage;
    err.pub.output_message = surveyJpegOutputMessage;
    err.corrupt = false;
}

// Lives in the caller's frame and is reached by pointer, so its contents are still defined after a
// longjmp back into jpegDecodeRows. The row buffer is passed in for a related reason: no
// destructor may be skipped by the jump.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpeg_progress_mgr progress;
};

// 1 when every row reached the sampler, 0 on any codec error.
int jpegDecodeRows(JpegDecode* d, const unsigned char* data, std::size_t size, OrientedSampler* sampler,
                   std::vector<std::uint8_t>* row) {
    setErrorManager(d->err, *reinterpret_cast<jpeg_common_struct*>(&d->cinfo));
    if (setjmp(d->err.jump)) {
        jpeg_destroy_decompress(&d->cinfo);
        return 0;
    }
    jpeg_create_decompress(&d->cinfo);
    // This and the progress pointer can be set only now: jpeg_create_decompress creates mem and
    // clears the rest of the struct except err.
    d->cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    d->progress.progress_monitor = surveyJpegProgress;
    d->cinfo.progress = &d->progress;
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d->cinfo, TRUE);
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so both are read as CMYK and
    // converted below. The choice must follow jpeg_read_header, which sets its own default output
    // space.
    const bool cmyk = d->cinfo.jpeg_color_space == JCS_CMYK || d->cinfo.jpeg_color_space == JCS_YCCK;
    d->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The sampler's row and column indexes come from a separate reading of the header. With a
    // different width here they could point past the end of row.
    if (d->cinfo.image_width != sampler->storedWidth() || d->cinfo.image_height != sampler->storedHeight()) {
        jpeg_destroy_decompress(&d->cinfo);
        return 0;
    }
    jpeg_start_decompress(&d->cinfo);
    const std::uint32_t width = d->cinfo.output_width;
    row->resize(static_cast<std::size_t>(width) * (cmyk ? 4 : 3));
    // Adobe writes CMYK inverted; others as ink amounts.
    const bool inverted = d->cinfo.saw_Adobe_marker;
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        const std::uint32_t y = d->cinfo.output_scanline;
        JSAMPROW rows[1] = {row->data()};
        if (jpeg_read_scanlines(&d->cinfo, rows, 1) != 1) break;
        if (cmyk) {
            std::uint8_t* p = row->data();
            for (std::uint32_t x = 0; x < width; ++x) {
                // All four values are read before anything is written, because RGB is packed into
                // the same buffer. Pixel x writes up to byte 3x + 2 and reads from 4x, so unread
                // pixels are never overwritten.
                int c = p[x * 4], m = p[x * 4 + 1], yy = p[x * 4 + 2], k = p[x * 4 + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                // Here 255 means no ink. Ink amounts (0, 255, 255, 0) become (255, 0, 0, 255)
                // after the inversion above, giving the RGB colour (255, 0, 0).
                p[x * 3] = static_cast<std::uint8_t>(c * k / 255);
                p[x * 3 + 1] = static_cast<std::uint8_t>(m * k / 255);
                p[x * 3 + 2] = static_cast<std::uint8_t>(yy * k / 255);
            }
        }
        sampler->takeRow(y, row->data());
    }
    const bool complete = d->cinfo.output_scanline == d->cinfo.output_height;
    // jpeg_finish_decompress raises an error when rows are still unread, hence the condition.
    if (complete) jpeg_finish_decompress(&d->cinfo);
    jpeg_destroy_decompress(&d->cinfo);
    // A truncated file can still deliver all its rows, since jpeg_mem_src supplies an artificial
    // end marker with a warning. The corrupt flag catches that case.
    return complete && !d->err.corrupt ? 1 : 0;
}

// The buffer sits here rather than in a local so that encodeJpeg can free it after success and
// after an error jump alike.
struct JpegEncode {
    jpeg_compress_struct cinfo;
    JpegError err;
    unsigned char* buffer;
    unsigned long size;
};

int jpegEncodeRows(JpegEncode* e, const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height) {
    setErrorManager(e->err, *reinterpret_cast<jpeg_common_struct*>(&e->cinfo));
    // A null buffer makes jpeg_mem_dest allocate its own. Setting it before setjmp also gives the
    // caller's free a defined pointer if creation fails.
    e->buffer = nullptr;
    e->size = 0;
    if (setjmp(e->err.jump)) {
        jpeg_destroy_compress(&e->cinfo);
        return 0;
    }
    jpeg_create_compress(&e->cinfo);
    jpeg_mem_dest(&e->cinfo, &e->buffer, &e->size);
    e->cinfo.image_width = width;
    e->cinfo.image_height = height;
    e->cinfo.input_components = 3;
    e->cinfo.in_color_space = JCS_RGB;
    // Reads in_color_space, so it comes after the input fields, and it resets the quality, so
    // jpeg_set_quality comes after it.
    jpeg_set_defaults(&e->cinfo);
    jpeg_set_quality(&e->cinfo, kSurveyPdfJpegQuality, TRUE);
    jpeg_start_compress(&e->cinfo, TRUE);
    while (e->cinfo.next_scanline < height) {
        // The libjpeg interface takes non-const rows, but the compressor only reads them.
        JSAMPROW rows[1] = {const_cast<JSAMPLE*>(rgb + static_cast<std::size_t>(e->cinfo.next_scanline) * width * 3)};
        jpeg_write_scanlines(&e->cinfo, rows, 1);
    }
    jpeg_finish_compress(&e->cinfo);
    jpeg_destroy_compress(&e->cinfo);
    return 1;
}

std::optional<std::string> encodeJpeg(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height) {
    JpegEncode e;
    const int ok = jpegEncodeRows(&e, rgb.data(), width, height);
    // jpeg_mem_dest's buffer outlives the codec; it is ours to free.
    std::optional<std::string> out;
    // size is final only after jpeg_finish_compress, so it is used on success alone.
    if (ok == 1 && e.buffer) out = std::string(reinterpret_cast<const char*>(e.buffer), e.size);
    std::free(e.buffer);
    return out;
}

// Bytes 4 to 7 hold the RIFF chunk size and are skipped. The length test comes first because
// substr throws when it starts past the end.
bool isWebp(std::string_view b) { return b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP"; }

bool decodePngRows(std::string_view bytes, OrientedSampler& sampler) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return false;
    if (image.width != sampler.storedWidth() || image.height != sampler.storedHeight()) {
        png_image_free(&image);
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes the byte count from the format.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // Transparent parts stand on white paper.
    png_color white{255, 255, 255};
    // A row stride of 0 means tightly packed rows, which matches PNG_IMAGE_ROW_STRIDE below.
    if (png_image_finish_read(&image, &white, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    const std::size_t stride = PNG_IMAGE_ROW_STRIDE(image);
    for (std::uint32_t y = 0; y < image.height; ++y) sampler.takeRow(y, pixels.data() + y * stride);
    return true;
}

bool decodeWebpRows(std::string_view bytes, OrientedSampler& sampler) {
    const std::uint32_t width = sampler.storedWidth(), height = sampler.storedHeight();
    // Four bytes a pixel, so a picture at the limit of 40,000,000 pixels takes 160,000,000 bytes.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    if (!WebPDecodeRGBAInto(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), rgba.data(), rgba.size(),
                            static_cast<int>(width * 4))) {
        return false;
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x) {
            // Transparent parts stand on white paper.
            const int a = src[x * 4 + 3];
            // Adding 127 rounds to the nearest value. A sample of 100 with a = 128 gives (12800 +
            // 32385 + 127) / 255 = 177; with a = 0 the result is 255.
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = static_cast<std::uint8_t>((src[x * 4 + c] * a + 255 * (255 - a) + 127) / 255);
        }
        sampler.takeRow(y, row.data());
    }
    return true;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> surveyPdfPhotoSize(std::uint32_t width, std::uint32_t height) {
    if (width <= kSurveyPdfPhotoMaxWidth) return {width, height};
    // 4032 × 3024 becomes 1400 × 1050. A strip of 5000 × 1 would round to height 0, so 1 is the
    // minimum.
    const double scaled = std::round(static_cast<double>(height) * kSurveyPdfPhotoMaxWidth / width);
    return {kSurveyPdfPhotoMaxWidth, std::max<std::uint32_t>(1, static_cast<std::uint32_t>(scaled))};
}

std::optional<PreparedSurveyPhoto> prepareSurveyPdfPhoto(std::string_view bytes) {
    const std::optional<SurveyImageSize> shown = readSurveyImageSize(bytes);
    if (!shown) return std::nullopt;
    // The size read from the header is as seen; orientations 5 to 8 swap the sides, so they are
    // swapped back to get the size the decoders meet.
    const bool turned = shown->exifOrientation >= 5;
    const std::uint32_t storedWidth = turned ? shown->height : shown->width;
    const std::uint32_t storedHeight = turned ? shown->width : shown->height;
    const auto [outWidth, outHeight] = surveyPdfPhotoSize(shown->width, shown->height);
    OrientedSampler sampler(storedWidth, storedHeight, shown->exifOrientation, outWidth, outHeight);
    bool decoded = false;
    const ImageFormat format = sniffImageFormat(bytes);
    if (format == ImageFormat::Jpeg) {
        JpegDecode d;
        std::vector<std::uint8_t> row;
        decoded = jpegDecodeRows(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &sampler,
                                 &row) == 1;
    } else if (format == ImageFormat::Png || isWebp(bytes)) {
        // The product is taken in 64 bits so it cannot wrap. 8000 × 5000 is exactly at the limit
        // and still passes.
        if (static_cast<std::uint64_t>(storedWidth) * storedHeight > kMaxSurveyPdfDecodePixels) return std::nullopt;
        decoded = format == ImageFormat::Png ? decodePngRows(bytes, sampler) : decodeWebpRows(bytes, sampler);
    }
    // Also reached by a format that none of the branches handles.
    if (!decoded) return std::nullopt;
    // The new JPEG holds pixels and no EXIF orientation, so a viewer cannot turn it a second time.
    std::optional<std::string> jpeg = encodeJpeg(sampler.shownPixels(), outWidth, outHeight);
    if (!jpeg) return std::nullopt;
    return PreparedSurveyPhoto{std::move(*jpeg), outWidth, outHeight};
}

}  // namespace vantero
