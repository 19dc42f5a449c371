// Sheet MS1: the customer's MV station with feeder, busbar, transformer
// feeder, optional MV metering, earthing and the transformer T1.
#include "single_line/model_predicates.hpp"
#include "single_line/rooftop_sheets.hpp"

namespace vantero {

// The incoming feeder comes down at x 80 to the busbar at 390. From there the transformer feeder
// climbs at x 430 through Q-MS, an optional fuse or current transformer and the junction X-NAP to
// T1 at 90. Metering and earthing branch off to the right.
DiagramSheet drawMvConnectionSheet(const DiagramComposer& composer) {
    const SingleLineModel& m = composer.model();
    DiagramSheetCanvas c = composer.newSheetCanvas("MS1");
    SvgSheetWriter& w = c.writer();
    const bool fuse = m.hasDevice("F-MS");
    // top is the last switching device on the way up. Current transformer, junction and earthing
    // switch attach to it, so they need not know whether a fuse exists.
    const std::string top = fuse ? "F-MS" : "Q-MS";
    // The earthing branch leaves 20 above the upper device in either case: 255 over the fuse at
    // 275, or 320 over Q-MS at 340.
    const int yEarth = fuse ? 255 : 320;

    c.placeReference("X-NETZ", "MS-Netzanschluss", 80, 48);
    c.placeDevice("Q-MS-IN", 80, 125, false, true, 125);
    c.drawBoundaryMarks("grid", 80, 90);
    c.drawBoundaryMarks("transfer", 430, 375);
    c.placeBusbar("X-MS", "MS-Sammelschiene", 50, 940, 390);
    c.drawConnection("X-NETZ", "Q-MS-IN");
    // The busbar is 890 wide, so each feeder states the point where it meets the bar. Its own x
    // keeps the line vertical.
    c.drawConnection("Q-MS-IN", "X-MS", {}, std::nullopt, SheetPoint{80, 390});
    const bool ring = m.settingIs("mvFeeder", "ring");
    if (ring) {
        c.placeReference("X-RING", "Ringfortsetzung", 255, 48, true, true, 125);
        c.placeDevice("Q-MS-RING", 255, 125, true, true, 110);
        c.drawConnection("X-MS", "Q-MS-RING", {}, SheetPoint{255, 390});
        c.drawConnection("Q-MS-RING", "X-RING");
    }
    c.placeDevice("Q-MS", 430, 340, true, false);
    const std::string protection = trimmedTextOrOpen(m.setting("msProtection"));
    // The ring feeder runs down x 255: its text starts clear of that line.
    const int textX = ring ? 262 : 255;
    w.writeTextBlock(textX, 335, {"Q-MS", "Übergabe / Trafoabgang", std::string_view(protection)}, 150, 3, 10);
    c.drawConnection("X-MS", "Q-MS", {}, SheetPoint{430, 390});
    if (fuse) {
        c.placeDevice("F-MS", 430, 275, true, true, 160);
        c.drawConnection("Q-MS", "F-MS");
    }
    c.placeJunctionPoint("X-NAP", 430, 240);
    // TA-S goes in series between the top device and X-NAP. Without it the two are joined
    // directly.
    if (m.hasDevice("TA-S")) {
        c.placeDevice("TA-S", 430, 280, true, true, 150);
        c.drawConnection(top, "TA-S");
        c.drawConnection("TA-S", "X-NAP");
    } else {
        c.drawConnection(top, "X-NAP");
    }
    c.placeDevice("Q-ERD", 750, 330, false, true, 165);
    c.placeDevice("PE-MS", 750, 375, false, false);
    // Runs right at the branch height to x 750 and only then down to Q-ERD at 330, with PE-MS
    // below it.
    c.drawConnection(top, "Q-ERD", {{430, yEarth}, {650, yEarth}, {750, yEarth}});
    c.drawConnection("Q-ERD", "PE-MS");
    c.placeDevice("T1", 430, 90, true, true, 210);
    // TA-Z0 then sits in the feeder between X-NAP and T1, while the meter Z0 stands to the right
    // and is fed by both TA-Z0 and TV-Z0. Otherwise the feeder runs straight through and a text
    // says where metering stands.
    if (isMeterOnMediumVoltage(m) && m.hasDevice("TA-Z0")) {
        c.placeDevice("TA-Z0", 430, 205, true, false);
        w.writeText(458, 185, "TA-Z0", 10);
        c.placeDevice("TV-Z0", 650, 130, false, true, 200);
        c.placeDevice("Z0", 650, 205, false, true, 210);
        c.drawConnection("X-NAP", "TA-Z0");
        c.drawConnection("TA-Z0", "T1");
        // Taps X-NAP ahead of TA-Z0, goes right to x 575, up to 100 and over to x 650, so that it
        // enters TV-Z0 at 130 from above.
        c.drawConnection("X-NAP", "TV-Z0", {{575, 240}, {575, 100}, {650, 100}});
        c.drawConnection("TA-Z0", "Z0");
        c.drawConnection("TV-Z0", "Z0");
    } else {
        c.drawConnection("X-NAP", "T1");
        // Only an explicit "lv" points to sheet H1. Any other setting that reaches this branch is
        // reported as still open.
        w.writeTextBlock(650, 140,
                         {m.settingIs("meterLocation", "lv") ? "Abrechnung auf NS-Seite: H1" : "Lage der Hauptmessung offen",
                          m.mainMeterMode == "virtual" ? "Virtuelle Summenmessung" : "Messkonzept projektspezifisch"},
                         260, 3, 11);
    }
    // The low-voltage side continues on another sheet, so a plain line and an arrow stand above T1
    // in place of a connection to a device.
    w.writeLine(430, 65, 430, 45);
    w.drawContinuationArrow(430, 45, true);
    w.writeText(462, 48, "NS-Verteilung → H1", 11);
    w.writeTextBlock(650, 275, {"Schutz / Wirkungslinien: MS2", "Wandlerdaten im Betriebsmittelverzeichnis"}, 290, 2, 10);
    c.addSheetNote("Stationsentwurf · Feldfolge / Erdung / Verriegelung und Bemessungen nach TAB. Eigentums- und "
                   "Verfügungsgrenzen: Planverzeichnis.");
    return c.finishSheet("Mittelspannung · Station und Übergabe");
}

}  // namespace vantero
