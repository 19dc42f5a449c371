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

class SvgSheetWriter {
public:
    // openSvgSheet: the svg tag, the white background, the frame and the
    // column (1–10) and row (A–D) labels for a sheet of width × height units.
    SvgSheetWriter(double width, double height);

    // Appends raw markup; an empty text appends nothing.
    void append(std::string_view markup) { buffer_.append(markup); }

    void writeCircle(SheetNumber cx, SheetNumber cy, int r);
    // A one-segment path "M x1 y1 L x2 y2".
    void writeLine(SheetNumber x1, SheetNumber y1, SheetNumber x2, SheetNumber y2, SheetNumber strokeWidth = 1.7);
    // White fill; without stroke the stroke is "none" (its width stays 1.7).
    void writeRect(SheetNumber x, SheetNumber y, SheetNumber width, SheetNumber height, bool stroked = true);
    // A light panel with rounded corners (park sheet headers, data panels).
    void writePanel(SheetNumber x, SheetNumber y, SheetNumber width, int height);
    // x is the start of the text; the text is escaped.
    void writeText(SheetNumber x, SheetNumber y, std::string_view text, SheetNumber fontSize, bool bold = false);
    // Word-wrapped lines of the paragraphs, at most maxLines of them, line i
    // at y + i·(4 + fontSize). maxWidth in sheet units, at least four
    // character widths (0.6 · fontSize each); characters are code points.
    // A word longer than a line breaks after a hyphen or slash in it, else
    // it is cut with "...".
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

    // The markup written so far.
    std::string_view text() const { return buffer_; }

    // Helpers for the groups and attributes of the sheet drawers.
    void openTag(std::string_view tag) {
        buffer_ += '<';
        buffer_ += tag;
    }
    void attribute(std::string_view name, std::string_view value);
    void escapedAttribute(std::string_view name, std::string_view value);
    void numberAttribute(std::string_view name, SheetNumber value);

private:
    std::string buffer_;
};

}  // namespace vantero
