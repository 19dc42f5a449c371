// Sheet H1: grid connection, main protection, main metering and the
// branches meeting the main busbar X-AC.
#include "document/count_text.hpp"
#include "single_line/model_predicates.hpp"
#include "single_line/rooftop_sheets.hpp"

namespace vantero {

// The main path runs down at x 85 from the grid or transformer through main protection and
// metering to the busbar X-AC. Special consumption, generation and general consumption follow in
// columns to the right. The branches must match the connections the model holds, because
// `drawConnection` throws when a pair is missing.
DiagramSheet drawHouseConnectionSheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    DiagramSheetCanvas c = composer.newSheetCanvas("H1");
    SvgSheetWriter& w = c.writer();
    const bool mv = isMediumVoltageConnection(m);
    const bool cascade = isCascadeMetering(m);
    const bool fullFeedIn = isFullFeedInMetering(m);
    const bool separate = hasSeparateFeedInPath(m);
    const bool sharedSupply = isSharedSupplyEnabled(m);
    const bool meterOnMv = isMeterOnMediumVoltage(m);
    const std::string main = protectionDeviceId(composer, "0");
    // The metering ends at the tap X-KASK at y 280 in a cascade and otherwise at the busbar at y
    // 390. Both values must agree with the heights at which those two points are placed below.
    const int yMeterEnd = cascade ? 280 : 390;
    const std::string chainEnd = cascade ? "X-KASK" : "X-AC";
    const std::string incoming = mv ? "T1" : "X-NETZ";

    c.placeReference(incoming, mv ? "Von T1 · MS1" : "Netz / HAK", 85, 48, true, false);
    if (mv) {
        w.writeTextBlock(122, 46, {"Von T1 · MS1", "NS-Seite · Spannung laut T1"}, 200, 2, 10);
    } else {
        const std::string point = "Netz / HAK · " + trimmedTextOrOpen(m.setting("connectionPoint"));
        const std::string voltage = trimmedTextOrOpen(m.setting("nominalVoltage"));
        w.writeTextBlock(122, 46, {std::string_view(point), std::string_view(voltage)}, 200, 2, 10);
    }
    c.placeDevice(main, 85, 110, false, true, 180);
    // The grid and transfer marks belong to a low-voltage connection and the "lv" mark to a
    // medium-voltage one, so the two groups never appear together.
    c.drawBoundaryMarks("grid", 85, 73, !mv);
    c.drawBoundaryMarks("transfer", 85, 83, !mv);
    c.drawBoundaryMarks("lv", 85, 75, mv);
    c.placeJunctionPoint("X-VOR", 85, 165);
    // X-NAP splits the stretch from main protection to X-VOR in two, which is why the connections
    // below differ between the two cases.
    if (!mv) c.placeJunctionPoint("X-NAP", 85, 148);
    c.drawConnection(incoming, main);
    if (mv) {
        c.drawConnection(main, "X-VOR");
    } else {
        c.drawConnection(main, "X-NAP");
        c.drawConnection("X-NAP", "X-VOR");
    }
    c.placeBusbar("X-AC", fullFeedIn ? "Einspeiseverteilung · Bezug separat" : "Hauptverteilung / Sammelschiene", 55,
                  950, 390);
    // Has to come before the metering branches, as `chainEnd` may name this point.
    if (cascade) c.placeJunctionPoint("X-KASK", 85, 280);

    const SheetPoint meterEnd{85, yMeterEnd};
    const SingleLineDevice* z0 = m.findDevice("Z0");
    // This test must come first: the branches after it read `z0` without checking for null. The
    // main line runs through without a meter symbol.
    if (meterOnMv || !z0) {
        c.drawConnection("X-VOR", chainEnd, {}, std::nullopt, meterEnd);
        const SingleLineDevice* vz0 = m.findDevice("VZ0");
        // VZ0 is drawn here only if H1 is its home sheet; it stands beside the line and is not
        // connected on this sheet. Otherwise a text says where the metering is.
        if (vz0 && vz0->sheet == "H1") {
            c.placeDevice("VZ0", 170, 220, false, true, 150);
        } else {
            w.writeTextBlock(122, 215,
                             {meterOnMv ? "Abrechnung: Z0 auf MS1" : "Hauptzähler entfällt",
                              meterOnMv ? "Wandlermessung MS" : "laut Messkonzept"},
                             170, 3, 10);
        }
    } else if (z0->status == "unresolved") {
        // While the meter is unresolved it stands beside the line at x 180 with no connection, and
        // the main line passes it unbroken.
        c.placeDevice("Z0", 180, 220, false, true, 140);
        c.drawConnection("X-VOR", chainEnd, {}, std::nullopt, meterEnd);
    } else if (isLvTransformerMetering(m)) {
        // The transformer sits in the main line and the meter beside it, so the load current
        // passes TA-Z0 while Z0 gets only its measuring connections.
        c.placeDevice("TA-Z0", 85, 220, false, false);
        c.placeDevice("F-UZ0", 175, 165, false, false);
        w.writeText(200, 165, "F-UZ0", 10);
        c.placeDevice("Z0", 175, 220, false, true, 140);
        c.drawConnection("X-VOR", "TA-Z0");
        c.drawConnection("TA-Z0", chainEnd, {}, std::nullopt, meterEnd);
        // The detour up to y 135 lets the line reach F-UZ0, placed at y 165, from above.
        c.drawConnection("X-VOR", "F-UZ0", {{125, 165}, {125, 135}, {175, 135}});
        c.drawConnection("TA-Z0", "Z0");
        c.drawConnection("F-UZ0", "Z0");
        w.writeTextBlock(45, 259, {"TA-Z0 · Messkern"}, 140, 1, 9);
    } else {
        c.placeDevice("Z0", 85, 220, false, true, 185);
        c.drawConnection("X-VOR", "Z0");
        c.drawConnection("Z0", chainEnd, {}, std::nullopt, meterEnd);
    }
    // The second meter stands between the tap at 280 and the busbar at 390, in series with the one
    // above.
    if (cascade) {
        c.placeDevice("Z-HH", 85, 335, false, true, 180);
        c.drawConnection("X-KASK", "Z-HH");
        c.drawConnection("Z-HH", "X-AC", {}, std::nullopt, SheetPoint{85, 390});
    }

    // This column is read upwards, from the feed at the bottom to UV-SV at the top. A separate
    // path branches off at X-VOR, before Z0, and has its own meter; a cascade branches off at
    // X-KASK, behind Z0 but before Z-HH. If both are set, the separate path is drawn.
    if (cascade || separate) {
        const std::string sv = protectionDeviceId(composer, "SV");
        c.placeDevice("UV-SV", 350, 65, true, true, 180);
        c.placeDevice(sv, 350, 155, true, true, 170);
        c.drawConnection(sv, "UV-SV");
        if (separate) {
            c.placeDevice("Z-SV", 350, 260, true, true, 170);
            c.drawConnection("X-VOR", "Z-SV", {{235, 165}, {235, 315}, {350, 315}});
            c.drawConnection("Z-SV", sv);
        } else {
            c.drawConnection("X-KASK", sv, {{350, 280}});
            w.writeTextBlock(280, 315, {"Verbrauch zwischen Z0 und Z-HH", "Differenzbildung laut Messkonzept"}, 220, 2,
                             10);
        }
    }

    const bool central = needsGridProtectionSheet(m);
    // With a central protection sheet the line continues from the coupling switch with the highest
    // number, so two switches give Q-K2. Without one it comes directly from the generation busbar.
    const std::string gen = central ? "Q-K" + std::to_string(centralCouplingSwitchCount(m)) : "X-GEN";
    c.placeReference(gen, central ? "Erzeugung über S1" : "Erzeugung · E1 ff.", 600, 70);
    if (m.showGenerationMeter) {
        c.placeDevice("Z-PV", 600, 260, false, true, 170);
        c.drawConnection(gen, "Z-PV");
        c.drawConnection("Z-PV", "X-AC", {}, std::nullopt, SheetPoint{600, 390});
    } else {
        c.drawConnection(gen, "X-AC", {}, std::nullopt, SheetPoint{600, 390});
    }

    if (sharedSupply) {
        // Placing X-AC a second time moves its recorded point from the busbar to this arrow. That
        // does not disturb the lines to the busbar, which were drawn earlier with explicit end
        // points.
        c.placeReference("X-AC", "Mietabgänge M1 ff.", 880, 140, true, true, 85);
        const SheetPoint continuation[] = {{880, 140}, {880, 390}};
        // The tenant line goes straight to the writer, as it continues the busbar to another sheet
        // and is not drawn from a model connection.
        w.drawTenantContinuation(continuation);
        w.writeJunctionDot(880, 390);
        const std::string count = countText(m.unitMeters.size(), "Einheit", "Einheiten");
        // Left of the tenant line at 880, which the longest line would cross from 760.
        w.writeTextBlock(725, 335, {std::string_view(count), "einschl. Nichtteilnehmer"}, 150, 3, 10);
    } else if (!fullFeedIn) {
        // At 820 the labels have 120 units to the frame: "Verbrauchsabgang" and
        // "Übrige Verbraucher · ohne Ersatzstrom" wrap instead of being cut.
        const std::string uv = protectionDeviceId(composer, "UV");
        c.placeDevice("UV1", 820, 70, true, true, 120);
        c.placeDevice(uv, 820, 260, true, true, 120);
        // The start point is given because X-AC is recorded at its left end, x 55; the line then
        // rises to the devices at x 820.
        c.drawConnection("X-AC", uv, {}, SheetPoint{820, 390});
        c.drawConnection(uv, "UV1");
    }
    if (isBatteryEnabled(m) && !isDcCoupledBattery(m)) {
        w.writeTextBlock(330, 365, {"AC-Speicher: B1 an X-AC"}, 225, 1, 10);
    }

    // One note fits, so the first matching case decides: a cascade goes before full feed-in, and
    // that before a separate path.
    if (cascade) {
        c.addSheetNote("Kaskade: zwei Messstellen in Reihe; Sonderverbrauch am Zwischenabgriff. Örtliche Zählrichtung "
                       "und Abrechnung prüfen.");
    } else if (fullFeedIn) {
        c.addSheetNote("Volleinspeisung: Erzeugung und Haushaltsbezug liegen in getrennten Messzweigen.");
    } else if (separate) {
        c.addSheetNote("Getrennte Messzweige: Sonderverbrauch liegt vor Z0; kein PV-Eigenverbrauch in diesem "
                       "Abrechnungszweig.");
    } else {
        c.addSheetNote("Messstellen und Schutzbemessungen nach Projektangaben. Strompfade durchgezogen; offene Angaben "
                       "im Verzeichnis.");
    }
    return c.finishSheet("Netzanschluss und Messkonzept");
}

}  // namespace vantero
