/*
 * Checks PNG and JPEG images held in memory: it tells the format from the first bytes, reads size,
 * frames and orientation without decoding pixels, and decodes fully to learn whether the image
 * data is intact. PNG headers and chunks are parsed here, while libpng, libjpeg and libexif do the
 * rest. Decoded pixels are discarded and only the size is returned. Each JPEG call keeps its
 * session in the public function, installs the error hooks and then enters a helper that catches
 * libjpeg's jumps.
 */
#include "document/image_check.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <png.h>

namespace vantero {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Unsigned, so that comparisons with values such as 0xFF hold where char is signed.
const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// PNG stores its integers with the highest byte first. The caller makes sure that four bytes are
// there.
std::uint32_t readBe32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool chunkTypeIs(const unsigned char* p, const char* type) { return std::memcmp(p, type, 4) == 0; }

// ---- libjpeg glue ----------------------------------------------------------
// libjpeg reports fatal errors through error_exit, which must not return: we
// jump back to the setjmp in the calling function. Those functions hold only
// C data (the codec structs and plain pointers), so no destructor is skipped.

struct JpegErrorManager {
    // Must stay the first member: libjpeg hands the hooks a pointer to it, which they cast back to
    // the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool corrupt;
};

extern "C" void jpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

extern "C" void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // Level -1 is a warning about corrupt or missing data: the decoder would
    // go on with invented pixels, which we count as a damaged file.
    if (level < 0) reinterpret_cast<JpegErrorManager*>(cinfo->err)->corrupt = true;
}

// The standard hook prints to stderr; this one keeps the library silent.
extern "C" void jpegOutputMessage(j_common_ptr) {}

// A progressive file may hold thousands of tiny scans that cost minutes;
// real photographs need a dozen.
constexpr int kMaxJpegScans = 200;

extern "C" void jpegProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kMaxJpegScans) {
            // Ends the decoding through the same jump as a fatal error, so scan 201 makes the file
            // count as refused.
            cinfo->err->error_exit(cinfo);
        }
    }
}

// Holds pointers into itself (cinfo.err, cinfo.progress), so it must not be copied or moved once
// prepared. It lives outside the functions that call setjmp, so its contents stay defined after a
// jump.
struct JpegSession {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    jpeg_progress_mgr progress;
};

void prepareJpegSession(JpegSession* s) {
    // With everything zero, jpeg_destroy_decompress can run even if creating the decoder failed
    // early. The error hooks must be in place before that creation, which may already report
    // errors.
    std::memset(s, 0, sizeof(JpegSession));
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = jpegErrorExit;
    s->err.pub.emit_message = jpegEmitMessage;
    s->err.pub.output_message = jpegOutputMessage;
    s->err.corrupt = false;
}

// Call after jpeg_create_decompress, which sets up cinfo.mem and clears the other fields except a
// few such as err. The image bytes are not copied and must outlive the session.
void configureJpegSession(JpegSession* s, const unsigned char* data, std::size_t size) {
    s->cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
    s->progress.progress_monitor = jpegProgress;
    s->cinfo.progress = &s->progress;
    jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
}

// Returns 1 on success, 0 when libjpeg refused the header.
int jpegHeaderInto(JpegSession* s, const unsigned char* data, std::size_t size, ImageHeader* out) {
    if (setjmp(s->err.jump)) {
        jpeg_destroy_decompress(&s->cinfo);
        return 0;
    }
    jpeg_create_decompress(&s->cinfo);
    configureJpegSession(s, data, size);
    // Must precede jpeg_read_header, since libjpeg skips APP1 contents unless told to keep them. A
    // marker's length field has 16 bits, so 0xFFFF cuts none short.
    jpeg_save_markers(&s->cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&s->cinfo, TRUE);
    out->width = s->cinfo.image_width;
    out->height = s->cinfo.image_height;
    out->frames = 1;
    for (jpeg_saved_marker_ptr m = s->cinfo.marker_list; m != nullptr; m = m->next) {
        // APP1 also carries other data such as XMP, hence the test of the prefix. The first Exif
        // block decides, and it must be read before the destroy call frees the markers.
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            out->exifOrientation = exifOrientationOf(m->data, m->data_length);
            break;
        }
    }
    jpeg_destroy_decompress(&s->cinfo);
    return 1;
}

int jpegDecodeInto(JpegSession* s, const unsigned char* data, std::size_t size, DecodedSize* out) {
    if (setjmp(s->err.jump)) {
        jpeg_destroy_decompress(&s->cinfo);
        return 0;
    }
    jpeg_create_decompress(&s->cinfo);
    configureJpegSession(s, data, size);
    jpeg_read_header(&s->cinfo, TRUE);
    jpeg_start_decompress(&s->cinfo);
    // Valid only after jpeg_start_decompress: 4000 pixels of 3 components need 12000 samples per
    // row.
    const JDIMENSION stride = s->cinfo.output_width * static_cast<JDIMENSION>(s->cinfo.output_components);
    // Pool memory is released by jpeg_destroy_decompress, also after a jump.
    JSAMPARRAY row = s->cinfo.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&s->cinfo), JPOOL_IMAGE, stride, 1);
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        // No row delivered means no progress, and without the break the loop would not end.
        if (jpeg_read_scanlines(&s->cinfo, row, 1) != 1) break;
    }
    const bool complete = s->cinfo.output_scanline == s->cinfo.output_height;
    // libjpeg treats finishing before the last row as an error. Finishing may itself fail and jump
    // back to the setjmp above.
    if (complete) jpeg_finish_decompress(&s->cinfo);
    out->width = s->cinfo.output_width;
    out->height = s->cinfo.output_height;
    jpeg_destroy_decompress(&s->cinfo);
    return complete && !s->err.corrupt ? 1 : 0;
}

}  // namespace

ImageFormat sniffImageFormat(std::string_view bytes) {
    const unsigned char* p = bytesOf(bytes);
    if (bytes.size() >= 8 && std::memcmp(p, kPngSignature, 8) == 0) return ImageFormat::Png;
    if (bytes.size() >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

std::optional<ImageHeader> readPngHeader(std::string_view bytes) {
    // Signature, then IHDR as the first chunk: length 13, width, height.
    const unsigned char* p = bytesOf(bytes);
    const std::uint64_t size = bytes.size();
    // 29 bytes: signature 8, chunk length and type 8, IHDR data 13. The length test comes first
    // and covers the fixed offsets up to 20 read below.
    if (size < 8 + 8 + 13 || std::memcmp(p, kPngSignature, 8) != 0 || readBe32(p + 8) != 13 ||
        !chunkTypeIs(p + 12, "IHDR")) {
        return std::nullopt;
    }
    ImageHeader header;
    header.width = readBe32(p + 16);
    header.height = readBe32(p + 20);
    // An animation control chunk before the image data announces the frames.
    std::uint64_t pos = 8;
    // A chunk is length, type, data and checksum, so 12 bytes plus its data. The 64-bit positions
    // keep a length near 2^32 from wrapping.
    while (pos + 12 <= size) {
        const std::uint64_t length = readBe32(p + pos);
        const unsigned char* type = p + pos + 4;
        if (chunkTypeIs(type, "IDAT") || chunkTypeIs(type, "IEND")) break;
        // A chunk running past the end stops only the search for frames; the size already read is
        // still returned.
        if (pos + 12 + length > size) break;
        if (chunkTypeIs(type, "acTL")) {
            // The frame count is the first field of the chunk; one too short to be valid gives 0.
            header.frames = length >= 8 ? readBe32(p + pos + 8) : 0;
            break;
        }
        pos += 12 + length;
    }
    return header;
}

std::optional<ImageHeader> readJpegHeader(std::string_view bytes) {
    JpegSession session;
    prepareJpegSession(&session);
    ImageHeader header;
    if (jpegHeaderInto(&session, bytesOf(bytes), bytes.size(), &header) == 0) return std::nullopt;
    return header;
}

// Expects the signature to have been checked and starts behind it. The first finding in file order
// decides, and fewer than 12 bytes left over end the walk as Complete.
PngChunkWalk walkPngChunks(std::string_view bytes) {
    const unsigned char* p = bytesOf(bytes);
    const std::uint64_t size = bytes.size();
    std::uint64_t pos = 8;
    while (size >= pos + 12) {
        const std::uint64_t length = readBe32(p + pos);
        const std::uint64_t next = pos + length + 12;
        if (next > size) return PngChunkWalk::Truncated;
        const unsigned char* type = p + pos + 4;
        for (int i = 0; i < 4; ++i) {
            if (type[i] > 127) return PngChunkWalk::NonAsciiType;
        }
        if (chunkTypeIs(type, "eXIf")) return PngChunkWalk::HasExif;
        pos = next;
    }
    return PngChunkWalk::Complete;
}

std::optional<DecodedSize> decodePng(std::string_view bytes) {
    // The simplified libpng API keeps its longjmp inside libpng and reports
    // failure by its return value.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_GRAY;
    // The size depends on the format set just before: gray takes one byte per pixel, so 4000 ×
    // 3000 needs 12,000,000 bytes.
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    const int ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    const DecodedSize size{image.width, image.height};
    png_image_free(&image);
    // PNG_IMAGE_FAILED covers errors only, so a mere libpng warning does not refuse the image,
    // unlike a corruption warning in decodeJpeg.
    if (ok == 0 || PNG_IMAGE_FAILED(image)) return std::nullopt;
    return size;
}

std::optional<DecodedSize> decodeJpeg(std::string_view bytes) {
    JpegSession session;
    prepareJpegSession(&session);
    DecodedSize size;
    if (jpegDecodeInto(&session, bytesOf(bytes), bytes.size(), &size) == 0) return std::nullopt;
    return size;
}

// Empty means there is no orientation tag, -1 that it could not be read; otherwise the stored
// number is returned without a range check.
std::optional<int> exifOrientationOf(const unsigned char* data, std::size_t size) {
    ExifData* exif = exif_data_new();
    if (exif == nullptr) return -1;
    // Read what is there; no repairs, no invented mandatory tags.
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(exif, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(exif, data, static_cast<unsigned int>(size));
    std::optional<int> orientation;
    // IFD 0 describes the main image. The entry belongs to exif, so its value must be taken before
    // the unref below.
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry != nullptr) {
        if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data != nullptr &&
            entry->size >= 2) {
            // The file chooses its own byte order, so the two bytes checked above are read in that
            // order.
            orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
        } else {
            orientation = -1;
        }
    }
    exif_data_unref(exif);
    return orientation;
}

}  // namespace vantero
