// Sheets B1 (a battery storage not drawn at an inverter) and ES1 (the
// backup power concept or supply path).
#include <algorithm>
#include <cmath>
#include <vector>

#include "electrician_plan/backup_concept.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "single_line/model_predicates.hpp"
#include "single_line/rooftop_sheets.hpp"
#include "single_line/sheet_values.hpp"

namespace vantero {

// Stacks the storage's main devices downwards in the column at x 250, with the coupling deciding
// how it ends: a DC storage stops at an open lead, an AC storage runs through its own converter to
// the busbar. Devices are placed before the connections that name them by id.
DiagramSheet drawBatterySheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    DiagramSheetCanvas c = composer.newSheetCanvas("B1");
    SvgSheetWriter& w = c.writer();
    const std::string bat = protectionDeviceId(composer, "BAT");
    c.placeDevice("G-BAT", 250, 65, false, true, 200);
    if (isDcCoupledBattery(m)) {
        c.placeDevice(bat, 250, 160, false, true, 220);
        c.drawConnection("G-BAT", bat);
        // The lead ends open: no inverter input is assigned yet.
        w.writeLine(250, 180, 250, 260);
        w.writeCircle(250, 260, 4);
        w.writeTextBlock(300, 255, {"Batterieeingang noch nicht zugeordnet", "Keine leitende Verbindung zur AC-Verteilung"},
                         480, 3, 12);
        c.addSheetNote("DC-Speicher: Wechselrichterzuordnung auswählen und Herstellerkompatibilität nachweisen.");
    } else {
        const bool inverterProtection = hasInverterGridProtection(m);
        c.placeBusbar("X-AC", "AC-Speicherabgang → H1", 80, 920, 390);
        c.placeDevice("Q-BAT-DC", 250, 125, false, true, 200);
        c.placeDevice("U-BAT", 250, 200, false, true, 240);
        c.drawConnection("G-BAT", "Q-BAT-DC");
        c.drawConnection("Q-BAT-DC", "U-BAT");
        // Without the coupling switch this device sits at y 280, 80 below U-BAT; with it, it moves
        // to 310 so that Q-IB fits between them at 260.
        c.placeDevice(bat, 250, inverterProtection ? 310 : 280, false, true, 220);
        if (inverterProtection) {
            c.placeDevice("Q-IB", 250, 260, false, false);
            const std::string rating = trimmedTextOrOpen(m.setting("couplingRating"));
            w.writeTextBlock(65, 245, {"Q-IB", "Kuppelschalter", std::string_view(rating)}, 150, 3, 10);
            c.placeDevice("B-NAB", 600, 260, false, true, 220);
            c.drawConnection("U-BAT", "Q-IB");
            c.drawConnection("Q-IB", bat);
            c.drawConnection("B-NAB", "Q-IB");
            // In remote mode B-NAB gets its incoming line from the X-NAP reference above it,
            // otherwise from U-BAT, led along y 165 to the column at x 600.
            if (m.settingIs("naMode", "remote")) {
                c.placeReference("X-NAP", "Messung S2", 600, 200);
                c.drawConnection("X-NAP", "B-NAB");
            } else {
                c.drawConnection("U-BAT", "B-NAB", {{277, 165}, {600, 165}});
            }
        } else {
            c.drawConnection("U-BAT", bat);
        }
        if (needsGridProtectionSheet(m)) {
            c.placeDevice("Q-KB", 250, 355, false, true, 230);
            c.drawConnection(bat, "Q-KB");
            // The busbar spans x 80 to 920, so the end point is given explicitly to bring the line
            // down in the device column at x 250, on the bar's y of 390.
            c.drawConnection("Q-KB", "X-AC", {}, std::nullopt, SheetPoint{250, 390});
            w.writeTextBlock(600, 350, {"Auslösung Q-KB: S1", "Gesonderter AC-Speicherabgang"}, 270, 3, 11);
        } else {
            c.drawConnection(bat, "X-AC", {}, std::nullopt, SheetPoint{250, 390});
        }
        c.addSheetNote(
            "AC-Speicher mit eigenem Umrichter; Anschluss am Haus-AC-Strang, außerhalb des PV-Erzeugungszählers.");
    }
    return c.finishSheet("Batteriespeicher · Anschluss und Schutz");
}

// Either lists the concept's open points or draws the supply path, never both: devices appear only
// when checkBackupConcept returns an empty list. The drawing runs from the inverter through F-EPS
// to UV-EPS, with Q-EPS in between for the transfer topology.
DiagramSheet drawBackupPowerSheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    DiagramSheetCanvas c = composer.newSheetCanvas("ES1");
    SvgSheetWriter& w = c.writer();
    const Json backup = readBackupConcept(m.project());
    const std::vector<std::string> open = checkBackupConcept(m.project());
    using sheet_values::textAt;
    if (!open.empty()) {
        w.writeText(65, 65, "Not- / Ersatzstrom angefordert · Konzept noch offen", 17);
        // Nine or more points move closer together: eight end at 104 + 7 · 35 = 349, nine at 104 +
        // 8 · 32 = 360. The smaller step still holds two lines of size 12, which take 16 each.
        const double step = open.size() < 9 ? 35 : 32;
        double y = 104.0;
        for (const std::string& point : open) {
            w.writeTextBlock(65, y, {std::string_view(point)}, 860, 2, 12);
            y += step;
        }
    } else {
        // The fraction is dropped and the value clamped before the cast, since converting a double
        // outside the int range is undefined: 2.9 gives 2, and 3e9 gives 2147483647.
        const double unit = std::trunc(readNumber(jsonAt(backup, "inverter")));
        const std::string inv = inverterDeviceId(static_cast<int>(std::clamp(unit, -2147483648.0, 2147483647.0)));
        const SingleLineDevice* inverter = m.findDevice(inv);
        // An id with no device in the model still gets its reference, just with an empty label
        // after the last separator.
        const std::string reference = inv + " · Ersatzstrom-Anschluss · " + (inverter ? inverter->label : std::string());
        // The label's room ends before the grid-side fuse's label at 310.
        c.placeReference(inv, reference, 105, 105, true, true, 175);
        c.placeDevice("F-EPS", 105, 205, false, true, 250);
        c.drawConnection(inv, "F-EPS");
        const std::string device = textAt(backup, "device");
        if (textIs(jsonAt(backup, "topology"), "transfer")) {
            c.placeReference("X-AC", "Netz · H1", 520, 70, true, true, 180);
            c.placeDevice("F-EPS-N", 520, 130, false, false);
            w.writeTextBlock(310, 115, {"F-EPS-N", "Netzabgangsschutz"}, 180, 3, 10);
            c.drawConnection("X-AC", "F-EPS-N");
            c.placeDevice("Q-EPS", 520, 245, false, false);
            // The two feeds reach Q-EPS by way of x 470 from opposite sides: this one from y 185,
            // above its y of 245, the inverter's from 265 below.
            c.drawConnection("F-EPS-N", "Q-EPS", {{520, 185}, {470, 185}});
            c.drawConnection("F-EPS", "Q-EPS", {{105, 265}, {470, 265}});
            c.placeDevice("UV-EPS", 820, 245, false, false);
            c.drawConnection("Q-EPS", "UV-EPS");
            w.writeTextBlock(445, 310, {"Q-EPS · verriegelt · Stellung 0", std::string_view(device)}, 380, 2, 11);
        } else {
            c.placeDevice("UV-EPS", 520, 285, false, false);
            c.drawConnection("F-EPS", "UV-EPS", {{105, 285}});
            w.writeTextBlock(430, 130, {"Separater Ersatzstrom-Abgang", std::string_view(device)}, 470, 3, 11);
        }
        const std::string consumers = textAt(backup, "consumers");
        w.writeTextBlock(650, 170, {"UV-EPS · Verbraucher", std::string_view(consumers)}, 300, 3, 11);
        const std::string source = "Herstellerkonzept: " + textAt(backup, "source");
        const std::string earthing = "Netzform / N / PE: " + textAt(backup, "earthing");
        const std::string loadLimiting = textAt(backup, "loadLimiting");
        const std::string shedding = "Lastabwurf: " + loadLimiting;
        // The vector holds views, so the strings behind them, shedding included, are locals of
        // this block that outlive the drawing call. shedding is built even when loadLimiting is
        // empty and is then left out.
        std::vector<std::string_view> paragraphs{source, earthing};
        if (!loadLimiting.empty()) paragraphs.push_back(shedding);
        w.writeTextBlock(65, 365, std::span<const std::string_view>(paragraphs), 860, 3, 10);
    }
    c.addSheetNote("Funktionsdarstellung; Verbraucherabgrenzung, Umschaltung und Schutz in beiden Betriebsarten anhand "
                   "des Herstellerkonzepts prüfen.");
    return c.finishSheet("Not- und Ersatzstrom · Versorgung und Umschaltung");
}

}  // namespace vantero
