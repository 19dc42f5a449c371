/*
 * Checks what a sheet canvas draws for connections, references, busbars and boundary marks. The
 * tests place points on a canvas, draw, and read the SVG back as parsed nodes or as literal
 * markup. Placing comes before drawing, because a connection takes its ends from the anchors that
 * placing leaves behind. Coordinates are compared as text, so 300 and 300.0 differ here even where
 * the routing treats them as equal.
 */
#include <gtest/gtest.h>

#include "single_line/diagram_sheet.hpp"
#include "support/single_line_sheets.hpp"

namespace vantero {
namespace {

using namespace single_line_sheets;

// "x1 y1 x2 y2" per path of the connection group.
std::vector<std::string> segments(const pugi::xml_document& doc, const std::string& connection) {
    std::vector<std::string> list;
    // The id is pasted into an XPath string literal, so it must not contain an apostrophe. An id
    // without a group gives an empty list, not an error.
    for (const pugi::xml_node& p : select(doc, "/svg/g[@data-connection='" + connection + "']/path")) {
        list.push_back(p.attribute("d").value());
    }
    return list;
}

// The route runs from point to point, first sideways to the next x, then up or down to the next y,
// and a leg of zero length is left out. Without a given start or end the anchors serve: the fuse
// at (100, 100) is left at y 120, the meter at (300, 200) is entered at y 178. With no via point
// the bend therefore lies at (300, 120).
TEST(DrawConnection, RoutesHorizontallyFirstThroughViaPoints) {
    SampleModel sample;
    sample.device("F-0", "fuse").device("Z0", "meter").connect("F-0", "out", "Z0", "in");
    struct Case {
        const char* name;
        std::vector<SheetPoint> via;
        std::optional<SheetPoint> start;
        std::optional<SheetPoint> end;
        std::vector<std::string> paths;
    };
    // A bend takes its x from the next point and its y from the current one, each in its own
    // number form. Via {300, 178} thus gives the bend 300 120.0 and the end 300 178; as that point
    // equals the end anchor, no third path follows.
    const std::vector<Case> cases = {
        {"start and end", {}, SheetPoint{100, 80}, SheetPoint{450, 200}, {"M 100 80 L 450 80", "M 450 80 L 450 200"}},
        {"from anchors",
         {},
         std::nullopt,
         std::nullopt,
         {"M 100.0 120.0 L 300.0 120.0", "M 300.0 120.0 L 300.0 178.0"}},
        {"via point equal to the start is dropped",
         {{100.0, 120.0}, {100.0, 150}},
         std::nullopt,
         std::nullopt,
         {"M 100.0 120.0 L 100.0 150", "M 100.0 150 L 300.0 150", "M 300.0 150 L 300.0 178.0"}},
        {"same vertical adds no bend",
         {{300, 120.0}},
         std::nullopt,
         std::nullopt,
         {"M 100.0 120.0 L 300 120.0", "M 300 120.0 L 300.0 178.0"}},
        {"integer 300 equals real 300.0",
         {{300, 178}},
         std::nullopt,
         std::nullopt,
         {"M 100.0 120.0 L 300 120.0", "M 300 120.0 L 300 178"}},
    };
    for (const Case& c : cases) {
        DiagramSheetCanvas canvas(sample.model(), "H1");
        canvas.placeDevice("F-0", 100.0, 100.0);
        canvas.placeDevice("Z0", 300.0, 200.0);
        canvas.drawConnection("F-0", "Z0", c.via, c.start, c.end);
        const auto doc = parseSheet(canvas.finishSheet("H1").svg());
        EXPECT_EQ(segments(*doc, "W1"), c.paths) << c.name;
    }
}

// One drawConnection call draws each model connection from Q-1 to B-NA as its own group, in the
// order they were added. Row i of the types table therefore belongs to group W(i + 1).
TEST(DrawConnection, GroupAttributesAndDashPatternsByType) {
    SampleModel sample;
    sample
        .device("B-NA", "relay", "", "",
                {{"measure", "measurement"}, {"trip", "trip"}, {"aux", "aux"}, {"in", "control"}})
        .device("Q-1", "breaker");
    const std::pair<const char*, const char*> types[] = {{"measurement", "3 3"}, {"trip", "9 4"}, {"control", "1 4"},
                                                         {"aux", "7 3 1 3"},     {"ac", ""},      {"dc", ""},
                                                         {"earth", ""}};
    for (const auto& [type, dash] : types) sample.connect("Q-1", "out", "B-NA", "in", type);
    DiagramSheetCanvas canvas(sample.model(), "S1");
    canvas.placeDevice("Q-1", 100.0, 100.0);
    canvas.placeDevice("B-NA", 300.0, 100.0);
    canvas.drawConnection("Q-1", "B-NA");
    const auto doc = parseSheet(canvas.finishSheet("S1").svg());
    const auto groups = select(*doc, "/svg/g[@data-connection]");
    ASSERT_EQ(groups.size(), std::size(types));
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& [type, dash] = types[i];
        std::vector<std::string> expected = {"data-connection=W" + std::to_string(i + 1), "data-from=Q-1",
                                             "data-to=B-NA", std::string("data-type=") + type};
        if (*dash) expected.push_back(std::string("stroke-dasharray=") + dash);
        EXPECT_EQ(attributes(groups[i]), expected) << type;
        // Two model connections along one route: the same segments.
        EXPECT_EQ(segments(*doc, "W" + std::to_string(i + 1)), segments(*doc, "W1")) << type;
    }
}

// A trip line leaves the relay 24 to the left or right of its centre: with the relay at x 470 that
// is 446 or 494. The side is the one facing the next point, which is the first via point if there
// is one and otherwise the target. With the breaker at x 160 but a via point at x 760 the line
// starts at 494.
TEST(DrawConnection, TripLinesLeaveTheRelayTowardsTheirTarget) {
    SampleModel sample;
    sample.device("B-NA", "relay", "", "", {{"trip", "trip"}})
        .device("Q-NA", "breaker", "", "", {{"in", "ac"}, {"out", "ac"}, {"trip", "trip"}})
        .connect("B-NA", "trip", "Q-NA", "trip", "trip");
    struct Case {
        const char* name;
        double breakerX;
        std::vector<SheetPoint> via;
        const char* firstSegmentStart;
    };
    const Case cases[] = {
        {"target on the left", 160, {}, "M 446.0 200.0"},
        {"first via point on the right", 160, {{760, 200.0}, {760, 90.0}}, "M 494.0 200.0"},
        {"target on the right", 700, {}, "M 494.0 200.0"},
    };
    for (const Case& c : cases) {
        DiagramSheetCanvas canvas(sample.model(), "S1");
        canvas.placeDevice("B-NA", 470.0, 200.0);
        canvas.placeDevice("Q-NA", c.breakerX, 100.0);
        canvas.drawConnection("B-NA", "Q-NA", c.via);
        const auto doc = parseSheet(canvas.finishSheet("S1").svg());
        const auto paths = segments(*doc, "W1");
        ASSERT_FALSE(paths.empty()) << c.name;
        EXPECT_TRUE(paths[0].starts_with(c.firstSegmentStart)) << c.name << ": " << paths[0];
    }
    // A given start point is kept.
    DiagramSheetCanvas canvas(sample.model(), "S1");
    canvas.placeDevice("B-NA", 470.0, 200.0);
    canvas.placeDevice("Q-NA", 700.0, 100.0);
    canvas.drawConnection("B-NA", "Q-NA", {}, SheetPoint{470, 220});
    const auto doc = parseSheet(canvas.finishSheet("S1").svg());
    EXPECT_TRUE(segments(*doc, "W1")[0].starts_with("M 470 220"));
}

// Connections have a direction: the model holds X-NAP to B-NA, so asking for the opposite raises
// FormatError, and the canvas stays usable for the right direction afterwards. An unplaced end
// raises std::logic_error instead.
TEST(DrawConnection, AMissingConnectionStopsTheSheet) {
    SampleModel sample;
    sample.device("X-NAP", "bus").device("B-NA", "relay").connect("X-NAP", "out", "B-NA", "in", "measurement");
    DiagramSheetCanvas canvas(sample.model(), "S1");
    canvas.placeDevice("X-NAP", 100.0, 100.0);
    canvas.placeDevice("B-NA", 300.0, 100.0);
    try {
        canvas.drawConnection("B-NA", "X-NAP");
        // FAIL records the failure and returns from the test; it throws nothing that the catch
        // below could take for the expected error.
        FAIL() << "the reverse direction was drawn";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Zeichnung S1: Verbindung B-NA -> X-NAP fehlt.");
    }
    EXPECT_NO_THROW(canvas.drawConnection("X-NAP", "B-NA"));
    // An end that is not placed is a programming error.
    sample.device("Q-X", "breaker").connect("X-NAP", "out", "Q-X", "in");
    // The canvas works on the live model, so the connection added after its construction is found;
    // what Q-X lacks is a place on the sheet.
    EXPECT_THROW(canvas.drawConnection("X-NAP", "Q-X"), std::logic_error);
}

TEST(DrawConnection, BusEndsGetJunctionDots) {
    SampleModel sample;
    sample.device("X-AC", "bus").device("Q-1", "breaker").device("X-GEN", "bus");
    sample.connect("X-AC", "out", "Q-1", "in").connect("Q-1", "out", "X-GEN", "in");
    DiagramSheetCanvas canvas(sample.model(), "U1");
    canvas.placeBusbar("X-AC", "Sammelschiene", 55.0, 950.0, 390.0, false);
    canvas.placeDevice("Q-1", 300.0, 250.0);
    canvas.placeJunctionPoint("X-GEN", 300.0, 120.0);
    // The given start picks the place on the bar below the breaker. As 300 equals 300.0, one
    // vertical path remains, up to the breaker's in anchor at 250 - 20 = 230.
    canvas.drawConnection("X-AC", "Q-1", {}, SheetPoint{300, 390.0});
    canvas.drawConnection("Q-1", "X-GEN");
    const std::string svg = canvas.finishSheet("U1").svg();
    EXPECT_NE(svg.find("<path d=\"M 300 390.0 L 300.0 230.0\" stroke=\"#111111\" fill=\"none\" stroke-width=\"1.7\"/>"
                       "</g><circle cx=\"300\" cy=\"390.0\" r=\"3\" fill=\"#111111\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("<path d=\"M 300.0 270.0 L 300.0 120.0\" stroke=\"#111111\" fill=\"none\" stroke-width=\"1.7\"/>"
                       "</g><circle cx=\"300.0\" cy=\"120.0\" r=\"3\" fill=\"#111111\"/>"),
              std::string::npos);
}

// A reference draws a small arrow with its tip on the given point and records that point as an
// anchor, so a connection can start there as at a placed device.
TEST(PlaceReference, ArrowLabelAndConnectablePoint) {
    SampleModel sample;
    sample.device("X-NETZ", "bus", "", "", {{"in", "ac"}, {"out", "ac"}}, Json::object(), "planned", "H1")
        .device("F-0", "fuse")
        .connect("X-NETZ", "out", "F-0", "in");
    DiagramSheetCanvas canvas(sample.model(), "U1");
    canvas.placeReference("X-NETZ", "Netz des Netzbetreibers", 100.0, 60.0);
    // X-OHNE was not added to the model, and placing it still works. With both flags false the
    // arrow is turned round, its first leg starting at y 52 = 60 - 8 instead of 68 = 60 + 8, and
    // the label is left out.
    canvas.placeReference("X-OHNE", "ohne Text", 300.0, 60.0, false, false);
    canvas.placeDevice("F-0", 100.0, 150.0);
    canvas.drawConnection("X-NETZ", "F-0");
    const DiagramSheet sheet = canvas.finishSheet("U1");
    const std::string& svg = sheet.svg();
    EXPECT_NE(svg.find("<g data-reference=\"X-NETZ\"><g data-symbol=\"continuation\">"
                       "<path d=\"M 95.0 68.0 L 100.0 60.0\" stroke=\"#111111\" fill=\"none\" stroke-width=\"1.7\"/>"
                       "<path d=\"M 100.0 60.0 L 105.0 68.0\" stroke=\"#111111\" fill=\"none\" stroke-width=\"1.7\"/>"
                       "</g></g><text x=\"128.0\" y=\"62.0\" font-size=\"11.0\""),
              std::string::npos);
    EXPECT_NE(svg.find("<g data-reference=\"X-OHNE\"><g data-symbol=\"continuation\">"
                       "<path d=\"M 295.0 52.0 L 300.0 60.0\""),
              std::string::npos);
    EXPECT_EQ(svg.find("ohne Text"), std::string::npos);
    EXPECT_NE(svg.find("<path d=\"M 100.0 60.0 L 100.0 130.0\""), std::string::npos);
    ASSERT_EQ(sheet.anchors().size(), 3u);
    EXPECT_EQ(sheet.anchors()[1].id, "X-OHNE");
}

// The label joins id and text with a dot and sits 10 to the right of the bar's left end and 28
// below the bar: 55 + 10 = 65 and 390 + 28 = 418. With the label switched off, the closing svg tag
// follows the bar directly.
TEST(Busbar, BarLabelAndAnchor) {
    SampleModel sample;
    DiagramSheetCanvas canvas(sample.model(), "H1");
    canvas.placeBusbar("X-AC", "Hauptverteilung / Sammelschiene", 55.0, 950.0, 390.0);
    canvas.placeBusbar("X-GEN", "ohne Beschriftung", 100.0, 400.0, 200.0, false);
    const std::string svg = canvas.finishSheet("H1").svg();
    EXPECT_NE(svg.find("<g data-device=\"X-AC\" data-symbol=\"busbar\"><path d=\"M 55.0 390.0 L 950.0 390.0\" "
                       "stroke=\"#111111\" fill=\"none\" stroke-width=\"3\"/></g><text x=\"65.0\" y=\"418.0\" "
                       "font-size=\"12\" font-family=\"NotoSans\" font-weight=\"normal\" fill=\"#182f40\">"
                       "X-AC · Hauptverteilung / Sammelschiene</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("<g data-device=\"X-GEN\" data-symbol=\"busbar\"><path d=\"M 100.0 200.0 L 400.0 200.0\" "
                       "stroke=\"#111111\" fill=\"none\" stroke-width=\"3\"/></g></svg>"),
              std::string::npos);
}

// An id has one anchor. Placing it again as a junction point or a reference replaces the
// coordinates instead of adding a second entry, while the bar already written stays at y 390.
TEST(Busbar, ALaterPointMovesTheAnchorButNotTheBar) {
    SampleModel sample;
    for (const char* later : {"junction", "reference"}) {
        DiagramSheetCanvas canvas(sample.model(), "H1");
        canvas.placeBusbar("X-AC", "Sammelschiene", 55.0, 950.0, 390.0);
        if (std::string(later) == "junction") {
            canvas.placeJunctionPoint("X-AC", 880.0, 140.0);
        } else {
            canvas.placeReference("X-AC", "weiter", 880.0, 140.0);
        }
        const DiagramSheet sheet = canvas.finishSheet("H1");
        ASSERT_EQ(sheet.anchors().size(), 1u) << later;
        EXPECT_EQ(sheet.anchors()[0].x, 880.0) << later;
        EXPECT_EQ(sheet.anchors()[0].y, 140.0) << later;
        EXPECT_NE(sheet.svg().find("M 55.0 390.0 L 950.0 390.0"), std::string::npos) << later;
    }
}

// A mark appears when marks are enabled and a setting names the location passed in, here grid. Its
// line reaches 26 to either side of x 85, from 59 to 111, and its text stands at x 30, 3 below the
// line.
TEST(BoundaryMarks, MarksFollowTheSettings) {
    struct Case {
        const char* name;
        Json settings;
        bool enabled;
        std::vector<std::string> groups;  // data-boundary per mark
        std::vector<std::string> paths;
        std::vector<std::string> texts;  // "mark x y"
    };
    // The height depends on how many marks came before, not on which mark it is: operatingAt alone
    // takes y 73, but after ownershipAt it moves down by 7 to 80.
    const std::vector<Case> cases = {
        {"both at the grid",
         {{"ownershipAt", "grid"}, {"operatingAt", "grid"}},
         true,
         {"ownershipAt", "operatingAt"},
         {"M 59.0 73.0 L 111.0 73.0", "M 59.0 80.0 L 111.0 80.0"},
         {"EG 30.0 76.0", "VG 30.0 83.0"}},
        {"only operating",
         {{"operatingAt", "grid"}},
         true,
         {"operatingAt"},
         {"M 59.0 73.0 L 111.0 73.0"},
         {"VG 30.0 76.0"}},
        {"elsewhere", {{"ownershipAt", "transfer"}, {"operatingAt", "lv"}}, true, {}, {}, {}},
        {"unknown", Json::object(), true, {}, {}, {}},
        {"switched off", {{"ownershipAt", "grid"}, {"operatingAt", "grid"}}, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SampleModel sample(single_line_fixtures::planProject(c.settings));
        DiagramSheetCanvas canvas(sample.model(), "H1");
        // The canvas has already written its opening, whose grid labels are texts too; only what
        // follows this position belongs to the marks.
        const std::size_t before = canvas.writer().text().size();
        canvas.drawBoundaryMarks("grid", 85.0, 73.0, c.enabled);
        const std::string marks = "<svg>" + std::string(canvas.writer().text().substr(before)) + "</svg>";
        const auto doc = parseSheet(marks);
        std::vector<std::string> groups;
        std::vector<std::string> paths;
        for (const pugi::xml_node& g : select(*doc, "/svg/g")) {
            groups.push_back(g.attribute("data-boundary").value());
            EXPECT_STREQ(g.attribute("stroke-dasharray").value(), "8 3 1 3") << c.name;
            EXPECT_STREQ(g.child("path").attribute("stroke-width").value(), "1") << c.name;
            paths.push_back(g.child("path").attribute("d").value());
        }
        std::vector<std::string> texts;
        for (const pugi::xml_node& t : select(*doc, "/svg/text")) {
            EXPECT_STREQ(t.attribute("font-size").value(), "8") << c.name;
            texts.push_back(std::string(t.text().get()) + " " + t.attribute("x").value() + " " +
                            t.attribute("y").value());
        }
        EXPECT_EQ(groups, c.groups) << c.name;
        EXPECT_EQ(paths, c.paths) << c.name;
        EXPECT_EQ(texts, c.texts) << c.name;
    }
}

}  // namespace
}  // namespace vantero
