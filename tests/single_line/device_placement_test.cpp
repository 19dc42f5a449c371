/*
 * Places devices on a diagram sheet and checks the resulting SVG and anchors: grouping,
 * coordinates, labels, ports and escaping. A test fills a SampleModel, opens a DiagramSheetCanvas
 * over it with a sheet id, calls placeDevice with a centre point and ends with finishSheet, whose
 * result carries the SVG text and the anchors. portAnchor works from the placement, so it must
 * come after placeDevice. A canvas can be finished once, which is why the tables that read the SVG
 * open a new canvas per case.
 */
#include <gtest/gtest.h>

#include "single_line/diagram_sheet.hpp"
#include "support/single_line_sheets.hpp"

namespace vantero {
namespace {

using namespace single_line_sheets;

// The label test gives these ports to Q-NA, whose label block starts 42 above the centre, while
// Q-SV with plain in and out ports starts 5 above.
const SingleLinePorts kTripPorts = {{"in", "ac"}, {"out", "ac"}, {"trip", "trip"}};

// Compares nesting, attributes and shape counts but no positions, so a symbol can be moved without
// touching the table, while a stroke added as its own path must be counted here.
TEST(PlaceDevice, SymbolGroupsByKind) {
    SampleModel sample;
    sample.device("Q-EPS", "transfer", "Umschalter")
        .device("F-0", "fuse", "Hausanschlusssicherung")
        .device("Q-0", "breaker", "Leistungsschalter")
        .device("Q-MS-IN", "switch", "Lasttrennschalter")
        .device("Z0", "meter", "Zähler")
        .device("VZ0", "virtualMeter", "Summenzähler")
        .device("U-PV", "converter", "Wechselrichter")
        .device("G-PV1", "pv", "PV-Generator")
        .device("G-BAT", "battery", "Batterie")
        .device("T1", "transformer", "Transformator")
        .device("W-SAM", "cable", "Sammelkabel")
        .device("G-PBAT", "storageSystem", "Parkspeicher")
        .device("TA-Z0", "ct", "Stromwandler")
        .device("TV-Z0", "vt", "Spannungswandler")
        .device("Q-ERD", "earthSwitch", "Erdungsschalter")
        .device("PE-MS", "earth", "Erde")
        .device("B-NA", "relay", "NA-Schutz")
        .device("A-EZA", "controller", "EZA-Regler")
        .device("B-FLOW", "sensor", "Energiefluss")
        .device("G-AUX", "auxiliary", "Hilfsenergie")
        .device("EV1", "load", "Wallbox")
        .device("X-AC", "bus", "Sammelschiene")
        .device("X-ODD", "somethingElse", "Unbekannt");
    struct Case {
        const char* id;
        std::vector<std::string> group;  // attributes of the symbol group, none when no group
        int paths;
        int rects;
        int circles;
    };
    // Rows with attributes expect a symbol group. W-SAM, G-PBAT and PE-MS expect shapes without
    // such a group. X-AC and X-ODD expect none of the counted shapes, so an unknown kind is no
    // error: its equipment group is still written.
    const Case cases[] = {
        {"Q-EPS", {"data-symbol=transfer-switch", "data-position=0", "data-interlocked=true"}, 4, 1, 0},
        {"F-0", {"data-symbol=fuse", "data-iec-base=S00362", "data-device=F-0"}, 1, 1, 0},
        {"Q-0", {"data-symbol=circuit-breaker", "data-iec-base=S00287", "data-device=Q-0"}, 5, 0, 0},
        {"Q-MS-IN", {"data-symbol=switch-contact", "data-device=Q-MS-IN"}, 3, 0, 0},
        {"Z0", {"data-symbol=energy-meter", "data-iec-base=S00933", "data-device=Z0"}, 1, 1, 0},
        {"VZ0", {"data-symbol=virtual-meter", "data-notation=calculated-value", "data-device=VZ0"}, 1, 1, 0},
        {"U-PV", {"data-symbol=converter-dc-ac", "data-iec-base=S00896", "data-device=U-PV"}, 6, 1, 0},
        {"G-PV1", {"data-symbol=photovoltaic-generator", "data-iec-base=S00908"}, 2, 1, 0},
        {"G-BAT", {"data-symbol=battery", "data-iec-base=S01342"}, 8, 0, 0},
        {"T1", {"data-symbol=transformer"}, 0, 0, 2},
        {"W-SAM", {}, 4, 0, 0},
        {"G-PBAT", {}, 0, 1, 0},
        {"TA-Z0", {"data-symbol=current-transformer", "data-device=TA-Z0"}, 1, 0, 1},
        {"TV-Z0", {"data-symbol=voltage-transformer", "data-device=TV-Z0"}, 1, 0, 2},
        {"Q-ERD", {"data-symbol=earthing-switch", "data-device=Q-ERD"}, 3, 0, 0},
        {"PE-MS", {}, 4, 0, 0},
        {"B-NA", {"data-symbol=relay", "data-device=B-NA"}, 0, 1, 0},
        {"A-EZA", {"data-symbol=controller", "data-device=A-EZA"}, 0, 1, 0},
        {"B-FLOW", {"data-symbol=sensor", "data-device=B-FLOW"}, 0, 1, 0},
        {"G-AUX", {"data-symbol=auxiliary", "data-device=G-AUX"}, 0, 1, 0},
        {"EV1", {"data-symbol=continuation"}, 2, 0, 0},
        {"X-AC", {}, 0, 0, 0},
        {"X-ODD", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DiagramSheetCanvas canvas(sample.model(), "T1");
        canvas.placeDevice(c.id, 400.0, 200.0, false, false);
        const auto doc = parseSheet(canvas.finishSheet("Symbole").svg());
        const auto groups = select(*doc, std::string("/svg/g[@data-equipment='") + c.id + "']");
        // ASSERT ends the test here, because the lines below read groups[0] and would go past the
        // end of an empty result.
        ASSERT_EQ(groups.size(), 1u) << c.id;
        EXPECT_EQ(attributes(groups[0]),
                  (std::vector<std::string>{std::string("data-equipment=") + c.id, "data-sheet=T1"}))
            << c.id;
        const pugi::xml_node equipment = groups[0];
        const pugi::xml_node symbol = equipment.first_child();
        if (c.group.empty()) {
            EXPECT_TRUE(equipment.select_nodes("g").empty()) << c.id;
        } else {
            ASSERT_STREQ(symbol.name(), "g") << c.id;
            EXPECT_EQ(attributes(symbol), c.group) << c.id;
            // A default-constructed node stands for no node: the symbol group must be the sole
            // child, with no loose shapes behind it.
            EXPECT_EQ(symbol.next_sibling(), pugi::xml_node()) << c.id;
        }
        EXPECT_EQ(equipment.select_nodes(".//path").size(), static_cast<std::size_t>(c.paths)) << c.id;
        EXPECT_EQ(equipment.select_nodes(".//rect").size(), static_cast<std::size_t>(c.rects)) << c.id;
        EXPECT_EQ(equipment.select_nodes(".//circle").size(), static_cast<std::size_t>(c.circles)) << c.id;
    }
}

// Searches the raw SVG text, so attribute order, number format and the order of neighbouring
// elements are part of the expectation.
TEST(PlaceDevice, SymbolGeometryFollowsTheCentre) {
    SampleModel sample;
    sample.device("U-PV", "converter")
        .device("F-0", "fuse")
        .device("Z1", "meter", "", "", {{"in", "ac"}, {"out", "ac"}}, Json::object({{"bidirectional", true}}));
    DiagramSheetCanvas canvas(sample.model(), "E1");
    canvas.placeDevice("U-PV", 430.0, 120.0, false, false);
    canvas.placeDevice("F-0", 100.0, 90.0, false, false);
    canvas.placeDevice("Z1", 200.0, 200.0, false, false);
    const std::string svg = canvas.finishSheet("Geometrie").svg();
    // The converter box is 52 wide around 430/120: 430 - 26 = 404 and 120 - 26 = 94. The diagonal
    // runs from the lower left corner at 120 + 26 = 146 to the upper right at 430 + 26 = 456. It
    // must follow the rect, whose white fill would otherwise cover it.
    EXPECT_NE(svg.find("<rect x=\"404.0\" y=\"94.0\" width=\"52\" height=\"52\" fill=\"white\" stroke=\"#111111\" "
                       "stroke-width=\"1.7\"/><path d=\"M 404.0 146.0 L 456.0 94.0\""),
              std::string::npos);
    // The wave starts 4 right of and 14 below the centre and goes on in relative steps, so the
    // placement affects just its start point.
    EXPECT_NE(svg.find("<path d=\"M 434.0 134.0 q 4 -10 8 0 t 8 0\" stroke=\"#111111\" fill=\"none\" "
                       "stroke-width=\"1.7\"/></g>"),
              std::string::npos);
    // Fuse body of 14 by 28 around 100/90: 100 - 7 = 93 and 90 - 14 = 76. The conductor checked
    // next spans 90 - 20 to 90 + 20, so it sticks out 6 at both ends.
    EXPECT_NE(svg.find("<rect x=\"93.0\" y=\"76.0\" width=\"14\" height=\"28\""), std::string::npos);
    EXPECT_NE(svg.find("<path d=\"M 100.0 70.0 L 100.0 110.0\""), std::string::npos);
    // The meter rect is written with its fixed size as text; solid when planned and not open.
    EXPECT_NE(svg.find("<rect x=\"181.0\" y=\"178.0\" width=\"38\" height=\"44\" fill=\"white\" stroke=\"#111111\" "
                       "stroke-width=\"1.7\"/>"),
              std::string::npos);
    // A bidirectional meter: the stroke-1 line and the two arrows.
    EXPECT_NE(svg.find("<path d=\"M 172.0 185.0 L 172.0 215.0\" stroke=\"#111111\" fill=\"none\" stroke-width=\"1\"/>"
                       "<g data-symbol=\"continuation\"><path d=\"M 167.0 193.0 L 172.0 185.0\""),
              std::string::npos);
    EXPECT_NE(svg.find("<g data-symbol=\"continuation\"><path d=\"M 167.0 207.0 L 172.0 215.0\""), std::string::npos);
}

// Three separate reasons make the outline dashed: status unresolved (Z-PV), kind virtualMeter
// (VZ0) and planned set in the data (Z-NEU). Z0 has none of them.
TEST(PlaceDevice, OpenMetersAreDashedAndMarked) {
    SampleModel sample;
    sample.device("Z-PV", "meter", "Erzeugungszähler", "", {{"in", "ac"}, {"out", "ac"}}, Json::object(), "unresolved")
        .device("VZ0", "virtualMeter", "Summenzähler")
        .device("Z-NEU", "meter", "Neuer Zähler", "", {{"in", "ac"}, {"out", "ac"}}, Json::object({{"planned", true}}))
        .device("Z0", "meter", "Zähler");
    DiagramSheetCanvas canvas(sample.model(), "H1");
    canvas.placeDevice("Z-PV", 100.0, 200.0);
    canvas.placeDevice("VZ0", 300.0, 200.0);
    canvas.placeDevice("Z-NEU", 500.0, 200.0);
    canvas.placeDevice("Z0", 700.0, 200.0);
    const auto doc = parseSheet(canvas.finishSheet("Zähler").svg());
    for (const char* id : {"Z-PV", "VZ0", "Z-NEU"}) {
        const auto rect = select(*doc, std::string("//g[@data-device='") + id + "']/rect");
        ASSERT_EQ(rect.size(), 1u) << id;
        EXPECT_STREQ(rect[0].attribute("stroke-dasharray").value(), "4 3") << id;
    }
    EXPECT_TRUE(select(*doc, "//g[@data-device='Z0']/rect")[0].attribute("stroke-dasharray").empty());
    EXPECT_TRUE(select(*doc, "//g[@data-device='VZ0']")[0].attribute("data-iec-base").empty());
    // The "?" follows the device group of the open meter only.
    const auto marks = select(*doc, "/svg/text[text()='?']");
    ASSERT_EQ(marks.size(), 1u);
    // 36 left of and 25 above the centre 100/200, so clear of the meter rect, which reaches 19 to
    // the left and 22 up.
    EXPECT_STREQ(marks[0].attribute("x").value(), "64.0");
    EXPECT_STREQ(marks[0].attribute("y").value(), "175.0");
    EXPECT_STREQ(marks[0].attribute("font-size").value(), "13");
    // Z-PV has no detail text, so two label lines, id and name, stand between its group and the
    // mark. Three steps back therefore reach the group; a changed number of label lines breaks
    // this check.
    EXPECT_STREQ(marks[0].previous_sibling().previous_sibling().previous_sibling().attribute("data-equipment").value(),
                 "Z-PV");
}

TEST(PlaceDevice, LabelBlockOffsetsAndLines) {
    SampleModel sample;
    sample.device("B-NA", "relay", "NA-Schutz", "VDE-AR-N 4105")
        .device("A-EZA", "controller", "EZA-Regler")
        .device("Q-NA", "breaker", "Kuppelschalter", "", kTripPorts)
        .device("F-0", "fuse", "Hausanschluss", "NH 63 A")
        .device("Q-SV", "breaker", "Sondervertrag", "", {{"in", "ac"}, {"out", "ac"}}, Json::object(), "planned", "S1");
    struct Case {
        const char* id;
        double y;
        bool asReference;
        std::vector<std::string> lines;
        std::vector<std::string> ys;
    };
    // F-0 sits at 200.5 to show that half steps are kept: 200.5 - 5 = 195.5. Q-SV is placed as a
    // reference, which adds the device's own sheet S1 to the id line, although the canvas is sheet
    // A1.
    const Case cases[] = {
        {"B-NA", 200.0, false, {"B-NA", "NA-Schutz", "VDE-AR-N 4105"}, {"235.0", "249.0", "263.0"}},
        {"A-EZA", 200.0, false, {"A-EZA", "EZA-Regler"}, {"140.0", "154.0"}},
        {"Q-NA", 200.0, false, {"Q-NA", "Kuppelschalter"}, {"158.0", "172.0"}},
        {"F-0", 200.5, false, {"F-0", "Hausanschluss", "NH 63 A"}, {"195.5", "209.5", "223.5"}},
        {"Q-SV", 200.0, true, {"Q-SV · S1", "Sondervertrag"}, {"195.0", "209.0"}},
    };
    for (const Case& c : cases) {
        DiagramSheetCanvas canvas(sample.model(), "A1");
        canvas.placeDevice(c.id, 300.0, c.y, false, true, 180, c.asReference);
        const auto doc = parseSheet(canvas.finishSheet("Beschriftung").svg());
        const pugi::xml_node group = select(*doc, std::string("/svg/g[@data-equipment='") + c.id + "']")[0];
        // A reference repeats the device id in data-reference. A missing attribute reads as an
        // empty string, so one comparison serves both kinds of placement.
        EXPECT_EQ(std::string(group.attribute("data-reference").value()), c.asReference ? c.id : "") << c.id;
        std::vector<std::string> lines;
        std::vector<std::string> ys;
        // Walks to the last sibling, so an extra element after the label block fails too, not just
        // a wrong or missing line.
        for (pugi::xml_node t = group.next_sibling(); t; t = t.next_sibling()) {
            EXPECT_STREQ(t.attribute("x").value(), "330.0") << c.id;
            EXPECT_STREQ(t.attribute("font-size").value(), "10.0") << c.id;
            lines.push_back(t.text().get());
            ys.push_back(t.attribute("y").value());
        }
        EXPECT_EQ(lines, c.lines) << c.id;
        EXPECT_EQ(ys, c.ys) << c.id;
    }
}

// B-UMZ-PAVE contains PAVE like B-PAVE but must show the current text, so that part of the id may
// not decide alone. The id B-X names no function; its label with I> leads to the same text.
TEST(PlaceDevice, RelayFunctionTexts) {
    SampleModel sample;
    sample.device("B-UMZ-PAVE", "relay", "Überstromzeitschutz")
        .device("B-X", "relay", "Schutz I>")
        .device("B-PAVE", "relay", "Leistungsüberwachung")
        .device("B-NA", "relay", "NA-Schutz")
        .device("A-EZA", "controller", "Regler")
        .device("A-FWT", "controller", "Fernwirktechnik")
        .device("B-FLOW", "sensor", "Energiefluss")
        .device("G-AUX", "auxiliary", "Hilfsenergie");
    const std::pair<const char*, const char*> cases[] = {{"B-UMZ-PAVE", "I> I>>"}, {"B-X", "I> I>>"},  {"B-PAVE", "P>"},
                                                         {"B-NA", "U / f"},        {"A-EZA", "P / Q"}, {"A-FWT", "FWT"},
                                                         {"B-FLOW", "P →"},       {"G-AUX", "Uaux"}};
    for (const auto& [id, text] : cases) {
        DiagramSheetCanvas canvas(sample.model(), "S1");
        canvas.placeDevice(id, 300.0, 200.0, false, false);
        const std::string svg = canvas.finishSheet("Schutz").svg();
        const auto doc = parseSheet(svg);
        const auto texts = select(*doc, std::string("//g[@data-device='") + id + "']/text");
        ASSERT_EQ(texts.size(), 1u) << id;
        EXPECT_STREQ(texts[0].text().get(), text) << id;
        EXPECT_STREQ(texts[0].attribute("x").value(), "280.0");
        EXPECT_STREQ(texts[0].attribute("y").value(), "204.0");
    }
}

// Expected points are written as offsets from the centre so they can be compared with the symbol
// sizes: 26 is half the converter box, 19 and 22 are half the meter rect.
TEST(PortAnchor, PortsByKindAndMirroring) {
    SampleModel sample;
    sample.device("Q-EPS", "transfer")
        .device("U-PV", "converter")
        .device("U-PL", "converter", "", "", {{"in", "dc"}},
                Json::object({{"sldPlanned", true}, {"strings", strings(4)}}))
        .device("U-P1", "converter", "", "", {{"in", "dc"}},
                Json::object({{"sldPlanned", true}, {"strings", strings(1)}}))
        .device("B-NA", "relay")
        .device("TA-Z0", "ct")
        .device("TV-Z0", "vt")
        .device("Z0", "meter")
        .device("G-PV1", "pv")
        .device("PE-MS", "earth")
        .device("Q-1", "breaker")
        .device("X-AC", "bus")
        .device("EV1", "load");
    DiagramSheetCanvas canvas(sample.model(), "E1");
    const double x = 400;
    const double y = 200;
    for (const char* id :
         {"Q-EPS", "U-PL", "U-P1", "B-NA", "TA-Z0", "TV-Z0", "Z0", "G-PV1", "PE-MS", "Q-1", "X-AC", "EV1"})
        canvas.placeDevice(id, x, y);
    struct Case {
        const char* id;
        const char* port;
        double ax;
        double ay;
    };
    // Numbered dc ports spread evenly from x - 20 to x - 4. Four strings give steps of 16 / 3, so
    // dc2 lies at 400 - 20 + 5.33 = 385.33 and dc4 at 396; a single string sits in the middle, at
    // 388. A name such as x on the converter still gets a point, on the right edge 12 below the
    // centre. For bus and load the in port is the centre itself.
    const std::vector<Case> cases = {
        {"Q-EPS", "grid", x - 50, y - 20},
        {"Q-EPS", "backup", x - 50, y + 20},
        {"Q-EPS", "out", x + 50, y},
        {"U-PL", "dc1", x - 20, y - 26},
        {"U-PL", "dc2", x - 20 + 16.0 / 3, y - 26},
        {"U-PL", "dc3", x - 20 + 32.0 / 3, y - 26},
        {"U-PL", "dc4", x - 4, y - 26},
        {"U-P1", "dc1", x - 12, y - 26},
        {"U-PL", "dc", x, y - 26},
        {"U-PL", "ac", x, y + 26},
        {"U-PL", "out", x, y + 26},
        {"U-PL", "battery", x + 14, y - 26},
        {"U-PL", "measure", x + 26, y},
        {"U-PL", "x", x + 26, y + 12},
        {"B-NA", "measure", x, y - 20},
        {"B-NA", "trip", x - 24, y},
        {"B-NA", "aux", x, y + 20},
        {"B-NA", "in", x - 24, y},
        {"B-NA", "out", x + 24, y},
        {"TA-Z0", "secondary", x + 9, y},
        {"TV-Z0", "secondary", x, y + 17},
        {"Z0", "i", x - 19, y},
        {"Z0", "u", x, y - 22},
        {"Z0", "trip", x - 5, y - 10},
        {"Z0", "out", x, y + 22},
        {"Z0", "in", x, y - 22},
        {"G-PV1", "out", x, y + 25},
        {"G-PV1", "primary", x, y - 25},
        {"PE-MS", "out", x, y - 10},
        {"Q-1", "out", x, y + 20},
        {"Q-1", "in", x, y - 20},
        {"X-AC", "in", x, y},
        {"EV1", "in", x, y},
    };
    for (const Case& c : cases) {
        const SheetPoint p = canvas.portAnchor(c.id, c.port);
        EXPECT_DOUBLE_EQ(p.x.value(), c.ax) << c.id << "." << c.port;
        EXPECT_DOUBLE_EQ(p.y.value(), c.ay) << c.id << "." << c.port;
        EXPECT_FALSE(p.x.isFixed());
    }
    // The text form keeps the full precision of the double instead of rounding it to one decimal:
    // 400 - 20 + 16 / 3.
    EXPECT_EQ(sheetNumberText(canvas.portAnchor("U-PL", "dc2").x), "385.3333333333333");

    // Mirrored: DC below, AC above; the battery port stays at the upper right.
    canvas.placeDevice("U-PV", x, y, true);
    // Mirroring flips the sign of the 26 for dc and ac but not for battery, which therefore ends
    // up on the ac side.
    const std::vector<Case> mirrored = {
        {"U-PV", "dc", x, y + 26}, {"U-PV", "ac", x, y - 26}, {"U-PV", "battery", x + 14, y - 26}};
    for (const Case& c : mirrored) {
        const SheetPoint p = canvas.portAnchor(c.id, c.port);
        EXPECT_DOUBLE_EQ(p.x.value(), c.ax) << c.port;
        EXPECT_DOUBLE_EQ(p.y.value(), c.ay) << c.port;
    }
    // Placing a device again replaces its anchors: in was at y - 20 in the table above and moves
    // below the centre once mirrored.
    canvas.placeDevice("Q-1", x, y, true);
    EXPECT_DOUBLE_EQ(canvas.portAnchor("Q-1", "in").y.value(), y + 20);
}

// Wrong use is reported as std::logic_error. The throwing calls leave the canvas usable, since the
// same one goes on to place a device, give an anchor and finish.
TEST(PlaceDevice, ProgrammingErrorsEndTheSheet) {
    SampleModel sample;
    sample.device("U-PL", "converter", "", "", {{"in", "dc"}}, Json::object({{"sldPlanned", true}}));
    DiagramSheetCanvas canvas(sample.model(), "E1");
    EXPECT_THROW(canvas.placeDevice("U-NONE", 1.0, 2.0), std::logic_error);
    EXPECT_THROW(canvas.portAnchor("U-PL", "dc"), std::logic_error);
    canvas.placeDevice("U-PL", 100.0, 100.0);
    // The data has no strings, so there is no dc1 to find; the plain dc port still exists, at 100
    // - 26 = 74.
    EXPECT_THROW(canvas.portAnchor("U-PL", "dc1"), std::logic_error);
    EXPECT_DOUBLE_EQ(canvas.portAnchor("U-PL", "dc").y.value(), 74.0);
    canvas.finishSheet("E1");
    EXPECT_THROW(canvas.finishSheet("E1"), std::logic_error);
}

TEST(PlaceDevice, PlacingAgainKeepsTheFirstPlaceInTheAnchorOrder) {
    SampleModel sample;
    sample.device("F-0", "fuse").device("Z0", "meter");
    DiagramSheetCanvas canvas(sample.model(), "H1");
    canvas.placeDevice("F-0", 100.0, 100.0);
    canvas.placeDevice("Z0", 100.0, 200.0);
    // The second placement overwrites the coordinates but keeps the slot of the first, so there
    // are two anchors and F-0 stays ahead of Z0.
    canvas.placeDevice("F-0", 300.0, 120.0);
    const DiagramSheet sheet = canvas.finishSheet("Hausanschluss");
    ASSERT_EQ(sheet.anchors().size(), 2u);
    EXPECT_EQ(sheet.anchors()[0].id, "F-0");
    EXPECT_EQ(sheet.anchors()[0].x, 300.0);
    EXPECT_EQ(sheet.anchors()[0].y, 120.0);
    EXPECT_EQ(sheet.anchors()[1].id, "Z0");
    EXPECT_EQ(sheet.anchor("Z0")->y, 200.0);
    // An id that was not placed gives a null pointer here, unlike portAnchor on the canvas, which
    // throws.
    EXPECT_EQ(sheet.anchor("Q-0"), nullptr);
}

TEST(PlaceDevice, EscapesIdsAndTexts) {
    SampleModel sample;
    sample.device("F-<1>", "fuse", "A<B & C", "\"Nord\"\x01");
    DiagramSheetCanvas canvas(sample.model(), "H1");
    canvas.placeDevice("F-<1>", 100.0, 100.0);
    const std::string svg = canvas.finishSheet("H1").svg();
    EXPECT_NE(svg.find("<g data-equipment=\"F-&lt;1&gt;\" data-sheet=\"H1\"><g data-symbol=\"fuse\" "
                       "data-iec-base=\"S00362\" data-device=\"F-&lt;1&gt;\">"),
              std::string::npos);
    EXPECT_NE(svg.find(">A&lt;B &amp; C</text>"), std::string::npos);
    // The byte 0x01 after Nord must be gone, because XML 1.0 does not allow it even as an entity:
    // the quote entity is followed directly by the end tag.
    EXPECT_NE(svg.find(">&quot;Nord&quot;</text>"), std::string::npos);
    pugi::xml_parse_result parsed;
    parseSheet(svg, &parsed);
    EXPECT_TRUE(parsed) << parsed.description();
}

}  // namespace
}  // namespace vantero
