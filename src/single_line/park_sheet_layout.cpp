// The common frame of the park sheets, the park device placement, the
// unique current path check and the park sheet list.
#include <stdexcept>

#include "single_line/park_sheets.hpp"

namespace vantero {

// The panel runs from x 30 to 1170 and from y 30 to 95, which leaves a margin of 30 on both sides.
// Callers place their content below it, through the writer of the returned canvas.
DiagramSheetCanvas openParkSheet(const ParkDiagramComposer& composer, std::string sheetId, std::string_view title,
                                 std::string_view subtitle) {
    DiagramSheetCanvas canvas(composer.model(), std::move(sheetId), 1200.0, 640.0, 12.0);
    SvgSheetWriter& w = canvas.writer();
    w.writePanel(30, 30, 1140, 65);
    w.writeTextBlock(48, 57, {title}, 1100.0, 1, 20.0, true);
    w.writeTextBlock(48, 79, {subtitle}, 1100.0, 1, 11.0);
    return canvas;
}

void placeParkDevice(DiagramSheetCanvas& canvas, std::string_view deviceId, double x, double y, double labelWidth,
                     bool mirrored, bool withSheet) {
    // Has to stay first: the lookup below is dereferenced without a test and relies on this
    // refusal.
    canvas.placeDevice(deviceId, x, y, mirrored, false, labelWidth, withSheet);
    // placeDevice refused an id the model lacks, so the device is there.
    const SingleLineDevice& device = *canvas.model().findDevice(deviceId);
    std::string idLine = device.id;
    // A device U-P3 whose own sheet is E2 gets the id line "U-P3 / E2", which tells the reader
    // where its details are.
    if (withSheet) {
        idLine += " / ";
        idLine += device.sheet;
    }
    SvgSheetWriter& w = canvas.writer();
    w.writeText(x + 38.0, y - 8.0, idLine, 12, true);
    w.writeTextBlock(x + 38.0, y + 9.0, {std::string_view(device.label), std::string_view(device.detail)}, labelWidth,
                     3, 11.0);
}

void addParkSheetNote(DiagramSheetCanvas& canvas, std::string_view text) {
    canvas.writer().writeTextBlock(42, 611, {text}, 1110.0, 1, 11.0);
}

namespace {

// Returns a reference into the model's project, so the result must not outlive the model. Anything
// but an array, a missing key included, gives the shared empty list, and callers can loop without
// a test. That list is static because a reference to a local one would dangle.
const Json& parkList(const SingleLineModel& model, std::string_view key) {
    static const Json kEmpty = Json::array();
    const Json& list = jsonAt(jsonAt(model.project(), "groundPark"), key);
    return list.is_array() ? list : kEmpty;
}

}  // namespace

const Json& parkStations(const SingleLineModel& model) { return parkList(model, "stations"); }
const Json& parkBlocks(const SingleLineModel& model) { return parkList(model, "blocks"); }

// The grid connection sheet uses this to decide whether Z0 stands in the power path or beside it.
bool hasAcPort(const SingleLineDevice& device) {
    for (const SingleLinePort& port : device.ports) {
        if (port.type == "ac") return true;
    }
    return false;
}

// With several matches the order of the model's connections decides. The pointer leads into that
// list and is valid only while the list is unchanged.
const SingleLineConnection* firstConnectionFrom(const SingleLineModel& model, std::string_view fromId,
                                                std::string_view type) {
    for (const SingleLineConnection& c : model.connections) {
        if (c.fromDevice == fromId && c.type == type) return &c;
    }
    return nullptr;
}

// The chain is what gets checked, the points are what gets drawn, and the two need not match in
// number: four devices with two points give one straight line whose data-path holds three
// connection ids, separated by spaces.
void drawUniquePath(DiagramSheetCanvas& canvas, const std::vector<std::string>& chain,
                    const std::vector<SheetPoint>& points) {
    // A shorter chain is a mistake of the caller. The test also makes front() and back() below
    // valid.
    if (chain.size() < 2) throw std::logic_error("drawUniquePath: a chain needs two devices");
    const SingleLineModel& model = canvas.model();
    std::string path;
    for (std::size_t s = 1; s < chain.size(); ++s) {
        const SingleLineConnection* found = nullptr;
        int count = 0;
        // Goes on after the first hit, because a second connection between the same devices has to
        // be noticed.
        for (const SingleLineConnection& c : model.connections) {
            if (c.fromDevice != chain[s - 1] || c.toDevice != chain[s]) continue;
            // Measurement and control lines carry no current of the path.
            if (c.type != "ac" && c.type != "dc") continue;
            found = &c;
            ++count;
        }
        // 0 means the step is missing and 2 or more that it is ambiguous; both end in the same
        // message.
        if (count != 1) {
            throw FormatError("Übersicht: eindeutiger Strompfad " + chain[s - 1] + " -> " + chain[s] + " fehlt.");
        }
        if (!path.empty()) path += ' ';
        path += found->id;
    }
    SvgSheetWriter& w = canvas.writer();
    w.openTag("g");
    w.attribute("data-path", path);
    w.attribute("data-from", chain.front());
    w.attribute("data-to", chain.back());
    w.append(">");
    for (std::size_t i = 1; i < points.size(); ++i) {
        w.writeLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
    w.append("</g>");
}

// The order of the calls is the order of the finished sheets. An exception from any drawer passes
// on, so the caller gets the complete list or none.
std::vector<DiagramSheet> composeParkSheets(const ParkDiagramComposer& composer) {
    const SingleLineModel& model = composer.model();
    std::vector<DiagramSheet> sheets;
    sheets.push_back(drawParkOverviewSheet(composer));
    sheets.push_back(drawParkGridConnectionSheet(composer));
    for (std::size_t i = 0; i < parkStations(model).size(); ++i) sheets.push_back(drawStationSheet(composer, i));
    // Each sheet takes the group at b and the one after it, if there is one. Five groups give b =
    // 0, 2 and 4, which are the sheets E1, E2 and E3.
    for (std::size_t b = 0; b < parkBlocks(model).size(); b += 2) {
        sheets.push_back(drawGenerationGroupSheet(composer, b));
    }
    if (model.hasDevice("G-PBAT")) sheets.push_back(drawParkStorageSheet(composer));
    for (DiagramSheet& sheet : drawParkFunctionSheets(composer)) sheets.push_back(std::move(sheet));
    for (DiagramSheet& sheet : drawParkEarthingSheets(composer)) sheets.push_back(std::move(sheet));
    return sheets;
}

}  // namespace vantero
