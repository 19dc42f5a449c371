#pragma once
// A PDF document being built: page groups laid out on the page model, each
// page with a frame (header and footer) that is laid out only when the
// document is saved, so page numbers and counts are final.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/page_layout.hpp"
#include "reports/page_model.hpp"
#include "reports/report_theme.hpp"

namespace vantero {

// Header and footer blocks of a page, given its 1-based number and the
// page count of the whole document.
struct PageFrameBlocks {
    std::function<std::vector<BlockPtr>(int page, int pages)> header;
    std::function<std::vector<BlockPtr>(int page, int pages)> footer;
};

struct PageGroupSettings {
    PageSize size;
    Insets margins;
    PageFrameBlocks frame;
};

class PdfDocument {
public:
    PdfDocument(ReportTheme theme, DocumentInfo info);

    const ReportTheme& theme() const { return theme_; }
    const PageLayout& layout() const { return layout_; }
    DocumentInfo& info() { return info_; }
    const DocumentInfo& info() const { return info_; }

    // Lays the blocks out as one group of pages and adds them at the end,
    // or at the 0-based page position index. Returns the group's page count.
    int addPageGroup(const std::vector<BlockPtr>& blocks, const PageGroupSettings& settings,
                     std::optional<int> index = std::nullopt);

    // The number of pages the blocks would fill as one group.
    int measurePageCount(const std::vector<BlockPtr>& blocks, const PageGroupSettings& settings) const;

    const std::vector<Page>& pages() const { return pages_; }
    // Outline entries in the order their groups were added.
    const std::vector<OutlineEntry>& outline() const { return outline_; }
    // 1-based number of a page in the document, 0 when unknown.
    int pageNumberOf(int pageId) const;

    // Lays out every page's frame now that all pages exist.
    void completeFrames();

private:
    FlowSettings flowSettingsOf(const PageGroupSettings& settings) const;

    ReportTheme theme_;
    PageLayout layout_;
    DocumentInfo info_;
    std::vector<Page> pages_;
    std::vector<OutlineEntry> outline_;
    std::map<int, std::shared_ptr<const PageFrameBlocks>> frameOf_;
    int nextPageId_ = 1;
};

// The bytes of the PDF file: frames completed, then drawn and serialised.
// Creation and modification date: documentTimeMicros().
std::string savePdfDocument(PdfDocument& document);

}  // namespace vantero
