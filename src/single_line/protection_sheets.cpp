// Sheets S1, S2, MS2, A1 and R1: protection, remote sensing, MV protection,
// auxiliary power and plant control, drawn as functions, not power paths.
#include <vector>

#include "single_line/model_predicates.hpp"
#include "single_line/rooftop_sheets.hpp"

namespace vantero {

namespace {

// "<id> · <home sheet of id>".
std::string homeSheetText(const SingleLineModel& m, const std::string& id) {
    // An id the model does not hold is no error here: the sheet name stays empty and the text ends
    // after the dot.
    const SingleLineDevice* device = m.findDevice(id);
    return id + " · " + (device ? device->sheet : std::string());
}

}  // namespace

// Draws the generation path as a column at x 160, the relays at x 470 and the grid side at x 800.
// Every line goes through drawConnection, which throws when the model holds no such connection, so
// the chain and each relay-to-switch pair drawn here must exist in the model.
DiagramSheet drawGridProtectionSheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    DiagramSheetCanvas c = composer.newSheetCanvas("S1");
    const int count = centralCouplingSwitchCount(m);
    c.placeReference("X-GEN", "Erzeugung · E1 ff.", 160, 55);
    std::string previous = "X-GEN";
    // The chain grows downwards, switch k at y 160 + 100 * (k - 1), so Q-K2 stands at 260.
    // previous holds the last node drawn; with no switch at all it is still X-GEN, which is then
    // joined directly to the target below.
    for (int k = 1; k <= count; ++k) {
        const std::string id = "Q-K" + std::to_string(k);
        c.placeDevice(id, 160, 160 + 100 * (k - 1), false, true, 165);
        c.drawConnection(previous, id);
        previous = id;
    }
    const std::string target = m.showGenerationMeter ? "Z-PV" : "X-AC";
    c.placeReference(target, "Fortsetzung H1", 160, 390, false);
    c.drawConnection(previous, target);
    const bool batteryFeeder = m.hasDevice("Q-KB");
    // Placed ahead of the relay loop, because each relay draws a line that ends at this switch.
    if (batteryFeeder) c.placeDevice("Q-KB", 800, 340, false, true, 130, true);
    c.placeReference("X-NAP", "Messpunkt NAP", 800, 55, true, true, 140);
    std::vector<std::string> relays;
    // The order of this list fixes the rows: relay j stands at y 125 + 95 * j, and B-EKS, taken
    // only in the "lv" mode, comes last.
    for (const char* id : {"B-NA", "B-PAVE"}) {
        if (m.hasDevice(id)) relays.emplace_back(id);
    }
    if (m.settingIs("decouplingMode", "lv") && m.hasDevice("B-EKS")) relays.emplace_back("B-EKS");
    for (int j = 0; j < static_cast<int>(relays.size()); ++j) {
        const std::string& relay = relays[static_cast<std::size_t>(j)];
        const bool decoupling = relay == "B-EKS";
        const int y = 125 + 95 * j;
        c.placeDevice(relay, 470, y, false, true, 230, decoupling);
        // Each relay's measuring line turns down 15 units further left than the one before, so the
        // verticals do not cover each other. The second relay (j = 1, y 220) gets its vertical at
        // x 740 and is entered from above at y 192. B-EKS gets no line from X-NAP on this sheet.
        if (!decoupling) c.drawConnection("X-NAP", relay, {{755 - 15 * j, 55}, {755 - 15 * j, y - 28}, {470, y - 28}});
        // The verticals towards the coupling switches are staggered as well: 340, 328 and 316 for
        // three relays. Lines of one relay share its vertical and branch off at the height of each
        // switch.
        const int x = 340 - 12 * j;
        for (int k = 1; k <= count; ++k) {
            c.drawConnection(relay, "Q-K" + std::to_string(k), {{x, y}, {x, 160 + 100 * (k - 1)}});
        }
        if (batteryFeeder) {
            // The first bend at 420 lies left of the relay at 470, so the trip rule in
            // drawConnection does not move the start to the right side. The line drops to its own
            // level (370 for the first relay, 358 for the second), crosses to 770 and rises to the
            // switch.
            c.drawConnection(relay, "Q-KB", {{420, y}, {420, 370 - 12 * j}, {770, 370 - 12 * j}, {770, 340}});
        }
    }
    c.addSheetNote("Gestrichelt: Messung (kurz), Auslösung (lang). Funktionelle Wirkungslinien; Kontakt-/Klemmen- und "
                   "Hilfsenergieplan ergänzen.");
    return c.finishSheet("NA-Schutz und Einspeiseleistungsüberwachung");
}

// Lists each measuring connection from X-NAP that the model holds, one row per connection, 70
// units apart. With none, only the reference, its label and the note remain.
DiagramSheet drawRemoteSensingSheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    DiagramSheetCanvas c = composer.newSheetCanvas("S2");
    // The measuring line leaves to the right, so its label stands above it.
    c.placeReference("X-NAP", "Externe Messwerterfassung", 110, 65, true, false);
    c.writer().writeTextBlock(138, 58, {"Externe Messwerterfassung"}, 300, 1, 11.0);
    int j = 0;
    for (const SingleLineConnection& connection : m.connections) {
        // The text is searched anywhere in the target id, so ids that carry a prefix or suffix
        // around "B-NA" count too.
        if (connection.fromDevice != "X-NAP" || connection.toDevice.find("B-NA") == std::string::npos) continue;
        const std::string& d = connection.toDevice;
        const int y = 65 + 70 * j;
        c.placeReference(d, homeSheetText(m, d), 650, y);
        // All rows share the vertical at x 450. For the first row both bends are the same point,
        // and the route drops the second one.
        c.drawConnection("X-NAP", d, {{450, 65}, {450, y}});
        ++j;
    }
    c.addSheetNote("Externe Messwerterfassung: zertifizierte Kombination und Verhalten bei Ausfall nachweisen. Die Wirkung auf "
                   "interne Kuppelschalter steht auf E1 ff. / B1.");
    return c.finishSheet("NA-Schutz · externe Spannungsmessung");
}

// Two independent rows, B-UMZ at y 120 and B-EKS at y 265, either of which may be absent.
// composeSheets asks for this sheet only when at least one of the two devices exists.
DiagramSheet drawMvProtectionSheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    DiagramSheetCanvas c = composer.newSheetCanvas("MS2");
    SvgSheetWriter& w = c.writer();
    if (m.hasDevice("B-UMZ")) {
        c.placeDevice("TA-S", 110, 120, false, false, 180, true);
        // Kept in a named string because the text block receives only a view of it, which must
        // stay valid during the call.
        const std::string ctData = trimmedTextOrOpen(m.setting("ctData"));
        w.writeTextBlock(80, 150, {"TA-S · MS1", "Schutzkern", std::string_view(ctData)}, 180, 3, 10);
        c.placeDevice("B-UMZ", 430, 120, false, true, 215);
        c.placeDevice("Q-MS", 780, 120, false, true, 140, true);
        c.drawConnection("TA-S", "B-UMZ", {{300, 120}, {300, 85}, {430, 85}});
        c.drawConnection("B-UMZ", "Q-MS");
    }
    if (m.hasDevice("B-EKS")) {
        c.placeDevice("TV-S", 110, 265, false, true, 150);
        c.placeDevice("B-EKS", 430, 265, false, true, 210);
        c.placeReference("X-NAP", "Messpunkt MS1", 110, 205, true, false);
        c.drawConnection("X-NAP", "TV-S");
        c.drawConnection("TV-S", "B-EKS", {{110, 340}, {300, 340}, {300, 230}, {430, 230}});
        if (m.settingIs("decouplingMode", "mv")) {
            // Q-MS may already stand in the upper row, and a second placement would draw it twice.
            // Only when B-UMZ is absent does it get a place in this row.
            if (!c.position("Q-MS")) c.placeDevice("Q-MS", 780, 265, false, true, 140, true);
            // The line ends at the height where Q-MS really stands: it bends up to 120 when the
            // upper row placed the switch and runs straight at 265 otherwise.
            c.drawConnection("B-EKS", "Q-MS", {{700, 265}, {700, c.position("Q-MS")->y}});
        } else {
            // One reference stands for the whole group of coupling switches, so only the
            // connection to Q-K1 is drawn; the model must hold it in every mode other than "mv".
            c.placeReference("Q-K1", "Q-K1 ff. · S1", 780, 265);
            c.drawConnection("B-EKS", "Q-K1");
        }
    }
    w.writeText(75, 50, "Schutzkerne / Schutzwicklungen getrennt von Abrechnungsmessung", 12);
    c.addSheetNote("Schalter auf diesem Blatt sind Verweise auf MS1 / S1. Einstellwerte und Abschaltzeiten bleiben "
                   "projektspezifisch.");
    return c.finishSheet("Mittelspannung · Schutz und Auslösewege");
}

// The consumers are read from the model's own connections out of G-AUX, so each line drawn below
// is sure to find its connection.
DiagramSheet drawAuxPowerSheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    DiagramSheetCanvas c = composer.newSheetCanvas("A1");
    c.placeDevice("G-AUX", 120, 200, false, true, 200);
    // Collected first: the same consumer may be fed twice, drawn once per connection.
    std::vector<std::string> consumers;
    for (const SingleLineConnection& connection : m.connections) {
        if (connection.fromDevice == "G-AUX") consumers.push_back(connection.toDevice);
    }
    for (int j = 0; j < static_cast<int>(consumers.size()); ++j) {
        const std::string& d = consumers[static_cast<std::size_t>(j)];
        const int y = 65 + 90 * j;
        c.placeDevice(d, 600, y, false, true, 280, true);
        // The rows stand at y 65, 155, 245 and so on. Each line runs 35 units below its row and
        // meets the consumer from underneath, for the first row at y 100.
        c.drawConnection("G-AUX", d, {{430, 200}, {430, y + 35}, {600, y + 35}});
    }
    c.addSheetNote("Hilfsenergieversorgung / Überbrückung und Ausfallverhalten im Schutzkonzept nachweisen. Keine "
                   "Spannungswerte vorgegeben.");
    return c.finishSheet("Schutz-Hilfsenergie · funktionelle Zuordnung");
}

// The parts for A-EZA and B-FLOW are independent and either may be missing. A-EZA goes first,
// since the B-FLOW part reuses the positions of converters placed there.
DiagramSheet drawControlSheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    DiagramSheetCanvas c = composer.newSheetCanvas("R1");
    SvgSheetWriter& w = c.writer();
    c.placeReference("X-NAP", "Messbezug NAP", 100, 80, true, false);
    w.writeText(100, 52, "Messbezug NAP", 12);
    if (m.hasDevice("A-EZA")) {
        c.placeDevice("A-FWT", 100, 200, false, true, 160);
        c.placeDevice("A-EZA", 450, 200, false, true, 210);
        c.drawConnection("A-FWT", "A-EZA");
        c.drawConnection("X-NAP", "A-EZA", {{450, 80}});
        // Counts converters, not devices, so the rows at 75, 140, 205 have no gaps for the kinds
        // skipped.
        int j = 0;
        for (const SingleLineDevice& device : m.devices) {
            if (device.kind != "converter") continue;
            const int y = 75 + 65 * j;
            c.placeReference(device.id, homeSheetText(m, device.id), 850, y, true, true, 95);
            c.drawConnection("A-EZA", device.id, {{760, 200}, {760, y}});
            ++j;
        }
    }
    if (m.hasDevice("B-FLOW")) {
        c.placeDevice("B-FLOW", 450, 340, false, true, 210);
        // The detour along x 55 passes to the left of A-FWT, which stands at x 100 between the
        // measuring point and this row.
        c.drawConnection("X-NAP", "B-FLOW", {{55, 80}, {55, 300}, {450, 300}});
        std::vector<std::string> targets;
        for (const SingleLineConnection& connection : m.connections) {
            if (connection.fromDevice == "B-FLOW") targets.push_back(connection.toDevice);
        }
        for (const std::string& d : targets) {
            // A target that is a converter already drawn above keeps its place, and the line goes
            // to that row, for the second converter to y 140. Any other target gets a reference at
            // y 340.
            if (!c.position(d)) c.placeReference(d, d + " · Speicher", 850, 340, true, true, 95);
            c.drawConnection("B-FLOW", d, {{735, 340}, {735, c.position(d)->y}});
        }
    }
    w.writeTextBlock(75, 400, {"P/Q-Regelung, Schutzabschaltung und Energieflussregelung sind getrennte Funktionen."},
                     850, 1, 11);
    c.addSheetNote("Steuerverbindungen punktiert. Sollwerte, Schnittstellen und Verhalten bei Ausfall anhand der "
                   "Geräte-/Netzbetreibervorgaben festlegen.");
    return c.finishSheet("Anlagenregelung und Speicher-Energiefluss");
}

}  // namespace vantero
