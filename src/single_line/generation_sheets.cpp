// Sheets E: the generation of a rooftop or LV plant, two inverter units a
// sheet, or one unit a sheet with every planned string.
#include <algorithm>

#include "document/count_text.hpp"
#include "single_line/model_predicates.hpp"
#include "single_line/rooftop_sheets.hpp"

namespace vantero {

namespace {

// Returns a reference in every case, to the model's own array or to a shared empty one, so callers
// can ask for the size without checking whether the inverter exists.
const Json& inverterStrings(const SingleLineModel& m, const std::string& inverter) {
    static const Json none = Json::array();
    const SingleLineDevice* device = m.findDevice(inverter);
    if (!device) return none;
    const Json& strings = jsonAt(device->data, "strings");
    return strings.is_array() ? strings : none;
}

// The surface name of a planned string as it is shown.
std::string surfaceText(const Json& string) {
    // A name is returned without JSON quotes and null gives an empty text; other values appear as
    // their JSON text rather than being dropped.
    const Json& surface = jsonAt(string, "surface");
    if (surface.is_string()) return surface.get<std::string>();
    if (surface.is_null()) return {};
    return writeJson(surface);
}

const char* generationBusText(const SingleLineModel& m) {
    return needsGridProtectionSheet(m) ? "Erzeugung → S1 → H1" : "Erzeugung → H1";
}

// The battery is drawn at the one unit whose number matches, and only when it is DC-coupled.
bool batteryAtUnit(const SingleLineModel& m, int n) {
    return isBatteryEnabled(m) && isDcCoupledBattery(m) && batteryInverterIndex(m) == n;
}

}  // namespace

// Each unit gets a column running down from generator and disconnector through the inverter and
// its protection to the common busbar. `firstIndex` counts from zero and should be even: 0 gives
// E1 with units 1 and 2, 2 gives E2 with units 3 and 4, while 1 would give E1 a second time.
DiagramSheet drawGenerationSheet(const DiagramComposer& composer, int firstIndex) {
    const SingleLineModel& m = composer.model();
    const int a = firstIndex;
    std::string sheetId = "E";
    sheetId += std::to_string(a / 2 + 1);
    DiagramSheetCanvas c = composer.newSheetCanvas(std::move(sheetId));
    SvgSheetWriter& w = c.writer();
    const bool inverterProtection = hasInverterGridProtection(m);
    // The busbar has to be placed before the loop, since every unit connects to it.
    c.placeBusbar("X-GEN", generationBusText(m), 45, 950, 390);
    const int units = inverterUnitCount(m);
    // With an odd number of units the last sheet has one column: for 3 units and `firstIndex` 2
    // the loop runs for n = 3 alone.
    for (int n = a + 1; n <= std::min(a + 2, units); ++n) {
        const std::string number = std::to_string(n);
        const std::string inv = inverterDeviceId(n);
        // The first column stands at x 85 and the second at 550; `xr`, for the relay and battery
        // beside them, gives 345 and 810.
        const double x = (n - a - 1) * 465.0 + 85;
        const double xr = x + 260;
        const std::string generator = "G-PV" + number;
        const std::string disconnector = "Q-DC" + number;
        c.placeDevice(generator, x, 65, false, true, 180);
        c.placeDevice(disconnector, x, 128, false, true, 180);
        c.placeDevice(inv, x, 210, false, true, 175);
        c.drawConnection(generator, disconnector);
        c.drawConnection(disconnector, inv);
        const std::string pv = protectionDeviceId(composer, "PV" + number);
        // With protection at the inverter, the coupling switch at 290 needs room between the
        // inverter at 210 and this device, which therefore moves down from 315 to 350.
        c.placeDevice(pv, x, inverterProtection ? 350 : 315, false, true, 180);
        if (inverterProtection) {
            const std::string coupling = "Q-INT" + number;
            const std::string relay = "B-NA" + number;
            c.placeDevice(coupling, x, 290, false, true, 160);
            c.placeDevice(relay, xr, 270, false, true, 135);
            c.drawConnection(inv, coupling);
            c.drawConnection(coupling, pv);
            c.drawConnection(relay, coupling, {{x + 225, 270}, {x + 225, 290}});
            if (m.settingIs("naMode", "remote")) {
                // Both units use the same id, so the arrow is placed anew for each one and its
                // connection drawn straight after, while the recorded point is still this unit's.
                c.placeReference("X-NAP", "Messung S2", xr, 215, true, false);
                w.writeText(x + 280, 220, "Messung: S2", 9);
                c.drawConnection("X-NAP", relay);
            } else {
                // The measuring line crosses at y 175 and starts at x + 27, which keeps it clear
                // of the battery line at y 160 and x + 14.
                c.drawConnection(inv, relay, {{x + 27, 175}, {xr, 175}});
            }
        } else {
            c.drawConnection(inv, pv);
        }
        // A busbar is recorded at its left end, here x 45. The explicit end point lets the line
        // drop vertically in the unit's own column instead.
        c.drawConnection(pv, "X-GEN", {}, std::nullopt, SheetPoint{x, 390});
        if (batteryAtUnit(m, n)) {
            c.placeDevice("G-BAT", xr, 65, false, true, 135);
            const std::string bat = m.hasDevice("F-BAT") ? "F-BAT" : "Q-BAT";
            c.placeDevice(bat, xr, 128, false, true, 135);
            c.drawConnection("G-BAT", bat);
            c.drawConnection(bat, inv, {{xr, 160}, {x + 14, 160}});
        }
        const std::string strings =
            m.generation ? countText(inverterStrings(m, inv).size(), "String", "Strings") + " · Zuordnung im Verzeichnis"
                         : std::string("Stringzuordnung offen");
        w.writeTextBlock(x + 210, 365, {std::string_view(strings)}, 225, 1, 9);
    }
    // The sheet has room for one note, so the open protection question goes before the storage
    // hint. The storage hint depends on the project, not on whether the battery's unit is on this
    // sheet.
    if (m.settingIs("naMode", "unknown")) {
        c.addSheetNote("NA-Schutz / Kuppelschalter noch offen. Die reine Umrichterdarstellung bestätigt keinen "
                       "integrierten Schutz.");
    } else if (isBatteryEnabled(m) && isDcCoupledBattery(m)) {
        c.addSheetNote("DC-Speicher am eigenen Batterieeingang des zugeordneten Wechselrichters. Keine Verbindung mit "
                       "PV-Strings oder AC-Bus.");
    } else {
        c.addSheetNote("Schutzfunktionen je Wechselrichter; Einstellwerte, Ausführung und Nachweise im Planverzeichnis.");
    }
    // The title asks the canvas for the id because the local `sheetId` was moved into it.
    return c.finishSheet("Erzeugung und Wechselrichter · " + c.sheetId());
}

// Here the sheet number is the unit number, so unit 3 is on E3. The strings stand side by side and
// run together into the one inverter below them.
DiagramSheet drawPlannedGenerationSheet(const DiagramComposer& composer, int unit) {
    const SingleLineModel& m = composer.model();
    const int n = unit;
    const std::string number = std::to_string(n);
    const std::string inv = inverterDeviceId(n);
    const Json& strings = inverterStrings(m, inv);
    // An inverter without strings still gets one column, drawn with the ids that carry no string
    // number, such as G-PV1, and the port "dc".
    const int S = std::max<int>(1, static_cast<int>(strings.size()));
    // Up to three strings fit the minimum width, as 3 × 220 + 360 = 1020 is below 1100; four give
    // 1240.
    const double W = std::max(1100.0, S * 220.0 + 360);
    const std::string sheetId = "E" + number;
    DiagramSheetCanvas c(m, sheetId, W, 620.0, 10);
    SvgSheetWriter& w = c.writer();
    const bool inverterProtection = hasInverterGridProtection(m);

    w.writeTextBlock(50, 49, {"Geplante Verschaltung · technische Freigaben offen"}, W - 100, 1, 14);
    // Centres the inverter under the strings: three stand at 100, 320 and 540, and g is 320.
    const double g = (S - 1) * 110.0 + 100;
    // Placed before the strings because `portAnchor` throws for an id that is not placed.
    c.placeDevice(inv, g, 365, false, true, 330);
    for (int j = 0; j < S; ++j) {
        const std::string k = std::to_string(j + 1);
        const double xs = j * 220.0 + 100;
        const bool planned = !strings.empty();
        const std::string generator = planned ? "G-PV" + number + "-" + k : "G-PV" + number;
        const std::string disconnector = planned ? "Q-DC" + number + "-" + k : "Q-DC" + number;
        const std::string port = planned ? "dc" + k : "dc";
        c.placeDevice(generator, xs, 105, false, true, 175);
        c.placeDevice(disconnector, xs, 190, false, true, 175);
        c.drawConnection(generator, disconnector);
        // Each string crosses 8 units lower than the one before, at 250, 258, 266 and so on, so
        // that the horizontal runs do not merge into one line.
        const double lineY = 8.0 * j + 250;
        const SheetPoint inputPort = c.portAnchor(inv, port);
        c.drawConnection(disconnector, inv, {{xs, lineY}, {inputPort.x.value(), lineY}});
        // Without planned strings the array is empty and must not be indexed, although the loop
        // runs once.
        if (planned) {
            const std::string surface = surfaceText(strings[static_cast<std::size_t>(j)]);
            w.writeTextBlock(xs + 28, 145, {std::string_view(surface)}, 175, 2, 9);
        }
    }
    const double xb = W - 280;
    if (batteryAtUnit(m, n)) {
        const std::string bat = protectionDeviceId(composer, "BAT");
        c.placeDevice("G-BAT", xb, 105, false, true, 220);
        c.placeDevice(bat, xb, 190, false, true, 220);
        c.drawConnection("G-BAT", bat);
        c.drawConnection(bat, inv, {{xb, 325}, {g + 14, 325}});
        w.writeText(xb + 28, 275, "Eigener Batterieeingang", 11);
    }
    const std::string pv = protectionDeviceId(composer, "PV" + number);
    c.placeDevice(pv, g, inverterProtection ? 505 : 465, false, true, 350);
    if (inverterProtection) {
        const std::string coupling = "Q-INT" + number;
        const std::string relay = "B-NA" + number;
        c.placeDevice(coupling, g, 440, false, true, 220);
        c.placeDevice(relay, xb, 430, false, true, 220);
        c.drawConnection(inv, coupling);
        c.drawConnection(coupling, pv);
        c.drawConnection(relay, coupling, {{g + 180, 430}, {g + 180, 440}});
        if (m.settingIs("naMode", "remote")) {
            c.placeReference("X-NAP", "Messung: S2", xb, 370, true, true, 180);
            c.drawConnection("X-NAP", relay);
        } else {
            // Leaves the inverter sideways, drops to y 395 and then runs to the relay's column,
            // passing above the coupling switch at 440.
            c.drawConnection(inv, relay, {{g + 100, 365}, {g + 100, 395}, {xb, 395}});
        }
    } else {
        c.drawConnection(inv, pv);
    }
    c.placeBusbar("X-GEN", generationBusText(m), 50, W - 50, 555);
    c.drawConnection(pv, "X-GEN", {}, std::nullopt, SheetPoint{g, 555});
    // `addSheetNote` writes at y 452, which is in the middle of this 620-unit sheet, so the foot
    // text is written directly. It therefore does not get the backup power hint which that method
    // puts in front.
    w.writeTextBlock(50, 595,
                     {"DC-Trennpfade funktional dargestellt; gemeinsame Geräteausführung, Schutz und "
                      "Anschlussbelegung noch festzulegen."},
                     W - 100, 1, 10);
    return c.finishSheet("Geplante Strings und Wechselrichter · " + sheetId);
}

}  // namespace vantero
