/*
 * Checks the SVG text of the two site pictures, the plan of one surface and the overlay for the
 * aerial view, down to single bytes where number format and element order matter. The plan tests
 * start from square10 and add modules, tables or strings to it. The overlay tests start from
 * plainSnapshot, an empty scene whose box has the proportions of the 800 × 510 frame, and
 * oneRoofSnapshot builds a roof on top of that. Projection into the frame is also tested by
 * itself, so a shifted drawing can be told apart from a changed element.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/json.hpp"
#include "reports/aerial_layout_svg.hpp"
#include "reports/site_plan_svg.hpp"
#include "reports/svg_text.hpp"

namespace vantero {
namespace {

// The tests overwrite the empty modules list with entries of the form x, y, width and height in
// metres.
Json square10() { return parseJson(R"({"polygon":[[0,0],[10,0],[10,10],[0,10]],"modules":[]})"); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SvgText, NumberForms) {
    struct Case {
        const char* name;
        double value;
        const char* dec;
        const char* fix2;
    };
    // The first form keeps the shortest decimal text with at least one decimal place. The second
    // rounds by that decimal text: 1.005 is stored slightly below its written value, so rounding
    // the binary number would give 1.00 instead of 1.01. A negative value that rounds to zero
    // loses its sign.
    const Case cases[] = {{"whole", 250.0, "250.0", "250.00"},     {"half", 0.5, "0.5", "0.50"},
                          {"tenth", 12.3, "12.3", "12.30"},        {"negative", -3.05, "-3.05", "-3.05"},
                          {"round up", 1.005, "1.005", "1.01"},    {"round away", -2.675, "-2.675", "-2.68"},
                          {"tiny", 0.001, "0.001", "0.00"},        {"carry", 9.999, "9.999", "10.00"},
                          {"negative zero", -0.001, "-0.001", "0.00"}};
    for (const Case& c : cases) {
        std::string dec, fix;
        appendSvgDec(dec, c.value);
        appendSvgFix2(fix, c.value);
        EXPECT_EQ(dec, c.dec) << c.name;
        EXPECT_EQ(fix, c.fix2) << c.name;
    }
}

TEST(SitePlanSvg, SquareSurfaceWithModuleAndTableByteForByte) {
    Json surface = square10();
    surface["modules"] = parseJson("[[1,1,1,2]]");
    surface["tables"] = parseJson("[[0,0,10,10]]");
    // The 10 m square becomes 205 units wide, so one metre is 20.5 units, centred on 250, 130. The
    // y axis is turned over: the module at 1, 1 with size 1 × 2 starts at x = 147.5 + 20.5 = 168
    // and has its top at y = 232.5 - 3 · 20.5 = 171.
    const std::string head =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 500 260\"><polygon points=\"147.5,232.5 "
        "352.5,232.5 352.5,27.5 147.5,27.5\" fill=\"#edf4ee\" stroke=\"#102e38\"/><rect x=\"168.0\" y=\"171.0\" "
        "width=\"20.5\" height=\"41.0\" fill=\"#1267a0\" stroke=\"white\" stroke-width=\"0.5\"/>";
    const std::string table =
        "<rect x=\"147.5\" y=\"27.5\" width=\"205.0\" height=\"205.0\" fill=\"none\" stroke=\"#102e38\" "
        "stroke-width=\"1\"/><text x=\"147.5\" y=\"25.5\" font-size=\"7\" fill=\"#102e38\">T1</text></svg>";
    EXPECT_EQ(buildSitePlanSvg(surface), head + table);

    // An empty string list is not the same as no list: once one is passed, modules get their
    // numbers, drawn after the modules and before the tables. The font size is a third of the
    // module width, 20.5 / 3.
    const Json noStrings = Json::array();
    EXPECT_EQ(buildSitePlanSvg(surface, &noStrings),
              head +
                  "<text x=\"178.25\" y=\"193.5\" fill=\"white\" text-anchor=\"middle\" "
                  "font-size=\"6.833333333333333\">1</text>" +
                  table);
}

TEST(SitePlanSvg, FontSizeCapsAtEightAsInteger) {
    Json surface = square10();
    // A width of 1.2 m is 24.6 units, and a third of that is 8.2, just above the cap. The capped
    // size is written as 8, without the ".0" that computed values carry.
    surface["modules"] = parseJson("[[1,1,1.2,2]]");
    const Json none = Json::array();
    EXPECT_TRUE(contains(buildSitePlanSvg(surface, &none), "font-size=\"8\">1</text>"));
}

TEST(SitePlanSvg, ModuleColours) {
    Json surface = square10();
    // With this mounting and no strings, the colour alternates with the module index.
    surface["mounting"] = "eastWest";
    surface["modules"] = parseJson("[[0,0,1,1],[1,0,1,1],[2,0,1,1],[3,0,1,1]]");
    const std::string plain = buildSitePlanSvg(surface);
    const auto fillAt = [](const std::string& svg, int n) {
        std::size_t at = 0;
        // Searching from at + 1 steps past the previous hit; the loop runs n + 1 times to reach
        // the rectangle with index n. The 6 skipped below is the length of the fill attribute up
        // to its opening quote, and 7 is the length of a colour such as #1267a0.
        for (int i = 0; i <= n; ++i) at = svg.find("<rect", at + 1);
        const std::size_t fill = svg.find("fill=\"", at);
        return svg.substr(fill + 6, 7);
    };
    EXPECT_EQ(fillAt(plain, 0), "#1267a0");
    EXPECT_EQ(fillAt(plain, 1), "#16655d");
    EXPECT_EQ(fillAt(plain, 2), "#1267a0");
    EXPECT_EQ(fillAt(plain, 3), "#16655d");

    // Palette entries 0 and 1 (device 0, port 0 / 1); module 3 is in no
    // string and takes the first string's colour; the later string wins.
    const Json strings = parseJson(
        R"([{"device":0,"tracker":0,"port":0,"moduleIndices":[0,1]},{"device":0,"tracker":0,"port":1,"moduleIndices":[1,2]}])");
    const std::string coloured = buildSitePlanSvg(surface, &strings);
    const std::string first = fillAt(coloured, 0);
    const std::string second = fillAt(coloured, 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(fillAt(coloured, 2), second);
    EXPECT_EQ(fillAt(coloured, 3), first);
    // Module numbers count from one, so index 3 shows as 4 even though no string contains it.
    EXPECT_TRUE(contains(coloured, ">4</text>"));
}

TEST(SitePlanSvg, DegenerateOutlineDrawsAndMalformedFails) {
    // A single point has no extent from which a scale could follow, yet it must land in the middle
    // of the 500 × 260 view with finite coordinates.
    const std::string point = buildSitePlanSvg(parseJson(R"({"polygon":[[2,3]],"modules":[]})"));
    EXPECT_TRUE(contains(point, "points=\"250.0,130.0\""));
    for (const char* text : {R"({"modules":[]})", R"({"polygon":[]})", R"({"polygon":[],"modules":{}})"}) {
        EXPECT_THROW(buildSitePlanSvg(parseJson(text)), FormatError) << text;
    }
}

Json plainSnapshot(double widthM, double latitude) {
    Json s = Json::object();
    s["roofs"] = Json::array();
    s["strings"] = Json::array();
    s["unoccupied"] = Json::array();
    // The height follows from the width by 510 / 800, so the box fills the frame without margins;
    // 150 m across gives 95.625 m.
    s["bbox"] = Json::array({0.0, 0.0, widthM, widthM * 510.0 / 800.0});
    s["center"] = Json::array({latitude, 0.0});
    return s;
}

TEST(AerialOverlaySvg, ScaleBarAndNorth) {
    struct Case {
        const char* name;
        double width;
        const char* bar;
    };
    // At 150 m the scale is 800 / 150 units per metre, so the 20 m bar is 106.67 units long. The
    // other two widths sit on either side of the change from a 5 m to a 10 m bar, with exactly 60
    // m still on the shorter side.
    const Case cases[] = {{"150 m", 150, "<path d=\"M 24 481.0 h 106.66666666666667\""},
                          {"61 m", 61, ">10 m im Grundriss"},
                          {"60 m", 60, ">5 m im Grundriss"}};
    for (const Case& c : cases) {
        const std::string svg = buildAerialOverlaySvg(plainSnapshot(c.width, 0.0));
        EXPECT_TRUE(contains(svg, c.bar)) << c.name << svg;
    }
    const std::string svg = buildAerialOverlaySvg(plainSnapshot(150, 0.0));
    // The white plate is 28 units wider than the bar. Its last digits come from adding doubles, so
    // rearranging that sum can change this text without changing the picture.
    EXPECT_EQ(svg,
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800.0\" height=\"510.0\" viewBox=\"0 0 800.0 510.0\">"
              "<rect width=\"800.0\" height=\"510.0\" fill=\"#edf3f7\"/>"
              "<rect x=\"12\" y=\"467.0\" width=\"134.66666666666669\" height=\"32\" rx=\"3\" fill=\"white\" "
              "fill-opacity=\"0.9\"/><path d=\"M 24 481.0 h 106.66666666666667\" fill=\"none\" stroke=\"#102e38\" "
              "stroke-width=\"2\"/><text x=\"24\" y=\"493.0\" font-size=\"10\" fill=\"#102e38\">20 m im Grundriss</text>"
              "<circle cx=\"770\" cy=\"28\" r=\"19\" fill=\"white\"/><text x=\"770\" y=\"24\" text-anchor=\"middle\" "
              "font-size=\"11\" fill=\"#102e38\">N</text><path d=\"M 770 42 v -13 m -4 4 l 4 -4 l 4 4\" "
              "stroke=\"#102e38\" stroke-width=\"1.5\" fill=\"none\"/></svg>");

    Json utm = plainSnapshot(150, 52.0);
    // In a UTM zone, up on the picture is grid north, which in general differs from true north, so
    // the arrow is labelled as such in a smaller font. Switching to Web Mercator below brings the
    // plain N back.
    utm["aerial"] = parseJson(R"({"crs":"EPSG:25832","bbox":[0,0,150,95.625],"width":1600,"height":1020})");
    utm["image"] = "x";
    const std::string grid = buildAerialOverlaySvg(utm);
    EXPECT_TRUE(contains(grid, "font-size=\"7\" fill=\"#102e38\">Gitter N</text>"));
    EXPECT_FALSE(contains(grid, "#edf3f7"));
    utm["aerial"]["crs"] = "EPSG:3857";
    EXPECT_TRUE(contains(buildAerialOverlaySvg(utm), "font-size=\"11\" fill=\"#102e38\">N</text>"));
}

TEST(AerialOverlaySvg, MalformedRecordsFail) {
    Json s = plainSnapshot(100, 0);
    s["roofs"] = parseJson(R"([{"polygon":[],"modules":{},"obstacles":[]}])");
    EXPECT_THROW(buildAerialOverlaySvg(s), FormatError);
    s["roofs"] = parseJson(R"([{"polygon":[],"modules":[],"obstacles":7}])");
    EXPECT_THROW(buildAerialOverlaySvg(s), FormatError);
    // A fresh snapshot is needed here, since the malformed roof from above would throw first and
    // hide the check of the aerial record.
    s = plainSnapshot(100, 0);
    s["aerial"] = parseJson(R"({"bbox":[0,0,1,1]})");
    EXPECT_THROW(buildAerialOverlaySvg(s), FormatError);
    s["aerial"] = parseJson(R"({"crs":"EPSG:3857"})");
    EXPECT_THROW(projectSnapshotPoint(s, parseJson("[0,0]")), FormatError);
}

TEST(AerialLayout, FrameFitAndProjection) {
    // The width limits the scale to 0.8, giving 800 × 408, and the remaining 102 units of height
    // are split into 51 above and below.
    const auto fit = fitImageIntoFrame(parseJson(R"({"width":1000,"height":510})"));
    EXPECT_DOUBLE_EQ(fit[0], 0.0);
    EXPECT_DOUBLE_EQ(fit[1], 51.0);
    EXPECT_DOUBLE_EQ(fit[2], 800.0);
    EXPECT_DOUBLE_EQ(fit[3], 408.0);

    Json s = plainSnapshot(200, 0);
    s["bbox"] = parseJson("[-100,-50,100,50]");
    const auto p = projectSnapshotPoint(s, parseJson("[0,0]"));
    EXPECT_DOUBLE_EQ(p[0], 400.0);
    EXPECT_NEAR(p[1], 255.0, 1e-6);

    // Once an aerial record exists, its box and pixel size replace the snapshot's own box. The
    // square image is scaled to 510 × 510 and centred, leaving 145 units at each side, and the
    // box's south-west corner falls on the bottom edge.
    s["aerial"] = parseJson(R"({"crs":"EPSG:3857","bbox":[0,0,100,100],"width":100,"height":100})");
    const auto q = projectSnapshotPoint(s, parseJson("[0,0]"));
    EXPECT_DOUBLE_EQ(q[0], 145.0);  // left edge of the 510 × 510 image
    EXPECT_NEAR(q[1], 510.0, 1e-6);
}

Json oneRoofSnapshot() {
    // A 20 × 10 m roof near the equator with two modules of about 2 × 1 m.
    const double m = 1.0 / 111319.49079327357;  // degrees per metre at lat 0
    Json s = plainSnapshot(40, 0.0);
    // 40 × 25.5 m again has the proportions of the frame, so one metre is 20 units.
    s["bbox"] = Json::array({-5.0, -5.0, 35.0, 20.5});
    // Takes metres east and north but returns latitude first, the order in which the snapshot
    // stores its points.
    auto pt = [&](double x, double y) { return Json::array({y * m, x * m}); };
    Json roof = Json::object();
    roof["name"] = "Süd";
    roof["polygon"] = Json::array({pt(0, 0), pt(20, 0), pt(20, 10), pt(0, 10)});
    // Modules are corner polygons here, unlike the x, y, width and height entries of the surface
    // plan.
    roof["modules"] = Json::array({Json::array({pt(1, 1), pt(3, 1), pt(3, 2), pt(1, 2)}),
                                   Json::array({pt(4, 1), pt(6, 1), pt(6, 2), pt(4, 2)})});
    roof["moduleLandscape"] = Json::array({true, true});
    roof["tables"] = Json::array({Json::array({pt(1, 1), pt(6, 1), pt(6, 2), pt(1, 2)})});
    roof["obstacles"] = Json::array();
    s["roofs"] = Json::array({roof});
    // Only the second module belongs to a string, so the same picture shows a module with string
    // colour and one without.
    s["strings"] = parseJson(R"([{"device":0,"tracker":0,"port":1,"roofIndex":0,"moduleIndices":[1]}])");
    return s;
}

TEST(AerialOverlaySvg, ModulesStringsLabelsAndFocus) {
    const Json s = oneRoofSnapshot();
    const std::string all = buildAerialOverlaySvg(s);
    EXPECT_TRUE(contains(all, "fill=\"#101214\" stroke=\"#62676c\" stroke-width=\"0.8\"/>"));
    EXPECT_TRUE(contains(all, "stroke-width=\"1.8\"/>"));
    // Labels join the roof number and the module number, both counted from one.
    EXPECT_TRUE(contains(all, ">1.1</text>"));
    EXPECT_TRUE(contains(all, ">1.2</text>"));
    EXPECT_TRUE(contains(all, ">T1</text>"));
    EXPECT_TRUE(contains(all, "stroke=\"#3b3f43\" stroke-width=\"0.4\"/>"));

    // Focus on a roof index that is not this one: no labels, no colours.
    const std::string other = buildAerialOverlaySvg(s, 3);
    // A search for a closing text tag alone would hit the scale bar and the north label. Those are
    // followed by a circle and a path, so only a module label can stand directly before a polygon.
    EXPECT_FALSE(contains(other, "</text><polygon"));
    EXPECT_FALSE(contains(other, "stroke-width=\"1.8\""));
    EXPECT_FALSE(contains(other, ">T1</text>"));
}

TEST(AerialLayout, PictureBlockSize) {
    const BlockPtr block = buildAerialLayoutSvg(oneRoofSnapshot());
    ASSERT_TRUE(block->image);
    EXPECT_DOUBLE_EQ(block->boxWidth, 505.0);
    // 505 · 510 / 800, which keeps the proportions of the frame.
    EXPECT_DOUBLE_EQ(block->boxHeight, 321.9375);
    EXPECT_EQ(block->image->kind, ImageData::Kind::Svg);
}

}  // namespace
}  // namespace vantero
