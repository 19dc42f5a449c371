#pragma once
// Draws laid-out pages on a cairo PDF surface and returns the file's bytes:
// text through pango in the embedded fonts (subset), SVG as vectors through
// librsvg, anchors, links, the outline and the document information.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/page_model.hpp"

namespace vantero {

class PdfFonts;

struct PdfOutlineItem {
    std::string title;
    std::string anchor;
    int level = 0;
};

// createdMicros becomes the creation date, so the same pages give the
// same bytes. Throws std::runtime_error when cairo fails.
std::string renderPdf(const PdfFonts& fonts, const std::vector<Page>& pages, const std::vector<PdfOutlineItem>& outline,
                      const DocumentInfo& info, std::int64_t createdMicros);

}  // namespace vantero
