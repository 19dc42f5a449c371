/*
 * Writes one sheet as SVG text by appending to a single buffer, so elements are painted in the
 * order of the calls. Beside the markup, texts and drawn shapes leave bounding boxes in texts_ and
 * drawn_, which later tell how much room a growing text block may take. The constructor opens the
 * sheet, the primitives follow, and closeSvgSheet places the blocks still waiting before it ends
 * the markup.
 */
#include "single_line/svg_sheet_writer.hpp"

#include <algorithm>

namespace vantero {

namespace {

// Used for the junction dot; circles, lines and rectangles spell the same colour inside their
// literals, so a change has to reach those too.
constexpr std::string_view kStroke = "#111111";
constexpr std::string_view kFrameColour = "#c4d1da";

}  // namespace

// Writes the value as it stands, so a double quote in it would end the attribute early;
// escapedAttribute is for text that may hold markup characters.
void SvgSheetWriter::attribute(std::string_view name, std::string_view value) {
    buffer_ += ' ';
    buffer_ += name;
    buffer_ += "=\"";
    buffer_ += value;
    buffer_ += '"';
}

void SvgSheetWriter::escapedAttribute(std::string_view name, std::string_view value) {
    buffer_ += ' ';
    buffer_ += name;
    buffer_ += "=\"";
    appendEscapedXml(buffer_, value);
    buffer_ += '"';
}

void SvgSheetWriter::numberAttribute(std::string_view name, SheetNumber value) {
    buffer_ += ' ';
    buffer_ += name;
    buffer_ += "=\"";
    appendSheetNumber(buffer_, value);
    buffer_ += '"';
}

SvgSheetWriter::SvgSheetWriter(double width, double height) : width_(width), height_(height) {
    buffer_.reserve(32768);
    openTag("svg");
    attribute("xmlns", "http://www.w3.org/2000/svg");
    numberAttribute("width", width);
    numberAttribute("height", height);
    buffer_ += " viewBox=\"0 0 ";
    appendSheetNumber(buffer_, width);
    buffer_ += ' ';
    appendSheetNumber(buffer_, height);
    buffer_ += "\">";
    writeRect(0, 0, width, height, false);
    // Written by hand because writeRect would add a stroked rectangle to drawn_, and a box
    // covering nearly the whole sheet would leave text blocks no room to grow. The edges come to x
    // 18 and width - 18, y 20 and height - 22.
    openTag("rect");
    numberAttribute("x", 18);
    numberAttribute("y", 20);
    numberAttribute("width", width - 36);
    numberAttribute("height", height - 42);
    attribute("fill", "none");
    attribute("stroke", kFrameColour);
    attribute("stroke-width", "1");
    buffer_ += "/>";
    for (int k = 1; k <= 10; ++k) {
        const char label[3] = {k == 10 ? '1' : static_cast<char>('0' + k), k == 10 ? '0' : '\0', '\0'};
        writeText((k - 1) * (width - 40) / 10 + 64, 14, label, 10);
    }
    static constexpr const char* rows[] = {"A", "B", "C", "D"};
    for (int r = 0; r < 4; ++r) {
        const double y = r * (height - 40) / 4 + 80;
        writeText(5, y, rows[r], 10);
        writeText(width - 14, y, rows[r], 10);
    }
}

void SvgSheetWriter::writeCircle(SheetNumber cx, SheetNumber cy, int r) {
    drawn_.push_back(SheetBox{cx.value() - r, cy.value() - r, cx.value() + r, cy.value() + r});
    openTag("circle");
    numberAttribute("cx", cx);
    numberAttribute("cy", cy);
    numberAttribute("r", r);
    buffer_ += " stroke=\"#111111\" fill=\"none\" stroke-width=\"1.7\"/>";
}

void SvgSheetWriter::writeLine(SheetNumber x1, SheetNumber y1, SheetNumber x2, SheetNumber y2,
                               SheetNumber strokeWidth) {
    // The ends may come in either order, so min and max sort them: (250, 260) to (250, 180) gives
    // a box from y 180 to 260. An upright line's box has zero width, yet the comparisons in
    // overlaps still catch it inside a text's box.
    drawn_.push_back(SheetBox{std::min(x1.value(), x2.value()), std::min(y1.value(), y2.value()),
                              std::max(x1.value(), x2.value()), std::max(y1.value(), y2.value())});
    buffer_ += "<path d=\"M ";
    appendSheetNumber(buffer_, x1);
    buffer_ += ' ';
    appendSheetNumber(buffer_, y1);
    buffer_ += " L ";
    appendSheetNumber(buffer_, x2);
    buffer_ += ' ';
    appendSheetNumber(buffer_, y2);
    // The fixed attributes in one piece: every straight stroke comes here.
    buffer_ += "\" stroke=\"#111111\" fill=\"none\" stroke-width=\"";
    appendSheetNumber(buffer_, strokeWidth);
    buffer_ += "\"/>";
}

void SvgSheetWriter::writeRect(SheetNumber x, SheetNumber y, SheetNumber width, SheetNumber height, bool stroked) {
    // An unstroked rectangle is the sheet's background.
    if (stroked) drawn_.push_back(SheetBox{x.value(), y.value(), x.value() + width.value(), y.value() + height.value()});
    openTag("rect");
    numberAttribute("x", x);
    numberAttribute("y", y);
    numberAttribute("width", width);
    numberAttribute("height", height);
    buffer_ += stroked ? " fill=\"white\" stroke=\"#111111\" stroke-width=\"1.7\"/>"
                       : " fill=\"white\" stroke=\"none\" stroke-width=\"1.7\"/>";
}

// Adds nothing to drawn_, so unlike a stroked rectangle a panel does not keep text blocks from
// growing across it.
void SvgSheetWriter::writePanel(SheetNumber x, SheetNumber y, SheetNumber width, int height) {
    openTag("rect");
    numberAttribute("x", x);
    numberAttribute("y", y);
    numberAttribute("width", width);
    numberAttribute("height", height);
    buffer_ += " rx=\"5\" fill=\"#f3f7fa\" stroke=\"#d9e3ea\" stroke-width=\"1\"/>";
}

void SvgSheetWriter::writeText(SheetNumber x, SheetNumber y, std::string_view text, SheetNumber fontSize, bool bold) {
    // The length is taken from the text before escaping, so an ampersand counts as the one
    // character shown and not as its five-character entity.
    texts_.push_back(textBox(x.value(), y.value(), textLength(text), fontSize.value()));
    openTag("text");
    numberAttribute("x", x);
    numberAttribute("y", y);
    numberAttribute("font-size", fontSize);
    buffer_ += bold ? " font-family=\"NotoSans\" font-weight=\"bold\" fill=\"#182f40\">"
                    : " font-family=\"NotoSans\" font-weight=\"normal\" fill=\"#182f40\">";
    appendEscapedXml(buffer_, text);
    buffer_ += "</text>";
}

void SvgSheetWriter::writeJunctionDot(SheetNumber cx, SheetNumber cy) {
    drawn_.push_back(SheetBox{cx.value() - 3, cy.value() - 3, cx.value() + 3, cy.value() + 3});
    openTag("circle");
    numberAttribute("cx", cx);
    numberAttribute("cy", cy);
    attribute("r", "3");
    attribute("fill", kStroke);
    buffer_ += "/>";
}

void SvgSheetWriter::drawTenantContinuation(std::span<const SheetPoint> points) {
    buffer_ += "<g data-connection=\"tenant-continuation\">";
    // Each pair of neighbouring points gives one line, so three points give two, and fewer than
    // two leave the group empty.
    for (std::size_t i = 1; i < points.size(); ++i) {
        writeLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
    buffer_ += "</g>";
}

std::string SvgSheetWriter::closeSvgSheet() {
    // Waiting blocks are placed before the closing tag, while the buffer is still here to take
    // their markup.
    placePendingBlocks();
    buffer_ += "</svg>";
    return std::move(buffer_);
}

}  // namespace vantero
