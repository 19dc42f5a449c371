/*
 * Builds PNG and JPEG files in memory, so that tests need no image files on disk. Whole images go
 * through libpng and libjpeg. PNG pieces that the simple libpng interface would not write are put
 * together by hand: each number is laid out big-endian, each chunk gets its length and CRC, and
 * the chunk is then spliced into a finished file or set behind a bare signature.
 */
#include "image_fixture.hpp"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace vantero::testing {
namespace {

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the CRC covers type and data but not the length. That is
// why type and data are joined first and the length is put in front afterwards.
std::string chunk(const std::string& type, const std::string& data) {
    std::string body = type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string makePng(std::uint32_t width, std::uint32_t height) {
    png_image image;
    // libpng requires the control structure to be zeroed before use, with the version set; the
    // remaining fields describe the pixels.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) pixels[y * width + x] = static_cast<png_byte>((x + y) & 0xFF);
    }
    png_alloc_size_t size = 0;
    // With a null buffer this call only works out the size. The second call needs the same pixels
    // and flags, or the size would no longer fit.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        throw std::runtime_error("png size");
    }
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
        throw std::runtime_error("png write");
    }
    // The write call stores the number of bytes it really wrote in size, so the text is cut to
    // that.
    out.resize(size);
    return out;
}

std::string makeJpeg(std::uint32_t width, std::uint32_t height, std::optional<int> exifOrientation, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from null and zero makes libjpeg allocate and grow the buffer itself; it then
    // belongs to this function and is freed at the end.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before. Quality and
    // progression change the defaults and therefore follow them, all before compression starts.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Extra markers are allowed only between the start of compression and the first scanline. The
    // literals hold zero bytes, so each one needs its explicit length.
    if (exifOrientation) {
        // "Exif\0\0", big-endian TIFF header, IFD0 with one SHORT entry.
        std::string exif("Exif\0\0MM\0\x2a\0\0\0\x08", 14);
        exif += std::string("\0\x01", 2);                                   // one entry
        exif += std::string("\x01\x12\0\x03\0\0\0\x01", 8);                 // tag 274, SHORT, 1
        // A SHORT sits in the first two bytes of the four-byte value field. Orientation 6 becomes
        // 0, 6, 0, 0; only the low byte of the argument is kept.
        exif += std::string{static_cast<char>(0), static_cast<char>(*exifOrientation), 0, 0};
        exif += std::string("\0\0\0\0", 4);                                 // no next IFD
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                          static_cast<unsigned int>(exif.size()));
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    // libjpeg advances next_scanline with each row written, so it serves as both loop counter and
    // row number.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (std::size_t x = 0; x < width; ++x) {
            row[x * 3] = static_cast<JSAMPLE>(x & 0xFF);
            row[x * 3 + 1] = static_cast<JSAMPLE>(cinfo.next_scanline & 0xFF);
            row[x * 3 + 2] = 128;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing flushes the last bytes and sets the final buffer and size, so the copy must come
    // after it. Destroying the compressor does not free the buffer.
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

std::string insertPngChunk(const std::string& png, const std::string& type, const std::string& data) {
    // The signature takes 8 bytes, the length, type and CRC of IHDR 12, and its data 13, so the
    // next chunk starts at byte 33. A shorter input makes substr throw.
    const std::size_t afterIhdr = 8 + 12 + 13;
    return png.substr(0, afterIhdr) + chunk(type, data) + png.substr(afterIhdr);
}

std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // The five bytes after the size are bit depth 8, colour type grey, and zero for compression,
    // filter and interlace.
    std::string ihdr = be32(width) + be32(height) + std::string("\x08\x00\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IEND", "");
}

}  // namespace vantero::testing
