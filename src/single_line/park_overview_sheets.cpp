// The park overview sheet P1 (collector busbar with one column per station
// or inverter group) and the grid connection sheet N1.
#include <algorithm>
#include <stdexcept>

#include "single_line/model_predicates.hpp"
#include "single_line/park_sheets.hpp"

namespace vantero {

namespace {

// Device numbers count from 1 while list indexes count from 0, so callers pass index + 1: list
// entry 2 becomes "U-P3".
std::string numbered(std::string_view prefix, std::size_t k) { return std::string(prefix) + std::to_string(k); }

// Answers false for a missing device as well as for one on another sheet, so optional devices can
// be asked for without a test beforehand.
bool onSheet(const SingleLineModel& model, std::string_view id, std::string_view sheet) {
    const SingleLineDevice* device = model.findDevice(id);
    return device && device->sheet == sheet;
}

// The AC group protection: the device the first ac connection of the
// group's inverter leads to. The model builder always creates it.
std::string groupProtection(const SingleLineModel& model, const std::string& inverter, std::string_view sheet) {
    const SingleLineConnection* c = firstConnectionFrom(model, inverter, "ac");
    // A missing outlet breaks the builder's guarantee, hence std::logic_error and not the
    // FormatError used for an unclear current path. The sheet id serves only this message.
    if (!c) throw std::logic_error("sheet " + std::string(sheet) + ": " + inverter + " has no ac outlet");
    return c->toDevice;
}

// Direction counts, the line type does not: a control line between the two devices would also give
// true. drawUniquePath makes the stricter test for ac or dc.
bool hasConnection(const SingleLineModel& model, std::string_view from, std::string_view to) {
    for (const SingleLineConnection& c : model.connections) {
        if (c.fromDevice == from && c.toDevice == to) return true;
    }
    return false;
}

// Draws one inverter group below the busbar. Protection and cable get no symbol here: they are
// folded into the single line from the inverter up to the bar, whose data-path still names their
// connections.
void lowVoltageColumn(DiagramSheetCanvas& canvas, std::size_t k, double x, double w) {
    const SingleLineModel& model = canvas.model();
    const std::string inverter = numbered("U-P", k);
    const std::string cable = numbered("W-P", k);
    const std::string generator = numbered("G-P", k);
    placeParkDevice(canvas, inverter, x, 345.0, w, true, true);
    // Looked up before the cable test, so an inverter without an ac outlet stops the sheet even
    // when its cable does not reach X-SAM.
    const std::string protection = groupProtection(model, inverter, "P1");
    // drawUniquePath throws on a missing step, so the path is tried only when the cable does lead
    // to the collector bar. Otherwise the group stands there without a line to it.
    if (hasConnection(model, cable, "X-SAM")) {
        drawUniquePath(canvas, {inverter, protection, cable, "X-SAM"}, {{x, 319}, {x, 190}});
        canvas.writer().writeJunctionDot(x, 190);
    }
    placeParkDevice(canvas, generator, x, 480.0, w, true, true);
    canvas.drawConnection(generator, inverter);
}

// Draws one station from the bar downwards: feeder, cable, transformer and low voltage busbar.
// Devices without a symbol of their own are folded into two checked paths, one on each side of the
// transformer. k has to lie between 1 and the number of stations, since it also picks the station
// entry.
void mediumVoltageColumn(DiagramSheetCanvas& canvas, std::size_t k, double x, double w) {
    const SingleLineModel& model = canvas.model();
    const std::string feeder = numbered("Q-F", k);
    const std::string cable = numbered("W-M", k);
    const std::string transformer = numbered("T-P", k);
    placeParkDevice(canvas, feeder, x, 270.0, w, true);
    placeParkDevice(canvas, cable, x, 355.0, w, true);
    placeParkDevice(canvas, transformer, x, 465.0, w, true, true);
    // X-SAM is a long bar, so the end point is given explicitly: straight above this column, at
    // the bar's y of 190.
    canvas.drawConnection(feeder, "X-SAM", {}, std::nullopt, SheetPoint{x, 190});
    canvas.drawConnection(cable, feeder);

    // Every neighbouring pair must be joined in the model, so optional devices are entered only
    // when present. With neither of them, column 2 checks T-P2 -> Q-T2 -> W-M2; naming an absent
    // device would make drawUniquePath throw.
    std::vector<std::string> upper = {transformer};
    if (model.hasDevice(numbered("F-T", k))) upper.push_back(numbered("F-T", k));
    upper.push_back(numbered("Q-T", k));
    if (model.hasDevice(numbered("TA-T", k))) upper.push_back(numbered("TA-T", k));
    upper.push_back(cable);
    drawUniquePath(canvas, upper, {{x, 440}, {x, 375}});

    const std::string busbar = numbered("X-LV", k);
    canvas.placeReference(busbar, "", x, 520.0, false, false);
    std::vector<std::string> lower = {busbar, numbered("Q-LV", k)};
    // When Z0 belongs to this station's own sheet, the low voltage path runs through the metering.
    // TA-Z0 then takes the place of Z0 in the chain if the model has it.
    if (onSheet(model, "Z0", numbered("T", k))) lower.push_back(model.hasDevice("TA-Z0") ? "TA-Z0" : "Z0");
    lower.push_back(transformer);
    drawUniquePath(canvas, lower, {{x, 520}, {x, 490}});

    const Json& station = parkStations(model)[k - 1];
    const Json& stationId = jsonAt(station, "id");
    std::string groups;
    const Json& blocks = parkBlocks(model);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Json& assigned = jsonAt(blocks[b], "stationId");
        // Only two string ids can match. The type tests come first because get_ref throws on a
        // value of another type, and they keep two missing ids from counting as equal.
        if (!stationId.is_string() || !assigned.is_string() ||
            assigned.get_ref<const std::string&>() != stationId.get_ref<const std::string&>()) {
            continue;
        }
        if (!groups.empty()) groups += " · ";
        // Two groups share one detail sheet: b = 0 and 1 point to E1, b = 2 gives "U-P3 / E2". The
        // division has to agree with the step of 2 in composeParkSheets.
        groups += numbered("U-P", b + 1) + " / " + numbered("E", b / 2 + 1);
    }
    if (groups.empty()) groups = "Keine Gruppe zugeordnet";
    canvas.writer().writeTextBlock(x - 15.0, 550, {std::string_view(groups)}, w + 30, 2, 12.0);
}

}  // namespace

// Lays out the bar with its outlet to W-SAM, then one column per station at medium voltage or per
// inverter group at low voltage. The columns draw their own lines up to the bar, so its height of
// 190 is repeated in both column functions.
DiagramSheet drawParkOverviewSheet(const ParkDiagramComposer& composer) {
    const SingleLineModel& model = composer.model();
    const bool mv = isMediumVoltageConnection(model);
    DiagramSheetCanvas canvas = openParkSheet(
        composer, "P1", "Solarpark · elektrische Übersicht",
        "Radiales Sammelnetz · Schaltgeräte und Messung im Detail: N1 / T1… / E1… · ? = Angabe offen");
    canvas.placeReference("W-SAM", "W-SAM / N1 · zur Übergabe und Hauptmessung", 600.0, 130.0, true, true, 430.0);
    canvas.placeBusbar("X-SAM", mv ? "Mittelspannung · radiales Sammelnetz" : "Niederspannung · gemeinsame Verteilung",
                       75.0, 1125.0, 190.0, false);
    canvas.writer().writeText(85, 175, mv ? "X-SAM · Mittelspannung / Sammelnetz" : "X-SAM · Niederspannung / Sammelnetz",
                              12, true);
    canvas.drawConnection("X-SAM", "W-SAM", {}, SheetPoint{600, 190});

    // The list counted here has to be the one the column function numbers its devices by, so both
    // follow the same voltage test.
    const std::size_t count = (mv ? parkStations(model) : parkBlocks(model)).size();
    const double columns = static_cast<double>(std::max<std::size_t>(count, 1));
    for (std::size_t j = 0; j < count; ++j) {
        // The columns share a width of 1080. Four of them start at x 100, 370, 640 and 910 with w
        // = 220. The 50 taken off covers the 38 by which device text is set to the right of its
        // symbol and leaves 12 before the next column.
        const double x = 1080.0 * static_cast<double>(j) / columns + 100;
        const double w = 1080.0 / columns - 50;
        if (isMediumVoltageConnection(model)) {
            mediumVoltageColumn(canvas, j + 1, x, w);
        } else {
            lowVoltageColumn(canvas, j + 1, x, w);
        }
    }
    // A park without entries still gets its P1 sheet, with this sentence where the columns would
    // stand.
    if (count == 0) canvas.writer().writeText(80, 320, "Noch keine elektrischen Gruppen / Trafostationen zugeordnet.", 16);
    // composeParkSheets adds the storage sheet on the same test for G-PBAT, so the note names B1
    // only when that sheet is in the list.
    addParkSheetNote(canvas, model.hasDevice("G-PBAT")
                                 ? "Speicher am anlagenseitigen Messbezug: B1. Überblick fasst Schutzgeräte zusammen; "
                                   "vollständige Betriebsmittel auf den Detailblättern."
                                 : "Überblick fasst Schutzgeräte zusammen. Trafodaten: T1… · Wechselrichter und "
                                   "Strings: E1… · Schutz / Regelung: R1…");
    return canvas.finishSheet("Solarpark · Übersicht und Sammelnetz");
}

namespace {

// Any setting other than "lv" or "mv" ends up as still open.
std::string meterLocationText(const SingleLineModel& model) {
    if (model.settingIs("meterLocation", "lv")) return "Messung auf Niederspannungsseite";
    if (model.settingIs("meterLocation", "mv")) return "Messung auf Mittelspannungsseite";
    return "Messort noch offen";
}

}  // namespace

// Places the symbols first, most of them on the vertical axis x = 560, and then joins the power
// path in one loop over a list of ids. A new device in that path needs both a place on the axis
// and an entry in the chain, in the same order.
DiagramSheet drawParkGridConnectionSheet(const ParkDiagramComposer& composer) {
    const SingleLineModel& model = composer.model();
    const bool mv = isMediumVoltageConnection(model);
    const std::string mainSwitch = mv ? "Q-MS" : model.hasDevice("F-HA") ? "F-HA" : "Q-HA";
    // F-MS takes the place at 365 when present, so the main switch moves up to 300.
    const double ys = model.hasDevice("F-MS") ? 300.0 : 365.0;
    DiagramSheetCanvas canvas =
        openParkSheet(composer, "N1",
                      mv ? "Mittelspannung · Netzanschluss und Übergabe" : "Niederspannung · Netzanschluss und Hauptmessung",
                      std::string("Netzseite oben · Anlagenseite unten · Mess- und Schutzkreise getrennt") +
                          (mv ? " · Erdungsschalter: PE1…" : ""));
    SvgSheetWriter& w = canvas.writer();
    if (mv) {
        canvas.placeReference("X-NAP", "Netzanschluss", 100.0, 130.0, true, true, 170.0);
        placeParkDevice(canvas, "Q-MS-IN", 100.0, 195.0, 155.0, true);
        canvas.placeBusbar("X-MS", "Netzseitige MS-Sammelschiene", 70.0, 1100.0, 250.0);
        canvas.drawConnection("Q-MS-IN", "X-NAP");
        // Leaves the bar at x = 100, directly below the incoming switch. Without the point the
        // line would have no fixed spot on a bar that runs from 70 to 1100.
        canvas.drawConnection("X-MS", "Q-MS-IN", {}, SheetPoint{100, 250});
        canvas.drawBoundaryMarks("grid", 100.0, 150.0);
        // X-RING decides for the whole ring feeder. placeDevice refuses an id the model lacks, so
        // a model with X-RING must hold Q-MS-RING too.
        if (model.hasDevice("X-RING")) {
            canvas.placeReference("X-RING", "Netzfortsetzung", 390.0, 130.0, true, true, 180.0);
            placeParkDevice(canvas, "Q-MS-RING", 390.0, 195.0, 180.0, true);
            canvas.drawConnection("X-MS", "Q-MS-RING", {}, SheetPoint{390, 250});
            canvas.drawConnection("Q-MS-RING", "X-RING");
        }
        if (model.hasDevice("TA-UMZ")) placeParkDevice(canvas, "TA-UMZ", 560.0, 300.0, 190.0, true);
        if (model.hasDevice("F-MS")) placeParkDevice(canvas, "F-MS", 560.0, 365.0, 190.0, true);
    } else {
        canvas.placeReference("X-NAP", "Netzanschlusspunkt NS", 560.0, 180.0, true, true, 350.0);
        canvas.drawBoundaryMarks("grid", 560.0, 220.0);
        // Q-K1 sits below Q-K2, nearer the plant, which matches their order in the chain further
        // down.
        if (model.hasDevice("Q-K1")) placeParkDevice(canvas, "Q-K1", 560.0, 300.0, 400.0, true);
        if (model.hasDevice("Q-K2")) placeParkDevice(canvas, "Q-K2", 560.0, 240.0, 400.0, true);
    }
    // Placed without placeParkDevice, which would write the text on the right. This call also has
    // to come before the lookup below: it refuses an unknown id, so the pointer can be
    // dereferenced.
    canvas.placeDevice(mainSwitch, 560.0, ys, true, false);
    // The main switch is labelled on its left.
    const SingleLineDevice& s = *model.findDevice(mainSwitch);
    w.writeTextBlock(310, ys - 15.0, {std::string_view(s.id), std::string_view(s.label), std::string_view(s.detail)},
                     210.0, 3, 12.0);
    // Tied to ys so that the marks stay 30 above the main switch in either position.
    canvas.drawBoundaryMarks("transfer", 560.0, ys - 30.0);
    canvas.placeJunctionPoint("X-PCC", 560.0, 480.0);
    w.writeText(315, 485, "X-PCC · Messbezug", 12, true);
    placeParkDevice(canvas, "W-SAM", 560.0, 530.0, 430.0, true);
    canvas.placeReference("X-SAM", "P1 / Sammelnetz", 560.0, 575.0, false, true, 400.0);

    // The metering may belong to a station sheet instead. Both flags are then false and the chain
    // runs past it.
    const bool z0Here = onSheet(model, "Z0", "N1");
    const bool ctHere = onSheet(model, "TA-Z0", "N1");
    // Set when Z0 itself carries the current, and read again when the chain is built.
    bool z0InChain = false;
    // With TA-Z0 here, the transformer stands in the power path and the meter beside it. The meter
    // gets two lines: the current side straight across at y = 420, and the voltage side from X-PCC
    // up to y = 300 and down through TV-Z0 or F-UZ0.
    if (ctHere) {
        canvas.placeDevice("TA-Z0", 560.0, 420.0, true, false);
        w.writeText(350, 413, "TA-Z0 · Messkern", 12, true);
        w.writeTextBlock(350, 432, {std::string_view(model.findDevice("TA-Z0")->label)}, 180.0, 2, 11.0);
        const std::string voltagePath = model.hasDevice("TV-Z0") ? "TV-Z0" : "F-UZ0";
        placeParkDevice(canvas, voltagePath, 850.0, 330.0, 255.0);
        placeParkDevice(canvas, "Z0", 850.0, 420.0, 255.0);
        canvas.drawConnection("X-PCC", voltagePath, {{780, 480}, {780, 300}, {850, 300}});
        canvas.drawConnection("TA-Z0", "Z0", {{735, 420}});
        canvas.drawConnection(voltagePath, "Z0");
    } else if (z0Here) {
        // A direct meter stands in the power path, any other beside it.
        z0InChain = hasAcPort(*model.findDevice("Z0"));
        placeParkDevice(canvas, "Z0", z0InChain ? 560.0 : 850.0, 420.0, 255.0, z0InChain);
    }
    if (onSheet(model, "VZ0", "N1")) placeParkDevice(canvas, "VZ0", 850.0, 420.0, 255.0);
    if (model.hasDevice("TV-S")) {
        placeParkDevice(canvas, "TV-S", 900.0, 155.0, 220.0);
        // Leaves the bar at x = 1050, runs right to 1150, up to 120 and back to 900, so that it
        // goes round the device and enters it from above. It needs the X-MS bar of the medium
        // voltage branch.
        canvas.drawConnection("X-MS", "TV-S", {{1150, 250}, {1150, 120}, {900, 120}}, SheetPoint{1050, 250});
    }

    // Runs from plant to grid, and each neighbouring pair is drawn as a connection in that
    // direction. A low voltage park with F-HA and Q-K1 but no meter on this sheet gives X-SAM,
    // W-SAM, X-PCC, F-HA, Q-K1, X-NAP.
    std::vector<std::string> chain = {"X-SAM", "W-SAM", "X-PCC"};
    if (ctHere) {
        chain.push_back("TA-Z0");
    } else if (z0InChain) {
        chain.push_back("Z0");
    }
    if (model.hasDevice("F-MS")) chain.push_back("F-MS");
    chain.push_back(mainSwitch);
    for (const char* id : {"TA-UMZ", "Q-K1", "Q-K2"}) {
        if (model.hasDevice(id)) chain.push_back(id);
    }
    chain.push_back(mv ? "X-MS" : "X-NAP");
    // Starts at 1 because each turn joins an entry to the one before it. Only a line that ends on
    // X-MS gets a fixed end point, since the bar has to be met on the axis at x = 560.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const bool toBusbar = chain[i] == "X-MS";
        canvas.drawConnection(chain[i - 1], chain[i], {}, std::nullopt,
                              toBusbar ? std::optional<SheetPoint>(SheetPoint{560, 250}) : std::nullopt);
    }
    addParkSheetNote(canvas, "Messort: " + meterLocationText(model) +
                                 " · Schutz / Regelung R1… · EG / VG nur bei gewählter Grenze.");
    return canvas.finishSheet(mv ? "MS-Netzanschluss · Übergabe und Messung" : "NS-Netzanschluss · Hauptmessung");
}

}  // namespace vantero
