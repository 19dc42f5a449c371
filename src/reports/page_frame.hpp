#pragma once
// The customer report's pages: page groups on A4 with the report header
// and footer, the company logo and the document information.
#include <optional>
#include <string>
#include <vector>

#include "reports/pdf_document.hpp"
#include "reports/report_context.hpp"

namespace vantero {

inline constexpr const char* kLogoUnusable =
    "Firmenlogo lässt sich nicht im PDF darstellen. Bitte in den Firmeneinstellungen ein PNG- oder JPEG-Logo "
    "verwenden.";

// The state of one report build: context, document and the first section
// heading of every page group added without an index.
class ReportBuild {
public:
    // Throws std::runtime_error when the context's fonts cannot be read.
    ReportBuild(ReportContext& context, DocumentInfo info);

    ReportContext& context() { return context_; }
    PdfDocument& document() { return document_; }
    const std::vector<BlockPtr>& recordedHeadings() const { return recordedHeadings_; }

    // One page group; at the 0-based page position index when given.
    void addReportPages(const std::vector<BlockPtr>& blocks, std::optional<int> index = std::nullopt);
    // Page count of the first group added (the cover), 0 before.
    int firstGroupPageCount() const { return firstGroupPages_; }

private:
    ReportContext& context_;
    PdfDocument document_;
    std::vector<BlockPtr> recordedHeadings_;
    int firstGroupPages_ = 0;
};

// Page theme of the report pages: A4 upright, margins 42 / 42 / 42 / 38 pt.
PageGroupSettings reportPageSettings(ReportContext& context);
std::string reportHeaderText(ReportContext& context);
std::string reportFooterText(ReportContext& context);

// The installer's logo fitted into 140 × 65 pt, or nullptr when there is
// none. Throws a FormatError with kLogoUnusable for a logo it cannot draw.
BlockPtr buildCompanyLogo(ReportContext& context);

// Nothing to prepare: the fonts travel with every build.
void ensureReportResources();

}  // namespace vantero
