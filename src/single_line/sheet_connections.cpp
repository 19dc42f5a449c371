// Connections, references, busbars, junction points and boundary marks on
// a sheet canvas.
#include <stdexcept>

#include "single_line/diagram_sheet.hpp"

namespace vantero {

namespace {

// The dash pattern of a line type; none for power lines.
std::string_view dashPattern(std::string_view type) {
    // The numbers are SVG dash and gap lengths in turn: "7 3 1 3" is a long dash, a gap, a dot and
    // a gap. An unknown type falls through to the empty pattern and is drawn solid like a power
    // line.
    if (type == "measurement") return "3 3";
    if (type == "trip") return "9 4";
    if (type == "control") return "1 4";
    if (type == "aux") return "7 3 1 3";
    return {};
}

}  // namespace

// Draws every model connection from fromId to toId, in model order and through the same via
// points, each as its own group. start and end, when given, replace the port anchors. A pair
// without any connection throws, so a sheet cannot show a line the model does not know.
void DiagramSheetCanvas::drawConnection(std::string_view fromId, std::string_view toId,
                                        const std::vector<SheetPoint>& via, std::optional<SheetPoint> start,
                                        std::optional<SheetPoint> end) {
    // The index from source id to connection numbers is built when needed and reused by later
    // calls. Only a changed number of connections triggers a rebuild, so endpoints must not be
    // altered in place while a canvas is in use.
    if (connectionsIndexed_ != model_.connections.size()) {
        connectionsFrom_.clear();
        connectionsFrom_.reserve(model_.connections.size());
        for (std::size_t i = 0; i < model_.connections.size(); ++i) {
            connectionsFrom_[model_.connections[i].fromDevice].push_back(i);
        }
        connectionsIndexed_ = model_.connections.size();
    }
    std::vector<const SingleLineConnection*> selected;
    if (const auto found = connectionsFrom_.find(fromId); found != connectionsFrom_.end()) {
        for (std::size_t i : found->second) {
            if (model_.connections[i].toDevice == toId) selected.push_back(&model_.connections[i]);
        }
    }
    if (selected.empty()) {
        throw FormatError("Zeichnung " + sheetId_ + ": Verbindung " + std::string(fromId) + " -> " +
                          std::string(toId) + " fehlt.");
    }
    const SingleLineDevice* fromDevice = deviceOf(fromId);
    const SingleLineDevice* toDevice = deviceOf(toId);
    const bool fromBus = fromDevice && fromDevice->kind == "bus";
    const bool toBus = toDevice && toDevice->kind == "bus";
    std::vector<SheetPoint> route;
    // Each via point adds at most two route points, the start one and the end two: two via points
    // need up to 7.
    route.reserve(via.size() * 2 + 3);
    for (const SingleLineConnection* connection : selected) {
        const SingleLineConnection& c = *connection;
        SheetPoint from = start ? *start : portAnchor(fromId, c.fromPort);
        const SheetPoint to = end ? *end : portAnchor(toId, c.toPort);
        // A trip line leaves its relay on the side of its target.
        if (!start && c.fromPort == "trip" && fromDevice && fromDevice->kind == "relay") {
            const DiagramDevicePosition& relay = placed(fromId);
            double targetX = 0;
            if (!via.empty()) {
                targetX = via.front().x.value();
            } else if (const DiagramDevicePosition* target = position(toId)) {
                targetX = target->x;
            } else {
                targetX = to.x.value();
            }
            if (targetX > relay.x) from = SheetPoint{relay.x + 24, relay.y};
        }
        // Horizontal first, then vertical; a point equal to the last adds nothing.
        route.clear();
        route.push_back(from);
        // From (300, 340) to (430, 230) a corner at (430, 340) is put in between, so no slanted
        // line arises. The comparison is exact: even a tiny difference in both coordinates
        // produces a bend.
        auto add = [&route](const SheetPoint& p) {
            const SheetPoint q = route.back();
            if (!(q.x == p.x) && !(q.y == p.y)) route.push_back(SheetPoint{p.x, q.y});
            if (!(route.back() == p)) route.push_back(p);
        };
        for (const SheetPoint& p : via) add(p);
        add(to);
        writer_.openTag("g");
        writer_.escapedAttribute("data-connection", c.id);
        writer_.escapedAttribute("data-from", fromId);
        writer_.escapedAttribute("data-to", toId);
        writer_.attribute("data-type", c.type);
        if (const std::string_view dash = dashPattern(c.type); !dash.empty()) {
            writer_.attribute("stroke-dasharray", dash);
        }
        writer_.append(">");
        for (std::size_t i = 1; i < route.size(); ++i) {
            writer_.writeLine(route[i - 1].x, route[i - 1].y, route[i].x, route[i].y);
        }
        writer_.append("</g>");
        // A dot marks only an end that lies on a busbar. The route always holds its start point,
        // so front and back are valid.
        if (fromBus) writer_.writeJunctionDot(route.front().x, route.front().y);
        if (toBus) writer_.writeJunctionDot(route.back().x, route.back().y);
    }
}

// Records the id at this point, so that later connections can end here as at a placed device. The
// label starts 28 units to the right and takes up to two lines of labelWidth.
void DiagramSheetCanvas::placeReference(std::string_view id, std::string_view text, double x, double y, bool up,
                                        bool label, double labelWidth) {
    record(id, DiagramDevicePosition{x, y, false, true}, model_.findDevice(id));
    writer_.openTag("g");
    writer_.escapedAttribute("data-reference", id);
    writer_.append(">");
    writer_.drawContinuationArrow(x, y, up);
    writer_.append("</g>");
    if (label) writer_.writeTextBlock(x + 28, y + 2, {text}, labelWidth, 2, 11.0);
}

void DiagramSheetCanvas::placeBusbar(std::string_view id, std::string_view text, double x1, double x2, double y,
                                     bool label) {
    // The recorded position is the bar's left end, not its middle, so code that reads position()
    // for a bar gets x1.
    record(id, DiagramDevicePosition{x1, y, false, true}, model_.findDevice(id));
    // Busbar ids are fixed designations (X-AC, X-GEN, X-MS): written as they are.
    writer_.openTag("g");
    writer_.attribute("data-device", id);
    writer_.attribute("data-symbol", "busbar");
    writer_.append(">");
    writer_.writeLine(x1, y, x2, y, 3);
    writer_.append("</g>");
    if (label) {
        std::string content(id);
        content += " · ";
        content += text;
        writer_.writeText(x1 + 10, y + 28, content, 12);
    }
}

// Leaves only a dot in the drawing, without an id of its own; the record is what lets connections
// refer to the point.
void DiagramSheetCanvas::placeJunctionPoint(std::string_view id, double x, double y) {
    record(id, DiagramDevicePosition{x, y, false, true}, model_.findDevice(id));
    writer_.writeJunctionDot(x, y);
}

void DiagramSheetCanvas::drawBoundaryMarks(std::string_view location, double x, double y, bool enabled) {
    // "unknown" places a boundary nowhere.
    if (!enabled || location == "unknown") return;
    struct Boundary {
        std::string_view key;
        std::string_view mark;
    };
    static constexpr Boundary boundaries[] = {{"ownershipAt", "EG"}, {"operatingAt", "VG"}};
    // Counts the marks drawn, not the boundaries tested. When both lie at this location, EG stands
    // at y and VG 7 units lower; when only VG does, it stands at y itself.
    int k = 0;
    for (const Boundary& b : boundaries) {
        if (!model_.settingIs(b.key, location)) continue;
        const double markY = y + 7 * k;
        writer_.openTag("g");
        writer_.attribute("data-boundary", b.key);
        writer_.attribute("stroke-dasharray", "8 3 1 3");
        writer_.append(">");
        writer_.writeLine(x - 26, markY, x + 26, markY, 1);
        writer_.append("</g>");
        writer_.writeText(x - 55, markY + 3, b.mark, 8);
        ++k;
    }
}

}  // namespace vantero
