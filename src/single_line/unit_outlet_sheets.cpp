// Sheets M1, M2, …: the outlets of the shared-supply units from the common
// busbar X-AC, four units a sheet.
#include <algorithm>

#include "electrician_plan/single_line_build.hpp"
#include "engine/energy/ground_park.hpp"
#include "single_line/model_predicates.hpp"
#include "single_line/rooftop_sheets.hpp"
#include "single_line/sheet_values.hpp"

namespace vantero {

namespace {

using sheet_values::isTrueAt;

// Draws one unit's outlet as a vertical column centred on x, with the supply at the bottom:
// busbar, protection device, meter, junction, then the unit's distribution board at the top. n is
// the unit's one-based number and becomes part of the ids, so unit 3 gets UV3, X-U3 and Z3. The
// busbar must already be on the canvas, because the lowest connection refers to it by id.
void drawUnitOutlet(const DiagramComposer& composer, DiagramSheetCanvas& c, const Json& unit, int n, double x) {
    SvgSheetWriter& w = c.writer();
    const std::string number = std::to_string(n);
    const std::string name = sheet_values::textAt(unit, "name");
    w.writeTextBlock(x - 15, 48, {std::string_view(name)}, 211, 2, 12);
    // The provisional flag is tested first, so a unit marked both provisional and participating
    // still reads as a placeholder.
    const char* participation = isTrueAt(unit, "provisional")     ? "Platzhalter · Zuordnung offen"
                                : isTrueAt(unit, "participating") ? "GGV-Teilnahme vorgesehen"
                                                                  : "Keine GGV-Teilnahme";
    const Json& meterRecord = jsonAt(unit, "meter");
    const std::string cable = "Leitung: " + trimmedTextOrOpen(jsonAt(meterRecord, "cableId"));
    w.writeTextBlock(x - 15, 84, {participation, std::string_view(cable)}, 211, 2, 10);
    const std::string uv = "UV" + number;
    const std::string junction = "X-U" + number;
    const std::string meter = "Z" + number;
    c.placeDevice(uv, x, 130, true, false);
    w.writeTextBlock(x + 27, 146, {std::string_view(uv), "Nutzungseinheit"}, 110, 3, 11);
    c.placeJunctionPoint(junction, x, 210);
    c.placeDevice(meter, x, 255, true, false);
    const std::string meterTitle = meter + " · Zähler";
    const std::string meterId = trimmedTextOrOpen(jsonAt(meterRecord, "meterId"));
    w.writeTextBlock(x + 28, 251, {std::string_view(meterTitle), std::string_view(meterId)}, 170, 3, 11);
    const std::string p = protectionDeviceId(composer, number);
    c.placeDevice(p, x, 335, true, true, 170);
    // The end point (x, 395) lies on the busbar, which drawUnitOutletSheets places at height 395;
    // the two values have to change together.
    c.drawConnection("X-AC", p, {}, SheetPoint{x, 395});
    c.drawConnection(p, meter);
    c.drawConnection(meter, junction);
    c.drawConnection(junction, uv);
    // The wallbox branches off at the junction, which sits behind the meter, so its consumption
    // runs through the unit's own meter but not through its distribution board.
    if (isTrueAt(jsonAt(unit, "ev"), "enabled")) {
        const std::string ev = "EV" + number;
        const std::string evFuse = "F-EV" + number;
        c.placeDevice(ev, x + 145, 160, true, false);
        c.placeDevice(evFuse, x + 145, 185, true, false);
        w.writeTextBlock(x + 165, 184, {std::string_view(evFuse), "offen"}, 45, 2, 9);
        w.writeTextBlock(x + 125, 128, {std::string_view(ev), "Wallbox"}, 80, 2, 10);
        // The bend at (x + 145, 210) keeps the junction's height, so the line runs level to the
        // right and then straight up to the fuse.
        c.drawConnection(junction, evFuse, {{x + 145, 210}});
        c.drawConnection(evFuse, ev);
    }
}

}  // namespace

// Gives an empty list for ground park projects and when unitMeters is not an array. An empty array
// also ends without a sheet, as the loop never starts.
std::vector<DiagramSheet> drawUnitOutletSheets(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    std::vector<DiagramSheet> sheets;
    if (isGroundParkProject(m.project()) || !m.unitMeters.is_array()) return sheets;
    const std::size_t count = m.unitMeters.size();
    // Five units give two passes, first = 0 for M1 and first = 4 for M2, the second holding a
    // single unit.
    for (std::size_t first = 0; first < count; first += 4) {
        const std::string sheetId = "M" + std::to_string(first / 4 + 1);
        DiagramSheetCanvas c = composer.newSheetCanvas(sheetId);
        SvgSheetWriter& w = c.writer();
        c.placeBusbar("X-AC", "von H1 / " + sheetId + " · gemeinsame Sammelschiene", 45, 950, 395);
        // The bar comes in from H1: an arrow head pointing left, tip at its end.
        w.append("<g data-symbol=\"continuation\">");
        w.writeLine(53, 390, 45, 395);
        w.writeLine(45, 395, 53, 400);
        w.append("</g>");
        for (std::size_t index = first; index < std::min(first + 4, count); ++index) {
            // The four columns stand at 72, 307, 542 and 777, all within the bar's span from 45 to
            // 950.
            const double x = static_cast<double>(index - first) * 235 + 72;
            // The number comes from the index in the whole list, not the place on the sheet, so M2
            // starts with unit 5 and ids stay distinct across sheets.
            drawUnitOutlet(composer, c, m.unitMeters[index], static_cast<int>(index) + 1, x);
        }
        sheets.push_back(c.finishSheet("GGV · Miet- und Nutzungsabgänge " + sheetId));
    }
    return sheets;
}

// Builds its own model, which has to outlive the composer working on it, and returns the SVG text
// of each sheet in sheet order.
std::vector<std::string> buildUnitMeterFields(const Json& project) {
    const SingleLineModel model = buildSingleLineModel(project);
    std::vector<std::string> fields;
    for (const DiagramSheet& sheet : drawUnitOutletSheets(DiagramComposer(model))) fields.push_back(sheet.svg());
    return fields;
}

}  // namespace vantero
