#pragma once
// Fonts and a laid-out page model for the document tests.
#include <string>
#include <vector>

#include "reports/page_layout.hpp"
#include "reports/page_model.hpp"
#include "reports/report_context.hpp"
#include "reports/report_theme.hpp"

namespace vantero::testing_support {

const std::string& regularFontBytes();
const std::string& boldFontBytes();
const ReportTheme& sharedTheme();
ReportContext fontContext(Json result = Json::object());

std::vector<const PageItem*> itemsOf(const std::vector<PageItem>& items, PageItem::Kind kind);
std::vector<const PageItem*> fillsOf(const std::vector<PageItem>& items, Color color);
const PageItem* textRun(const std::vector<PageItem>& items, const std::string& text);

}  // namespace vantero::testing_support

namespace vantero::testing_support {

// Writes the PDF to a temporary file and returns the stdout of
// "<tool> <arguments> <file>" (poppler-utils); "{}" in the command
// stands for the file where it goes elsewhere.
std::string popplerOutput(const std::string& pdf, const std::string& toolAndArguments);
// pdftotext of the PDF, one string per page, white space runs made single
// blanks; joined() puts the pages after each other, a blank after each.
std::vector<std::string> pageTexts(const std::string& pdf);
std::string joined(const std::vector<std::string>& pages);
// Renders every page with pdftoppm at low resolution and counts the pages
// that hold at least one pixel that is not white.
int inkedPageCount(const std::string& pdf);
// A small PNG (cairo-made) of the given size.
std::string pngBytes(int width, int height);
// A plain JPEG (gdk-pixbuf-made) of the given size.
std::string jpegBytes(int width, int height);
// A data URL of the bytes, as a stored logo is kept.
std::string dataUri(const std::string& type, const std::string& bytes);

}  // namespace vantero::testing_support
