#pragma once
// The SVG text of one single-line sheet, written element by element into a
// growing buffer: the opening with background, frame and grid labels, the
// drawing primitives, word-wrapped text blocks and the IEC 60617 symbols.
// The element and attribute order, quoting and number forms are those of
// our sheet format; both the plan page (Qt Svg) and the PDFs (librsvg) draw
// it, so it uses nothing the two render differently (no CSS, no text
// anchors, no markers).
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "single_line/sheet_number.hpp"

namespace vantero {

// Replaces, in this order, & < > and the double quote by their entities;
// the apostrophe stays. Characters XML 1.0 forbids (C0 controls other than
// tab, LF and CR; U+FFFE, U+FFFF) are dropped first: a pasted control
// character would make every XML reader refuse the whole sheet.
std::string escapeXml(std::string_view text);
void appendEscapedXml(std::string& out, std::string_view text);

// The room a text takes on the sheet, in sheet units: characters of
// 0.6 · size, from 0.8 · size above the baseline to 0.25 · size below.
struct SheetBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
constexpr bool overlaps(const SheetBox& a, const SheetBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Characters (code points) of a UTF-8 text.
std::size_t textLength(std::string_view text);
SheetBox textBox(double x, double y, std::size_t chars, double fontSize);

class SvgSheetWriter {
public:
    // openSvgSheet: the svg tag, the white background, the frame and the
    // column (1–10) and row (A–D) labels for a sheet of width × height units.
    SvgSheetWriter(double width, double height);

    // Appends raw markup; an empty text appends nothing.
    void append(std::string_view markup) { buffer_.append(markup); }
    // The room of a shape written as raw markup, kept free of growing text
    // blocks like every line, rectangle and circle the writer draws itself.
    void reserveDrawn(const SheetBox& box) { drawn_.push_back(box); }

    void writeCircle(SheetNumber cx, SheetNumber cy, int r);
    // A one-segment path "M x1 y1 L x2 y2".
    void writeLine(SheetNumber x1, SheetNumber y1, SheetNumber x2, SheetNumber y2, SheetNumber strokeWidth = 1.7);
    // White fill; without stroke the stroke is "none" (its width stays 1.7).
    void writeRect(SheetNumber x, SheetNumber y, SheetNumber width, SheetNumber height, bool stroked = true);
    // A light panel with rounded corners (park sheet headers, data panels).
    void writePanel(SheetNumber x, SheetNumber y, SheetNumber width, int height);
    // x is the start of the text; the text is escaped.
    void writeText(SheetNumber x, SheetNumber y, std::string_view text, SheetNumber fontSize, bool bold = false);
    // Word-wrapped lines of the paragraphs, line i at y + i·(4 + fontSize);
    // maxWidth in sheet units, at least four character widths (0.6 · size
    // each); characters are code points. The text is never cut: past
    // maxLines lines the block grows downwards, or up to twice as wide,
    // where the frame, the sheet's other texts and its drawn strokes and
    // symbols leave room, else its size steps down (to 0.7 of it at most)
    // until the lines fit; such a block is placed once the sheet is known
    // (at text() or closeSvgSheet()). A word longer than a line breaks after a hyphen
    // or slash in it, else between letters, only where no size keeps it whole.
    void writeTextBlock(SheetNumber x, double y, std::span<const std::string_view> paragraphs, double maxWidth,
                        int maxLines = 3, double fontSize = 11, bool bold = false);
    void writeTextBlock(SheetNumber x, double y, std::initializer_list<std::string_view> paragraphs, double maxWidth,
                        int maxLines = 3, double fontSize = 11, bool bold = false);

    // Symbol groups at the centre (x, y).
    void drawSwitchSymbol(double x, double y, bool breaker = false,
                          std::optional<std::string_view> deviceId = std::nullopt);
    void drawFuseSymbol(std::string_view deviceId, double x, double y);
    void drawTransformerSymbol(double x, double y);
    void drawBatterySymbol(double x, double y);
    void drawPvGeneratorSymbol(double x, double y);
    void drawConverterSymbol(std::string_view deviceId, double x, double y);
    // Tip at (x, y). Vertical without horizontal (up or down); with it,
    // pointing right for true and left for false.
    void drawContinuationArrow(double x, double y, bool up = false, std::optional<bool> horizontal = std::nullopt);

    // A filled dot of radius 3 where connections meet.
    void writeJunctionDot(SheetNumber cx, SheetNumber cy);
    // The solid line towards the tenant outlets through at least two points.
    void drawTenantContinuation(std::span<const SheetPoint> points);

    // closeSvgSheet: appends "</svg>" and hands the text over; the writer
    // is spent afterwards.
    std::string closeSvgSheet();

    // The markup written so far, text blocks still waiting for their room
    // placed as the texts written so far leave it.
    std::string_view text() {
        placePendingBlocks();
        return buffer_;
    }

    // Helpers for the groups and attributes of the sheet drawers.
    void openTag(std::string_view tag) {
        buffer_ += '<';
        buffer_ += tag;
    }
    void attribute(std::string_view name, std::string_view value);
    void escapedAttribute(std::string_view name, std::string_view value);
    void numberAttribute(std::string_view name, SheetNumber value);

private:
    struct BlockLine {
        std::string text;
        std::size_t chars = 0;
    };
    // The lines of a text block at one size, and how many words broke
    // between two letters.
    struct BlockLayout {
        std::vector<BlockLine> lines;
        std::size_t splitWords = 0;
        double fontSize = 0;
    };
    // A block whose lines do not fit its room at its size: placed when the
    // sheet's texts are known, at offset in the buffer.
    struct PendingBlock {
        std::size_t offset = 0;
        SheetNumber x = 0;
        double y = 0;
        std::size_t room = 0;
        bool bold = false;
        // Its own room among the text boxes until it is placed.
        std::size_t reserved = 0;
        SheetBox own;
        // The candidates, the preferred first.
        std::vector<BlockLayout> layouts;
        std::size_t fallback = 0;
    };
    void writeBlockLines(SheetNumber x, double y, const BlockLayout& layout, bool bold);
    void placePendingBlocks();

    std::string buffer_;
    double width_;
    double height_;
    std::vector<SheetBox> texts_;
    // Strokes (as their bounding boxes), stroked rectangles and circles.
    std::vector<SheetBox> drawn_;
    std::vector<PendingBlock> pending_;
};

}  // namespace vantero
