// Device placement: the symbol group of a model device by its kind, its
// label block, the "?" of a device still open, and the points where
// connections meet its ports.
#include <stdexcept>

#include "single_line/diagram_sheet.hpp"

namespace vantero {

namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The function text of a relay-family box.
std::string_view functionText(const SingleLineDevice& device) {
    // The first match wins, and id and label go before kind: a relay whose id contains "UMZ" shows
    // "I> I>>", not "U / f".
    if (contains(device.id, "UMZ") || contains(device.label, "I>")) return "I> I>>";
    if (contains(device.id, "PAVE")) return "P>";
    if (device.kind == "relay") return "U / f";
    if (device.id == "A-EZA") return "P / Q";
    if (device.id == "A-FWT") return "FWT";
    if (device.id == "B-FLOW") return "P →";
    return "Uaux";
}

bool dataIsTrue(const SingleLineDevice& device, std::string_view key) {
    const Json& value = jsonAt(device.data, key);
    // Only a JSON true counts; the number 1 or the string "true" reads as false.
    return value.is_boolean() && value.get<bool>();
}

bool isRelayFamily(std::string_view kind) {
    return kind == "relay" || kind == "controller" || kind == "sensor" || kind == "auxiliary";
}

// The string number n of a port "dc<n>" (n from 1), or 0 for any other port.
int numberedDcPort(std::string_view port) {
    // A bare "dc" is too short and gives 0, as do "dc0" and "dc2a"; portAnchor takes 0 to mean
    // that the port has no string number.
    if (port.size() < 3 || port.substr(0, 2) != "dc") return 0;
    long n = 0;
    for (char c : port.substr(2)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        // Checked after each digit, so n is at most 1000000 before the next multiplication and a
        // long run of digits cannot overflow.
        if (n > 1000000) return 0;
    }
    return static_cast<int>(n);
}

}  // namespace

// Draws around (x, y), choosing the symbol by kind. The outer ends of leads and boxes must agree
// with the offsets in portAnchor: a symbol resized here and not there leaves its connections
// ending short of it or inside it.
void DiagramSheetCanvas::drawSymbol(const SingleLineDevice& device, double x, double y) {
    SvgSheetWriter& w = writer_;
    const std::string& kind = device.kind;
    if (kind == "transfer") {
        w.append("<g data-symbol=\"transfer-switch\" data-position=\"0\" data-interlocked=\"true\">");
        w.writeRect(x - 32, y - 33, 64, 66);
        // The outer ends are the ports of portAnchor: "grid" at y - 20, "backup" at y + 20 and the
        // remaining one at x + 50.
        w.writeLine(x - 50, y - 20, x - 18, y - 20);
        w.writeLine(x - 50, y + 20, x - 18, y + 20);
        w.writeLine(x + 50, y, x + 12, y);
        // The blade rests in the middle position "0".
        w.writeLine(x + 12, y, x - 8, y);
        w.writeText(x - 14, y - 22, "I", 10);
        w.writeText(x - 14, y + 28, "II", 10);
        w.writeText(x - 13, y - 4, "0", 10);
        w.append("</g>");
    } else if (kind == "fuse") {
        w.drawFuseSymbol(device.id, x, y);
    } else if (kind == "breaker" || kind == "switch") {
        w.drawSwitchSymbol(x, y, kind == "breaker", std::string_view(device.id));
    } else if (kind == "meter" || kind == "virtualMeter") {
        w.openTag("g");
        if (kind == "meter") {
            w.attribute("data-symbol", "energy-meter");
            w.attribute("data-iec-base", "S00933");
        } else {
            w.attribute("data-symbol", "virtual-meter");
            w.attribute("data-notation", "calculated-value");
        }
        w.escapedAttribute("data-device", device.id);
        w.append(">");
        w.openTag("rect");
        w.numberAttribute("x", x - 19);
        w.numberAttribute("y", y - 22);
        w.append(" width=\"38\" height=\"44\" fill=\"white\" stroke=\"#111111\" stroke-width=\"1.7\"");
        // Dashed: still open, only calculated, or not installed yet.
        if (device.status == "unresolved" || kind == "virtualMeter" || dataIsTrue(device, "planned")) {
            w.append(" stroke-dasharray=\"4 3\"");
        }
        w.append("/>");
        w.reserveDrawn(SheetBox{x - 19, y - 22, x + 19, y + 22});
        w.writeLine(x - 19, y - 9, x + 19, y - 9);
        w.writeText(x - 13, y + 13, "kWh", 11);
        if (dataIsTrue(device, "bidirectional")) {
            w.writeLine(x - 28, y - 15, x - 28, y + 15, 1);
            w.drawContinuationArrow(x - 28, y - 15, true);
            w.drawContinuationArrow(x - 28, y + 15, false);
        }
        w.append("</g>");
    } else if (kind == "converter") {
        w.drawConverterSymbol(device.id, x, y);
    } else if (kind == "pv") {
        w.drawPvGeneratorSymbol(x, y);
    } else if (kind == "battery") {
        w.drawBatterySymbol(x, y);
    } else if (kind == "transformer") {
        w.drawTransformerSymbol(x, y);
    } else if (kind == "cable") {
        w.writeLine(x, y - 20, x, y + 20);
        // Three parallel strokes across the line, each rising 6 over a width of 10; the first runs
        // from (x - 5, y - 2) to (x + 5, y - 8).
        for (int d = -5; d <= 5; d += 5) w.writeLine(x - 5, y + d + 3, x + 5, y + d - 3, 1);
    } else if (kind == "storageSystem") {
        w.writeRect(x - 32, y - 25, 64, 50);
        w.writeText(x - 23, y - 5, "BESS", 12);
        w.writeText(x - 23, y + 14, "AC", 10);
    } else if (kind == "ct") {
        w.append("<g data-symbol=\"current-transformer\"");
        w.escapedAttribute("data-device", device.id);
        w.append(">");
        w.writeLine(x, y - 20, x, y + 20);
        w.writeCircle(x, y, 9);
        w.append("</g>");
    } else if (kind == "vt") {
        w.append("<g data-symbol=\"voltage-transformer\"");
        w.escapedAttribute("data-device", device.id);
        w.append(">");
        w.writeLine(x, y - 20, x, y - 16);
        // Radius 10 with centres 14 apart makes the circles overlap by 6; the lower one ends at y
        // + 17, where portAnchor puts "secondary".
        w.writeCircle(x, y - 7, 10);
        w.writeCircle(x, y + 7, 10);
        w.append("</g>");
    } else if (kind == "earthSwitch") {
        w.append("<g data-symbol=\"earthing-switch\"");
        w.escapedAttribute("data-device", device.id);
        w.append(">");
        w.drawSwitchSymbol(x, y);
        w.append("</g>");
    } else if (kind == "earth") {
        w.writeLine(x, y - 10, x, y);
        w.writeLine(x - 12, y, x + 12, y);
        w.writeLine(x - 8, y + 5, x + 8, y + 5);
        w.writeLine(x - 4, y + 10, x + 4, y + 10);
    } else if (isRelayFamily(kind)) {
        w.openTag("g");
        w.attribute("data-symbol", kind);
        w.escapedAttribute("data-device", device.id);
        w.append(">");
        w.writeRect(x - 24, y - 20, 48, 40);
        w.writeText(x - 20, y + 4, functionText(device), 10);
        w.append("</g>");
    } else if (kind == "load") {
        w.drawContinuationArrow(x, y, true);
    }
    // "bus" and unknown kinds draw no symbol: connections meet at the position.
}

// Records the position, draws the symbol in a group carrying its id and sheet, then adds label and
// question mark outside that group. A device must be placed before its connections are drawn,
// since portAnchor throws for an id that is not placed.
void DiagramSheetCanvas::placeDevice(std::string_view id, double x, double y, bool mirrored, bool label,
                                     double labelWidth, bool asReference) {
    const SingleLineDevice* device = model_.findDevice(id);
    // Thrown before anything is recorded or written, so an unknown id leaves no half-drawn group.
    if (!device) throw std::logic_error("sheet " + sheetId_ + ": no model device " + std::string(id));
    record(id, DiagramDevicePosition{x, y, mirrored, false}, device);
    writer_.openTag("g");
    writer_.escapedAttribute("data-equipment", device->id);
    writer_.attribute("data-sheet", sheetId_);
    if (asReference) writer_.escapedAttribute("data-reference", device->id);
    writer_.append(">");
    drawSymbol(*device, x, y);
    writer_.append("</g>");
    if (label) {
        const std::string& kind = device->kind;
        double offset = -5;
        // The kind decides before the trip port does. With y at 100 the text block is given 135
        // for a relay, 40 for a controller, sensor or auxiliary, 58 for another device with a trip
        // port and 95 otherwise.
        if (kind == "relay") {
            offset = 35;
        } else if (kind == "controller" || kind == "sensor" || kind == "auxiliary") {
            offset = -60;
        } else if (device->portType("trip")) {
            offset = -42;
        }
        std::string first = device->id;
        if (asReference) {
            first += " · ";
            first += device->sheet;
        }
        writer_.writeTextBlock(x + 30, y + offset, {std::string_view(first), device->label, device->detail}, labelWidth,
                               3, labelFontSize_);
    }
    // Drawn even when no label is asked for.
    if (device->status == "unresolved") writer_.writeText(x - 36, y - 25, "?", 13);
}

// Adds an offset chosen by kind and port to the recorded position. Kinds with their own port
// layout return first; the others share the rules at the end. An unknown port name raises no error
// but gets the last point of its branch, (x + 24, y) for a relay.
SheetPoint DiagramSheetCanvas::portAnchor(std::string_view id, std::string_view port) const {
    const Placed* entry = findPlaced(id);
    if (!entry) throw std::logic_error("sheet " + sheetId_ + ": " + std::string(id) + " is not placed");
    const DiagramDevicePosition& p = entry->position;
    const double x = p.x;
    const double y = p.y;
    if (p.isReference) return {x, y};
    // A device entry always carries its model device (placeDevice checks it).
    const SingleLineDevice* device = deviceAt(entry->device);
    const std::string& kind = device->kind;
    // Flips just the offsets multiplied by m: a mirrored converter has "dc" at y + 26 and "ac" at
    // y - 26, while its "battery" and "measure" points stay.
    const double m = p.mirrored ? -1 : 1;
    if (kind == "bus" || kind == "load") return {x, y};
    if (kind == "transfer") {
        if (port == "grid") return {x - 50, y - 20};
        if (port == "backup") return {x - 50, y + 20};
        return {x + 50, y};
    }
    if (kind == "converter") {
        // String numbers count only for a converter marked sldPlanned; otherwise "dc2" falls
        // through to the last return of this block.
        if (const int n = numberedDcPort(port); n > 0 && dataIsTrue(*device, "sldPlanned")) {
            const Json& strings = jsonAt(device->data, "strings");
            if (!strings.is_array()) {
                throw std::logic_error("sheet " + sheetId_ + ": planned converter " + device->id + " without strings");
            }
            // Three strings give x - 20, x - 12 and x - 4. A single one takes the middle, x - 12,
            // which also avoids dividing by b - 1 = 0.
            const double b = static_cast<double>(strings.size());
            // The DC inputs share the upper edge from x − 20 to x − 4.
            return {x - 20 + (b > 1 ? 16 * (n - 1) / (b - 1) : 8), y - 26 * m};
        }
        if (port == "dc") return {x, y - 26 * m};
        if (port == "battery") return {x + 14, y - 26};
        if (port == "ac" || port == "out") return {x, y + 26 * m};
        if (port == "measure") return {x + 26, y};
        return {x + 26, y + 12};
    }
    if (isRelayFamily(kind)) {
        if (port == "measure") return {x, y - 20};
        if (port == "trip" || port == "in") return {x - 24, y};
        if (port == "aux") return {x, y + 20};
        return {x + 24, y};
    }
    // From here the port name is tested before the kind, and these four ports ignore mirroring.
    // The relay family's "trip" has already returned above.
    if (port == "trip") return {x - 5, y - 10};
    if (port == "secondary") return kind == "ct" ? SheetPoint{x + 9, y} : SheetPoint{x, y + 17};
    if (port == "i") return {x - 19, y};
    if (port == "u") return {x, y - 22};
    if (kind == "earth") return {x, y - 10};
    // Distance from the centre to the upper or lower connection; 22 is half the meter's 44 high
    // box, 25 half the storageSystem box of 50.
    double s = 20;
    if (kind == "meter") {
        s = 22;
    } else if (kind == "pv" || kind == "battery" || kind == "transformer" || kind == "storageSystem") {
        s = 25;
    }
    // Inputs lie above and other ports below: a meter at y 100 has "in" at 78 and "out" at 122,
    // and mirroring swaps the two.
    if (port == "in" || port == "primary") s = -s;
    return {x, y + s * m};
}

}  // namespace vantero
