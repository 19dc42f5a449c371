#pragma once
// Our own document model for PDF files: blocks that flow onto pages, the
// laid-out pages with their boxes, fills and text runs (inspectable before
// anything is drawn), anchors, links and the outline.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantero {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Color&) const = default;
};

struct Insets {
    double left = 0, top = 0, right = 0, bottom = 0;
    static Insets all(double v) { return {v, v, v, v}; }
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct CellAlign {
    HAlign h = HAlign::Left;
    VAlign v = VAlign::Center;
};

// Width rule of a row child or a table column.
struct ColumnWidth {
    enum class Kind { Content, Flex, Fixed };
    Kind kind = Kind::Content;
    double value = 0;
    static ColumnWidth flex(double share) { return {Kind::Flex, share}; }
    static ColumnWidth fixed(double points) { return {Kind::Fixed, points}; }
};

// A decoded picture: an SVG drawing (kept as text, drawn as vectors) or a
// raster image (kept as the bytes it came in, JPEG embedded unchanged).
struct ImageData {
    enum class Kind { Svg, Png, Jpeg, Pixels };
    Kind kind = Kind::Png;
    std::string bytes;           // SVG text, PNG or JPEG bytes
    std::vector<std::uint8_t> argb;  // premultiplied ARGB32 for Pixels
    int pixelWidth = 0;
    int pixelHeight = 0;
    double width = 0;   // natural size in points
    double height = 0;
};

// A stroked polyline in the coordinates of its drawing (points, y down).
struct StrokePath {
    std::vector<std::array<double, 2>> points;
    Color color{};
    double width = 1;
    bool closed = false;
};

enum class BlockKind { Text, Box, Column, Row, Wrap, Table, Image, Spacer, PageBreak, Drawing };

struct Block;
using BlockPtr = std::shared_ptr<Block>;

struct Block {
    BlockKind kind = BlockKind::Spacer;

    // Text
    std::string text;
    double fontSize = 12;
    bool bold = false;
    Color color{};
    double lineSpacing = 0;
    HAlign textAlign = HAlign::Left;
    // Lines but the last of each paragraph stretched to the width.
    bool justify = false;
    int maxLines = 0;  // 0: no limit
    double letterSpacing = 0;  // points added between characters

    // Empty space outside the block.
    double spaceAbove = 0;
    double spaceBelow = 0;

    // Box: one child inside padding, optionally filled, sized and ruled.
    std::optional<Color> fill;
    Insets padding;
    std::optional<double> width;   // fixed outer width
    std::optional<double> height;  // fixed outer height
    bool expand = false;           // take the whole width offered
    CellAlign contentAlign{HAlign::Left, VAlign::Top};
    std::optional<Color> bottomRule;
    double bottomRuleWidth = 0;
    double spaceRight = 0;

    // Box, Column, Row and Wrap children; Row widths per child (Content when
    // absent). A Wrap places its children at their natural widths from left
    // to right and starts a new line where the next one does not fit.
    std::vector<BlockPtr> children;
    std::vector<ColumnWidth> childWidths;
    double gap = 0;  // Row, Wrap: between children; Spacer: its height
    double lineGap = 0;  // Wrap: between lines
    VAlign rowAlign = VAlign::Top;
    HAlign columnAlign = HAlign::Left;

    // Table
    std::vector<BlockPtr> headerCells;
    std::vector<std::vector<BlockPtr>> rows;
    std::map<int, CellAlign> alignments;
    std::map<int, ColumnWidth> columnWidths;
    Insets cellPadding;
    Color headerFill{};
    std::optional<Color> alternateFill;

    // Image, fitted into boxWidth × boxHeight (or the available width when
    // fitWidth) with its proportions kept and centred.
    std::shared_ptr<const ImageData> image;
    double boxWidth = 0;
    double boxHeight = 0;
    bool fitWidth = false;

    // Drawing: a boxWidth × boxHeight area, its image (when set) stretched
    // to fill it, and vector strokes over it, clipped to the area.
    std::vector<StrokePath> strokes;

    // PageBreak: when above 0, a new page starts only when less than this
    // height (points) remains on the current one.
    double pageGuard = 0;

    // A heading: never the last thing on a page. It moves to the next page
    // when the start of the block after it (its first line, picture, or a
    // table's header and first row) would not follow on this one.
    bool keepWithNext = false;

    // Named anchor and outline entry of the block; internal or web link.
    std::string anchor;
    std::string outlineTitle;
    bool sectionHeading = false;
    std::string linkAnchor;
    std::string linkUri;
};

BlockPtr textBlock(std::string text, double size, bool bold, Color color, double lineSpacing = 0);
BlockPtr spacerBlock(double height);
BlockPtr boxBlock(BlockPtr child, Insets padding = {}, std::optional<Color> fill = std::nullopt);
BlockPtr columnBlock(std::vector<BlockPtr> children, HAlign align = HAlign::Left);
BlockPtr rowBlock(std::vector<BlockPtr> children, std::vector<ColumnWidth> widths, VAlign align = VAlign::Top,
                  double gap = 0);
BlockPtr wrapBlock(std::vector<BlockPtr> children, double gap, double lineGap);
BlockPtr imageBlock(std::shared_ptr<const ImageData> image, double boxWidth, double boxHeight);
BlockPtr pageBreakBlock();
// A new page unless at least minRemaining points remain on the current one.
BlockPtr pageGuardBlock(double minRemaining);
BlockPtr drawingBlock(double width, double height, std::shared_ptr<const ImageData> image = nullptr);

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};

// One laid-out element of a page, in page coordinates (points, y down).
struct PageItem {
    enum class Kind { Fill, Text, Image, Link, Anchor, Strokes };
    Kind kind = Kind::Fill;
    Rect rect;
    Color color{};
    // Text runs: the text, its font and the lines pango broke it into.
    std::string text;
    double fontSize = 0;
    bool bold = false;
    double lineSpacing = 0;
    HAlign align = HAlign::Left;
    bool justify = false;
    int maxLines = 0;
    double letterSpacing = 0;
    std::vector<std::string> lines;
    // Per line: its top below the run's top (points) and the byte offset of
    // its text, so a run taller than a page can be cut between two lines.
    std::vector<double> lineTops;
    std::vector<std::size_t> lineStarts;
    std::shared_ptr<const ImageData> image;
    // Strokes: relative to rect's corner and clipped to rect.
    std::vector<StrokePath> strokes;
    std::string anchor;  // Anchor: its name; Link: internal target
    std::string uri;     // Link: web address
};

struct PageSize {
    double width = 595.2756;
    double height = 841.8898;
    static PageSize a4() { return {}; }
    static PageSize a4Landscape() { return {841.8898, 595.2756}; }
};

struct Page {
    int id = 0;
    PageSize size;
    Insets margins;
    std::vector<PageItem> items;
    std::vector<PageItem> frameItems;  // header and footer, laid out when saved
};

struct OutlineEntry {
    std::string title;
    std::string anchor;
    int level = 0;
    int pageId = 0;
};

struct DocumentInfo {
    std::string title;
    std::string author = "Vantero";
    std::string creator;
    std::string subject;
};

}  // namespace vantero
