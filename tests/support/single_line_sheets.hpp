/*
 * Builds small single-line models in memory, draws them onto diagram sheets and offers helpers to
 * look inside the resulting SVG. A SampleModel owns a project and its model; chained device and
 * connect calls fill the model, and a DiagramSheetCanvas is then opened on it. Within the
 * builders, devices are added before they are connected, and placed on the canvas before a line is
 * drawn to them. finishSheet comes last and yields the sheet. The table at the end pairs the
 * builders with file names, so a test can loop over them.
 */
#pragma once
// A single-line model holding one device of every drawn kind, the sheets
// the kernel tests draw on it (also the golden sheets), and pugixml access
// to a sheet's elements.
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "electrician_plan/single_line_model.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "single_line/diagram_sheet.hpp"
#include "support/single_line_fixtures.hpp"

namespace vantero::single_line_sheets {

// The project and the model over it; the model points at the project, so
// the pair stays where it was made.
class SampleModel {
public:
    // The model is made from the member project_, not from the parameter, which has already been
    // moved from by then. A caller that wants other settings must put them into the project before
    // passing it in, since they are read once here.
    explicit SampleModel(Json project = single_line_fixtures::planProject())
        : project_(std::move(project)), model_(newSingleLineModel(project_)) {
        model_.settings = readSingleLineSettings(project_);
    }
    // Declaring the copy operations also suppresses the implicit moves, so a named sample cannot
    // be returned by value or kept in a vector. The sheet builders hold theirs as a local that
    // outlives the canvas.
    SampleModel(const SampleModel&) = delete;
    SampleModel& operator=(const SampleModel&) = delete;

    SingleLineModel& model() { return model_; }
    const Json& project() const { return project_; }

    // The defaults describe a planned device on sheet T1 with one AC input and one AC output.
    // Arguments go by position, so setting a status means spelling out ports and data too, as Z-PV
    // does in symbolSheet. Status and sheet are neighbouring strings here and stand in another
    // order in the call below; swapping them would still compile.
    SampleModel& device(const std::string& id, const std::string& kind, const std::string& label = "",
                        const std::string& detail = "", SingleLinePorts ports = {{"in", "ac"}, {"out", "ac"}},
                        Json data = Json::object(), const std::string& status = "planned",
                        const std::string& sheet = "T1") {
        addSingleLineDevice(model_, id, kind, label, detail, sheet, std::move(ports), std::move(data), status);
        return *this;
    }
    // The type is not derived from the ports: a DC, trip, control, measurement or auxiliary line
    // has to name its type, otherwise it is passed on as "ac".
    SampleModel& connect(const std::string& from, const std::string& fromPort, const std::string& to,
                         const std::string& toPort, const std::string& type = "ac") {
        connectPorts(model_, from, fromPort, to, toPort, type);
        return *this;
    }

private:
    // Must stay declared before model_: members are initialised in this order and destroyed in
    // reverse, so the project exists before the model points at it and outlives it.
    Json project_;
    SingleLineModel model_;
};

// Ids count from one, so strings(4) gives S1 to S4; a count of zero gives an empty array.
inline Json strings(int count) {
    Json list = Json::array();
    for (int n = 1; n <= count; ++n)
        list.push_back(Json::object({{"id", "S" + std::to_string(n)}, {"surface", "Dach Süd"}}));
    return list;
}

// Parses a sheet; the document is empty when the text is no XML.
inline std::unique_ptr<pugi::xml_document> parseSheet(const std::string& svg,
                                                      pugi::xml_parse_result* result = nullptr) {
    // Nodes are handles into this document, so the caller must keep the returned pointer alive as
    // long as it uses anything taken from select.
    auto doc = std::make_unique<pugi::xml_document>();
    // The encoding is fixed to UTF-8 instead of being detected, which the umlauts in the labels
    // rely on. load_buffer works on its own copy, so svg may go away afterwards. The default
    // options drop XML comments and text made of whitespace alone.
    const pugi::xml_parse_result parsed =
        doc->load_buffer(svg.data(), svg.size(), pugi::parse_default, pugi::encoding_utf8);
    // A parse error does not throw; a test that must tell bad XML from a sheet without matches has
    // to pass result and check it.
    if (result) *result = parsed;
    return doc;
}

// Meant for queries that match elements: for a matched attribute node() is a null node, so the
// list keeps its length but holds empty handles.
inline std::vector<pugi::xml_node> select(const pugi::xml_document& doc, const std::string& xpath) {
    std::vector<pugi::xml_node> nodes;
    for (const pugi::xpath_node& n : doc.select_nodes(xpath.c_str())) nodes.push_back(n.node());
    return nodes;
}

// The attributes of a node as "name=value" in written order.
inline std::vector<std::string> attributes(const pugi::xml_node& node) {
    std::vector<std::string> list;
    for (const pugi::xml_attribute& a : node.attributes()) list.push_back(std::string(a.name()) + "=" + a.value());
    return list;
}

// ---- golden sheets --------------------------------------------------------

// Every symbol kind on a default sheet, with a sheet note under backup power.
inline DiagramSheet symbolSheet() {
    // The backup mode goes into the project before the sample is made, because the sample takes
    // its own copy.
    Json project = single_line_fixtures::planProject();
    project["inverterRequirements"] = Json::object({{"version", 1}, {"mode", "backup"}});
    SampleModel s(project);
    const SingleLinePorts trip = {{"in", "ac"}, {"out", "ac"}, {"trip", "trip"}};
    // These ids must agree with the rows table below, which places all eighteen by name. No
    // connections are made, so the sheet shows bare symbols.
    s.device("F-0", "fuse", "Hausanschluss", "NH 63 A")
        .device("Q-0", "breaker", "Hauptschalter", "LS 63 A", trip)
        .device("Q-MS-IN", "switch", "Lasttrenner")
        .device("Q-ERD", "earthSwitch", "Erdungsschalter")
        .device("TA-Z0", "ct", "Stromwandler", "200/5 A")
        .device("TV-Z0", "vt", "Spannungswandler")
        .device("Z0", "meter", "Zähler Netz", "Zweirichtung", {{"in", "ac"}, {"out", "ac"}},
                Json::object({{"bidirectional", true}}))
        .device("Z-PV", "meter", "Erzeugung", "offen", {{"in", "ac"}, {"out", "ac"}}, Json::object(), "unresolved")
        .device("VZ0", "virtualMeter", "Summenzähler", "berechnet")
        .device("W-SAM", "cable", "Sammelkabel", "NA2XS2Y 3x1x150")
        .device("PE-MS", "earth", "Erdung")
        .device("T1", "transformer", "Transformator", "630 kVA")
        .device("U-PV", "converter", "Wechselrichter", "10 kW")
        .device("G-PV1", "pv", "PV-Generator", "Dach Süd")
        .device("G-BAT", "battery", "Batterie", "10 kWh")
        .device("G-PBAT", "storageSystem", "Parkspeicher")
        .device("X-GEN", "bus", "Sammelschiene PV")
        .device("EV1", "load", "Wallbox", "11 kW");
    DiagramSheetCanvas canvas(s.model(), "T1");
    const char* rows[3][6] = {{"F-0", "Q-0", "Q-MS-IN", "Q-ERD", "TA-Z0", "TV-Z0"},
                              {"Z0", "Z-PV", "VZ0", "W-SAM", "PE-MS", "T1"},
                              {"U-PV", "G-PV1", "G-BAT", "G-PBAT", "X-GEN", "EV1"}};
    const double ys[3] = {95, 215, 335};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) {
            const std::string id = rows[r][c];
            // Columns run from x = 60 to 835 in steps of 155.
            const double x = 60 + 155 * c;
            // The storage box reaches under a label at x + 30: its text stands below it.
            const bool storage = id == "G-PBAT";
            canvas.placeDevice(id, x, ys[r], false, !storage, 110);
            // G-PBAT is in row 2, column 3, so it stands at (525, 335) and its text is written at
            // (493, 377).
            if (storage) canvas.writer().writeTextBlock(x - 32, ys[r] + 42, {"G-PBAT · Parkspeicher"}, 140, 1, 10.0);
        }
    }
    canvas.addSheetNote("Symbole nach IEC 60617; gestrichelte Zähler sind offen, geplant oder berechnet.");
    return canvas.finishSheet("Symbole");
}

// Protection, control and auxiliary lines around a supply column with its
// boundary marks, a busbar, a junction point and the tenant continuation.
inline DiagramSheet protectionSheet() {
    SampleModel s(single_line_fixtures::planProject(Json::object({{"ownershipAt", "grid"}, {"operatingAt", "grid"}})));
    // X-NETZ belongs to sheet H1, unlike the others, and is drawn through placeReference instead
    // of placeDevice.
    s.device("X-NETZ", "bus", "Netz", "", {{"out", "ac"}}, Json::object(), "planned", "H1")
        .device("F-0", "fuse", "Hausanschluss", "NH 63 A")
        .device("X-NAP", "bus", "Netzanschlusspunkt", "", {{"in", "ac"}, {"out", "ac"}, {"measure", "measurement"}})
        .device("Q-NA", "breaker", "Kuppelschalter", "NA-Schutz", {{"in", "ac"}, {"out", "ac"}, {"trip", "trip"}})
        .device("X-AC", "bus", "Sammelschiene")
        .device("B-NA", "relay", "NA-Schutz", "VDE-AR-N 4105",
                {{"measure", "measurement"}, {"trip", "trip"}, {"in", "control"}, {"aux", "aux"}})
        .device("A-EZA", "controller", "EZA-Regler", "", {{"out", "control"}})
        .device("G-AUX", "auxiliary", "Hilfsenergie", "USV 24 V", {{"out", "aux"}})
        .device("B-FLOW", "sensor", "Energiefluss")
        .device("B-UMZ", "relay", "UMZ-Schutz I>", "", {{"measure", "measurement"}})
        .connect("X-NETZ", "out", "F-0", "in")
        .connect("F-0", "out", "X-NAP", "in")
        .connect("X-NAP", "out", "Q-NA", "in")
        .connect("Q-NA", "out", "X-AC", "in")
        .connect("X-NAP", "measure", "B-NA", "measure", "measurement")
        .connect("X-NAP", "measure", "B-UMZ", "measure", "measurement")
        .connect("B-NA", "trip", "Q-NA", "trip", "trip")
        .connect("A-EZA", "out", "B-NA", "in", "control")
        .connect("G-AUX", "out", "B-NA", "aux", "aux");
    DiagramSheetCanvas canvas(s.model(), "S1");
    canvas.placeReference("X-NETZ", "Netz des Netzbetreibers", 600, 45);
    canvas.drawBoundaryMarks("grid", 600, 73);
    canvas.placeDevice("F-0", 600, 120);
    canvas.placeJunctionPoint("X-NAP", 600, 180);
    canvas.placeDevice("Q-NA", 600, 250);
    // The bar spans x = 55 to 950 at y = 390. The feeder from Q-NA and the tenant line both end at
    // that height with literal coordinates, so moving the bar means changing them as well.
    canvas.placeBusbar("X-AC", "Hauptverteilung / Sammelschiene", 55, 950, 390);
    canvas.placeDevice("B-NA", 300, 250);
    canvas.placeDevice("A-EZA", 150, 150, false, true, 120);
    canvas.placeDevice("G-AUX", 150, 340, false, true, 100);
    canvas.placeDevice("B-FLOW", 850, 150, false, true, 100);
    canvas.placeDevice("B-UMZ", 850, 260, false, true, 100);
    canvas.drawConnection("X-NETZ", "F-0");
    canvas.drawConnection("F-0", "X-NAP");
    canvas.drawConnection("X-NAP", "Q-NA");
    canvas.drawConnection("Q-NA", "X-AC", {}, std::nullopt, SheetPoint{600, 390.0});
    canvas.drawConnection("X-NAP", "B-NA");
    canvas.drawConnection("X-NAP", "B-UMZ");
    canvas.drawConnection("B-NA", "Q-NA");
    // Two corners lead the line from the controller's height, y = 150, down at x = 230 to the
    // relay's height, y = 250.
    canvas.drawConnection("A-EZA", "B-NA", {{230, 150.0}, {230, 250.0}});
    canvas.drawConnection("G-AUX", "B-NA", {{300, 340}});
    const SheetPoint tenants[] = {{450, 320}, {450, 390.0}};
    canvas.writer().drawTenantContinuation(tenants);
    canvas.writer().writeJunctionDot(450, 390.0);
    canvas.writer().writeText(460, 325, "Mietabgänge M1 ff.", 11);
    canvas.addSheetNote("Schutz- und Steuerleitungen gestrichelt; Leistungspfade durchgezogen.");
    return canvas.finishSheet("Schutz und Steuerung");
}

// A wide 1400 × 800 sheet with label font 12: a planned inverter with four
// strings, a mirrored battery inverter and a transfer switch.
inline DiagramSheet wideSheet() {
    SampleModel s;
    // Four strings here, the ports dc1 to dc4 and both loops up to 4 belong together; change the
    // number in all of them.
    Json planned = Json::object({{"sldPlanned", true}, {"strings", strings(4)}});
    s.device("U-PV", "converter", "Wechselrichter 1", "SUN2000-10KTL",
             {{"dc1", "dc"}, {"dc2", "dc"}, {"dc3", "dc"}, {"dc4", "dc"}, {"ac", "ac"}}, planned)
        .device("Q-PV1", "breaker", "LS Wechselrichter", "B 25 A")
        .device("Z-PV", "meter", "Erzeugungszähler", "", {{"in", "ac"}, {"out", "ac"}},
                Json::object({{"planned", true}}))
        .device("X-AC", "bus", "Sammelschiene")
        .device("X-GEN", "bus", "Batteriezweig")
        .device("U-BAT", "converter", "Batteriewechselrichter", "", {{"dc", "dc"}, {"ac", "ac"}})
        .device("G-BAT", "battery", "Batteriespeicher", "10 kWh", {{"in", "dc"}})
        .device("Q-BAT", "breaker", "LS Batterie", "B 16 A")
        .device("Z0", "meter", "Zähler Netz", "Zweirichtung", {{"in", "ac"}, {"out", "ac"}},
                Json::object({{"bidirectional", true}}), "planned", "H1")
        .device("Q-EPS", "transfer", "Umschalter", "", {{"grid", "ac"}, {"backup", "ac"}, {"out", "ac"}})
        .device("UV-EPS", "load", "Ersatzstromverteilung", "", {{"in", "ac"}});
    for (int n = 1; n <= 4; ++n) {
        const std::string id = "G-PV" + std::to_string(n);
        s.device(id, "pv", "PV-Generator " + std::to_string(n), "Dach Süd · String " + std::to_string(n),
                 {{"out", "dc"}});
        s.connect(id, "out", "U-PV", "dc" + std::to_string(n), "dc");
    }
    s.connect("U-PV", "ac", "Q-PV1", "in")
        .connect("Q-PV1", "out", "Z-PV", "in")
        .connect("Z-PV", "out", "X-AC", "in")
        .connect("U-BAT", "dc", "G-BAT", "in", "dc")
        .connect("U-BAT", "ac", "X-GEN", "in")
        .connect("X-GEN", "out", "Q-BAT", "in")
        .connect("Q-BAT", "out", "X-AC", "in")
        .connect("Z0", "out", "X-AC", "in")
        .connect("Q-EPS", "out", "UV-EPS", "in");
    DiagramSheetCanvas canvas(s.model(), "E1", 1400, 800, 12);
    canvas.placeBusbar("X-AC", "Hauptverteilung / Sammelschiene", 60, 1340, 700);
    canvas.writer().writeText(40, 70, "Erzeugung · geplante Verschaltung", 14, true);
    for (int n = 1; n <= 4; ++n) canvas.placeDevice("G-PV" + std::to_string(n), 100 + 220 * (n - 1), 150);
    canvas.placeDevice("U-PV", 430, 330);
    for (int n = 1; n <= 4; ++n) {
        const double x = 100 + 220 * (n - 1);
        // Asks for the port's position on the sheet, so U-PV has to be placed before this loop.
        const SheetPoint dc = canvas.portAnchor("U-PV", "dc" + std::to_string(n));
        // Left strings drop lower the farther out they start, right ones the
        // other way round, so no string line crosses another.
        static constexpr int ys[] = {274, 262, 250, 262};
        // String 1 starts at x = 100 and runs across at 274, below the 262 where string 2 turns at
        // x = 320. On the right, string 4 runs at 262, below the 250 where string 3 turns at x =
        // 540.
        const int y = ys[n - 1];
        canvas.drawConnection("G-PV" + std::to_string(n), "U-PV", {{x, y}, {dc.x, y}});
    }
    canvas.placeDevice("Q-PV1", 430, 450);
    canvas.placeDevice("Z-PV", 430, 560);
    canvas.drawConnection("U-PV", "Q-PV1");
    canvas.drawConnection("Q-PV1", "Z-PV");
    canvas.drawConnection("Z-PV", "X-AC", {}, std::nullopt, SheetPoint{430, 700.0});
    // The battery branch runs the other way round from the PV branch: the battery is below the
    // inverter at y = 470 and the AC junction above it at y = 260.
    canvas.placeDevice("U-BAT", 900, 380, true);
    canvas.placeDevice("G-BAT", 900, 470);
    canvas.placeJunctionPoint("X-GEN", 900, 260);
    canvas.placeDevice("Q-BAT", 1150, 450);
    canvas.drawConnection("U-BAT", "G-BAT");
    canvas.drawConnection("U-BAT", "X-GEN");
    canvas.drawConnection("X-GEN", "Q-BAT");
    canvas.drawConnection("Q-BAT", "X-AC", {}, std::nullopt, SheetPoint{1150, 700.0});
    canvas.placeDevice("Z0", 200, 560, false, true, 180, true);
    canvas.drawConnection("Z0", "X-AC", {}, std::nullopt, SheetPoint{200, 700.0});
    canvas.placeDevice("Q-EPS", 1150, 150, false, false);
    canvas.placeDevice("UV-EPS", 1250, 150, false, false);
    canvas.drawConnection("Q-EPS", "UV-EPS");
    // Q-EPS and UV-EPS stand just 100 apart and were placed with their label argument false; this
    // one block names both.
    canvas.writer().writeTextBlock(1100, 210.0, {"Q-EPS · verriegelt · Stellung 0", "UV-EPS · Ersatzstromverteilung"},
                                   240, 2, 11);
    return canvas.finishSheet("Erzeugung E1");
}

// Holds a function instead of a finished sheet, so the table can be constexpr and a sheet is drawn
// anew on each build call.
struct GoldenSheet {
    const char* file;
    DiagramSheet (*build)();
};
inline constexpr GoldenSheet kGoldenSheets[] = {
    {"symbols.svg", symbolSheet}, {"protection.svg", protectionSheet}, {"wide.svg", wideSheet}};

}  // namespace vantero::single_line_sheets
