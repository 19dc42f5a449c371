#pragma once
// Lays blocks out on pages: text is measured and wrapped by pango, boxes,
// rows, columns and tables are placed, and a group of blocks flows onto as
// many pages as it needs (tables continue row by row with their header).
#include <vector>

#include "reports/page_model.hpp"

namespace vantero {

class PdfFonts;

// A laid-out block in its own coordinates; h includes the space above and
// below the block.
struct Fragment {
    double w = 0;
    double h = 0;
    std::vector<PageItem> items;
};

void appendFragment(std::vector<PageItem>& out, const Fragment& fragment, double dx, double dy);

class PageLayout {
public:
    explicit PageLayout(const PdfFonts& fonts) : fonts_(fonts) {}

    // A block no wider than maxWidth; a box given forced sizes takes them.
    Fragment layout(const Block& block, double maxWidth, double forcedWidth = -1, double forcedHeight = -1) const;

    struct TableParts {
        Fragment header;
        std::vector<Fragment> rows;
    };
    TableParts layoutTable(const Block& table, double maxWidth) const;

private:
    Fragment layoutText(const Block& block, double maxWidth) const;
    Fragment layoutBox(const Block& block, double maxWidth, double forcedWidth, double forcedHeight) const;
    Fragment layoutColumn(const Block& block, double maxWidth) const;
    Fragment layoutRow(const Block& block, double maxWidth) const;
    Fragment layoutWrap(const Block& block, double maxWidth) const;
    Fragment layoutImage(const Block& block, double maxWidth) const;
    Fragment layoutDrawing(const Block& block) const;
    Fragment layoutCells(const std::vector<BlockPtr>& cells, const std::vector<double>& widths,
                         std::optional<Color> rowFill) const;

    const PdfFonts& fonts_;
};

struct FlowSettings {
    PageSize size;
    Insets margins;
    double headerHeight = 0;
    double footerHeight = 0;
    // A section heading never starts with less than this height left.
    double headingReserve = 120;
};

// The pages of one group. A block or table row taller than a page is cut
// between text lines; FormatError only when not even one of its lines fits
// on an empty page.
std::vector<Page> flowPages(const PageLayout& layout, const std::vector<BlockPtr>& blocks,
                            const FlowSettings& settings);

}  // namespace vantero
