/*
 * Reads generated PDFs and photos back so that tests can compare them. The PDF helpers all pass
 * through pdfTool, which writes the bytes to a temporary file, runs a shell command on it and
 * returns the output; the text helpers then squeeze the white space. The photo helpers use
 * libjpeg: one encodes a picture of four coloured quadrants, another decodes a JPEG to RGB, and
 * single pixels are then looked up by fraction and compared with a tolerance.
 */
#include "survey_pdf_fixture.hpp"

#include <jpeglib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace vantero::survey_test {

namespace {

// Collects output until the pipe ends. The exit status is not passed on, so callers can judge a
// command only by its text.
std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("popen");
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

// Turns each run of white space into one blank and drops it at both ends: " a \n\f b " becomes "a
// b". The form feeds pdftotext puts between pages count as white space, so text running over a
// page break can be matched as one string.
std::string squeezed(const std::string& raw) {
    std::string out;
    bool blank = false;
    for (char c : raw) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
        if (space) {
            if (!blank && !out.empty()) out += ' ';
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

std::string pdfTool(const std::string& pdf, const std::string& command, const std::string& keepName) {
    // mkstemp writes the final name over the X characters, so this must be a writable array.
    char name[] = "/tmp/vantero-survey-pdf-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp");
    close(fd);
    const std::string path = name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(path, std::ios::binary).write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    if (const char* keep = std::getenv("VANTERO_KEEP_TEST_PDF"); keep && !keepName.empty()) {
        std::filesystem::copy_file(path, std::filesystem::path(keep) / keepName,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::string full = command;
    // Only the first "{}" is replaced; without one the path is added at the end.
    const std::size_t slot = full.find("{}");
    if (slot == std::string::npos) {
        full += " " + path;
    } else {
        full.replace(slot, 2, path);
    }
    // Error output is merged in, so a tool's complaint appears in the returned text. In a pipeline
    // this covers the last command only.
    std::string out = commandOutput(full + " 2>&1");
    std::filesystem::remove(path);
    return out;
}

// The final "-" makes pdftotext print to standard output instead of writing a text file.
std::string pdfPlainText(const std::string& pdf) { return squeezed(pdfTool(pdf, "pdftotext {} -")); }

std::string pdfPageText(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    return squeezed(pdfTool(pdf, "pdftotext -f " + n + " -l " + n + " {} -"));
}

std::string pdfInfoValue(const std::string& pdf, const std::string& key) {
    const std::string info = pdfTool(pdf, "pdfinfo {}");
    const std::string prefix = key + ":";
    std::size_t at = 0;
    while (at < info.size()) {
        const std::size_t end = info.find('\n', at);
        const std::string line = info.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(prefix, 0) == 0) {
            const std::size_t value = line.find_first_not_of(' ', prefix.size());
            return value == std::string::npos ? "" : line.substr(value);
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return "<none>";
}

std::string quadrantJpeg(std::uint32_t width, std::uint32_t height, std::optional<int> exifOrientation) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The standard error manager ends the process on a fatal libjpeg error, so the calls below
    // have no failure paths.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg takes extra markers only after jpeg_start_compress and before the first scanline, so
    // this block cannot move.
    if (exifOrientation) {
        // "Exif\0\0", big-endian TIFF header, IFD0 with the orientation only.
        std::string exif("Exif\0\0MM\0\x2a\0\0\0\x08", 14);
        exif += std::string("\0\x01", 2);
        exif += std::string("\x01\x12\0\x03\0\0\0\x01", 8);
        // The orientation is a big-endian 16-bit number at the front of a four-byte field: 6 is
        // stored as 0, 6, 0, 0.
        exif += std::string{static_cast<char>(0), static_cast<char>(*exifOrientation), 0, 0};
        exif += std::string("\0\0\0\0", 4);
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                          static_cast<unsigned int>(exif.size()));
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Integer division gives the extra row or column of an odd size to the lower or right
        // half: of 5 columns, 0 and 1 are left, 2 to 4 right.
        const bool top = cinfo.next_scanline < height / 2;
        for (std::uint32_t x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            const std::uint8_t* c = top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
            for (int k = 0; k < 3; ++k) row[x * 3 + k] = c[k];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest leaves the buffer to its caller, and destroying the compressor does not free
    // it.
    std::free(buffer);
    return out;
}

// Both fractions must be at least 0 and below 1, as 1.0 would land one past the last column or
// row. For a width of 40, 0.25 gives column 10. The pointer refers into rgb and lasts only as long
// as that string is unchanged.
const std::uint8_t* DecodedRgb::at(double fx, double fy) const {
    const auto x = static_cast<std::size_t>(fx * width), y = static_cast<std::size_t>(fy * height);
    return reinterpret_cast<const std::uint8_t*>(rgb.data()) + (y * width + x) * 3;
}

// Returns the pixels as stored; an EXIF orientation is not applied.
DecodedRgb decodeRgbJpeg(const std::string& jpeg) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Must stand between reading the header, which sets the default, and starting decompression,
    // which fixes the output format and size.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    DecodedRgb out;
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPLE*>(out.rgb.data()) +
                            static_cast<std::size_t>(cinfo.output_scanline) * out.width * 3};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// JPEG is lossy, so exact equality would fail. A channel of 190 still matches 230, 189 does not.
// The four quadrant colours differ from one another by at least 210 in some channel, so no pixel
// can match two.
bool near(const std::uint8_t* pixel, const std::uint8_t* colour) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(int(pixel[k]) - int(colour[k])) > 40) return false;
    return true;
}

}  // namespace vantero::survey_test
