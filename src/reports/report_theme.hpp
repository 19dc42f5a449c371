#pragma once
// The document colours and the theme made from the two embedded fonts.
#include <memory>
#include <string>

#include "reports/page_model.hpp"

namespace vantero {

class PdfFonts;

inline constexpr Color kDarkBlueGrey{0x10, 0x2E, 0x38};
inline constexpr Color kTeal{0x16, 0x65, 0x5D};
inline constexpr Color kLightPanel{0xED, 0xF4, 0xEE};
inline constexpr Color kAmber{0xF7, 0xBD, 0x4B};
inline constexpr Color kWhite{0xFF, 0xFF, 0xFF};
inline constexpr Color kBlack{0x00, 0x00, 0x00};

struct ReportTheme {
    std::shared_ptr<PdfFonts> fonts;
    double defaultSize = 12;
    Color defaultColor = kBlack;
    double defaultLineSpacing = 0;
};

// Throws std::runtime_error when a font cannot be read.
ReportTheme buildReportTheme(const std::string& regularFont, const std::string& boldFont);

}  // namespace vantero
