// The IEC 60617 symbol groups the writer draws on its own (the others are
// drawn where a device is placed). Offsets from the centre are fixed; the
// coordinates they give are reals.
#include "single_line/svg_sheet_writer.hpp"

namespace vantero {

// The symbol is 40 units high, with its leads ending at y - 20 and y + 20. The blade starts at the
// lower contact and ends beside the upper one, so the switch appears open. The breaker's cross is
// centred on the upper contact at y - 10.
void SvgSheetWriter::drawSwitchSymbol(double x, double y, bool breaker, std::optional<std::string_view> deviceId) {
    openTag("g");
    if (breaker) {
        attribute("data-symbol", "circuit-breaker");
        attribute("data-iec-base", "S00287");
    } else {
        attribute("data-symbol", "switch-contact");
    }
    if (deviceId) escapedAttribute("data-device", *deviceId);
    buffer_ += '>';
    writeLine(x, y - 20, x, y - 10);
    if (breaker) {
        writeLine(x - 5, y - 15, x + 5, y - 5);
        writeLine(x - 5, y - 5, x + 5, y - 15);
    }
    writeLine(x, y + 10, x + 12, y - 7);
    writeLine(x, y + 10, x, y + 20);
    buffer_ += "</g>";
}

void SvgSheetWriter::drawFuseSymbol(std::string_view deviceId, double x, double y) {
    openTag("g");
    attribute("data-symbol", "fuse");
    attribute("data-iec-base", "S00362");
    escapedAttribute("data-device", deviceId);
    buffer_ += '>';
    writeRect(x - 7, y - 14, 14, 28);
    // The line runs through the whole body and stands out 6 units at each end, giving the same
    // terminals at y - 20 and y + 20 as the switch.
    writeLine(x, y - 20, x, y + 20);
    buffer_ += "</g>";
}

void SvgSheetWriter::drawTransformerSymbol(double x, double y) {
    buffer_ += "<g data-symbol=\"transformer\">";
    // The centres lie 20 apart with a radius of 15, so the two windings overlap by 10.
    writeCircle(x, y - 10, 15);
    writeCircle(x, y + 10, 15);
    buffer_ += "</g>";
}

void SvgSheetWriter::drawBatterySymbol(double x, double y) {
    buffer_ += "<g data-symbol=\"battery\" data-iec-base=\"S01342\">";
    writeLine(x, y - 25, x, y - 12);
    // Long thin and short thick plates alternate, which makes two cells in series. The leads end
    // 25 units from the centre, and the small cross at the upper left is the plus sign of the top
    // pole.
    writeLine(x - 19, y - 12, x + 19, y - 12);
    writeLine(x - 10, y - 4, x + 10, y - 4, 3);
    writeLine(x - 19, y + 4, x + 19, y + 4);
    writeLine(x - 10, y + 12, x + 10, y + 12, 3);
    writeLine(x, y + 12, x, y + 25);
    writeLine(x - 27, y - 20, x - 21, y - 20, 1.3);
    writeLine(x - 24, y - 23, x - 24, y - 17, 1.3);
    buffer_ += "</g>";
}

void SvgSheetWriter::drawPvGeneratorSymbol(double x, double y) {
    buffer_ += "<g data-symbol=\"photovoltaic-generator\" data-iec-base=\"S00908\">";
    writeRect(x - 21, y - 25, 42, 50);
    writeLine(x - 21, y - 25, x, y - 4);
    writeLine(x, y - 4, x + 21, y - 25);
    buffer_ += "</g>";
}

// The diagonal divides the box into a DC half at the upper left and an AC half at the lower right.
void SvgSheetWriter::drawConverterSymbol(std::string_view deviceId, double x, double y) {
    openTag("g");
    attribute("data-symbol", "converter-dc-ac");
    attribute("data-iec-base", "S00896");
    escapedAttribute("data-device", deviceId);
    buffer_ += '>';
    writeRect(x - 26, y - 26, 52, 52);
    writeLine(x - 26, y + 26, x + 26, y - 26);
    writeLine(x - 20, y - 15, x - 7, y - 15);
    // The three dashes start at x - 20, x - 15 and x - 10; the last ends at x - 7, level with the
    // solid line above.
    for (int k = 0; k < 3; ++k) writeLine(x - 20 + 5 * k, y - 11, x - 17 + 5 * k, y - 11);
    // The AC sign: one sine period as two quadratic arcs.
    buffer_ += "<path d=\"M ";
    // The start goes through appendSheetNumber to get the same number format as other coordinates.
    // The arcs are relative, and t mirrors the first control point, so the wave ends at x + 20.
    appendSheetNumber(buffer_, x + 4);
    buffer_ += ' ';
    appendSheetNumber(buffer_, y + 14);
    buffer_ += " q 4 -10 8 0 t 8 0\" stroke=\"#111111\" fill=\"none\" stroke-width=\"1.7\"/>";
    buffer_ += "</g>";
}

// The tip is always at (x, y); only the arms move. With up they hang 8 units below it, and a
// horizontal value of true puts them to the left, so the arrow points right. Once horizontal is
// set, up has no effect.
void SvgSheetWriter::drawContinuationArrow(double x, double y, bool up, std::optional<bool> horizontal) {
    buffer_ += "<g data-symbol=\"continuation\">";
    if (!horizontal) {
        const double d = up ? 8 : -8;
        writeLine(x - 5, y + d, x, y);
        writeLine(x, y, x + 5, y + d);
    } else {
        const double d = *horizontal ? -8 : 8;
        writeLine(x + d, y - 5, x, y);
        writeLine(x, y, x + d, y + 5);
    }
    buffer_ += "</g>";
}

}  // namespace vantero
