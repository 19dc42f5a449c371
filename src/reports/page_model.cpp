/*
 * Builds the blocks that PageLayout measures and flowPages places. Each function allocates a new
 * shared Block, sets its kind and the fields that kind needs, and leaves the rest at their
 * defaults, so a caller can still add spacing, anchors or keepWithNext through the returned
 * pointer. One struct serves all kinds, so a field such as gap means different things depending on
 * kind.
 */
#include "reports/page_model.hpp"

namespace vantero {

BlockPtr textBlock(std::string text, double size, bool bold, Color color, double lineSpacing) {
    auto b = std::make_shared<Block>();
    b->kind = BlockKind::Text;
    b->text = std::move(text);
    b->fontSize = size;
    b->bold = bold;
    b->color = color;
    b->lineSpacing = lineSpacing;
    return b;
}

BlockPtr spacerBlock(double height) {
    auto b = std::make_shared<Block>();
    b->kind = BlockKind::Spacer;
    b->gap = height;
    return b;
}

BlockPtr boxBlock(BlockPtr child, Insets padding, std::optional<Color> fill) {
    auto b = std::make_shared<Block>();
    b->kind = BlockKind::Box;
    // A null child is left out, giving a box of just its padding, or of the sizes set later.
    if (child) b->children.push_back(std::move(child));
    b->padding = padding;
    b->fill = fill;
    return b;
}

BlockPtr columnBlock(std::vector<BlockPtr> children, HAlign align) {
    auto b = std::make_shared<Block>();
    b->kind = BlockKind::Column;
    b->children = std::move(children);
    b->columnAlign = align;
    return b;
}

BlockPtr rowBlock(std::vector<BlockPtr> children, std::vector<ColumnWidth> widths, VAlign align, double gap) {
    auto b = std::make_shared<Block>();
    b->kind = BlockKind::Row;
    b->children = std::move(children);
    b->childWidths = std::move(widths);
    b->rowAlign = align;
    b->gap = gap;
    return b;
}

BlockPtr wrapBlock(std::vector<BlockPtr> children, double gap, double lineGap) {
    auto b = std::make_shared<Block>();
    b->kind = BlockKind::Wrap;
    b->children = std::move(children);
    b->gap = gap;
    b->lineGap = lineGap;
    return b;
}

BlockPtr imageBlock(std::shared_ptr<const ImageData> image, double boxWidth, double boxHeight) {
    auto b = std::make_shared<Block>();
    b->kind = BlockKind::Image;
    b->image = std::move(image);
    b->boxWidth = boxWidth;
    b->boxHeight = boxHeight;
    return b;
}

BlockPtr pageBreakBlock() {
    auto b = std::make_shared<Block>();
    b->kind = BlockKind::PageBreak;
    // pageGuard stays 0, which makes flowPages break whatever room is left, provided the page has
    // content.
    return b;
}

BlockPtr pageGuardBlock(double minRemaining) {
    auto b = std::make_shared<Block>();
    // With a guard of 200, flowPages stays on the page at 200 pt left and breaks at 199.
    b->kind = BlockKind::PageBreak;
    b->pageGuard = minRemaining;
    return b;
}

}  // namespace vantero
