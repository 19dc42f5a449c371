/*
 * Draws the sheets of two fixed parks, one medium voltage and one low voltage, and compares their
 * SVG text with stored files byte for byte. A second test checks the same sheets without those
 * files: well-formed XML, none of the listed style features, line segments that join, anchors
 * inside the drawing area and the exact list of sheet ids. Both walk kGoldenParks, and prefix plus
 * sheet id names the file and the failure message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "single_line/park_sheets.hpp"
#include "support/fixture_directory.hpp"
#include "support/park_sheet_fixtures.hpp"
#include "support/single_line_sheets.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;
using namespace park_sheet_fixtures;
using single_line_sheets::parseSheet;
using single_line_sheets::select;

// An MV park with two stations (one fused, one relay-protected feeder),
// ring feeder, MV metering, decoupling on MV, plant control and a market
// storage: every park sheet kind and most of the optional devices.
Json mediumVoltageGoldenPark() {
    Json project = mvPark(2, 3,
                          Json::object({{"mvFeeder", "ring"},
                                        {"mvProtectionMode", "relay"},
                                        {"meterLocation", "mv"},
                                        {"decouplingMode", "mv"},
                                        {"controllerMode", "on"},
                                        {"stationEquipment",
                                         Json::object({{"s1", Json::object({{"protectionMode", "fuse"},
                                                                             {"ratio", "20 / 0,8 kV"},
                                                                             {"vectorGroup", "Dyn5"},
                                                                             {"uk", "6 %"}})},
                                                       {"s2", Json::object({{"protectionMode", "relay"}})}})}}));
    // This has to be a reference: contract and market are written into project itself, and a copy
    // would leave the returned park without them.
    Json& park = project["groundPark"];
    park["contract"] = Json::object({{"kind", "market"}});
    // The enabled storage brings sheet B1 into the list. A park of the same size without it goes
    // from E2 straight to R1.
    park["market"] = Json::object(
        {{"storage", Json::object({{"enabled", true}, {"usableKwh", 500.0}, {"powerKw", 250.0}})}});
    return project;
}

// An LV park with central NA protection and two coupling switches, one
// group on the collector and one on a station busbar.
Json lowVoltageGoldenPark() {
    Json project = parkProject("lv", Json::array({station("s1", "Station Ost")}),
                               Json::array({block("b1", ""), block("b2", "s1")}),
                               Json::object({{"naMode", "central"}, {"couplingCount", "2"}}));
    project["electricalDesign"]["metering"] = "full";
    return project;
}

struct GoldenPark {
    const char* prefix;
    Json (*project)();
};
// The order counts: the second test collects its ids in table order, so the MV sheets come before
// the LV ones.
const GoldenPark kGoldenParks[] = {{"park-mv", mediumVoltageGoldenPark}, {"park-lv", lowVoltageGoldenPark}};

// Binary mode keeps line ends as stored, which a byte comparison needs. A file that cannot be
// opened gives an empty string, so a missing golden file shows up as a difference at byte 0.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sheets of tests/fixtures/single_line_sheets/park-*.svg were rendered
// and reviewed by eye. VANTERO_UPDATE_GOLDEN=1 writes them anew.
TEST(ParkSheetGolden, SheetsMatchTheReviewedFilesByteForByte) {
    const fs::path folder = testing_support::fixtureDirectory("single_line_sheets");
    // Being set is enough, whatever the value: 0 switches the update on as well.
    const bool update = std::getenv("VANTERO_UPDATE_GOLDEN") != nullptr;
    for (const GoldenPark& golden : kGoldenParks) {
        BuiltPark park(golden.project());
        for (const DiagramSheet& sheet : composeParkSheets(park.composer())) {
            const std::string file = std::string(golden.prefix) + "-" + sheet.id() + ".svg";
            // In update mode a sheet is written and not compared. Files of sheets that are no
            // longer drawn stay in the folder.
            if (update) {
                std::ofstream(folder / file, std::ios::binary) << sheet.svg();
                continue;
            }
            const std::string expected = readText(folder / file);
            const std::string& svg = sheet.svg();
            // The four-iterator form stops at the end of the shorter text. If the sheet is a mere
            // prefix of the file, the reported byte is the sheet's length and the excerpt is
            // empty.
            const auto diff = std::mismatch(svg.begin(), svg.end(), expected.begin(), expected.end());
            EXPECT_TRUE(svg == expected) << file << " differs from byte " << (diff.first - svg.begin()) << ": "
                                         << std::string(diff.first, svg.end()).substr(0, 200);
        }
    }
}

TEST(ParkSheetGolden, SheetsAreXmlWithJoinedSegmentsAndAnchorsInsideTheFrame) {
    std::vector<std::string> ids;
    for (const GoldenPark& golden : kGoldenParks) {
        BuiltPark park(golden.project());
        for (const DiagramSheet& sheet : composeParkSheets(park.composer())) {
            const std::string name = std::string(golden.prefix) + "-" + sheet.id();
            ids.push_back(name);
            pugi::xml_parse_result parsed;
            const auto doc = parseSheet(sheet.svg(), &parsed);
            ASSERT_TRUE(parsed) << name << ": " << parsed.description();
            for (const char* unsupported : {"//style", "//*[@style]", "//*[@text-anchor]", "//marker", "//*[@class]"}) {
                EXPECT_TRUE(select(*doc, unsupported).empty()) << name << " " << unsupported;
            }
            for (const char* groups : {"/svg/g[@data-connection][@data-from]", "/svg/g[@data-path]"}) {
                for (const pugi::xml_node& g : select(*doc, groups)) {
                    // Starts empty for each group, so the first segment has nothing to join and
                    // separate groups may lie apart.
                    std::string lastEnd;
                    for (const pugi::xml_node& p : g.children("path")) {
                        std::istringstream d(p.attribute("d").value());
                        std::string m, x1, y1, l, x2, y2;
                        // Reads one straight segment: "M 100.0 440 L 100.0 375" gives the start
                        // 100.0 440 and the end 100.0 375. Points after the second would not be
                        // read.
                        d >> m >> x1 >> y1 >> l >> x2 >> y2;
                        if (!lastEnd.empty()) {
                            EXPECT_EQ(std::to_string(std::stod(x1)) + " " + std::to_string(std::stod(y1)), lastEnd)
                                << name << " " << g.attribute("data-connection").value();
                        }
                        // Going through a number evens out the spelling, so "190" and "190.0" both
                        // become 190.000000 and count as the same point.
                        lastEnd = std::to_string(std::stod(x2)) + " " + std::to_string(std::stod(y2));
                    }
                }
            }
            for (const DiagramAnchor& a : sheet.anchors()) {
                // The limits are exclusive. The header panel ends at y 95 (30 + 65) and the foot
                // note stands at y 611, so anchors keep clear of both.
                EXPECT_TRUE(a.x > 18 && a.x < sheet.width() - 18 && a.y > 95 && a.y < 600) << name << " " << a.id;
            }
        }
    }
    // Catches a sheet that vanished, which the file comparison cannot notice because it walks only
    // the sheets drawn. Three MV groups at two a sheet give E1 and E2; the two LV groups fit on
    // E1.
    EXPECT_EQ(ids, (std::vector<std::string>{"park-mv-P1", "park-mv-N1", "park-mv-T1", "park-mv-T2", "park-mv-E1",
                                             "park-mv-E2", "park-mv-B1", "park-mv-R1", "park-mv-R2", "park-mv-R3",
                                             "park-mv-PE1", "park-mv-PE2", "park-lv-P1", "park-lv-N1", "park-lv-T1",
                                             "park-lv-E1", "park-lv-R1", "park-lv-PE1"}));
}

}  // namespace
}  // namespace vantero
