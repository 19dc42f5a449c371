/*
 * Loads both fonts into one shared font object; size, colour and spacing keep the theme's
 * defaults.
 */
#include "reports/report_theme.hpp"

#include "reports/pdf_fonts.hpp"

namespace vantero {

ReportTheme buildReportTheme(const std::string& regularFont, const std::string& boldFont) {
    ReportTheme theme;
    theme.fonts = std::make_shared<PdfFonts>(regularFont, boldFont);
    return theme;
}

}  // namespace vantero
