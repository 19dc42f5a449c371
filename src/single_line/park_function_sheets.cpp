// The park's function line sheets R (protection, measurement, control and
// auxiliary links, six a sheet) and earthing switch sheets PE (three a
// sheet).
#include "single_line/park_sheets.hpp"

namespace vantero {

namespace {

// The fields are views of the string literals in the table below, so a row, and a reference to it,
// stays valid for the whole program run.
struct FunctionLineTexts {
    std::string_view type;
    // Goes unchanged into stroke-dasharray, which alternates drawn and blank lengths: "9 4" draws
    // 9 units and leaves 4 blank, "7 3 1 3" gives a dash-dot line.
    std::string_view dash;
    std::string_view typeText;
    std::string_view circuitText;
};

// The row order matters: textsOf falls back on index 2, so the control row has to stay third or
// unknown types take the look of another row.
constexpr FunctionLineTexts kFunctionLineTexts[] = {
    {"measurement", "3 3", "Messsignal", "Messkreis"},
    {"trip", "9 4", "Auslösung", "Auslösekette"},
    {"control", "1 4", "Regelung / Steuerung", "Sollwert / Rückmeldung"},
    {"aux", "7 3 1 3", "Schutz-Hilfsenergie", "Hilfsstromkreis"},
};

// Any other type is drawn as a control line.
const FunctionLineTexts& textsOf(std::string_view type) {
    for (const FunctionLineTexts& t : kFunctionLineTexts) {
        if (t.type == type) return t;
    }
    return kFunctionLineTexts[2];
}

// Works by exclusion, so a line type added to the model later lands on the R sheets without a
// change here and is drawn with the control row's dash and texts.
bool isFunctionLine(const SingleLineConnection& c) { return c.type != "ac" && c.type != "dc" && c.type != "earth"; }

std::string numbered(std::string_view prefix, std::size_t k) { return std::string(prefix) + std::to_string(k); }

// Draws one end of a function line: a panel with the ids on the upper text line and the device
// labels on the lower. The text width 331 is the panel width 355 less a margin of 12 on both
// sides.
void drawFunctionEndBox(DiagramSheetCanvas& canvas, const std::vector<std::string>& ids, double x, double y) {
    SvgSheetWriter& w = canvas.writer();
    w.writePanel(x, y, 355.0, 65);
    std::string joinedIds;
    std::string labels;
    for (const std::string& id : ids) {
        w.append("<g data-reference=\"");
        w.append(id);
        w.append("\"/>");
        if (!joinedIds.empty()) joinedIds += " · ";
        joinedIds += id;
        // An id the model does not know still gets its reference marker and its id text; only the
        // label is left out.
        const SingleLineDevice* device = canvas.model().findDevice(id);
        if (!labels.empty()) labels += " / ";
        if (device) labels += device->label;
    }
    w.writeTextBlock(x + 12.0, y + 23.0, {std::string_view(joinedIds)}, 331.0, 1, 12.0);
    w.writeTextBlock(x + 12.0, y + 44.0, {std::string_view(labels)}, 331.0, 1, 11.0);
}

// The line fills the gap between the two end boxes: 410 is the right edge of the left box (55 +
// 355) and 790 the left edge of the right one. Both x values have to follow if a box moves or
// changes width.
void drawFunctionLine(DiagramSheetCanvas& canvas, const SingleLineConnection& c, double y1, double y2) {
    SvgSheetWriter& w = canvas.writer();
    w.openTag("g");
    w.attribute("data-connection", c.id);
    w.attribute("data-type", c.type);
    w.attribute("data-from", c.fromDevice);
    w.attribute("data-to", c.toDevice);
    w.attribute("stroke-dasharray", textsOf(c.type).dash);
    // Closes the start tag, so attributes have to be written before this point and the lines after
    // it.
    w.append(">");
    w.writeLine(410, y1, 790, y1);
    // The vertical leg is needed only when the ends differ in height. The sheet loop passes the
    // same y twice and gets one straight line.
    if (y2 != y1) w.writeLine(790, y1, 790, y2);
    w.append("</g>");
}

}  // namespace

// Gathers the lines first, in model order, then cuts them into pages. 14 function lines give R1
// with 1–6, R2 with 7–12 and R3 with 13–14.
std::vector<DiagramSheet> drawParkFunctionSheets(const ParkDiagramComposer& composer) {
    const SingleLineModel& model = composer.model();
    // The pointers lead into the model's own connection list, which stays unchanged while the
    // sheets are drawn.
    std::vector<const SingleLineConnection*> lines;
    for (const SingleLineConnection& c : model.connections) {
        if (isFunctionLine(c)) lines.push_back(&c);
    }
    std::vector<DiagramSheet> sheets;
    for (std::size_t first = 0; first < lines.size(); first += 6) {
        const std::size_t last = std::min(first + 6, lines.size());
        DiagramSheetCanvas canvas =
            openParkSheet(composer, numbered("R", first / 6 + 1), "Schutz, Messung und Regelung · Wirkungslinien",
                          "Funktionsverbindungen / Blattverweise · keine Leistungsleitungen und kein Klemmenplan");
        for (std::size_t i = first; i < last; ++i) {
            const SingleLineConnection& c = *lines[i];
            // Rows are 76 apart and start at 120, so the sixth sits at 500 and its box ends at
            // 565, above the foot note at 611.
            const double y = 76.0 * static_cast<double>(i - first) + 120;
            drawFunctionEndBox(canvas, {c.fromDevice}, 55.0, y);
            drawFunctionEndBox(canvas, {c.toDevice}, 790.0, y);
            drawFunctionLine(canvas, c, y + 33.0, y + 33.0);
            const FunctionLineTexts& texts = textsOf(c.type);
            canvas.writer().writeText(435, y + 20.0, texts.typeText, 11, true);
            canvas.writer().writeText(435, y + 54.0, texts.circuitText, 10);
        }
        addParkSheetNote(canvas, "Gleiche Kennung = dasselbe Gerät. Anschlussklemmen, Messkerne, Hilfsenergie und "
                                 "vollständige Auslösekette im Ausführungsplan nachweisen.");
        // first counts from 0 and last is exclusive, so first + 1 and last are the inclusive
        // numbers a reader expects: 6 and 8 become "7–8".
        sheets.push_back(canvas.finishSheet("Schutz / Messung / Regelung · Verbindungen " + std::to_string(first + 1) +
                                            "\u2013" + std::to_string(last)));
    }
    return sheets;
}

// Pages the switches like the function lines, but draws each as a small branch: upstream
// reference, switch, earth. Rows start at 155, 300 and 445, and the last earth symbol sits at 515.
std::vector<DiagramSheet> drawParkEarthingSheets(const ParkDiagramComposer& composer) {
    const SingleLineModel& model = composer.model();
    std::vector<const SingleLineDevice*> switches;
    for (const SingleLineDevice& device : model.devices) {
        if (device.kind == "earthSwitch") switches.push_back(&device);
    }
    std::vector<DiagramSheet> sheets;
    for (std::size_t first = 0; first < switches.size(); first += 3) {
        DiagramSheetCanvas canvas =
            openParkSheet(composer, numbered("PE", first / 3 + 1), "Erdungsschalter · Anschlusszuordnung",
                          "Erdungszweige separat dargestellt · Verriegelungen und Schaltbedingungen sind "
                          "projektspezifisch nachzuweisen");
        for (std::size_t i = first; i < std::min(first + 3, switches.size()); ++i) {
            const std::string& q = switches[i]->id;
            // The model builder gives every earthing switch one line in and one out.
            std::string upstream;
            std::string earth;
            // Both ends are sought in one pass. The empty() tests keep the first match of each, so
            // a later line at the same switch does not replace it.
            for (const SingleLineConnection& c : model.connections) {
                if (upstream.empty() && c.toDevice == q) upstream = c.fromDevice;
                if (earth.empty() && c.fromDevice == q) earth = c.toDevice;
            }
            const double y = 145.0 * static_cast<double>(i - first) + 155;
            // The upstream device is shown only as a reference naming its own sheet. When the
            // lookup finds no device, the part after the slash stays blank.
            const SingleLineDevice* u = model.findDevice(upstream);
            const std::string reference = upstream + " / " + (u ? u->sheet : std::string());
            canvas.placeReference(upstream, reference, 130.0, y, true, false);
            canvas.writer().writeTextBlock(110, y - 25.0, {std::string_view(reference)}, 350.0, 1, 12.0);
            placeParkDevice(canvas, q, 590.0, y + 20.0, 480.0);
            canvas.placeDevice(earth, 590.0, y + 70.0, false, false);
            canvas.drawConnection(upstream, q);
            canvas.drawConnection(q, earth);
        }
        addParkSheetNote(canvas, "Nur Zweigzuordnung: Erdungsanlage, Erdungsfestpunkte, Berührungsspannung und die "
                                 "Verriegelung gegen Einschalten separat nachweisen.");
        sheets.push_back(canvas.finishSheet("Erdungsschalter · Zweigzuordnung"));
    }
    return sheets;
}

}  // namespace vantero
