// The detail sheets behind the park overview: one station sheet T per
// transformer station, one generation sheet E per two inverter groups and
// the storage sheet B1.
#include <stdexcept>

#include "electrician_plan/single_line_builders.hpp"
#include "single_line/model_predicates.hpp"
#include "single_line/park_sheets.hpp"
#include "single_line/station_equipment.hpp"

namespace vantero {

namespace {

// Joins a prefix and a number into an id or sheet name, such as "T" and 2 into "T2". The ids must
// match those in the model, since devices are looked up by them.
std::string numbered(std::string_view prefix, std::size_t k) { return std::string(prefix) + std::to_string(k); }

// An id the model does not know gives false, so callers need no separate check for existence.
bool onSheet(const SingleLineModel& model, std::string_view id, std::string_view sheet) {
    const SingleLineDevice* device = model.findDevice(id);
    return device && device->sheet == sheet;
}

std::string feederProtectionText(const Json& mode) {
    if (textIs(mode, "relay")) return "Leistungsschalter mit Überstromschutz (UMZ)";
    if (textIs(mode, "fuse")) return "Lasttrennschalter mit Sicherungen";
    // Covers a missing value as well as an unknown one, so the sheet states the gap instead of
    // suggesting a type of protection.
    return "MS-Abgangsschutz noch festzulegen";
}

// A stored rating as a person reads it, "offen" for null or a missing value.
std::string ratedKvaText(const Json& value) { return storedFigureText(value, Figure::ApparentPowerKva); }

}  // namespace

// Draws one station as a vertical line at x 270, from the collecting cable at the top through
// switchgear and transformer to the low-voltage busbar at 565, with a data panel on the right. The
// devices are placed first. The connections follow in a single pass over a list of ids, which must
// name the same devices in the same order as they stand on the sheet.
DiagramSheet drawStationSheet(const ParkDiagramComposer& composer, std::size_t stationIndex) {
    const SingleLineModel& model = composer.model();
    const Json& s = parkStations(model).at(stationIndex);
    // The index counts from 0 and the ids from 1, so index 0 gives sheet T1 with Q-T1, T-P1 and
    // X-LV1.
    const std::size_t n = stationIndex + 1;
    const std::string sheet = numbered("T", n);
    const Json& id = jsonAt(s, "id");
    const Json equipment = readStationEquipment(model.project(), id.is_string() ? id.get<std::string>() : "");
    const std::string name = storedValueText(jsonAt(s, "name"));
    const std::string kva = ratedKvaText(jsonAt(s, "ratedKva"));
    const std::string fuse = numbered("F-T", n);
    const std::string ct = numbered("TA-T", n);
    const std::string feeder = numbered("Q-T", n);
    const std::string transformer = numbered("T-P", n);
    const std::string lvSwitch = numbered("Q-LV", n);
    const std::string busbar = numbered("X-LV", n);
    const std::string cable = numbered("W-M", n);
    const bool fused = model.hasDevice(fuse);

    DiagramSheetCanvas canvas =
        openParkSheet(composer, sheet, "Trafostation " + std::to_string(n) + " · " + name,
                      "MS-Abgang oben · Transformator · NS-Hauptverteilung · Erdung / Verriegelung: PE1…");
    SvgSheetWriter& w = canvas.writer();
    w.writePanel(690, 125, 450, 400);
    w.writeText(715, 155, "STATIONSDATEN", 13, true);
    const std::string lines[] = {
        kva + " kVA · " + storedValueText(jsonAt(s, "model")),
        "Spannungen: " + trimmedTextOrOpen(jsonAt(equipment, "ratio")),
        "Schaltgruppe: " + trimmedTextOrOpen(jsonAt(equipment, "vectorGroup")),
        "uk: " + trimmedTextOrOpen(jsonAt(equipment, "uk")),
        "Trafoschutz: " + feederProtectionText(jsonAt(equipment, "protectionMode")),
        "Quelle: " + storedValueText(jsonAt(s, "source")),
    };
    // The bound must match the number of entries in lines. Rows are 53 apart to leave room for two
    // text lines each, and the last one starts at 455.
    for (int j = 0; j < 6; ++j) w.writeTextBlock(715, 190.0 + 53 * j, {std::string_view(lines[j])}, 400.0, 2, 12.0);

    canvas.placeReference(cable, "P1 / " + cable + " · Sammelnetz", 270.0, 135.0, true, true, 350.0);
    // With a fuse the switch stands above it; otherwise the current
    // transformer stands above the switch.
    const std::string second = fused ? fuse : model.hasDevice(ct) ? ct : std::string();
    if (!second.empty()) placeParkDevice(canvas, second, 270.0, fused ? 280.0 : 205.0, 175.0, true);
    // The switch takes whichever of the two heights the second device leaves free: 205 above a
    // fuse, otherwise 280.
    placeParkDevice(canvas, feeder, 270.0, fused ? 205.0 : 280.0, 175.0, true);
    canvas.placeDevice(transformer, 270.0, 365.0, true, false);
    w.writeText(60, 360, transformer, 12, true);
    const std::string kvaLine = kva + " kVA";
    w.writeTextBlock(60, 380, {std::string_view(name), std::string_view(kvaLine)}, 175.0, 2, 11.0);
    placeParkDevice(canvas, lvSwitch, 270.0, 500.0, 330.0, true);

    // The model assigns the main meter to a sheet. Only the station whose sheet it names draws it,
    // so it does not show up on every station sheet.
    const bool z0Here = onSheet(model, "Z0", sheet);
    // With a current transformer only TA-Z0 sits in the power line. Z0 stands to the right at x
    // 500 and is also connected through the fuse F-UZ0.
    if (z0Here && model.hasDevice("TA-Z0")) {
        canvas.placeDevice("TA-Z0", 270.0, 425.0, true, false);
        w.writeText(60, 423, "TA-Z0 · Messkern", 12, true);
        placeParkDevice(canvas, "F-UZ0", 500.0, 350.0, 125.0);
        placeParkDevice(canvas, "Z0", 500.0, 440.0, 125.0);
        // Leads from the low-voltage switch out to x 670, up to 310 and back to x 500, passing
        // around Z0 and the fuse to enter the fuse from above.
        canvas.drawConnection(lvSwitch, "F-UZ0", {{670, 480}, {670, 310}, {500, 310}});
        canvas.drawConnection("TA-Z0", "Z0", {{460, 425}, {460, 440}});
        canvas.drawConnection("F-UZ0", "Z0");
    } else if (z0Here) {
        // A directly connected meter takes the place in the line that TA-Z0 would have, between
        // transformer and low-voltage switch.
        placeParkDevice(canvas, "Z0", 270.0, 425.0, 300.0, true);
    }
    // VZ0 stands beside the busbar and is left out of the chain below, so no line leads to it.
    if (onSheet(model, "VZ0", sheet)) placeParkDevice(canvas, "VZ0", 730.0, 565.0, 340.0);
    canvas.placeBusbar(busbar, "NS-Verteilung / Gruppen auf E1…", 100.0, 650.0, 565.0);
    canvas.drawBoundaryMarks("lv", 270.0, 460.0);

    // Lists the line from the busbar up to the cable, leaving out what the station does not have.
    // Station 1 with a fuse but without meter and current transformer gives X-LV1, Q-LV1, T-P1,
    // F-T1, Q-T1, W-M1.
    std::vector<std::string> chain = {busbar, lvSwitch};
    if (z0Here) chain.push_back(model.hasDevice("TA-Z0") ? "TA-Z0" : "Z0");
    chain.push_back(transformer);
    if (fused) chain.push_back(fuse);
    chain.push_back(feeder);
    if (model.hasDevice(ct)) chain.push_back(ct);
    chain.push_back(cable);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        // Only the first connection starts on the wide busbar and needs the exact point at x 270.
        // The others run from device to device.
        canvas.drawConnection(chain[i - 1], chain[i], {},
                              i == 1 ? std::optional<SheetPoint>(SheetPoint{270, 565}) : std::nullopt);
    }
    addParkSheetNote(canvas, "Leistungsangaben und Typverluste aus der elektrischen Infrastruktur; Schaltgerätedaten "
                             "und Schutzparameter projektspezifisch ergänzen.");
    return canvas.finishSheet("Trafostation " + std::to_string(n) + " · MS / NS und Abgangsschutz");
}

// Draws up to two inverter groups side by side, each as a column from generator to group cable.
// firstGroupIndex counts from 0 and is meant to advance in steps of two: index 2 gives sheet E2
// with the groups 3 and 4.
DiagramSheet drawGenerationGroupSheet(const ParkDiagramComposer& composer, std::size_t firstGroupIndex) {
    const SingleLineModel& model = composer.model();
    const std::size_t b = firstGroupIndex;
    const std::size_t groups = parkBlocks(model).size();
    DiagramSheetCanvas canvas =
        openParkSheet(composer, numbered("E", b / 2 + 1), "Erzeugungsgruppen · DC / AC",
                      "Elektrische Gruppenzuordnung · gleiche Kennung auf mehreren Blättern = dasselbe Betriebsmittel");
    // The second bound covers an odd number of groups. With three groups the sheet starting at
    // index 2 draws only its left column.
    for (std::size_t j = b; j < b + 2 && j < groups; ++j) {
        const std::size_t k = j + 1;
        const double x = j == b ? 100.0 : 670.0;
        const std::string generator = numbered("G-P", k);
        const std::string inverter = numbered("U-P", k);
        const std::string cable = numbered("W-P", k);
        placeParkDevice(canvas, generator, x, 155.0, 415.0);
        placeParkDevice(canvas, inverter, x, 260.0, 415.0);
        // The id of the protection device is not derived from the group number. It is read from
        // the model as the device at the other end of the inverter's AC connection.
        const SingleLineConnection* outlet = firstConnectionFrom(model, inverter, "ac");
        // The model builder gives every inverter group its AC outlet.
        if (!outlet) throw std::logic_error("sheet " + canvas.sheetId() + ": " + inverter + " has no ac outlet");
        const std::string protection = outlet->toDevice;
        placeParkDevice(canvas, protection, x, 365.0, 415.0);
        placeParkDevice(canvas, cable, x, 450.0, 415.0);
        canvas.drawConnection(generator, inverter);
        canvas.drawConnection(inverter, protection);
        canvas.drawConnection(protection, cable);
        // The cable may have no onward connection yet. The column then ends in a text saying that
        // the station connection is open, and the sheet is still drawn.
        if (const SingleLineConnection* onward = firstConnectionFrom(model, cable, "ac")) {
            const std::string& target = onward->toDevice;
            const SingleLineDevice* device = model.findDevice(target);
            // The target belongs to another sheet, so it appears as a reference that also names
            // the sheet. If the model does not know the device, the sheet name stays empty.
            canvas.placeReference(target, target + " / " + (device ? device->sheet : std::string()), x, 555.0, false,
                                  true, 400.0);
            canvas.drawConnection(cable, target);
        } else {
            canvas.writer().writeText(x + 35.0, 550, "Stationsanschluss offen", 14, true);
        }
    }
    addParkSheetNote(canvas, "DC-Gruppen sind zusammengefasst. Stringspannung, MPPT-Ströme und konkrete "
                             "Gerätezuordnung anhand der Herstellerdaten prüfen.");
    return canvas.finishSheet("Erzeugungsgruppen · Wechselrichter und Gruppenleitungen");
}

// The storage is one aggregated system with fixed ids, so there is no index or loop. Its line runs
// from G-PBAT at the bottom through the switch Q-PBAT to the reference at the top.
DiagramSheet drawParkStorageSheet(const ParkDiagramComposer& composer) {
    DiagramSheetCanvas canvas =
        openParkSheet(composer, "B1", "Speicher · AC-Systemgrenze",
                      "Aggregiertes Speichersystem mit Umrichter / ggf. eigener Spannungsanpassung; technische "
                      "Ausführung offen");
    // X-PCC is placed as a reference because its label sends the reader to sheet N1.
    canvas.placeReference("X-PCC", "N1 / anlagenseitiger Messbezug", 260.0, 140.0, true, true, 600.0);
    placeParkDevice(canvas, "Q-PBAT", 260.0, 270.0, 700.0, true);
    placeParkDevice(canvas, "G-PBAT", 260.0, 430.0, 700.0, true);
    canvas.drawConnection("G-PBAT", "Q-PBAT");
    canvas.drawConnection("Q-PBAT", "X-PCC");
    addParkSheetNote(canvas, "Kein direkter Anschluss einer DC-Batterie an das MS-Netz. Anschlusszweig und Schutz "
                             "müssen für die gewählte Spannungsebene ausgelegt werden.");
    return canvas.finishSheet("Speicher · Anschlusskonzept");
}

}  // namespace vantero
