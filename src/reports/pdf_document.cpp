/*
 * Builds a PDF in two passes. addPageGroup flows blocks into pages, reserving room for header and
 * footer, and files each page under a fresh id; completeFrames later lays out the real frames,
 * once page numbers and the total are known. Ids tie pages to their frames and outline entries,
 * because positions shift when a group is inserted in front. savePdfDocument runs the second pass
 * and hands the result to renderPdf.
 */
#include "reports/pdf_document.hpp"

#include <algorithm>

#include "reports/document_time.hpp"
#include "reports/pdf_render.hpp"

namespace vantero {

namespace {

// The same sum of heights that completeFrames steps through when it places the blocks, so the
// reserved room and the drawn frame follow one rule.
double stackHeight(const PageLayout& layout, const std::vector<BlockPtr>& blocks, double width) {
    double h = 0;
    for (const BlockPtr& b : blocks) h += layout.layout(*b, width).h;
    return h;
}

// An unset function stands for no header or footer and gives an empty list, as calling an empty
// std::function would throw.
std::vector<BlockPtr> blocksOf(const std::function<std::vector<BlockPtr>(int, int)>& make, int page, int pages) {
    return make ? make(page, pages) : std::vector<BlockPtr>{};
}

}  // namespace

// layout_ is built from the fonts in theme_, so theme_ must stay declared before layout_ in the
// class.
PdfDocument::PdfDocument(ReportTheme theme, DocumentInfo info)
    : theme_(std::move(theme)), layout_(*theme_.fonts), info_(std::move(info)) {}

FlowSettings PdfDocument::flowSettingsOf(const PageGroupSettings& settings) const {
    const double width = settings.size.width - settings.margins.left - settings.margins.right;
    FlowSettings flow;
    flow.size = settings.size;
    flow.margins = settings.margins;
    // The frame's height does not depend on the numbers; measured with wide ones.
    flow.headerHeight = stackHeight(layout_, blocksOf(settings.frame.header, 999, 999), width);
    flow.footerHeight = stackHeight(layout_, blocksOf(settings.frame.footer, 999, 999), width);
    return flow;
}

// Runs the same flow as addPageGroup but stores nothing and uses up no page ids, so both agree on
// the count for equal input.
int PdfDocument::measurePageCount(const std::vector<BlockPtr>& blocks, const PageGroupSettings& settings) const {
    return static_cast<int>(flowPages(layout_, blocks, flowSettingsOf(settings)).size());
}

int PdfDocument::addPageGroup(const std::vector<BlockPtr>& blocks, const PageGroupSettings& settings,
                              std::optional<int> index) {
    std::vector<Page> group = flowPages(layout_, blocks, flowSettingsOf(settings));
    // The group's pages share one copy of the frame functions, which lives as long as a page id in
    // frameOf_ refers to it.
    auto shared = std::make_shared<PageFrameBlocks>(settings.frame);
    for (Page& page : group) {
        page.id = nextPageId_++;
        for (const PageItem& item : page.items) {
            if (item.kind == PageItem::Kind::Anchor && !item.text.empty())
                outline_.push_back({item.text, item.anchor, 0, page.id});
        }
    }
    for (Page& page : group) frameOf_[page.id] = shared;
    const int count = static_cast<int>(group.size());
    // Clamps the position: with 5 pages stored, index 9 appends at 5 and index -2 inserts at 0.
    const std::size_t at =
        index ? std::min(static_cast<std::size_t>(std::max(*index, 0)), pages_.size()) : pages_.size();
    pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(group.begin()),
                  std::make_move_iterator(group.end()));
    return count;
}

int PdfDocument::pageNumberOf(int pageId) const {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].id == pageId) return static_cast<int>(i) + 1;
    return 0;
}

void PdfDocument::completeFrames() {
    const int total = static_cast<int>(pages_.size());
    for (int i = 0; i < total; ++i) {
        Page& page = pages_[static_cast<std::size_t>(i)];
        // Starts from an empty frame, so a second call after more groups were added replaces the
        // old numbers instead of drawing over them.
        page.frameItems.clear();
        auto it = frameOf_.find(page.id);
        if (it == frameOf_.end()) continue;
        const PageFrameBlocks& frame = *it->second;
        const double width = page.size.width - page.margins.left - page.margins.right;
        double y = page.margins.top;
        for (const BlockPtr& b : blocksOf(frame.header, i + 1, total)) {
            const Fragment f = layout_.layout(*b, width);
            appendFragment(page.frameItems, f, page.margins.left, y);
            y += f.h;
        }
        const std::vector<BlockPtr> footer = blocksOf(frame.footer, i + 1, total);
        // The footer is placed from the bottom up: on a page 842 high with bottom margin 40 and a
        // footer 30 high it starts at 772.
        double footerY = page.size.height - page.margins.bottom - stackHeight(layout_, footer, width);
        for (const BlockPtr& b : footer) {
            const Fragment f = layout_.layout(*b, width);
            appendFragment(page.frameItems, f, page.margins.left, footerY);
            footerY += f.h;
        }
    }
}

std::string savePdfDocument(PdfDocument& document) {
    // Must come before the pages are read below, since the frames are empty or out of date until
    // then.
    document.completeFrames();
    std::vector<PdfOutlineItem> outline;
    for (const OutlineEntry& entry : document.outline()) outline.push_back({entry.title, entry.anchor, entry.level});
    return renderPdf(*document.theme().fonts, document.pages(), outline, document.info(), documentTimeMicros());
}

}  // namespace vantero
