#pragma once
// The company logo as the reports draw it: a raster logo of more pixels than
// the printed box needs at 300 dpi is scaled once, and that copy is what
// every later report embeds. The original text stays as it is stored.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "reports/page_model.hpp"

namespace vantero {

// The box every report prints the logo in, in pt, and the resolution of
// the kept copy.
inline constexpr double kLogoBoxWidthPt = 140;
inline constexpr double kLogoBoxHeightPt = 65;
inline constexpr double kLogoPrintDpi = 300;
// The folder of print copies inside a company's data folder.
inline constexpr const char* kLogoPrintFolderName = "logo-print";

// Pixel width and height of the print copy of a picture of this pixel size:
// the fitted box at 300 dpi, rounded up; the size itself when it is not
// larger than that.
std::pair<int, int> logoPrintPixelSize(int pixelWidth, int pixelHeight);

// The logo image for a data URL. The natural size stays the original's, so
// the logo lands in the same place at the same size as the original would.
// Copies are kept in memory and, once a folder is set, as
// "<SHA-256 of the data URL>.png" there. Throws a FormatError for data that
// is no readable picture.
std::shared_ptr<const ImageData> printLogoImage(const std::string& dataUrl);

// Where print copies outlive the program (not set: memory only). Files that
// cannot be written or read there are simply made again.
void setLogoPrintFolder(std::filesystem::path folder);
std::filesystem::path logoPrintFolder();
// The file a print copy of this data URL is kept in; empty without folder.
std::filesystem::path logoPrintFile(const std::string& dataUrl);

// Drops the copies held in memory (the files stay), as a restart would.
void forgetLogoPrintCopies();

}  // namespace vantero
