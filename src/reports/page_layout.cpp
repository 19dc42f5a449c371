/*
 * Turns a tree of blocks into positioned page items in two stages. PageLayout measures a block
 * against a width and returns a Fragment in local coordinates; containers copy their children's
 * items in with an offset, so nothing knows its page yet. flowPages then walks the top-level
 * blocks with a running y, lays each out at the text width and copies it onto the last page,
 * opening a new one when the room runs out. Tables arrive there as separate header and row
 * fragments, and only fragments too tall for an empty page are cut.
 */
#include "reports/page_layout.hpp"

#include <pango/pangocairo.h>

#include <algorithm>

#include "document/format_error.hpp"
#include "exports/export_worker.hpp"
#include "reports/fragment_cut.hpp"
#include "reports/pdf_fonts.hpp"

namespace vantero {

namespace {

constexpr const char* kBlockTooTall = "Ein Inhaltsblock ist höher als eine Seite.";

// Share of the free space that goes before the content: with 40 pt to spare, Left puts 0, Center
// 20 and Right 40 in front.
double hFactor(HAlign a) { return a == HAlign::Left ? 0.0 : a == HAlign::Center ? 0.5 : 1.0; }
double vFactor(VAlign a) { return a == VAlign::Top ? 0.0 : a == VAlign::Center ? 0.5 : 1.0; }

PageItem fillItem(Rect r, Color c) {
    PageItem item;
    item.kind = PageItem::Kind::Fill;
    item.rect = r;
    item.color = c;
    return item;
}

// Anchor and link of a block, added around its laid-out content.
void addMarks(const Block& block, Fragment& f) {
    // The anchor is a point at the block's visible top, below the space above it. flowPages also
    // calls this for a table with an empty fragment, so it must not rely on content being there.
    if (!block.anchor.empty()) {
        PageItem a;
        a.kind = PageItem::Kind::Anchor;
        a.rect = {0, block.spaceAbove, 0, 0};
        a.anchor = block.anchor;
        a.text = block.outlineTitle;
        f.items.insert(f.items.begin(), a);
    }
    if (!block.linkAnchor.empty() || !block.linkUri.empty()) {
        PageItem l;
        l.kind = PageItem::Kind::Link;
        // Apart from spacers, f.h already holds both outer spaces when layout() gets here, so they
        // come off again: h 50 with 10 above and 5 below gives a link 35 high, starting at y 10.
        l.rect = {0, block.spaceAbove, f.w, f.h - block.spaceAbove - block.spaceBelow};
        l.anchor = block.linkAnchor;
        l.uri = block.linkUri;
        f.items.push_back(l);
    }
}

void shift(Fragment& f, double dy) {
    for (PageItem& item : f.items) item.rect.y += dy;
}

}  // namespace

// Works on copies of the items, so one fragment can be placed repeatedly; flowPages relies on this
// to repeat a table header. Only the rectangle moves, because line tops and stroke points are
// relative to it.
void appendFragment(std::vector<PageItem>& out, const Fragment& fragment, double dx, double dy) {
    for (PageItem item : fragment.items) {
        item.rect.x += dx;
        item.rect.y += dy;
        out.push_back(std::move(item));
    }
}

// Box alone treats the forced sizes as its outer size. Text, Column, Row, Wrap and Image take a
// forced width merely as their limit, and Table and Drawing ignore it. A negative value means not
// forced, so 0 is a real size.
Fragment PageLayout::layout(const Block& block, double maxWidth, double forcedWidth, double forcedHeight) const {
    Fragment f;
    switch (block.kind) {
        case BlockKind::Text: f = layoutText(block, forcedWidth >= 0 ? forcedWidth : maxWidth); break;
        case BlockKind::Box: f = layoutBox(block, maxWidth, forcedWidth, forcedHeight); break;
        case BlockKind::Column: f = layoutColumn(block, forcedWidth >= 0 ? forcedWidth : maxWidth); break;
        case BlockKind::Row: f = layoutRow(block, forcedWidth >= 0 ? forcedWidth : maxWidth); break;
        case BlockKind::Wrap: f = layoutWrap(block, forcedWidth >= 0 ? forcedWidth : maxWidth); break;
        case BlockKind::Image: f = layoutImage(block, forcedWidth >= 0 ? forcedWidth : maxWidth); break;
        case BlockKind::Table: {
            // A table reached through here, for example inside a box, becomes one fragment with
            // its header once at the top. flowPages calls layoutTable itself for top-level tables,
            // which lets them break between rows.
            TableParts parts = layoutTable(block, maxWidth);
            f.w = parts.header.w;
            appendFragment(f.items, parts.header, 0, 0);
            f.h = parts.header.h;
            for (const Fragment& row : parts.rows) {
                appendFragment(f.items, row, 0, f.h);
                f.h += row.h;
            }
            break;
        }
        case BlockKind::Spacer: f.h = block.gap; break;
        case BlockKind::PageBreak: break;
        case BlockKind::Drawing: f = layoutDrawing(block); break;
    }
    // The outer spaces become part of the height, so containers simply add up h. A spacer's height
    // is its gap alone. The shift must come before addMarks, which already positions its own items
    // below the space.
    if (block.kind != BlockKind::Spacer) {
        shift(f, block.spaceAbove);
        f.h += block.spaceAbove + block.spaceBelow;
    }
    addMarks(block, f);
    return f;
}

Fragment PageLayout::layoutText(const Block& block, double maxWidth) const {
    Fragment f;
    // Measured left-aligned whatever the block asks for; the wanted alignment travels in the item.
    // A column squeezed to width 0 is still measured at 1 pt.
    PangoLayout* layout = fonts_.makeLayout(block.text, block.fontSize, block.bold, block.lineSpacing,
                                            std::max(maxWidth, 1.0), PANGO_ALIGN_LEFT, block.maxLines,
                                            block.letterSpacing);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.text = block.text;
    item.fontSize = block.fontSize;
    item.bold = block.bold;
    item.color = block.color;
    item.lineSpacing = block.lineSpacing;
    item.align = block.textAlign;
    item.justify = block.justify;
    item.maxLines = block.maxLines;
    item.letterSpacing = block.letterSpacing;
    // The text and the lines belong to the layout, so the strings are copied out before it is
    // released.
    const char* base = pango_layout_get_text(layout);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle lineRect;
        pango_layout_iter_get_line_extents(iter, nullptr, &lineRect);
        item.lineTops.push_back(static_cast<double>(lineRect.y) / PANGO_SCALE);
        // A byte offset, not a character count, so it can be used directly with substr on UTF-8
        // text.
        item.lineStarts.push_back(static_cast<std::size_t>(line->start_index));
        std::string text(base + line->start_index, static_cast<std::size_t>(line->length));
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        item.lines.push_back(text);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    const std::size_t limit = static_cast<std::size_t>(std::max(block.maxLines, 0));
    if (limit > 0 && item.lines.size() > limit) {
        // pango limits the lines of each paragraph, not of the whole text:
        // a text of many short paragraphs is cut after its last shown line.
        const std::size_t end = item.lineStarts[limit];
        // end is the byte offset of the first hidden line. With maxLines 2 and the paragraphs a, b
        // and c, the lines start at 0, 2 and 4; byte 3 is a line feed, so the text becomes a and b
        // with an ellipsis and is measured again. If the hidden line continues a paragraph, only
        // the list of lines is shortened.
        if (end > 0 && end < block.text.size() && block.text[end - 1] == '\n') {
            g_object_unref(layout);
            Block shorter = block;
            shorter.text = block.text.substr(0, end);
            if (!shorter.text.empty() && shorter.text.back() == '\n') shorter.text.pop_back();
            shorter.text += "…";
            return layoutText(shorter, maxWidth);
        }
        item.lines.resize(limit);
    }
    // A run cut short with an ellipsis stays whole.
    if (block.maxLines > 0) {
        // This applies to each run with a limit, shortened or not: without tops and starts there
        // is no place between lines to cut it.
        item.lineTops.clear();
        item.lineStarts.clear();
    }
    g_object_unref(layout);
    // The run keeps the width its lines were broken at, so drawing breaks
    // them the same way.
    // Letter spacing after the last character is not in the logical width;
    // without it the drawing would break the last letter onto a line of its own.
    const double natural =
        std::min(static_cast<double>(logical.width) / PANGO_SCALE + std::max(block.letterSpacing, 0.0), maxWidth);
    // As wide as the widest line rather than maxWidth, which lets boxes and content-sized columns
    // shrink to their text.
    item.rect = {0, 0, natural, static_cast<double>(logical.height) / PANGO_SCALE};
    f.w = natural;
    f.h = item.rect.h;
    f.items.push_back(std::move(item));
    return f;
}

Fragment PageLayout::layoutBox(const Block& block, double maxWidth, double forcedWidth, double forcedHeight) const {
    const double padX = block.padding.left + block.padding.right;
    const double padY = block.padding.top + block.padding.bottom;
    // A forced width wins over a fixed one, and that over expand; -1 means shrink to the child,
    // settled once the child is measured. With 200 offered, 10 padding on each side and a child 50
    // wide, the box becomes 70 wide.
    double outerW = forcedWidth >= 0 ? forcedWidth : block.width ? *block.width : block.expand ? maxWidth : -1;
    Fragment child;
    const double innerMax = (outerW >= 0 ? outerW : maxWidth) - padX;
    if (block.children.size() == 1) {
        child = layout(*block.children.front(), std::max(innerMax, 0.0));
    } else if (!block.children.empty()) {
        // Several children are stacked by a temporary, left-aligned column that shares their
        // pointers.
        Block column;
        column.kind = BlockKind::Column;
        column.children = block.children;
        child = layoutColumn(column, std::max(innerMax, 0.0));
    }
    if (outerW < 0) outerW = std::min(child.w + padX, maxWidth);
    // A forced height beats the block's own. Neither clips: a child taller than the inner height
    // makes the remainder negative, so a centred one spills over above and below.
    double outerH = forcedHeight >= 0 ? forcedHeight : block.height ? *block.height : child.h + padY;
    Fragment f;
    f.w = outerW;
    f.h = outerH;
    // The fill goes in first and the rule last, with the child's items between them. The rule lies
    // inside the bottom edge and adds no height.
    if (block.fill) f.items.push_back(fillItem({0, 0, outerW, outerH}, *block.fill));
    const double innerW = outerW - padX;
    const double innerH = outerH - padY;
    const double x = block.padding.left + (innerW - child.w) * hFactor(block.contentAlign.h);
    const double y = block.padding.top + (innerH - child.h) * vFactor(block.contentAlign.v);
    appendFragment(f.items, child, x, y);
    if (block.bottomRule) {
        f.items.push_back(
            fillItem({0, outerH - block.bottomRuleWidth, outerW, block.bottomRuleWidth}, *block.bottomRule));
    }
    return f;
}

Fragment PageLayout::layoutColumn(const Block& block, double maxWidth) const {
    std::vector<Fragment> parts;
    double w = 0;
    for (const BlockPtr& c : block.children) {
        parts.push_back(layout(*c, maxWidth));
        w = std::max(w, parts.back().w);
    }
    Fragment f;
    // Children align within the widest of them, not within maxWidth: of two children 100 and 40
    // wide, Center puts the second at x 30. That width is known only after all are laid out, hence
    // the second pass.
    f.w = w;
    for (const Fragment& p : parts) {
        appendFragment(f.items, p, (w - p.w) * hFactor(block.columnAlign), f.h);
        f.h += p.h;
    }
    return f;
}

Fragment PageLayout::layoutRow(const Block& block, double maxWidth) const {
    const std::size_t n = block.children.size();
    std::vector<double> widths(n, 0);
    std::vector<ColumnWidth> rules(n);
    // A child without a rule keeps the default, Content; surplus rules are ignored.
    for (std::size_t i = 0; i < n && i < block.childWidths.size(); ++i) rules[i] = block.childWidths[i];
    const double gaps = n > 1 ? block.gap * static_cast<double>(n - 1) : 0;
    double fixed = 0, content = 0, shares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (rules[i].kind == ColumnWidth::Kind::Fixed) {
            widths[i] = rules[i].value;
            fixed += widths[i];
        } else if (rules[i].kind == ColumnWidth::Kind::Content) {
            // Measured at the full row width here and laid out again below at the final width. The
            // space to the right counts as part of the width and comes off before that second
            // layout.
            widths[i] = layout(*block.children[i], maxWidth).w + block.children[i]->spaceRight;
            content += widths[i];
        } else {
            shares += rules[i].value;
        }
    }
    // Fixed children and gaps are served first and never shrink. Content children are scaled down
    // together when they exceed the rest: with maxWidth 300, 100 fixed, no gaps and contents of
    // 150 and 100, the room is 200, the factor 0.8 and the widths 120 and 80. Flexible children
    // then get nothing.
    const double room = std::max(maxWidth - fixed - gaps, 0.0);
    if (content > room && content > 0) {
        for (std::size_t i = 0; i < n; ++i)
            if (rules[i].kind == ColumnWidth::Kind::Content) widths[i] *= room / content;
        content = room;
    }
    // Flexible children split the remainder by share: 120 left with shares 1 and 2 gives 40 and
    // 80.
    const double free = std::max(room - content, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        if (rules[i].kind == ColumnWidth::Kind::Flex && shares > 0) widths[i] = free * rules[i].value / shares;

    std::vector<Fragment> parts(n);
    double rowH = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Block& c = *block.children[i];
        const double w = std::max(widths[i] - c.spaceRight, 0.0);
        // Boxes are forced to the width so that their fill reaches across it, even if they set a
        // width of their own. Other kinds take it as a limit and may end up narrower.
        parts[i] = layout(c, w, c.kind == BlockKind::Box ? w : -1);
        rowH = std::max(rowH, parts[i].h);
    }
    Fragment f;
    double x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Block& c = *block.children[i];
        // The row height is known only now, so a shorter box without its own height is laid out
        // again at full height to make its fill cover the row. Other children are just shifted by
        // rowAlign.
        if (c.kind == BlockKind::Box && !c.height && parts[i].h < rowH) {
            const double w = std::max(widths[i] - c.spaceRight, 0.0);
            parts[i] = layout(c, w, w, rowH);
        }
        appendFragment(f.items, parts[i], x, (rowH - parts[i].h) * vFactor(block.rowAlign));
        x += widths[i] + (i + 1 < n ? block.gap : 0);
    }
    f.w = shares > 0 ? maxWidth : std::min(x, maxWidth);
    f.h = rowH;
    return f;
}

Fragment PageLayout::layoutWrap(const Block& block, double maxWidth) const {
    Fragment f;
    double x = 0, y = 0, lineH = 0;
    for (const BlockPtr& c : block.children) {
        const Fragment part = layout(*c, maxWidth);
        // The test for x > 0 keeps a child wider than the line from leaving an empty line before
        // it. x already includes the gap: with maxWidth 100 and gap 10, widths 60 and 30 end
        // exactly at 100 and share a line, and a third child starts the next.
        if (x > 0 && x + part.w > maxWidth) {
            y += lineH + block.lineGap;
            x = 0;
            lineH = 0;
        }
        appendFragment(f.items, part, x, y);
        f.w = std::max(f.w, x + part.w);
        x += part.w + block.gap;
        lineH = std::max(lineH, part.h);
    }
    f.h = block.children.empty() ? 0 : y + lineH;
    return f;
}

Fragment PageLayout::layoutImage(const Block& block, double maxWidth) const {
    Fragment f;
    // A missing image or one without a size takes no room; the check also keeps the divisions
    // below from dividing by zero.
    if (!block.image || block.image->width <= 0 || block.image->height <= 0) return f;
    double boxW = block.boxWidth, boxH = block.boxHeight;
    if (block.fitWidth) {
        boxW = maxWidth;
        boxH = maxWidth * block.image->height / block.image->width;
        // A 400 × 200 picture offered 300 becomes 300 × 150; a boxHeight of 100 reduces that to
        // 200 × 100. A boxHeight of 0 sets no cap.
        if (block.boxHeight > 0 && boxH > block.boxHeight) {
            boxH = block.boxHeight;
            boxW = boxH * block.image->width / block.image->height;
        }
    }
    // The smaller factor fits both directions and enlarges small pictures too. The fragment keeps
    // the full box size: 200 × 100 in a 100 × 100 box is drawn 100 × 50 at y 25.
    const double scale = std::min(boxW / block.image->width, boxH / block.image->height);
    const double w = block.image->width * scale, h = block.image->height * scale;
    PageItem item;
    item.kind = PageItem::Kind::Image;
    item.rect = {(boxW - w) / 2, (boxH - h) / 2, w, h};
    item.image = block.image;
    f.w = boxW;
    f.h = boxH;
    f.items.push_back(std::move(item));
    return f;
}

Fragment PageLayout::layoutDrawing(const Block& block) const {
    Fragment f;
    // The area keeps its size whatever width is offered, even with nothing to draw in it.
    f.w = block.boxWidth;
    f.h = block.boxHeight;
    if (block.image && block.image->width > 0 && block.image->height > 0) {
        PageItem picture;
        picture.kind = PageItem::Kind::Image;
        picture.rect = {0, 0, block.boxWidth, block.boxHeight};
        picture.image = block.image;
        f.items.push_back(std::move(picture));
    }
    if (!block.strokes.empty()) {
        PageItem strokes;
        strokes.kind = PageItem::Kind::Strokes;
        strokes.rect = {0, 0, block.boxWidth, block.boxHeight};
        strokes.strokes = block.strokes;
        f.items.push_back(std::move(strokes));
    }
    return f;
}

Fragment PageLayout::layoutCells(const std::vector<BlockPtr>& cells, const std::vector<double>& widths,
                                 std::optional<Color> rowFill) const {
    std::vector<Fragment> parts(cells.size());
    double rowH = 0;
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
        parts[i] = layout(*cells[i], widths[i], widths[i]);
        rowH = std::max(rowH, parts[i].h);
    }
    Fragment f;
    double total = 0;
    for (double w : widths) total += w;
    f.w = total;
    f.h = rowH;
    if (rowFill) f.items.push_back(fillItem({0, 0, total, rowH}, *rowFill));
    double x = 0;
    // Only boxes respond to the forced height; a shorter cell of another kind comes out unchanged
    // and stays at the top.
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
        // Every cell is stretched to the full height of its row.
        if (parts[i].h < rowH) parts[i] = layout(*cells[i], widths[i], widths[i], rowH);
        appendFragment(f.items, parts[i], x, 0);
        x += widths[i];
    }
    return f;
}

PageLayout::TableParts PageLayout::layoutTable(const Block& table, double maxWidth) const {
    // Rows may differ in length. The longest of them or the header sets the column count, so the
    // vectors indexed by column cover every cell.
    std::size_t n = table.headerCells.size();
    for (const auto& row : table.rows) n = std::max(n, row.size());
    std::vector<double> natural(n, 0);
    // Only columns sized by their content are measured: a long table of
    // shared or fixed columns is laid out once, not twice.
    std::vector<bool> byContent(n, true);
    for (const auto& [column, width] : table.columnWidths) {
        if (column >= 0 && static_cast<std::size_t>(column) < n && width.kind != ColumnWidth::Kind::Content)
            byContent[static_cast<std::size_t>(column)] = false;
    }
    auto measure = [&](const std::vector<BlockPtr>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (byContent[i]) natural[i] = std::max(natural[i], layout(*cells[i], maxWidth).w);
    };
    measure(table.headerCells);
    for (const auto& row : table.rows) measure(row);

    std::vector<double> widths(n, 0);
    double fixed = 0, content = 0, shares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        auto it = table.columnWidths.find(static_cast<int>(i));
        if (it != table.columnWidths.end() && it->second.kind == ColumnWidth::Kind::Fixed) {
            widths[i] = it->second.value;
            fixed += widths[i];
        } else if (it != table.columnWidths.end() && it->second.kind == ColumnWidth::Kind::Flex) {
            shares += it->second.value;
        } else {
            // Columns without an entry in the map are sized by content as well, matching
            // byContent, which starts out true.
            widths[i] = natural[i];
            content += natural[i];
        }
    }
    const double room = std::max(maxWidth - fixed, 0.0);
    // The table spans the text width: without flexible columns the content
    // columns share what is left, in proportion to their content.
    if (content > 0 && (content > room || shares == 0)) {
        // One factor both shrinks and stretches: with room 400, contents 50 and 150 and no
        // flexible column it is 2, giving 100 and 300. With a flexible column the contents keep 50
        // and 150, and it receives the other 200.
        for (std::size_t i = 0; i < n; ++i) {
            auto it = table.columnWidths.find(static_cast<int>(i));
            if (it == table.columnWidths.end() || it->second.kind == ColumnWidth::Kind::Content)
                widths[i] *= room / content;
        }
        content = room;
    }
    const double free = std::max(room - content, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        auto it = table.columnWidths.find(static_cast<int>(i));
        if (it != table.columnWidths.end() && it->second.kind == ColumnWidth::Kind::Flex && shares > 0)
            widths[i] = free * it->second.value / shares;
    }

    TableParts parts;
    parts.header = layoutCells(table.headerCells, widths, std::nullopt);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // A long table is laid out before it flows: a cancelled export
        // stops within a chunk of rows, not after the whole table.
        if (r % 64 == 63) throwIfExportCancelled();
        // r counts from 0, so the second, fourth and further even rows get the alternate fill.
        const bool even = (r + 1) % 2 == 0;
        parts.rows.push_back(layoutCells(table.rows[r], widths, even ? table.alternateFill : std::nullopt));
    }
    return parts;
}

std::vector<Page> flowPages(const PageLayout& layout, const std::vector<BlockPtr>& blocks,
                            const FlowSettings& settings) {
    const double left = settings.margins.left;
    // Header and footer heights are taken off inside the margins. On upright A4 with a bottom
    // margin of 38 and a footer of 20, bottom is about 783.89.
    const double top = settings.margins.top + settings.headerHeight;
    const double bottom = settings.size.height - settings.margins.bottom - settings.footerHeight;
    const double width = settings.size.width - settings.margins.left - settings.margins.right;
    std::vector<Page> pages;
    double y = top;
    bool pageHasContent = false;
    auto newPage = [&] {
        throwIfExportCancelled();
        Page page;
        page.size = settings.size;
        page.margins = settings.margins;
        pages.push_back(std::move(page));
        y = top;
        pageHasContent = false;
    };
    auto place = [&](const Fragment& f) {
        // An empty page takes the fragment even if it is too tall, because another break would
        // offer no more room. Fragments taller than the body therefore go to placeCut.
        if (y + f.h > bottom && pageHasContent) newPage();
        appendFragment(pages.back().items, f, left, y);
        y += f.h;
        pageHasContent = true;
    };
    // A fragment taller than a page fills the room left and goes on, cut
    // between text lines, on the next pages, each below the header given.
    auto placeCut = [&](Fragment f, const Fragment* header, double restInset) {
        bool fresh = !pageHasContent;
        while (y + f.h > bottom) {
            std::optional<FragmentCut> cut = cutFragment(f, bottom - y, restInset);
            // On a page that is already fresh a failed cut must throw: the next page would offer
            // the same room and the loop would not end. On a used page it just moves on and tries
            // again.
            if (!cut && fresh) throw FormatError(kBlockTooTall);
            if (cut) {
                place(cut->head);
                f = std::move(cut->rest);
            }
            newPage();
            if (header) place(*header);
            fresh = true;
        }
        place(f);
    };

    // Each block is laid out once; a heading that keeps with its next block
    // lays that one out early, and it is taken from here when its turn comes.
    struct Prepared {
        Fragment fragment;
        PageLayout::TableParts table;
    };
    // Sized once, so references returned by prepare stay valid. Laying out early works because the
    // text width is the same on every page.
    std::vector<std::optional<Prepared>> prepared(blocks.size());
    auto prepare = [&](std::size_t i) -> Prepared& {
        if (!prepared[i]) {
            Prepared p;
            if (blocks[i]->kind == BlockKind::Table)
                p.table = layout.layoutTable(*blocks[i], width);
            else if (blocks[i]->kind != BlockKind::PageBreak)
                p.fragment = layout.layout(*blocks[i], width);
            prepared[i] = std::move(p);
        }
        return *prepared[i];
    };
    auto keepsWithNext = [&](std::size_t i) {
        return blocks[i]->keepWithNext && blocks[i]->kind != BlockKind::Table &&
               blocks[i]->kind != BlockKind::PageBreak;
    };
    // Whether the headings from block i on and the start of the block after
    // them must begin a new page: they do not fit into the room left here
    // but would on an empty page.
    auto headingsNeedNewPage = [&](std::size_t i) {
        double headings = 0;
        std::size_t next = i;
        for (; next < blocks.size() && keepsWithNext(next); ++next) headings += prepare(next).fragment.h;
        // Without a following block there is nothing to keep the headings with.
        if (next == blocks.size() || blocks[next]->kind == BlockKind::PageBreak) return false;
        const Block& block = *blocks[next];
        const Prepared& p = prepare(next);
        auto startFits = [&](double room) {
            if (room < 0) return false;
            if (block.kind == BlockKind::Table) {
                const double firstRow = p.table.rows.empty() ? 0 : p.table.rows.front().h;
                return block.spaceAbove + p.table.header.h + firstRow <= room;
            }
            if (p.fragment.h <= room) return true;
            // A block that fits on an empty page is never cut but moved whole by place, so its
            // headings must go along. Only a taller one may start here with its first piece.
            return p.fragment.h > bottom - top && cutFragment(p.fragment, room).has_value();
        };
        // With 100 left, a body 700 high, a heading of 30 and a block of 90, the 70 remaining are
        // too few but 670 suffice, so a new page starts. If even an empty page were too small,
        // moving would gain nothing.
        return !startFits(bottom - y - headings) && startFits(bottom - top - headings);
    };

    // place writes to the last page, so one must exist first; an empty block list thus yields one
    // page.
    newPage();
    bool inHeadings = false;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const BlockPtr& block = blocks[i];
        if (block->kind == BlockKind::PageBreak) {
            // A break on a page without content does nothing, so successive breaks leave no blank
            // pages between them.
            if (pageHasContent && (block->pageGuard <= 0 || bottom - y < block->pageGuard)) newPage();
            inHeadings = false;
            continue;
        }
        if (block->sectionHeading && pageHasContent && bottom - y < settings.headingReserve) newPage();
        if (keepsWithNext(i)) {
            // Only the first heading of a run decides, since the run was judged as a whole; asking
            // again at a later one could separate it from those before.
            if (!inHeadings && pageHasContent && headingsNeedNewPage(i)) newPage();
            inHeadings = true;
        } else {
            inHeadings = false;
        }
        // Moved out and reset, so that laid-out blocks do not pile up; later look-ahead never goes
        // back before i.
        Prepared p = std::move(prepare(i));
        prepared[i].reset();
        if (block->kind != BlockKind::Table) {
            if (p.fragment.h > bottom - top)
                placeCut(std::move(p.fragment), nullptr, 0);
            else
                place(p.fragment);
            continue;
        }
        PageLayout::TableParts& parts = p.table;
        // layoutTable leaves the outer spaces out, unlike layout(), so they are added here and
        // after the last row. If the table moves to a new page, y restarts at top and the space
        // above is dropped.
        y += block->spaceAbove;
        const double firstRow = parts.rows.empty() ? 0 : parts.rows.front().h;
        if (y + parts.header.h + firstRow > bottom && pageHasContent) newPage();
        if (!block->anchor.empty()) {
            Fragment mark;
            // Only the anchor is wanted: a link built from this empty fragment would have no
            // width. It is placed after the page is chosen, and subtracting spaceAbove cancels the
            // offset in addMarks, so it lands at the header's top.
            Block anchorOnly = *block;
            anchorOnly.linkAnchor.clear();
            anchorOnly.linkUri.clear();
            addMarks(anchorOnly, mark);
            appendFragment(pages.back().items, mark, left, y - block->spaceAbove);
        }
        place(parts.header);
        for (const Fragment& row : parts.rows) {
            // Such a row would not fit even on an empty page below the repeated header, so it is
            // cut, starting in the room left here.
            if (parts.header.h + row.h > bottom - top) {
                placeCut(row, &parts.header, block->cellPadding.top);
                continue;
            }
            if (y + row.h > bottom) {
                newPage();
                // The header row is repeated on every page the table continues on.
                place(parts.header);
            }
            place(row);
        }
        y += block->spaceBelow;
    }
    return pages;
}

}  // namespace vantero
