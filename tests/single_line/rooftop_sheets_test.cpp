/*
 * Checks the drawn sheets of the rooftop single-line diagram: which sheets a project gets, where
 * their symbols stand, how connections run and which texts they show. Most tests build a project,
 * let buildSingleLineSheets draw it, and then read the result in two ways: through the placed
 * anchors of a DiagramSheet and through its SVG parsed as XML. Unit outlet sheets are drawn
 * separately from a model by drawUnitOutletSheets. The later tests work across many projects at
 * once, comparing two sheets with stored files and searching for texts that leave the frame,
 * overlap, or touch lines and symbols.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/format_error.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "single_line/rooftop_sheets.hpp"
#include "support/rooftop_sheet_projects.hpp"
#include "support/single_line_sheets.hpp"

namespace vantero {
namespace {

using namespace single_line_sheets;
using rooftop_sheet_projects::fixtureProject;
using rooftop_sheet_projects::ggvSection;
using single_line_fixtures::planProject;
using single_line_fixtures::withAdoptedDesign;

// Keeps the order of the list, so comparing the ids checks the sequence of the sheets as well as
// their presence.
std::vector<std::string> sheetIds(const std::vector<DiagramSheet>& sheets) {
    std::vector<std::string> ids;
    for (const DiagramSheet& s : sheets) ids.push_back(s.id());
    return ids;
}

// Returns a reference into the given vector. Where the vector is a temporary, as in
// sheetOf(buildSingleLineSheets(p), "E1"), the caller has to store the sheet by value, because the
// reference dies with the statement. A missing id throws and so ends the test with the id in the
// message.
const DiagramSheet& sheetOf(const std::vector<DiagramSheet>& sheets, const std::string& id) {
    for (const DiagramSheet& s : sheets) {
        if (s.id() == id) return s;
    }
    throw std::logic_error("no sheet " + id);
}

// Gives every unit exactly one string: with units = 3 the strings are S1, S2 and S3 for the unit
// indexes 0, 1 and 2. The project is taken by value, so the caller's copy stays as it was.
Json adoptedUnits(Json project, int units) {
    Json strings = Json::array();
    for (int u = 0; u < units; ++u) strings.push_back(single_line_fixtures::adoptedString("S" + std::to_string(u + 1), u, 10));
    return withAdoptedDesign(std::move(project), units, strings);
}

// Replaces the whole battery section. The coupling is "ac" or "dc" in these tests, and it decides
// where the battery is drawn.
Json withBattery(Json project, const std::string& coupling) {
    project["battery"] = Json::object({{"enabled", true}, {"coupling", coupling}, {"usableKwh", 10}});
    return project;
}

// The x and y of an anchor as "x,y".
std::string at(const DiagramSheet& sheet, const std::string& id) {
    // An unplaced anchor becomes the word "missing" instead of a null access, so a failed
    // comparison shows directly that the symbol is not on the sheet.
    const DiagramAnchor* a = sheet.anchor(id);
    if (!a) return "missing";
    std::ostringstream out;
    // Default stream formatting drops a trailing ".0", which is why the expected values read
    // "85,65" and not "85.0,65.0".
    out << a->x << "," << a->y;
    return out.str();
}

// The texts of the sheet's text elements, in order.
std::vector<std::string> texts(const DiagramSheet& sheet) {
    const auto doc = parseSheet(sheet.svg());
    std::vector<std::string> list;
    // Takes one entry for each text element. A name wrapped over several lines therefore appears
    // as several entries.
    for (const pugi::xml_node& t : select(*doc, "//text")) list.push_back(t.child_value());
    return list;
}

// Matches a complete text element. Parts of a longer line, or a name wrapped over two elements,
// are not found this way.
bool hasText(const DiagramSheet& sheet, const std::string& text) {
    for (const std::string& t : texts(sheet)) {
        if (t == text) return true;
    }
    return false;
}

// The [x, y] points of a connection group's segments, start and ends.
std::vector<std::pair<double, double>> routeOf(const pugi::xml_node& group) {
    std::vector<std::pair<double, double>> points;
    for (const pugi::xml_node& p : group.children("path")) {
        // Relies on paths of the form "M x1 y1 L x2 y2" with spaces between the parts, since the
        // stream splits at white space.
        std::istringstream d(p.attribute("d").value());
        std::string m, x1, y1, l, x2, y2;
        d >> m >> x1 >> y1 >> l >> x2 >> y2;
        // The start point is taken from the first segment alone and each segment adds its end, so
        // three paths give four points. Index 1 is thus the first bend and the last entry the
        // point where the connection arrives. This presumes that each segment begins where the one
        // before it ended.
        if (points.empty()) points.emplace_back(std::stod(x1), std::stod(y1));
        points.emplace_back(std::stod(x2), std::stod(y2));
    }
    return points;
}

TEST(RooftopSheetList, SheetsFollowTheListOrderAndConditions) {
    const Json lv = planProject({}, Json::object({{"metering", "surplus"}}));
    Json flowOnly = withBattery(lv, "ac");
    // Assigns a whole new singleLine object, so the settings named here are the only ones in it.
    // The controller is off while flow control is on, to show that the latter alone is enough for
    // R1.
    flowOnly["electricalDesign"]["singleLine"] = Json::object({{"controllerMode", "off"}, {"flowMode", "on"}});
    Json flowWithoutBattery = lv;
    flowWithoutBattery["electricalDesign"]["singleLine"] = Json::object({{"flowMode", "on"}});
    Json dcOnOne = withBattery(lv, "dc");
    dcOnOne["electricalDesign"]["singleLine"] = Json::object({{"batteryInverter", "1"}});
    struct Case {
        const char* name;
        Json project;
        std::vector<std::string> sheets;
    };
    // The cases show the conditions side by side. Adopted units share generation sheets in pairs,
    // so three units need E1 and E2, while planned units get one sheet each and three need E1 to
    // E3. A DC battery assigned to unit 1 needs no B1, but an unassigned one with two units does.
    const std::vector<Case> cases = {
        {"one unit", adoptedUnits(lv, 1), {"U1", "H1", "E1"}},
        {"no generation record", lv, {"U1", "H1", "E1"}},
        {"two units", adoptedUnits(lv, 2), {"H1", "E1"}},
        {"three units", adoptedUnits(lv, 3), {"H1", "E1", "E2"}},
        {"AC battery", withBattery(adoptedUnits(lv, 1), "ac"), {"U1", "H1", "E1", "B1"}},
        {"DC battery on unit 1", adoptedUnits(dcOnOne, 1), {"U1", "H1", "E1"}},
        {"DC battery unassigned on two units", withBattery(adoptedUnits(lv, 2), "dc"), {"H1", "E1", "B1"}},
        {"flow control without controller", adoptedUnits(flowOnly, 1), {"U1", "H1", "E1", "B1", "R1"}},
        {"flow mode without battery", adoptedUnits(flowWithoutBattery, 1), {"U1", "H1", "E1"}},
        {"cascade", fixtureProject("rooftop-cascade-ac-battery"), {"H1", "E1", "B1", "R1"}},
        {"full feed-in, remote sensing", fixtureProject("rooftop-full-feed-in-dc-battery"), {"H1", "E1", "S2", "R1"}},
        {"backup transfer", fixtureProject("rooftop-backup-transfer"), {"U1", "H1", "E1", "ES1"}},
        {"MV protection", fixtureProject("rooftop-mv-protection"), {"MS1", "H1", "E1", "S1", "MS2", "A1", "R1"}},
        {"planned, two units", fixtureProject("rooftop-planned-generation"), {"H1", "E1", "E2", "S1", "A1"}},
        {"planned, three units", fixtureProject("rooftop-planned-generation", [](Json& p) { p["units"] = 3; }),
         {"H1", "E1", "E2", "E3", "S1", "A1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sheetIds(buildSingleLineSheets(c.project)), c.sheets) << c.name;
    }
}

TEST(RooftopSheetList, SameProjectGivesTheSameSheetsAndFailuresPassOn) {
    const Json project = fixtureProject("rooftop-mv-protection");
    const auto first = buildSingleLineSheets(project);
    const auto second = buildSingleLineSheets(project);
    ASSERT_EQ(first.size(), second.size());
    // Compares the full SVG text, so any difference between two runs, such as in the order of
    // elements, shows up.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].svg(), second[i].svg()) << first[i].id();

    // A model that lacks a connection stops the sheet with its sentence.
    SampleModel s;
    // The model has this one device and no connections, so the drawing fails at the first
    // connection it asks for, from X-NETZ to Q-0.
    s.device("Q-0", "breaker", "Hauptschalter");
    try {
        drawHouseConnectionSheet(DiagramComposer(s.model()));
        // Reached when nothing was thrown. Without it a sheet drawn in spite of the gap would pass
        // unnoticed.
        FAIL() << "no failure";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Zeichnung H1: Verbindung X-NETZ -> Q-0 fehlt.");
    }
    // The model build's own sentence passes on; no list comes back.
    Json broken = planProject();
    broken["ggv"] = ggvSection(2);
    // Puts a text where the list of units belongs, which the model build rejects before any sheet
    // is drawn.
    broken["ggv"]["units"] = "keine Liste";
    try {
        buildSingleLineSheets(broken);
        FAIL() << "no failure";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "GGV-Wohneinheiten ungültig.");
    }
}

// A generation sheet has two columns, at x 85 and x 550. The third unit therefore opens E2 and
// stands in the first column again, at the same place as unit 1 on E1.
TEST(RooftopSheets, GenerationSheetsPlaceTheirUnits) {
    const auto sheets = buildSingleLineSheets(adoptedUnits(planProject(), 3));
    const DiagramSheet& e1 = sheetOf(sheets, "E1");
    EXPECT_EQ(at(e1, "G-PV1"), "85,65");
    EXPECT_EQ(at(e1, "G-PV2"), "550,65");
    EXPECT_EQ(e1.title(), "Erzeugung und Wechselrichter · E1");
    const DiagramSheet& e2 = sheetOf(sheets, "E2");
    EXPECT_EQ(at(e2, "G-PV3"), "85,65");
    EXPECT_EQ(at(e2, "Q-DC3"), "85,128");
    EXPECT_EQ(at(e2, "U-PV3"), "85,210");
    // Unit 2 belongs to E1 and must not be repeated on the second sheet.
    EXPECT_EQ(e2.anchor("G-PV2"), nullptr);
    EXPECT_TRUE(hasText(e2, "1 String · Zuordnung im Verzeichnis"));
    // naMode "unknown": the note on the open grid protection.
    EXPECT_NE(e2.svg().find("NA-Schutz / Kuppelschalter noch offen."), std::string::npos);

    // Without a generation record: one unit and the open string text.
    const DiagramSheet open = sheetOf(buildSingleLineSheets(planProject()), "E1");
    EXPECT_TRUE(hasText(open, "Stringzuordnung offen"));

    // A DC battery on unit 2 stands in the second column, into U-PV2 at y 160.
    Json dc = withBattery(planProject(Json::object({{"batteryInverter", "2"}})), "dc");
    const DiagramSheet e1dc = sheetOf(buildSingleLineSheets(adoptedUnits(dc, 2)), "E1");
    EXPECT_EQ(at(e1dc, "G-BAT"), "810,65");
    const auto doc = parseSheet(e1dc.svg());
    // The battery may be connected through either F-BAT or Q-BAT, so the query accepts both. What
    // matters is that exactly one connection reaches U-PV2.
    const auto link = select(*doc, "//g[@data-from='F-BAT' or @data-from='Q-BAT'][@data-to='U-PV2']");
    ASSERT_EQ(link.size(), 1u);
    // Point 1 is the end of the first segment, so this is the height at which the line from the
    // battery turns towards the inverter.
    EXPECT_EQ(routeOf(link[0])[1].second, 160);
}

TEST(RooftopSheets, PlannedGenerationSheetWidensWithItsStrings) {
    // The callback replaces the strings of the planned record before the project is finished. All
    // four are on device 1 with a different mppt each, so unit 1 gets four generator columns and
    // unit 2 gets none.
    const Json project = fixtureProject("rooftop-planned-generation", [](Json& p) {
        p["strings"] = parseJson(R"([{"id": "S1", "device": 1, "mppt": 1, "roofIndex": 0, "modules": "1-3"},
                                     {"id": "S2", "device": 1, "mppt": 2, "roofIndex": 0, "modules": "4-6"},
                                     {"id": "S3", "device": 1, "mppt": 3, "roofIndex": 0, "modules": "7-9"},
                                     {"id": "S4", "device": 1, "mppt": 4, "roofIndex": 0, "modules": "10-12"}])");
    });
    const auto sheets = buildSingleLineSheets(project);
    const DiagramSheet& e1 = sheetOf(sheets, "E1");
    EXPECT_EQ(e1.width(), 1240.0);
    EXPECT_EQ(e1.height(), 620.0);
    EXPECT_NE(e1.svg().find("width=\"1240.0\""), std::string::npos);
    EXPECT_EQ(at(e1, "U-PV"), "430,365");
    const auto doc = parseSheet(e1.svg());
    std::set<double> inputs;
    for (int k = 1; k <= 4; ++k) {
        const std::string generator = "G-PV1-" + std::to_string(k);
        // The columns stand 220 apart: x is 100, 320, 540 and 760 for k = 1 to 4.
        EXPECT_EQ(at(e1, generator), std::to_string(100 + 220 * (k - 1)) + ",105");
        const auto line = select(*doc, "//g[@data-from='Q-DC1-" + std::to_string(k) + "'][@data-to='U-PV']");
        ASSERT_EQ(line.size(), 1u) << k;
        const auto route = routeOf(line[0]);
        ASSERT_GE(route.size(), 3u);
        // Points 1 and 2 have the same y, so this part of the line is horizontal. Each string has
        // its own height, 250, 258, 266 and 274, which keeps the four horizontal parts from lying
        // on each other.
        EXPECT_EQ(route[1].second, 250 + 8 * (k - 1)) << k;
        EXPECT_EQ(route[2].second, 250 + 8 * (k - 1)) << k;
        // Collects the x at which each line ends. The set drops equal values, so four entries mean
        // four separate inputs.
        inputs.insert(route.back().first);
    }
    // Four strings on four different inputs dc1 … dc4.
    EXPECT_EQ(inputs.size(), 4u);
    // Unit 2 has no strings: one pair into "dc", no surface text.
    const DiagramSheet& e2 = sheetOf(sheets, "E2");
    // The sheet without strings is 1100 wide, against 1240 for the one with four columns.
    EXPECT_EQ(e2.width(), 1100.0);
    EXPECT_EQ(at(e2, "G-PV2"), "100,105");
    EXPECT_EQ(e2.title(), "Geplante Strings und Wechselrichter · E2");
}

TEST(RooftopSheets, MainDistributionColumnsAndUnitFields) {
    // One unit with an AC battery and no shared supply: the sheet is 1400 wide and has a single
    // distribution UV1. The shared building below gives the contrast.
    const DiagramSheet plain = sheetOf(buildSingleLineSheets(withBattery(adoptedUnits(planProject(), 1), "ac")), "U1");
    EXPECT_EQ(plain.width(), 1400.0);
    EXPECT_EQ(plain.height(), 800.0);
    EXPECT_EQ(at(plain, "U-PV"), "420,230");
    EXPECT_EQ(at(plain, "G-BAT"), "760,65");
    EXPECT_EQ(at(plain, "UV1"), "1100,130");
    EXPECT_EQ(plain.title(), "Gesamtübersicht · Einfamilienhaus mit PV und Speicher");

    Json shared = withBattery(adoptedUnits(planProject(), 1), "ac");
    shared["ggv"] = ggvSection(7);
    // The design is adopted a second time because the shared-supply section came in after the
    // first; the adopted design then stems from the project including that section.
    shared = adoptedUnits(shared, 1);
    const DiagramSheet u1 = sheetOf(buildSingleLineSheets(shared), "U1");
    EXPECT_EQ(u1.width(), 1800.0);
    EXPECT_EQ(at(u1, "U-PV"), "340,230");
    EXPECT_EQ(at(u1, "G-BAT"), "600,65");
    // Four unit fields fit, 230 apart, at x 850, 1080, 1310 and 1540.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(at(u1, "UV" + std::to_string(n)), std::to_string(850 + 230 * (n - 1)) + ",155");
    EXPECT_EQ(u1.anchor("UV5"), nullptr);
    // Seven units less the four drawn ones leave three, and the text sends the reader on to M2,
    // the outlet sheet that begins with unit 5.
    EXPECT_TRUE(hasText(u1, "Weitere 3 Einheiten: M2 ff."));
    EXPECT_TRUE(hasText(u1, "GGV-Teilnahme"));
    EXPECT_NE(u1.svg().find("<path d=\"M 1727.0 705.0 L 1735.0 710.0\""), std::string::npos);
    EXPECT_EQ(u1.title(), "Gesamtübersicht · PV, Speicher und GGV-Mietabgänge");
    // U1 has no sheet note.
    EXPECT_EQ(u1.svg().find("452.0"), std::string::npos);
}

TEST(RooftopSheets, HouseConnectionWithSharedSupply) {
    Json project = planProject();
    project["ggv"] = ggvSection(6);
    const DiagramSheet h1 = sheetOf(buildSingleLineSheets(adoptedUnits(project, 1)), "H1");
    // H1 shows the building's units as one summary instead of single distributions, which is why
    // UV1 must not be placed here.
    EXPECT_TRUE(hasText(h1, "6 Einheiten"));
    EXPECT_TRUE(hasText(h1, "einschl. Nichtteilnehmer"));
    EXPECT_EQ(at(h1, "X-AC"), "880,140");
    // The generation line runs straight down from X-AC, from y 140 to y 390, and the dot marks the
    // point where it joins.
    EXPECT_NE(h1.svg().find("M 880 140 L 880 390"), std::string::npos);
    EXPECT_NE(h1.svg().find("<circle cx=\"880\" cy=\"390\" r=\"3\""), std::string::npos);
    EXPECT_EQ(h1.anchor("UV1"), nullptr);
    EXPECT_EQ(h1.title(), "Netzanschluss und Messkonzept");

    // The default note, with the ES1 prefix under backup power.
    const DiagramSheet lv = sheetOf(buildSingleLineSheets(planProject()), "H1");
    // The angle brackets belong to the search text: they tie the match to the complete content of
    // one element, so an added prefix would make it fail.
    EXPECT_NE(lv.svg().find(">Messstellen und Schutzbemessungen nach Projektangaben. Strompfade durchgezogen; offene "
                            "Angaben im Verzeichnis.<"),
              std::string::npos);
    EXPECT_TRUE(hasText(lv, "Netz / HAK · offen"));
    const auto backup = buildSingleLineSheets(fixtureProject("rooftop-backup-transfer"));
    for (const DiagramSheet& s : backup) {
        // The opening bracket makes sure the element starts with the prefix. It is expected on
        // every sheet except ES1, to which it refers, and U1, which carries no note.
        const bool prefixed = s.svg().find(">Ersatzstrom: Konzept / offene Punkte auf ES1. ") != std::string::npos;
        EXPECT_EQ(prefixed, s.id() != "ES1" && s.id() != "U1") << s.id();
    }
}

TEST(RooftopSheets, GridProtectionAndBackupPowerSheets) {
    const auto mv = buildSingleLineSheets(fixtureProject("rooftop-mv-protection"));
    const DiagramSheet& s1 = sheetOf(mv, "S1");
    EXPECT_EQ(at(s1, "B-NA"), "470,125");
    EXPECT_EQ(at(s1, "B-PAVE"), "470,220");
    EXPECT_EQ(at(s1, "B-EKS"), "470,315");
    EXPECT_EQ(at(s1, "Q-K2"), "160,260");
    const auto doc = parseSheet(s1.svg());
    // The connection point must not feed B-EKS directly on this sheet, while B-EKS itself sends
    // out two trip lines.
    EXPECT_TRUE(select(*doc, "//g[@data-from='X-NAP'][@data-to='B-EKS']").empty());
    EXPECT_EQ(select(*doc, "//g[@data-from='B-EKS'][@data-type='trip']").size(), 2u);

    // Three and nine open points of the backup concept.
    Json three = fixtureProject("rooftop-backup-transfer");
    // Emptying three fields of an otherwise complete backup concept yields exactly three open
    // points.
    for (const char* key : {"source", "device", "consumers"}) three["electricalDesign"]["backup"][key] = "";
    // This project asks for backup power without describing any concept, and with metering left
    // unknown, which brings the number of points to nine.
    Json nine = planProject({}, Json::object({{"metering", "unknown"}}));
    nine["inverterRequirements"] = Json::object({{"version", 1}, {"mode", "backup"}});
    nine["electrical"] = Json::object({{"loadLimitAccepted", true}});
    struct Case {
        Json project;
        std::vector<std::string> ys;
    };
    // The line spacing follows the number of points. Three stand 35 apart, from 104 to 174; nine
    // are moved together to 32 apart, so the last one is at 104 + 8 * 32 = 360.
    for (const Case& c : {Case{three, {"104.0", "139.0", "174.0"}},
                          Case{nine, {"104.0", "136.0", "168.0", "200.0", "232.0", "264.0", "296.0", "328.0", "360.0"}}}) {
        const DiagramSheet es1 = sheetOf(buildSingleLineSheets(c.project), "ES1");
        const auto es = parseSheet(es1.svg());
        std::vector<std::string> ys;
        // Font size and the leading word together pick the open points out of the other texts. The
        // y values stay in document order, so the comparison also checks their number and
        // sequence.
        for (const pugi::xml_node& t : select(*es, "//text[@font-size='12.0']")) {
            if (std::string(t.child_value()).starts_with("Ersatzstrom: ")) ys.push_back(t.attribute("y").value());
        }
        EXPECT_EQ(ys, c.ys);
        EXPECT_TRUE(hasText(es1, "Not- / Ersatzstrom angefordert · Konzept noch offen"));
    }
    // The unchanged fixture has a complete concept, so the sheet shows the switch with its
    // interlock and the supplied distribution instead of a list of gaps.
    const DiagramSheet settled = sheetOf(buildSingleLineSheets(fixtureProject("rooftop-backup-transfer")), "ES1");
    EXPECT_TRUE(hasText(settled, "Q-EPS · verriegelt · Stellung 0"));
    EXPECT_EQ(at(settled, "UV-EPS"), "820,245");
}

TEST(RooftopSheets, ProtectionSheetsFollowTheirSettings) {
    // One coupling switch, no P_AV,E relay: B-EKS moves up to y 220.
    Json one = fixtureProject("rooftop-mv-protection");
    // The count is stored as text, not as a number.
    one["electricalDesign"]["singleLine"]["couplingCount"] = "1";
    one["electricalDesign"]["singleLine"]["paveMode"] = "off";
    const auto sheets = buildSingleLineSheets(one);
    const DiagramSheet& s1 = sheetOf(sheets, "S1");
    EXPECT_EQ(at(s1, "Q-K1"), "160,160");
    EXPECT_EQ(s1.anchor("Q-K2"), nullptr);
    EXPECT_EQ(s1.anchor("B-PAVE"), nullptr);
    // With B-PAVE gone, B-EKS moves up into its place; in the full fixture it stands at y 315.
    EXPECT_EQ(at(s1, "B-EKS"), "470,220");
    const auto doc = parseSheet(s1.svg());
    EXPECT_EQ(select(*doc, "//g[@data-from='B-NA'][@data-type='trip']").size(), 1u);
    // H1 takes the generation from the last coupling switch of S1.
    EXPECT_EQ(at(sheetOf(sheets, "H1"), "Q-K1"), "600,70");
    EXPECT_TRUE(hasText(sheetOf(sheets, "H1"), "Erzeugung über S1"));

    // A count other than "1" draws the model's two switches (the stored
    // choices are "1" and "2"; null reads as the default "2").
    for (const Json& count : {Json("3"), Json()}) {
        // Every round starts from a fresh fixture, so the count of the round before leaves no
        // trace.
        Json other = fixtureProject("rooftop-mv-protection");
        other["electricalDesign"]["singleLine"]["couplingCount"] = count;
        const auto otherSheets = buildSingleLineSheets(other);
        EXPECT_EQ(at(sheetOf(otherSheets, "S1"), "Q-K2"), "160,260") << writeJson(count);
        EXPECT_EQ(at(sheetOf(otherSheets, "H1"), "Q-K2"), "600,70") << writeJson(count);
    }

    // Decoupling on the MV side: Q-MS once, the trip line up x 700 to y 120.
    Json mvDecoupling = fixtureProject("rooftop-mv-protection");
    mvDecoupling["electricalDesign"]["singleLine"]["decouplingMode"] = "mv";
    const DiagramSheet ms2 = sheetOf(buildSingleLineSheets(mvDecoupling), "MS2");
    EXPECT_EQ(at(ms2, "Q-MS"), "780,120");
    const auto ms2Doc = parseSheet(ms2.svg());
    const auto trip = select(*ms2Doc, "//g[@data-from='B-EKS'][@data-to='Q-MS']");
    ASSERT_EQ(trip.size(), 1u);
    const auto route = routeOf(trip[0]);
    // The trip line first runs to x 700 at the height of 265 and then goes up to 120, the height
    // of Q-MS. Checking both bends fixes the vertical part in between.
    EXPECT_EQ(route[1], (std::pair<double, double>{700, 265}));
    EXPECT_EQ(route[2], (std::pair<double, double>{700, 120}));
}

TEST(RooftopSheets, StorageAndOverviewVariants) {
    struct Case {
        const char* name;
        Json singleLine;
        std::vector<std::pair<std::string, std::string>> anchors;
        std::vector<std::string> texts;
    };
    // Anchors and texts are written as "sheet name", with the sheet id before the first space. "B1
    // Auslösung Q-KB: S1" therefore means the text "Auslösung Q-KB: S1" on sheet B1; later spaces
    // belong to the text.
    const std::vector<Case> cases = {
        {"integrated", Json::object({{"naMode", "integrated"}}),
         {{"B1 Q-IB", "250,260"}, {"B1 B-NAB", "600,260"}, {"U1 Q-INT1", "420,315"}, {"U1 F-PV1", "420,380"},
          {"U1 Q-IB", "760,315"}},
         {"B1 offen", "B1 Kuppelschalter"}},
        {"remote", Json::object({{"naMode", "remote"}}), {{"B1 X-NAP", "600,200"}}, {"B1 Messung S2"}},
        {"central, two switches, generation meter",
         Json::object({{"naMode", "central"}, {"couplingCount", "2"}, {"pvMeterMode", "on"}}),
         {{"U1 Q-K1", "420,490"}, {"U1 Q-K2", "420,575"}, {"U1 Z-PV", "420,655"}, {"U1 Q-KB", "760,575"},
          {"B1 Q-KB", "250,355"}},
         {"B1 Auslösung Q-KB: S1"}},
    };
    for (const Case& c : cases) {
        // The battery is added after the single-line settings and both go into one adopted unit,
        // so the variants differ in nothing but the settings of the case.
        const auto sheets = buildSingleLineSheets(withBattery(adoptedUnits(planProject(c.singleLine), 1), "ac"));
        for (const auto& [where, expected] : c.anchors) {
            const std::string sheet = where.substr(0, where.find(' '));
            EXPECT_EQ(at(sheetOf(sheets, sheet), where.substr(where.find(' ') + 1)), expected) << c.name << " " << where;
        }
        for (const std::string& t : c.texts) {
            EXPECT_TRUE(hasText(sheetOf(sheets, t.substr(0, t.find(' '))), t.substr(t.find(' ') + 1))) << c.name << " " << t;
        }
    }
    // A separate backup feeder instead of the transfer switch.
    Json separate = fixtureProject("rooftop-backup-transfer");
    // With a separate feeder there is no transfer switch, so Q-EPS disappears and UV-EPS moves
    // from 820,245 to 520,285.
    separate["electricalDesign"]["backup"]["topology"] = "separate";
    const DiagramSheet es1 = sheetOf(buildSingleLineSheets(separate), "ES1");
    EXPECT_EQ(at(es1, "UV-EPS"), "520,285");
    EXPECT_TRUE(hasText(es1, "Separater Ersatzstrom-Abgang"));
    EXPECT_EQ(es1.anchor("Q-EPS"), nullptr);
}

TEST(RooftopSheets, MvSheetsShowWhereTheMeterIs) {
    const auto sheets = buildSingleLineSheets(fixtureProject("rooftop-mv-protection"));
    const DiagramSheet& h1 = sheetOf(sheets, "H1");
    EXPECT_EQ(at(h1, "T1"), "85,48");
    // For a medium-voltage connection H1 starts at the transformer T1. The connection point is
    // therefore absent here, and a text refers to MS1 for the billing meter.
    EXPECT_EQ(h1.anchor("X-NAP"), nullptr);
    EXPECT_TRUE(hasText(h1, "Abrechnung: Z0 auf MS1"));
    const DiagramSheet& ms1 = sheetOf(sheets, "MS1");
    EXPECT_EQ(at(ms1, "Q-MS-RING"), "255,125");
    EXPECT_EQ(at(ms1, "TV-Z0"), "650,130");
    EXPECT_TRUE(hasText(ms1, "TA-Z0"));

    // Radial, the meter on the LV side.
    Json radial = fixtureProject("rooftop-mv-protection");
    radial["electricalDesign"]["singleLine"]["mvFeeder"] = "radial";
    // An open meter location removes the voltage transformer TV-Z0 from MS1 and puts a text about
    // the open position on the sheet instead.
    radial["electricalDesign"]["singleLine"]["meterLocation"] = "unknown";
    const DiagramSheet ms1Radial = sheetOf(buildSingleLineSheets(radial), "MS1");
    EXPECT_EQ(ms1Radial.anchor("Q-MS-RING"), nullptr);
    EXPECT_EQ(ms1Radial.anchor("TV-Z0"), nullptr);
    EXPECT_TRUE(hasText(ms1Radial, "Lage der Hauptmessung offen"));
}

// Five units are one more than a sheet takes, so M2 holds unit 5 alone, in the first column again
// at x 72.
TEST(RooftopSheets, UnitOutletSheetsFourUnitsEach) {
    Json project = planProject();
    project["ggv"] = ggvSection(5);
    project = adoptedUnits(project, 1);
    const SingleLineModel model = buildSingleLineModel(project);
    // The outlet sheets are drawn from the model directly, since buildSingleLineSheets does not
    // list them in any of the cases above.
    const auto sheets = drawUnitOutletSheets(DiagramComposer(model));
    ASSERT_EQ(sheetIds(sheets), (std::vector<std::string>{"M1", "M2"}));
    // The columns are 235 apart: x is 72, 307, 542 and 777.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(at(sheets[0], "UV" + std::to_string(n)), std::to_string(72 + 235 * (n - 1)) + ",130");
    EXPECT_EQ(at(sheets[1], "UV5"), "72,130");
    for (const char* id : {"Z5", "X-U5"}) EXPECT_NE(sheets[1].anchor(id), nullptr) << id;
    // The outlet of a unit may be protected by either kind of device, so one of the two ids is
    // enough.
    EXPECT_TRUE(sheets[1].anchor("F-5") || sheets[1].anchor("Q-5"));
    EXPECT_TRUE(hasText(sheets[0], "GGV-Teilnahme vorgesehen"));
    EXPECT_TRUE(hasText(sheets[0], "Keine GGV-Teilnahme"));
    EXPECT_TRUE(hasText(sheets[0], "Leitung: offen"));
    // Unit 4 has a wallbox 145 units right of its column.
    EXPECT_EQ(at(sheets[0], "EV4"), "922,160");
    EXPECT_EQ(sheets[0].title(), "GGV · Miet- und Nutzungsabgänge M1");
    // The fields are the SVG texts of these same sheets in the same order. A project without
    // shared supply gives an empty list rather than a failure.
    EXPECT_EQ(buildUnitMeterFields(project), (std::vector<std::string>{sheets[0].svg(), sheets[1].svg()}));
    EXPECT_TRUE(buildUnitMeterFields(planProject()).empty());
}

// The shared-supply building with an AC battery, integrated grid
// protection, backup power and nine units.
Json sharedSupplyPlant() {
    // The design is adopted in the last step, when battery, shared supply and backup request are
    // all in the project.
    Json shared = withBattery(planProject(Json::object({{"naMode", "integrated"}})), "ac");
    shared["ggv"] = ggvSection(9);
    shared["inverterRequirements"] = Json::object({{"version", 1}, {"mode", "backup"}});
    return adoptedUnits(shared, 1);
}

// Two sheets rendered and reviewed by eye (symbols, lines and texts
// legible, nothing overlapping): U1 of the shared-supply plant and MS1 of
// the MV plant with a ring feeder and MV metering. VANTERO_UPDATE_GOLDEN=1
// writes them anew for another review.
TEST(RooftopSheets, GoldenSheetsMatchTheReviewedFiles) {
    namespace fs = std::filesystem;
    const fs::path folder = testing_support::fixtureDirectory("single_line_sheets");
    // Being set is what counts, not the value: VANTERO_UPDATE_GOLDEN=0 also rewrites the files.
    const bool update = std::getenv("VANTERO_UPDATE_GOLDEN") != nullptr;
    const std::pair<const char*, DiagramSheet> goldens[] = {
        {"rooftop-u1-shared-supply.svg", sheetOf(buildSingleLineSheets(sharedSupplyPlant()), "U1")},
        {"rooftop-ms1-ring.svg", sheetOf(buildSingleLineSheets(fixtureProject("rooftop-mv-protection")), "MS1")},
    };
    for (const auto& [file, sheet] : goldens) {
        if (update) {
            // In this mode the files are written and nothing is compared, so the run says nothing
            // about whether the sheets are right. Binary mode keeps line ends the same on every
            // platform.
            std::ofstream(folder / file, std::ios::binary) << sheet.svg();
            continue;
        }
        // A file that cannot be opened leaves the expected text empty, and the comparison below
        // then fails.
        std::ifstream in(folder / file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string expected = text.str();
        // Finds the first differing byte for the message. The form with both end iterators stops
        // at the end of the shorter text, so a sheet longer or shorter than the file is handled
        // too.
        const auto diff = std::mismatch(sheet.svg().begin(), sheet.svg().end(), expected.begin(), expected.end());
        EXPECT_TRUE(sheet.svg() == expected) << file << " differs from byte " << (diff.first - sheet.svg().begin())
                                             << ": " << std::string(diff.first, sheet.svg().end()).substr(0, 200);
    }
}

// Every sheet of the full-option projects: XML, connections that start and
// end at placed anchors' ids, everything inside the frame.
TEST(RooftopSheets, EverySheetIsXmlAndStaysInsideItsFrame) {
    const std::vector<Json> projects = {
        fixtureProject("rooftop-mv-protection"),   fixtureProject("rooftop-cascade-ac-battery"),
        fixtureProject("rooftop-full-feed-in-dc-battery"), fixtureProject("rooftop-backup-transfer"),
        fixtureProject("rooftop-planned-generation"),      fixtureProject("rooftop-ggv-units"),
        sharedSupplyPlant(),
    };
    for (const Json& project : projects) {
        std::vector<DiagramSheet> sheets = buildSingleLineSheets(project);
        const SingleLineModel model = buildSingleLineModel(project);
        // Adds the outlet sheets from a separately built model, so they go through the same checks
        // as the listed ones. Projects without units add nothing.
        for (DiagramSheet& m : drawUnitOutletSheets(DiagramComposer(model))) sheets.push_back(std::move(m));
        for (const DiagramSheet& sheet : sheets) {
            pugi::xml_parse_result parsed;
            const auto doc = parseSheet(sheet.svg(), &parsed);
            // Ends the test when the text is not well-formed, since the queries below need a
            // complete document.
            ASSERT_TRUE(parsed) << sheet.id() << ": " << parsed.description();
            // Limits the check to connection groups directly below the root that name a start.
            // Both ends must be ids of anchors placed on the same sheet, so no line leads to a
            // symbol that is drawn elsewhere.
            for (const pugi::xml_node& g : select(*doc, "/svg/g[@data-connection][@data-from]")) {
                EXPECT_NE(sheet.anchor(g.attribute("data-from").value()), nullptr) << sheet.id();
                EXPECT_NE(sheet.anchor(g.attribute("data-to").value()), nullptr) << sheet.id();
            }
            // Lines and the start points of the converter curves.
            for (const pugi::xml_node& p : select(*doc, "//path")) {
                std::istringstream d(p.attribute("d").value());
                std::string word;
                int i = 0;
                while (d >> word) {
                    if (word == "M" || word == "L") continue;
                    // Reading ends at the first word that is neither M, L nor a number beginning
                    // with a digit, so for a curve the numbers before its curve command are the
                    // ones checked.
                    if (!std::isdigit(static_cast<unsigned char>(word[0]))) break;
                    const double v = std::stod(word);
                    // Coordinates come in pairs: an even index is an x and is measured against the
                    // width, an odd one is a y and is measured against the height. The letters M
                    // and L do not advance the index.
                    EXPECT_TRUE(v >= 0 && v <= (i % 2 == 0 ? sheet.width() : sheet.height())) << sheet.id() << " " << p.attribute("d").value();
                    ++i;
                }
            }
            for (const pugi::xml_node& t : select(*doc, "//text")) {
                const double x = t.attribute("x").as_double();
                const double y = t.attribute("y").as_double();
                const double size = t.attribute("font-size").as_double();
                // Code points at 0.6 · size each: the text's right end.
                std::size_t chars = 0;
                // Counts each byte except UTF-8 continuation bytes, which have the form 10xxxxxx.
                // "ü" takes two bytes but counts as one character, so umlauts do not make a text
                // seem too wide.
                for (const char* c = t.child_value(); *c; ++c) chars += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
                // The width is an estimate from the character count: ten characters at size 12
                // take 10 * 0.6 * 12 = 72, so such a text may start at most 72 left of the right
                // edge.
                EXPECT_TRUE(x >= 0 && y > 0 && y <= sheet.height() && x + chars * 0.6 * size <= sheet.width())
                    << sheet.id() << " " << t.child_value();
            }
        }
    }
}

// Long names from the project: every sheet shows each of them whole (no
// line ends in "..."), and no two texts of a sheet overlap.
// VANTERO_SHEET_SVG_DIR keeps the sheets there, to look at them.
// Whether the segment runs through the inside of the box (Liang–Barsky).
bool crosses(const SheetBox& box, double x1, double y1, double x2, double y2) {
    // The segment is described by t from 0 at its start to 1 at its end. The loop narrows t0 to t1
    // down to the part that lies within all four sides.
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {x1 - box.left, box.right - x1, y1 - box.top, box.bottom - y1};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side. If it lies outside or exactly on the edge it
        // cannot pass through the inside; otherwise this side sets no limit, and the division
        // below must be skipped.
        if (p[i] == 0) {
            if (q[i] <= 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this side, a positive one that it leaves.
        // For a box from 0 to 10 both ways and a line from -10,5 to 20,5, it enters at t = 10/30
        // and leaves at 20/30, so it crosses.
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    // The strict comparison lets a line touch an edge or a corner without counting as a crossing.
    return t0 < t1;
}

TEST(RooftopSheets, LongNamesWrapWholeWithoutOverlap) {
    const std::string inverter = "Hybrid-Wechselrichter 10 kW dreiphasig mit Notstromumschaltung";
    const std::string consumers = "Heizungsumwälzpumpe, Kühl- und Gefriergeräte, Verbrauchsabgang Werkstatt";
    const std::string device = "Netz-/Ersatzstrom-Umschalteinrichtung 4-polig mit Nullstellung";
    const auto withLongNames = [&](Json project) {
        Json& backup = project["electricalDesign"]["backup"];
        // Projects without a backup concept are left without one, so the long names change the
        // texts but not the set of options.
        if (backup.is_object()) {
            backup["consumers"] = consumers;
            backup["device"] = device;
        }
        project["electricalDesign"]["gridOperator"] = "Stadtwerke Musterstadt Netzgesellschaft mbH & Co. KG Verteilnetz Nord";
        if (project["electrical"].is_object()) {
            project["electrical"]["selected"]["inverter"]["name"] = inverter;
            // The fingerprint covers the electrical inputs, so it is computed after the inverter
            // name was changed; otherwise it would still describe the project before the change.
            project["electrical"]["fingerprint"] = serializeElectricalInputs(project);
        }
        return project;
    };
    struct Case {
        const char* name;
        Json project;
        std::vector<std::string> shown;  // sheet id and full text, as pairs
    };
    // The list of shown texts alternates sheet id and full text. Where it is empty, the case
    // serves only the checks for shortened texts, overlaps and crossings.
    const Case cases[] = {
        {"backup transfer", withLongNames(fixtureProject("rooftop-backup-transfer")),
         {"E1", inverter, "ES1", consumers, "ES1", device}},
        {"cascade", withLongNames(fixtureProject("rooftop-cascade-ac-battery")), {}},
        {"full feed-in", withLongNames(fixtureProject("rooftop-full-feed-in-dc-battery")), {"E1", inverter}},
        {"MV protection", withLongNames(fixtureProject("rooftop-mv-protection")), {}},
        {"shared supply", withLongNames(fixtureProject("rooftop-ggv-units")), {}},
        {"planned generation", withLongNames(fixtureProject("rooftop-planned-generation")), {}},
    };
    // Wrapping drops the space at a line break, so both sides are compared without spaces. This
    // finds a name no matter where it was broken.
    const auto squeezed = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    for (const Case& c : cases) {
        const std::vector<DiagramSheet> sheets = buildSingleLineSheets(c.project);
        for (std::size_t i = 0; i + 1 < c.shown.size(); i += 2) {
            std::string all;
            // Joins the texts in document order without a separator, which puts the lines of a
            // wrapped name next to each other again.
            for (const std::string& t : texts(sheetOf(sheets, c.shown[i]))) all += t;
            EXPECT_NE(squeezed(all).find(squeezed(c.shown[i + 1])), std::string::npos)
                << c.name << " " << c.shown[i] << ": " << c.shown[i + 1];
        }
        for (const DiagramSheet& sheet : sheets) {
            if (const char* dir = std::getenv("VANTERO_SHEET_SVG_DIR")) {
                // The case name goes into the file name with its spaces, as in "backup
                // transfer-E1.svg". The stream does not create the directory and the write is not
                // checked, so the directory has to exist beforehand.
                std::ofstream(std::string(dir) + "/" + c.name + "-" + sheet.id() + ".svg", std::ios::binary)
                    << sheet.svg();
            }
            const auto doc = parseSheet(sheet.svg());
            std::vector<std::pair<SheetBox, std::string>> boxes;
            for (const pugi::xml_node& t : select(*doc, "//text")) {
                const std::string text = t.child_value();
                EXPECT_FALSE(text.ends_with("...")) << c.name << " " << sheet.id() << ": " << text;
                // The boxes cover all texts of the sheet, including those inside symbols, and are
                // computed from position, text length and font size rather than from a rendered
                // font.
                boxes.emplace_back(textBox(t.attribute("x").as_double(), t.attribute("y").as_double(),
                                           textLength(text), t.attribute("font-size").as_double()),
                                   text);
            }
            for (std::size_t a = 0; a < boxes.size(); ++a) {
                // Starting behind a compares every pair once and keeps a text from being compared
                // with itself.
                for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                    EXPECT_FALSE(overlaps(boxes[a].first, boxes[b].first))
                        << c.name << " " << sheet.id() << ": \"" << boxes[a].second << "\" over \"" << boxes[b].second
                        << "\"";
                }
            }
            // Nor does a label (a text outside a symbol) cross a drawn line or stand on a symbol.
            std::vector<std::array<double, 4>> segments;
            for (const pugi::xml_node& path : select(*doc, "//path")) {
                std::istringstream d(path.attribute("d").as_string());
                std::string m, l;
                std::array<double, 4> s{};
                // Takes the straight lines only: a path whose second command is not L, such as a
                // curve, fails the pattern and is left out.
                if (d >> m >> s[0] >> s[1] >> l >> s[2] >> s[3] && m == "M" && l == "L") segments.push_back(s);
            }
            std::vector<SheetBox> symbols;
            // The stroke colour picks the outlined rectangles of the symbols; rectangles with
            // another stroke or none are not treated as obstacles.
            for (const pugi::xml_node& r : select(*doc, "//rect[@stroke='#111111']")) {
                const double x = r.attribute("x").as_double(), y = r.attribute("y").as_double();
                symbols.push_back({x, y, x + r.attribute("width").as_double(), y + r.attribute("height").as_double()});
            }
            for (const pugi::xml_node& r : select(*doc, "//circle")) {
                const double x = r.attribute("cx").as_double(), y = r.attribute("cy").as_double();
                const double radius = r.attribute("r").as_double();
                // A circle is represented by the square around it. The dot at 880,390 with radius
                // 3 covers 877 to 883 by 387 to 393, slightly more than the circle itself at the
                // corners.
                symbols.push_back({x - radius, y - radius, x + radius, y + radius});
            }
            // Texts within a symbol or equipment group are meant to stand on their drawing, so
            // they are excluded here; the pairwise check above has already covered them.
            for (const pugi::xml_node& t : select(*doc, "//text[not(ancestor::g[@data-symbol or @data-equipment])]")) {
                const std::string text = t.child_value();
                const SheetBox box = textBox(t.attribute("x").as_double(), t.attribute("y").as_double(),
                                             textLength(text), t.attribute("font-size").as_double());
                for (const auto& s : segments) {
                    // The message names the text and both ends of the line, so the place can be
                    // found on the sheet without drawing it again.
                    EXPECT_FALSE(crosses(box, s[0], s[1], s[2], s[3]))
                        << c.name << " " << sheet.id() << ": \"" << text << "\" across the line " << s[0] << " " << s[1]
                        << " → " << s[2] << " " << s[3];
                }
                for (const SheetBox& symbol : symbols) {
                    EXPECT_FALSE(overlaps(box, symbol))
                        << c.name << " " << sheet.id() << ": \"" << text << "\" on the symbol at " << symbol.left << " "
                        << symbol.top;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantero
