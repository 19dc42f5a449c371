#pragma once
// The survey documents read back with poppler-utils, and photos with a
// coloured quadrant each so their orientation can be seen in the pixels.
#include <cstdint>
#include <optional>
#include <string>

namespace vantero::survey_test {

// Stdout of the command with "{}" standing for a temporary file holding
// the PDF. With VANTERO_KEEP_TEST_PDF set, the file is also copied there
// under keepName (to look at the pages).
std::string pdfTool(const std::string& pdf, const std::string& command, const std::string& keepName = "");
// pdftotext of the whole document, runs of white space made single blanks.
std::string pdfPlainText(const std::string& pdf);
// pdftotext of one page (1-based), white space made single blanks.
std::string pdfPageText(const std::string& pdf, int page);
// The value of one line of pdfinfo ("Title", "Pages", …).
std::string pdfInfoValue(const std::string& pdf, const std::string& key);

inline constexpr std::uint8_t kRed[3] = {230, 20, 20};
inline constexpr std::uint8_t kGreen[3] = {20, 200, 20};
inline constexpr std::uint8_t kBlue[3] = {20, 20, 230};
inline constexpr std::uint8_t kWhite[3] = {255, 255, 255};

// A JPEG stored width × height with the top-left quadrant red, top-right
// green, bottom-left blue and bottom-right white, with the EXIF
// orientation when given.
std::string quadrantJpeg(std::uint32_t width, std::uint32_t height, std::optional<int> exifOrientation = std::nullopt);

struct DecodedRgb {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string rgb;
    // The colour at a fraction of the width and height.
    const std::uint8_t* at(double fx, double fy) const;
};
DecodedRgb decodeRgbJpeg(const std::string& jpeg);
// True when the pixel is within 40 of the colour in every channel.
bool near(const std::uint8_t* pixel, const std::uint8_t* colour);

}  // namespace vantero::survey_test
