// Sheet U1: the one-page overview of a simple LV plant on a wide sheet.
#include <algorithm>

#include "single_line/model_predicates.hpp"
#include "single_line/rooftop_sheets.hpp"
#include "single_line/sheet_values.hpp"

namespace vantero {

namespace {

using sheet_values::isTrueAt;

// The U1 texts of one shared-supply unit column at x.
void drawUnitColumn(const DiagramComposer& composer, DiagramSheetCanvas& c, const Json& unit, int n, double x) {
    // Ids and labels of the column share the unit number, which starts at 1. Unit 3 gets UV3, X-U3
    // and Z3, and the connections further down name exactly these ids.
    SvgSheetWriter& w = c.writer();
    const std::string number = std::to_string(n);
    const std::string name = sheet_values::textAt(unit, "name");
    w.writeTextBlock(x - 15, 50, {std::string_view(name)}, 210, 2, 13);
    // The provisional flag is tested first, so a unit marked both provisional and participating is
    // still shown as a placeholder with open assignment.
    const char* participation = isTrueAt(unit, "provisional")     ? "Platzhalter · Zuordnung offen"
                                : isTrueAt(unit, "participating") ? "GGV-Teilnahme"
                                                                  : "Keine GGV-Teilnahme";
    w.writeTextBlock(x - 15, 95, {participation}, 210, 2, 11);
    const std::string uv = "UV" + number;
    const std::string junction = "X-U" + number;
    const std::string meter = "Z" + number;
    // The column is stacked from the consumer at the top down to the busbar: UV at 155, junction
    // at 270, meter at 390, protection at 565. The connections then run upward in the direction of
    // supply, from X-AC to UV.
    c.placeDevice(uv, x, 155, true, false);
    w.writeTextBlock(x + 30, 155, {std::string_view(uv), "Verbrauch"}, 100, 3, 12);
    c.placeJunctionPoint(junction, x, 270);
    c.placeDevice(meter, x, 390, true, false);
    const std::string meterTitle = meter + " · Zähler";
    const std::string meterId = trimmedTextOrOpen(jsonAt(jsonAt(unit, "meter"), "meterId"));
    w.writeTextBlock(x + 30, 385, {std::string_view(meterTitle), std::string_view(meterId)}, 180, 3, 12);
    // The composer picks the id of the protection device from the bare unit number, so it is not
    // assembled here like the other ids.
    const std::string p = protectionDeviceId(composer, number);
    c.placeDevice(p, x, 565, true, true, 180);
    // The busbar spans the whole sheet, so the tap needs an explicit start point. Taking the
    // column's own x keeps this line vertical.
    c.drawConnection("X-AC", p, {}, SheetPoint{x, 710.0});
    c.drawConnection(p, meter);
    c.drawConnection(meter, junction);
    c.drawConnection(junction, uv);
    // The charger branches off at the junction behind the unit's meter, so its consumption is
    // counted by that meter.
    if (isTrueAt(jsonAt(unit, "ev"), "enabled")) {
        const std::string ev = "EV" + number;
        const std::string evFuse = "F-EV" + number;
        c.placeDevice(ev, x + 145, 180, true, false);
        c.placeDevice(evFuse, x + 145, 235, true, false);
        w.writeTextBlock(x + 120, 155, {std::string_view(ev)}, 90, 3, 11);
        w.writeTextBlock(x + 165, 230, {std::string_view(evFuse), "offen"}, 50, 2, 9);
        // The branch runs level with the junction to the charger column and then turns up into the
        // fuse. For the first unit at x 850 the bend lies at x 995, y 270.
        c.drawConnection(junction, evFuse, {{x + 145, 270}});
        c.drawConnection(evFuse, ev);
    }
}

}  // namespace

// Builds the sheet column by column: grid supply on the left, then PV, then the optional battery,
// then the consumers. The columns meet at the busbar X-AC at y 710, except a DC-coupled battery,
// which joins the PV inverter instead. What gets drawn follows the shared predicates and the
// devices present in the model, so a new plant variant needs its device in the model as well as
// its branch here.
DiagramSheet drawMainDistributionSheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    const bool sharedSupply = isSharedSupplyEnabled(m);
    // W is the sheet width, J the x of the PV column and L the x of the battery column. With
    // shared supply the sheet grows and both columns move left, which frees the space from x 850
    // for up to four unit columns.
    const double W = sharedSupply ? 1800.0 : 1400.0;
    const double J = sharedSupply ? 340.0 : 420.0;
    const double L = sharedSupply ? 600.0 : 760.0;
    DiagramSheetCanvas c(m, "U1", W, 800.0, 12);
    SvgSheetWriter& w = c.writer();
    // central and inverterProtection can both hold, for example with naMode "integrated" and
    // paveMode "on". The heights below therefore have to leave room for the interface switch and
    // the coupling switches in the same column.
    const bool central = needsGridProtectionSheet(m);
    const bool inverterProtection = hasInverterGridProtection(m);
    const bool battery = isBatteryEnabled(m);

    c.placeReference("X-NETZ", "Netz / HAK · " + trimmedTextOrOpen(m.setting("nominalVoltage")), 85, 60, true, true,
                     210);
    const std::string point = trimmedTextOrOpen(m.setting("connectionPoint"));
    w.writeTextBlock(115, 92, {std::string_view(point)}, 210, 2, 11);
    const std::string main = protectionDeviceId(composer, "0");
    c.placeDevice(main, 85, 140, false, true, 200);
    c.placeJunctionPoint("X-NAP", 85, 190);
    // X-VOR is the point ahead of the main meter from which the metering variants below branch
    // off.
    c.placeJunctionPoint("X-VOR", 85, 210);
    c.drawConnection("X-NETZ", main);
    c.drawConnection(main, "X-NAP");
    c.drawConnection("X-NAP", "X-VOR");
    // The bar ends at x 1735 on the wide sheet and 1335 on the narrow one. Feeders that end on it
    // must use the same height of 710.
    c.placeBusbar("X-AC", "Gemeinsame Hauptverteilung / Sammelschiene", 50, W - 65, 710);
    c.drawBoundaryMarks("grid", 85, 90);
    c.drawBoundaryMarks("transfer", 85, 110);

    const SheetPoint mainEnd{85.0, 710.0};
    // With transformer metering only TA-Z0 sits in the supply line. The meter Z0 stands beside it
    // at x 180 and gets its second input through the fuse F-UZ0. A directly connected Z0 goes into
    // the line itself, and without a Z0 the line runs straight to the busbar.
    if (m.hasDevice("Z0") && isLvTransformerMetering(m)) {
        c.placeDevice("TA-Z0", 85, 340, false, false);
        c.placeDevice("F-UZ0", 180, 275, false, false);
        c.placeDevice("Z0", 180, 340, false, true, 125);
        c.drawConnection("X-VOR", "TA-Z0");
        c.drawConnection("TA-Z0", "X-AC", {}, std::nullopt, mainEnd);
        // Leaves X-VOR sideways at its own height of 210 and turns down at x 180 to the fuse,
        // clear of the supply line at x 85.
        c.drawConnection("X-VOR", "F-UZ0", {{180, 210}});
        c.drawConnection("TA-Z0", "Z0");
        c.drawConnection("F-UZ0", "Z0");
    } else if (m.hasDevice("Z0")) {
        c.placeDevice("Z0", 85, 340, false, true, 200);
        c.drawConnection("X-VOR", "Z0");
        c.drawConnection("Z0", "X-AC", {}, std::nullopt, mainEnd);
    } else {
        c.drawConnection("X-VOR", "X-AC", {}, std::nullopt, mainEnd);
        // VZ0 is placed beside the supply line without any connection, so the line to the busbar
        // stays uninterrupted.
        if (m.hasDevice("VZ0")) c.placeDevice("VZ0", 180, 340, false, true, 125);
    }

    c.placeDevice("G-PV1", J, 65, false, true, 200);
    c.placeDevice("Q-DC1", J, 135, false, true, 200);
    c.placeDevice("U-PV", J, 230, false, true, 200);
    c.drawConnection("G-PV1", "Q-DC1");
    c.drawConnection("Q-DC1", "U-PV");
    const std::string pv = protectionDeviceId(composer, "PV1");
    // The protection device moves down from 330 to 380 when Q-INT1 takes the place at 315 between
    // it and the inverter.
    c.placeDevice(pv, J, inverterProtection ? 380 : 330, false, true, 200);
    if (inverterProtection) {
        c.placeDevice("Q-INT1", J, 315, false, true, 190);
        c.drawConnection("U-PV", "Q-INT1");
        c.drawConnection("Q-INT1", pv);
    } else {
        c.drawConnection("U-PV", pv);
    }
    c.placeJunctionPoint("X-GEN", J, 425);
    c.drawConnection(pv, "X-GEN");
    // last holds the id at the lower end of the generation chain. The meter or the busbar attaches
    // to it without knowing whether coupling switches were drawn.
    std::string last = "X-GEN";
    if (central) {
        const int count = centralCouplingSwitchCount(m);
        for (int k = 1; k <= count; ++k) {
            const std::string switchId = "Q-K" + std::to_string(k);
            // The switches stand at 490 and, if there are two, 575. Each one is connected to the
            // one before it, which puts them in series.
            c.placeDevice(switchId, J, (k - 1) * 85 + 490, false, true, 200);
            c.drawConnection(last, switchId);
            last = switchId;
        }
    }
    if (m.showGenerationMeter) {
        // With central protection the meter drops to 655 to stay below a second coupling switch at
        // 575.
        c.placeDevice("Z-PV", J, central ? 655 : 580, false, true, 200);
        c.drawConnection(last, "Z-PV");
        c.drawConnection("Z-PV", "X-AC", {}, std::nullopt, SheetPoint{J, 710.0});
    } else {
        c.drawConnection(last, "X-AC", {}, std::nullopt, SheetPoint{J, 710.0});
    }

    if (battery) {
        c.placeDevice("G-BAT", L, 65, false, true, 200);
        const std::string bat = protectionDeviceId(composer, "BAT");
        // A DC-coupled battery has no inverter, coupling switch or busbar connection of its own.
        // It feeds U-PV through its protection device.
        if (isDcCoupledBattery(m)) {
            c.placeDevice(bat, L, 135, false, true, 200);
            c.drawConnection("G-BAT", bat);
            // The line crosses to the PV column at 180, between Q-DC1 at 135 and U-PV at 230. The
            // offset of 14 keeps its last stretch beside the line from Q-DC1 instead of on top of
            // it.
            c.drawConnection(bat, "U-PV", {{L, 180}, {J + 14, 180}});
            w.writeTextBlock(L - 20, 260, {"DC-Speicher", "am Batterieeingang", "des Hybridwechselrichters"}, 200, 3,
                             12);
        } else {
            c.placeDevice("Q-BAT-DC", L, 135, false, true, 200);
            c.placeDevice("U-BAT", L, 230, false, true, 200);
            c.drawConnection("G-BAT", "Q-BAT-DC");
            c.drawConnection("Q-BAT-DC", "U-BAT");
            // Uses the same two heights as the PV protection, so both columns stay level in either
            // variant.
            c.placeDevice(bat, L, inverterProtection ? 380 : 330, false, true, 200);
            if (inverterProtection) {
                c.placeDevice("Q-IB", L, 315, false, true, 190);
                c.drawConnection("U-BAT", "Q-IB");
                c.drawConnection("Q-IB", bat);
            } else {
                c.drawConnection("U-BAT", bat);
            }
            if (central) {
                // An AC-coupled battery gets its own coupling switch in its own path, level with
                // the second switch of the PV chain.
                c.placeDevice("Q-KB", L, 575, false, true, 200);
                c.drawConnection(bat, "Q-KB");
                c.drawConnection("Q-KB", "X-AC", {}, std::nullopt, SheetPoint{L, 710.0});
            } else {
                c.drawConnection(bat, "X-AC", {}, std::nullopt, SheetPoint{L, 710.0});
            }
        }
    }

    if (sharedSupply) {
        const std::size_t count = m.unitMeters.size();
        // At most four units fit. They stand 230 apart at x 850, 1080, 1310 and 1540, and the
        // number passed on is the index plus 1.
        for (std::size_t i = 0; i < std::min<std::size_t>(count, 4); ++i) {
            drawUnitColumn(composer, c, m.unitMeters[i], static_cast<int>(i) + 1, static_cast<double>(i) * 230 + 850);
        }
        if (count > 4) {
            // Marks at the right end of the busbar that the row goes on. With six units the text
            // counts the 2 that are not drawn here.
            w.drawContinuationArrow(W - 65, 710.0, false, true);
            const std::string more = "Weitere " + std::to_string(count - 4) + " Einheiten: M2 ff.";
            // Right of the fourth unit's line (x W − 260), which a text at
            // W − 330 would cross.
            w.writeTextBlock(W - 252, 670, {std::string_view(more)}, 240, 1, 12);
        }
    } else {
        // Without shared supply a single sub-distribution UV1 hangs on the busbar at x 1100,
        // protected by the device the composer assigns to "UV".
        const std::string uv = protectionDeviceId(composer, "UV");
        c.placeDevice("UV1", 1100, 130, true, true, 210);
        c.placeDevice(uv, 1100, 510, true, true, 210);
        c.drawConnection("X-AC", uv, {}, SheetPoint{1100.0, 710.0});
        c.drawConnection(uv, "UV1");
    }
    w.writeTextBlock(80, 770,
                     {"Schutz- und Messdetails: H1 / E1 / B1 / S1, soweit vorhanden. Betriebsmittelkennzeichen sind "
                      "auf allen Blättern identisch."},
                     W - 140, 1, 12);
    // The title names only what the plant has. Shared supply with a battery gives "Gesamtübersicht
    // · PV, Speicher und GGV-Mietabgänge", without one "Gesamtübersicht · PV und GGV-Mietabgänge".
    std::string title = sharedSupply ? "Gesamtübersicht · PV" : "Gesamtübersicht · Einfamilienhaus mit PV";
    if (sharedSupply) {
        if (battery) title += ", Speicher";
        title += " und GGV-Mietabgänge";
    } else if (battery) {
        title += " und Speicher";
    }
    return c.finishSheet(std::move(title));
}

}  // namespace vantero
