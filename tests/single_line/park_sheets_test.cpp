/*
 * Checks which park sheets are drawn, in what order, and what each kind shows. The tests build a
 * park from the fixtures or a model by hand, draw one sheet or the whole list, and then read the
 * result in two ways: anchors give device positions as numbers, while the parsed SVG gives texts,
 * lines and attributes as written. The expected coordinates and German texts are part of the
 * contract, so a change of layout or wording has to be made here too. Refusals are checked by
 * their full sentence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "electrician_plan/single_line_builders.hpp"
#include "single_line/park_sheets.hpp"
#include "single_line/rooftop_sheets.hpp"
#include "support/format_failure.hpp"
#include "support/park_sheet_fixtures.hpp"
#include "support/single_line_sheets.hpp"

namespace vantero {
namespace {

using namespace park_sheet_fixtures;
using single_line_sheets::attributes;
using single_line_sheets::parseSheet;
using single_line_sheets::select;
using testing_support::sentenceOf;
using Texts = std::vector<std::string>;

// Returns a reference into the caller's vector, which must outlive it. An unknown id throws, so
// the test fails with the id in its message and does not go on with a wrong sheet.
const DiagramSheet& sheetOf(const std::vector<DiagramSheet>& sheets, const std::string& id) {
    for (const DiagramSheet& s : sheets) {
        if (s.id() == id) return s;
    }
    throw std::logic_error("no sheet " + id);
}

// The texts of the sheet written at exactly this x (as written, "138.0").
Texts textsAt(const pugi::xml_document& doc, const std::string& x) {
    // Finds texts directly under svg; those inside a g are passed over. The comparison is between
    // strings, so "42" does not find a text written at "42.0".
    Texts list;
    for (const pugi::xml_node& t : select(doc, "/svg/text[@x='" + x + "']")) list.push_back(t.child_value());
    return list;
}

// The whole text must be equal. Part of a longer text is no hit, nor is a sentence that was broken
// into several text elements.
bool hasText(const pugi::xml_document& doc, const std::string& text) {
    for (const pugi::xml_node& t : select(doc, "/svg/text")) {
        if (text == t.child_value()) return true;
    }
    return false;
}

// One entry per overview path, as "from>to" followed by the connection ids, for example "A>D W12
// W13 W14". Callers cut at the first space to get the ends, and the number of spaces equals the
// number of connections.
std::vector<std::string> pathGroups(const pugi::xml_document& doc) {
    std::vector<std::string> list;
    for (const pugi::xml_node& g : select(doc, "/svg/g[@data-path]")) {
        list.push_back(std::string(g.attribute("data-from").value()) + ">" + g.attribute("data-to").value() + " " +
                       g.attribute("data-path").value());
    }
    return list;
}

TEST(ParkSheetList, OrderFrameAndTitlesOfEverySheet) {
    // Rooftop settings (remote NA sensing, plant control) draw no rooftop sheet for a park.
    Json project = mvPark(2, 3, Json::object({{"mvFeeder", "ring"}, {"mvProtectionMode", "relay"},
                                              {"naMode", "remote"}, {"controllerMode", "on"}}));
    // Starts from the project and not from a composer, so the choice of park sheets over rooftop
    // sheets is tested along with their order.
    const std::vector<DiagramSheet> sheets = buildSingleLineSheets(project);
    Texts ids;
    for (const DiagramSheet& s : sheets) ids.push_back(s.id());
    EXPECT_EQ(ids, (Texts{"P1", "N1", "T1", "T2", "E1", "E2", "R1", "R2", "PE1", "PE2"}));
    for (const DiagramSheet& s : sheets) {
        EXPECT_EQ(s.width(), 1200.0);
        EXPECT_EQ(s.height(), 640.0);
        EXPECT_TRUE(s.wide()) << s.id();
        const auto doc = parseSheet(s.svg());
        const auto rects = select(*doc, "/svg/rect");
        // The check must stop the test here, since rects[2] is read next.
        ASSERT_GE(rects.size(), 3u) << s.id();
        // Background, frame, then the header panel.
        EXPECT_EQ(attributes(rects[2]), (Texts{"x=30", "y=30", "width=1140", "height=65", "rx=5", "fill=#f3f7fa",
                                               "stroke=#d9e3ea", "stroke-width=1"}))
            << s.id();
        // Coordinates have to be spelled as the sheet writes them, here "48" without and "57.0"
        // with a decimal.
        const pugi::xml_node title = select(*doc, "/svg/text[@x='48'][@y='57.0']").at(0);
        EXPECT_STREQ(title.attribute("font-size").value(), "20.0");
        EXPECT_STREQ(title.attribute("font-weight").value(), "bold");
        // Exactly one text at this place means that the foot note of each of these sheets fits on
        // a single line.
        EXPECT_EQ(select(*doc, "/svg/text[@x='42'][@y='611.0']").size(), 1u) << s.id();
    }
    EXPECT_EQ(sheetOf(sheets, "P1").title(), "Solarpark · Übersicht und Sammelnetz");
    EXPECT_EQ(sheetOf(sheets, "N1").title(), "MS-Netzanschluss · Übergabe und Messung");
    EXPECT_EQ(sheetOf(sheets, "T2").title(), "Trafostation 2 · MS / NS und Abgangsschutz");
    EXPECT_EQ(sheetOf(sheets, "E2").title(), "Erzeugungsgruppen · Wechselrichter und Gruppenleitungen");
    EXPECT_EQ(sheetOf(sheets, "PE1").title(), "Erdungsschalter · Zweigzuordnung");
}

TEST(ParkSheetList, NoStationsNoGroupsAndStorage) {
    // A park with no stations and no groups: P1, N1, then only what the
    // model holds of function lines and earthing switches.
    BuiltPark empty(mvPark(0, 0));
    Texts ids;
    for (const DiagramSheet& s : composeParkSheets(empty.composer())) ids.push_back(s.id());
    // PE1 appears although there are no stations, so the grid connection side brings earthing
    // switches of its own. R1 is absent because this park has no function lines.
    EXPECT_EQ(ids, (Texts{"P1", "N1", "PE1"}));
    const auto doc = parseSheet(drawParkOverviewSheet(empty.composer()).svg());
    EXPECT_TRUE(hasText(*doc, "Noch keine elektrischen Gruppen / Trafostationen zugeordnet."));
    // The placeholder text takes the place of the columns, so no path may be left over.
    EXPECT_TRUE(select(*doc, "/svg/g[@data-path]").empty());

    // A low-voltage park with one group and no station has neither a T sheet nor a PE sheet.
    BuiltPark lv(parkProject("lv", Json::array(), Json::array({block("b1", "")})));
    ids.clear();
    for (const DiagramSheet& s : composeParkSheets(lv.composer())) ids.push_back(s.id());
    EXPECT_EQ(ids, (Texts{"P1", "N1", "E1"}));
}

TEST(ParkSheetList, BenchmarkParkHasEightFunctionLines) {
    BuiltPark park(fourStationMarketPark());
    std::size_t lines = 0;
    for (const SingleLineConnection& c : park.model().connections) {
        // Function lines are counted by exclusion: whatever is not ac, dc or earth counts, a newly
        // added type included.
        if (c.type != "ac" && c.type != "dc" && c.type != "earth") ++lines;
    }
    EXPECT_EQ(lines, 8u);
    Texts ids;
    for (const DiagramSheet& s : buildSingleLineSheets(park.project())) ids.push_back(s.id());
    // The eight function lines at six a sheet give R1 and R2. At three switches a sheet, PE3 means
    // seven to nine earthing switches.
    EXPECT_EQ(ids, (Texts{"P1", "N1", "T1", "T2", "T3", "T4", "E1", "E2", "B1", "R1", "R2", "PE1", "PE2", "PE3"}));
}

TEST(ParkOverviewSheet, ColumnsSpreadOverTheBusbar) {
    struct Case {
        int stations;
        std::vector<double> xs;
        double labelWidth;
    };
    // The columns share 1080 units from x 100, and a label is 50 narrower than its column. Two
    // stations: 1080 / 2 = 540, so x 100 and 640 with width 490. Four: 270 apart, width 220.
    const std::vector<Case> cases = {{1, {100.0}, 1030.0}, {2, {100.0, 640.0}, 490.0},
                                     {4, {100.0, 370.0, 640.0, 910.0}, 220.0}};
    for (const Case& c : cases) {
        // The name is longer than any of the label widths can hold and has no space to break at.
        // It is plain ASCII, so size() below counts characters.
        Json project = mvPark(c.stations, 0);
        // A name of one long word fills exactly one line of the label width.
        for (Json& s : project["groundPark"]["stations"]) s["name"] = std::string(400, 'N');
        BuiltPark park(project);
        const DiagramSheet sheet = drawParkOverviewSheet(park.composer());
        const auto doc = parseSheet(sheet.svg());
        // The name's one long word takes the smallest size and at most
        // twice the label width.
        for (std::size_t j = 0; j < c.xs.size(); ++j) {
            const std::string k = std::to_string(j + 1);
            ASSERT_NE(sheet.anchor("T-P" + k), nullptr) << c.stations;
            EXPECT_EQ(sheet.anchor("T-P" + k)->x, c.xs[j]);
            EXPECT_EQ(sheet.anchor("Q-F" + k)->y, 270.0);
            EXPECT_EQ(sheet.anchor("W-M" + k)->y, 355.0);
            // Labels stand 38 right of the column. The number goes through sheetNumberText because
            // the query compares text: 100 + 38 must read "138.0".
            const std::string labelX = sheetNumberText(c.xs[j] + 38.0);
            const auto label = select(*doc, "/svg/text[@x='" + labelX + "'][@y='474.0']");
            ASSERT_EQ(label.size(), 1u) << c.stations << " " << labelX;
            // Takes a character as 0.6 of the font size wide. At size 8 and label width 220 that
            // is 440 / 4.8 = 91.7, so at most 91 of the 400 letters may remain.
            const auto maxChars = static_cast<std::size_t>(
                std::floor(2 * c.labelWidth / (0.6 * label[0].attribute("font-size").as_double())));
            EXPECT_LE(std::string(label[0].child_value()).size(), maxChars) << c.stations;
            EXPECT_TRUE(hasText(*doc, "T-P" + k + " / T" + k));
        }
        // Two path groups per column.
        EXPECT_EQ(pathGroups(*doc).size(), 2 * c.xs.size());
    }
}

TEST(ParkOverviewSheet, GroupTextsAndPathsOfMediumVoltageColumns) {
    // Groups 1 and 3 on station 1, group 2 on station 2, station 3 without groups.
    Json project = mvPark(3, 3, Json::object({{"mvProtectionMode", "relay"}}));
    // Index 2 is the third group. Moving it to s1 leaves the third station empty and gives the
    // first one two groups.
    project["groundPark"]["blocks"][2]["stationId"] = "s1";
    BuiltPark park(project);
    const auto doc = parseSheet(drawParkOverviewSheet(park.composer()).svg());
    // Three columns stand 360 apart at 100, 460 and 820, and the group texts 15 to their left. The
    // sheet after each group follows from two groups a sheet: the third group is on E2 although it
    // shares station 1 with the first.
    EXPECT_EQ(textsAt(*doc, "85.0"), (Texts{"U-P1 / E1 · U-P3 / E2"}));
    EXPECT_EQ(textsAt(*doc, "445.0"), (Texts{"U-P2 / E1"}));
    EXPECT_EQ(textsAt(*doc, "805.0"), (Texts{"Keine Gruppe zugeordnet"}));
    const Texts paths = pathGroups(*doc);
    // Two paths for each of the three columns; the station without groups has both as well.
    ASSERT_EQ(paths.size(), 6u);
    // Feeder T-P1, Q-T1, W-M1 and the LV side X-LV1, Q-LV1, T-P1: two steps each.
    for (std::size_t i = 0; i < 2; ++i) {
        // Each connection id is preceded by one space, so two spaces mean two connections.
        EXPECT_EQ(std::count(paths[i].begin(), paths[i].end(), ' '), 2) << paths[i];
    }
    EXPECT_EQ(paths[0].substr(0, paths[0].find(' ')), "T-P1>W-M1");
    EXPECT_EQ(paths[1].substr(0, paths[1].find(' ')), "X-LV1>T-P1");
    // The path runs upwards, from y 440 to y 375, because y grows downwards in SVG.
    EXPECT_EQ(attributes(select(*doc, "/svg/g[@data-path]/path").at(0)),
              (Texts{"d=M 100.0 440 L 100.0 375", "stroke=#111111", "fill=none", "stroke-width=1.7"}));
}

TEST(ParkOverviewSheet, LowVoltageColumnsJoinTheBusbarOnlyThroughTheirCable) {
    // Group 2 feeds a station busbar, not X-SAM: no path and no dot there.
    Json project = parkProject("lv", Json::array({station("s1", "Station 1")}),
                               Json::array({block("b1", ""), block("b2", "s1")}));
    BuiltPark park(project);
    const DiagramSheet sheet = drawParkOverviewSheet(park.composer());
    const auto doc = parseSheet(sheet.svg());
    const Texts paths = pathGroups(*doc);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].substr(0, paths[0].find(' ')), "U-P1>X-SAM");
    // The dot marks where the cable of group 1 meets the busbar at y 190. Its absence at x 640
    // below shows that group 2 is not joined there.
    EXPECT_EQ(select(*doc, "/svg/circle[@cx='100.0'][@cy='190'][@r='3']").size(), 1u);
    EXPECT_TRUE(select(*doc, "/svg/circle[@cx='640.0']").empty());
    // Group 2 still gets its own column and anchors; only the line to the busbar is left out.
    EXPECT_EQ(sheet.anchor("U-P2")->x, 640.0);
    EXPECT_EQ(sheet.anchor("G-P2")->y, 480.0);
    EXPECT_TRUE(hasText(*doc, "X-SAM · Niederspannung / Sammelnetz"));
}

TEST(ParkSheetLayout, UniquePathNeedsExactlyOnePowerConnectionPerStep) {
    Json project = mvPark(0, 0);
    auto model = std::make_unique<SingleLineModel>(newSingleLineModel(project));
    for (const char* id : {"A", "B", "C", "D"}) addSingleLineDevice(*model, id, "switch", id, "", "P1");
    // The ids are given here so that the expected data-path can name them.
    connectPorts(*model, "A", "out", "B", "in", "ac", "W12");
    connectPorts(*model, "B", "out", "C", "in", "ac", "W13");
    // A dc step is accepted as part of the path just like an ac one.
    connectPorts(*model, "C", "out", "D", "in", "dc", "W14");
    const ParkDiagramComposer composer(*model);
    {
        DiagramSheetCanvas canvas = openParkSheet(composer, "P1", "T", "S");
        // Four devices but two points: the points shape the line, and the chain decides which
        // connection ids the group carries. One straight line therefore stands for three
        // connections.
        drawUniquePath(canvas, {"A", "B", "C", "D"}, {{100.0, 319}, {100.0, 190}});
        const auto doc = parseSheet(canvas.finishSheet("x").svg());
        const auto g = select(*doc, "/svg/g[@data-path]").at(0);
        EXPECT_EQ(attributes(g), (Texts{"data-path=W12 W13 W14", "data-from=A", "data-to=D"}));
    }
    // A second ac connection on a step, or a measurement line alone, is no unique path.
    connectPorts(*model, "A", "out", "B", "in", "ac", "W15");
    connectPorts(*model, "D", "out", "A", "in", "measurement", "W16");
    struct Case {
        std::vector<std::string> chain;
        std::string sentence;
    };
    // A -> B now has two connections, W12 and W15. In the second case C -> D passes, and the
    // sentence names D -> A, the step that failed. B -> D is joined through C only, and no detour
    // is searched for.
    const std::vector<Case> cases = {
        {{"A", "B"}, "Übersicht: eindeutiger Strompfad A -> B fehlt."},
        {{"C", "D", "A"}, "Übersicht: eindeutiger Strompfad D -> A fehlt."},
        {{"B", "D"}, "Übersicht: eindeutiger Strompfad B -> D fehlt."},
    };
    for (const Case& c : cases) {
        DiagramSheetCanvas canvas = openParkSheet(composer, "P1", "T", "S");
        // Keeps a copy of the text from before the call, to compare with the writer afterwards. It
        // would differ if drawUniquePath opened its group before all steps were checked.
        const std::string before(canvas.writer().text());
        EXPECT_EQ(sentenceOf([&] { drawUniquePath(canvas, c.chain, {{1, 1}, {2, 2}}); }), c.sentence);
        // Nothing of a refused path is written.
        EXPECT_EQ(std::string(canvas.writer().text()), before);
    }
}

// A note longer than the foot line keeps its whole text at a smaller size.
TEST(ParkSheetLayout, FootNoteKeepsItsWholeText) {
    BuiltPark park(mvPark(0, 0));
    DiagramSheetCanvas canvas = openParkSheet(park.composer(), "P1", "T", "S");
    std::string note;
    // Forty times eight characters, 320 in all, which is too long for one line at the normal size.
    // The trailing space matters for the comparison below.
    for (int i = 0; i < 40; ++i) note += "Hinweis ";
    addParkSheetNote(canvas, note);
    const auto doc = parseSheet(canvas.finishSheet("x").svg());
    const auto texts = select(*doc, "/svg/text[@x='42']");
    std::string shown;
    for (const pugi::xml_node& t : texts) {
        // Lines are broken at spaces and lose them, so one is put back after each line. Joined
        // this way they equal the note, its last space included, if no word was dropped.
        shown += std::string(t.child_value()) + " ";
        EXPECT_STREQ(t.attribute("font-size").value(), "8.0");
    }
    EXPECT_EQ(shown, note);
    // A short note stays one line at 11.
    DiagramSheetCanvas other = openParkSheet(park.composer(), "P1", "T", "S");
    addParkSheetNote(other, "Hinweis");
    const auto shortDoc = parseSheet(other.finishSheet("x").svg());
    const auto shortTexts = select(*shortDoc, "/svg/text[@x='42']");
    ASSERT_EQ(shortTexts.size(), 1u);
    EXPECT_STREQ(shortTexts[0].attribute("font-size").value(), "11.0");
}

TEST(ParkGridConnectionSheet, MissingCollectorConnectionStopsTheSheet) {
    BuiltPark park(mvPark(1, 1));
    for (const SingleLineConnection& c : park.model().connections) {
        if (c.fromDevice == "X-SAM" && c.toDevice == "W-SAM") {
            // The id is copied first because c refers to the element being removed. The break must
            // follow at once: the removal changes the list this loop is walking.
            removeConnection(park.model(), std::string(c.id));
            break;
        }
    }
    // A gap in the main line is not drawn around: the sheet is refused, and the sentence names the
    // sheet and both ends of the missing connection.
    EXPECT_EQ(sentenceOf([&] { drawParkGridConnectionSheet(park.composer()); }),
              "Zeichnung N1: Verbindung X-SAM -> W-SAM fehlt.");
}

TEST(ParkGridConnectionSheet, MainSwitchMeteringAndNote) {
    struct Case {
        const char* name;
        Json project;
        std::string mainSwitch;
        double switchY;
        std::vector<std::string> chain;  // from-to of the power connections
        std::string note;
    };
    // Built before the table because metering lies in electricalDesign, outside the settings
    // passed to parkProject.
    Json lvFuse = parkProject("lv", Json::array(), Json::array({block("b1", "")}),
                              Json::object({{"mainProtectionType", "fuse"}}));
    lvFuse["electricalDesign"]["metering"] = "full";
    // The main switch is the fifth device in all three chains, yet its height differs: 365 behind
    // TA-Z0 or Z0, 300 behind F-MS. Position in the chain alone does not give y.
    const std::vector<Case> cases = {
        {"MV relay, meter on MV", mvPark(1, 1, Json::object({{"mvProtectionMode", "relay"}, {"meterLocation", "mv"}})),
         "Q-MS", 365.0, {"X-SAM>W-SAM", "W-SAM>X-PCC", "X-PCC>TA-Z0", "TA-Z0>Q-MS", "Q-MS>TA-UMZ", "TA-UMZ>X-MS"},
         "Messort: Messung auf Mittelspannungsseite · Schutz / Regelung R1… · EG / VG nur bei gewählter Grenze."},
        {"MV fuses, meter in the single station", mvPark(1, 1, Json::object({{"mvProtectionMode", "fuse"},
                                                                               {"meterLocation", "lv"}})),
         "Q-MS", 300.0, {"X-SAM>W-SAM", "W-SAM>X-PCC", "X-PCC>F-MS", "F-MS>Q-MS", "Q-MS>X-MS"},
         "Messort: Messung auf Niederspannungsseite · Schutz / Regelung R1… · EG / VG nur bei gewählter Grenze."},
        {"LV with main fuse", lvFuse, "F-HA", 365.0, {"X-SAM>W-SAM", "W-SAM>X-PCC", "X-PCC>Z0", "Z0>F-HA", "F-HA>X-NAP"},
         "Messort: Messort noch offen · Schutz / Regelung R1… · EG / VG nur bei gewählter Grenze."},
    };
    for (const Case& c : cases) {
        BuiltPark park(c.project);
        const DiagramSheet sheet = drawParkGridConnectionSheet(park.composer());
        const auto doc = parseSheet(sheet.svg());
        ASSERT_NE(sheet.anchor(c.mainSwitch), nullptr) << c.name;
        EXPECT_EQ(sheet.anchor(c.mainSwitch)->y, c.switchY) << c.name;
        Texts chain;
        // Takes the ac lines in the order they are written, so the expected chains also fix the
        // drawing order.
        for (const pugi::xml_node& g : select(*doc, "/svg/g[@data-connection][@data-type='ac']")) {
            chain.push_back(std::string(g.attribute("data-from").value()) + ">" + g.attribute("data-to").value());
        }
        Texts mainChain;
        for (const std::string& step : chain) {
            // Drops steps that touch the side branches, so that the rest is one unbroken line from
            // X-SAM to the grid. The match is on parts of names: "Q-MS>X-MS" stays because it does
            // not contain "Q-MS-IN".
            if (step.find("Q-MS-IN") == std::string::npos && step.find("TV-") == std::string::npos &&
                step.find("F-UZ0") == std::string::npos)
                mainChain.push_back(step);
        }
        EXPECT_EQ(mainChain, c.chain) << c.name;
        EXPECT_EQ(textsAt(*doc, "42"), (Texts{c.note})) << c.name;
    }
    // With the meter in the station, N1 draws no meter.
    BuiltPark inStation(mvPark(1, 1, Json::object({{"meterLocation", "lv"}})));
    const DiagramSheet n1 = drawParkGridConnectionSheet(inStation.composer());
    EXPECT_EQ(n1.anchor("Z0"), nullptr);
    EXPECT_NE(drawStationSheet(inStation.composer(), 0).anchor("Z0"), nullptr);
}

TEST(ParkStationSheet, StationPanelAndFeederOrder) {
    Json project = mvPark(1, 1);
    // A JSON null stands for a rating not yet known, and the sheet shows it as "offen" in the
    // panel and beside the transformer.
    project["groundPark"]["stations"][0]["ratedKva"] = nullptr;
    project["groundPark"]["stations"][0]["model"] = "Typ A";
    {
        BuiltPark park(project);
        const DiagramSheet sheet = drawStationSheet(park.composer(), 0);
        const auto doc = parseSheet(sheet.svg());
        // Values that are not set are listed as open and not left out, so the panel keeps its
        // seven lines.
        EXPECT_EQ(textsAt(*doc, "715"),
                  (Texts{"STATIONSDATEN", "offen kVA · Typ A", "Spannungen: offen", "Schaltgruppe: offen", "uk: offen",
                         "Trafoschutz: MS-Abgangsschutz noch festzulegen", "Quelle: Datenblatt s1"}));
        EXPECT_EQ(textsAt(*doc, "60"), (Texts{"T-P1", "Station 1", "offen kVA"}));
        EXPECT_EQ(sheet.title(), "Trafostation 1 · MS / NS und Abgangsschutz");
        EXPECT_EQ(sheet.anchor("Q-T1")->y, 280.0);
    }
    struct Case {
        const char* mode;
        double feederY;
        std::string secondId;
        double secondY;
        Texts chain;
    };
    // The feeder rises from T-P1, so the device next to it stands lower, at 280, and the following
    // one at 205. With a fuse F-T1 comes first and Q-T1 second; with a relay Q-T1 comes first and
    // TA-T1 second.
    const std::vector<Case> cases = {
        {"fuse", 205.0, "F-T1", 280.0, {"T-P1>F-T1", "F-T1>Q-T1", "Q-T1>W-M1"}},
        {"relay", 280.0, "TA-T1", 205.0, {"T-P1>Q-T1", "Q-T1>TA-T1", "TA-T1>W-M1"}},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, so the mode of one does not carry over into the next.
        Json p = project;
        p["electricalDesign"]["singleLine"]["stationEquipment"] =
            Json::object({{"s1", Json::object({{"protectionMode", c.mode}, {"uk", "  6 %  "}})}});
        BuiltPark park(p);
        const DiagramSheet sheet = drawStationSheet(park.composer(), 0);
        const auto doc = parseSheet(sheet.svg());
        EXPECT_EQ(sheet.anchor("Q-T1")->y, c.feederY) << c.mode;
        EXPECT_EQ(sheet.anchor(c.secondId)->y, c.secondY) << c.mode;
        Texts chain;
        for (const pugi::xml_node& g : select(*doc, "/svg/g[@data-connection]")) {
            const std::string step = std::string(g.attribute("data-from").value()) + ">" + g.attribute("data-to").value();
            // Leaves out the low-voltage steps, whose device names contain "LV", so that only the
            // feeder is compared.
            if (step.find("LV") == std::string::npos) chain.push_back(step);
        }
        EXPECT_EQ(chain, c.chain) << c.mode;
        EXPECT_TRUE(hasText(*doc, "uk: 6 %")) << c.mode;
    }
}

TEST(ParkGenerationSheet, TwoGroupsASheetAndOpenStationConnection) {
    // Three groups; group 3 names a station the park lacks.
    Json project = mvPark(1, 3);
    project["groundPark"]["blocks"][2]["stationId"] = "fehlt";
    BuiltPark park(project);
    const DiagramSheet e1 = drawGenerationGroupSheet(park.composer(), 0);
    // The second argument is the index of the first group on the sheet, not a sheet number: 2
    // starts with the third group.
    const DiagramSheet e2 = drawGenerationGroupSheet(park.composer(), 2);
    EXPECT_EQ(e1.anchor("U-P1")->x, 100.0);
    EXPECT_EQ(e1.anchor("U-P2")->x, 670.0);
    EXPECT_EQ(e2.anchor("U-P3")->x, 100.0);
    // With an odd number of groups the right half of the last sheet stays empty, without an anchor
    // for a fourth group.
    EXPECT_EQ(e2.anchor("U-P4"), nullptr);
    const auto doc1 = parseSheet(e1.svg());
    EXPECT_EQ(e1.anchor("X-LV1")->y, 555.0);
    EXPECT_TRUE(hasText(*doc1, "X-LV1 / T1"));
    const auto doc2 = parseSheet(e2.svg());
    // A station id the park does not know does not stop the sheet. The group is drawn, and this
    // text stands where the station connection would be.
    const auto open = select(*doc2, "/svg/text[@x='135.0'][@y='550']");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_STREQ(open[0].child_value(), "Stationsanschluss offen");
}

TEST(ParkFunctionSheets, SixLinesASheetWithTheirDashes) {
    Json project = mvPark(0, 0);
    auto model = std::make_unique<SingleLineModel>(newSingleLineModel(project));
    addSingleLineDevice(*model, "B-EKS", "relay", "Entkupplungsschutz", "", "R1", relayPorts());
    addSingleLineDevice(*model, "Q-MS", "breaker", "Übergabeschalter", "", "N1", trippablePorts());
    addSingleLineDevice(*model, "X-PE", "earth", "Erde", "", "PE1", SingleLinePorts{{"in", "earth"}});
    connectPorts(*model, "B-EKS", "trip", "Q-MS", "trip", "trip");
    // The ac and earth connections must not reach the function sheets. They stand between the
    // function lines, so a sheet that merely took the first six connections would fail.
    connectPorts(*model, "Q-MS", "out", "B-EKS", "in", "ac");
    connectPorts(*model, "Q-MS", "out", "X-PE", "in", "earth");
    // With the trip line above, these seven make eight function lines. The first sheet takes trip,
    // measurement, control, aux, measurement and trip; control and aux are left for the second.
    const char* types[] = {"measurement", "control", "aux", "measurement", "trip", "control", "aux"};
    for (const char* type : types) connectPorts(*model, "Q-MS", "out", "B-EKS", "in", type);
    const std::vector<DiagramSheet> sheets = drawParkFunctionSheets(ParkDiagramComposer(*model));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].title(), "Schutz / Messung / Regelung · Verbindungen 1–6");
    EXPECT_EQ(sheets[1].title(), "Schutz / Messung / Regelung · Verbindungen 7–8");
    const auto doc = parseSheet(sheets[0].svg());
    const auto lines = select(*doc, "/svg/g[@data-type]");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(attributes(lines[0]), (Texts{"data-connection=W1", "data-type=trip", "data-from=B-EKS", "data-to=Q-MS",
                                           "stroke-dasharray=9 4"}));
    EXPECT_EQ(attributes(lines[0].child("path")),
              (Texts{"d=M 410 153.0 L 790 153.0", "stroke=#111111", "fill=none", "stroke-width=1.7"}));
    Texts dashes;
    for (const auto& g : lines) dashes.push_back(g.attribute("stroke-dasharray").value());
    // The dash pattern depends on the type, so measurement and trip each show theirs twice: 9 4
    // for trip, 3 3 for measurement, 1 4 for control and 7 3 1 3 for aux.
    EXPECT_EQ(dashes, (Texts{"9 4", "3 3", "1 4", "7 3 1 3", "3 3", "9 4"}));
    // The end boxes stand at y 120.0 … 500.0.
    Texts boxes;
    for (const auto& r : select(*doc, "/svg/rect[@x='55.0']")) boxes.push_back(r.attribute("y").value());
    // Rows are 76 apart: 120 + 5 * 76 = 500 for the sixth. The line of a row lies 33 below the top
    // of its box, hence y 153 for the first.
    EXPECT_EQ(boxes, (Texts{"120.0", "196.0", "272.0", "348.0", "424.0", "500.0"}));
    EXPECT_EQ(textsAt(*doc, "435").at(0), "Auslösung");
    EXPECT_EQ(textsAt(*doc, "435").at(1), "Auslösekette");
    EXPECT_EQ(select(*doc, "/svg/text[@x='435'][@y='140.0']").size(), 1u);
    // B-EKS is one end of each line in this model, so it is referenced once per row.
    EXPECT_EQ(select(*doc, "/svg/g[@data-reference='B-EKS']").size(), 6u);
    EXPECT_TRUE(select(*doc, "/svg/g[@data-type='ac']").empty());
    EXPECT_TRUE(select(*doc, "/svg/g[@data-type='earth']").empty());
    EXPECT_EQ(select(*parseSheet(sheets[1].svg()), "/svg/g[@data-type]").size(), 2u);
}

TEST(ParkEarthingSheets, ThreeSwitchesASheet) {
    BuiltPark park(mvPark(1, 1, Json::object({{"mvFeeder", "ring"}})));
    const std::vector<DiagramSheet> sheets = drawParkEarthingSheets(park.composer());
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].id(), "PE1");
    EXPECT_EQ(sheets[1].id(), "PE2");
    // Rows are 145 apart: 155, 300 and 445. The ring feeder brings the count to four switches, so
    // T-P1 no longer fits and opens PE2 at the first row again.
    EXPECT_EQ(sheets[0].anchor("Q-MS-IN")->y, 155.0);
    EXPECT_EQ(sheets[0].anchor("Q-MS-RING")->y, 300.0);
    EXPECT_EQ(sheets[0].anchor("X-PCC")->y, 445.0);
    // The earthing switch stands 20 below the row of the device it belongs to.
    EXPECT_EQ(sheets[0].anchor("Q-ERD-IN")->y, 175.0);
    EXPECT_EQ(sheets[1].anchor("T-P1")->y, 155.0);
    const auto doc = parseSheet(sheets[1].svg());
    // The reference shows only its arrow; the id and sheet stand above it.
    EXPECT_EQ(textsAt(*doc, "110"), (Texts{"T-P1 / T1"}));
    EXPECT_EQ(attributes(select(*doc, "/svg/g[@data-reference='T-P1']").at(0)), (Texts{"data-reference=T-P1"}));
}

}  // namespace
}  // namespace vantero
