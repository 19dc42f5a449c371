/*
 * Renders the sheets listed in kGoldenSheets and holds them against stored files and against
 * structural rules. The byte comparison catches any change in the output, while the second test
 * parses the same sheets and checks the markup used, the joints within connections and the
 * position of the anchors, so it still tells something when the stored files have just been
 * rewritten.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fixture_directory.hpp"
#include "support/single_line_sheets.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;
using namespace single_line_sheets;

// Binary mode keeps line ends as they are stored. A file that cannot be opened gives an empty
// text, which then shows up as a difference from byte 0.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sheets of tests/fixtures/single_line_sheets were rendered and
// reviewed by eye (symbols, lines and texts legible, nothing overlapping).
// VANTERO_UPDATE_GOLDEN=1 writes them anew for another review.
TEST(SheetGolden, SheetsMatchTheReviewedFilesByteForByte) {
    const fs::path folder = testing_support::fixtureDirectory("single_line_sheets");
    // The mere presence of the variable counts, whatever its value; the test then compares
    // nothing.
    const bool update = std::getenv("VANTERO_UPDATE_GOLDEN") != nullptr;
    for (const GoldenSheet& golden : kGoldenSheets) {
        const std::string svg = golden.build().svg();
        if (update) {
            std::ofstream(folder / golden.file, std::ios::binary) << svg;
            continue;
        }
        // Compared as a whole; a difference is shown by its first position.
        const std::string expected = readText(folder / golden.file);
        // Both ends are passed, so the search stops at the shorter text. If the sheet is a mere
        // prefix of the file, the reported rest is empty.
        const auto diff = std::mismatch(svg.begin(), svg.end(), expected.begin(), expected.end());
        EXPECT_TRUE(svg == expected) << golden.file << " differs from byte " << (diff.first - svg.begin()) << ": "
                                     << std::string(diff.first, svg.end()).substr(0, 200);
    }
}

TEST(SheetGolden, SheetsAreXmlAndConnectionsEndAtPlacedPoints) {
    for (const GoldenSheet& golden : kGoldenSheets) {
        const DiagramSheet sheet = golden.build();
        pugi::xml_parse_result parsed;
        const auto doc = parseSheet(sheet.svg(), &parsed);
        ASSERT_TRUE(parsed) << golden.file << ": " << parsed.description();
        EXPECT_STREQ(doc->first_child().name(), "svg");
        // Only what Qt Svg and librsvg both draw alike.
        for (const char* unsupported : {"//style", "//*[@style]", "//*[@text-anchor]", "//marker", "//*[@class]"}) {
            EXPECT_TRUE(select(*doc, unsupported).empty()) << golden.file << " " << unsupported;
        }
        // Every connection group has segments that join up end to end.
        const auto connections = select(*doc, "/svg/g[@data-connection][@data-from]");
        for (const pugi::xml_node& g : connections) {
            std::string lastEnd;
            for (const pugi::xml_node& p : g.children("path")) {
                std::istringstream d(p.attribute("d").value());
                std::string m, x1, y1, l, x2, y2;
                d >> m >> x1 >> y1 >> l >> x2 >> y2;
                if (!lastEnd.empty()) {
                    // Compared as numbers, since one point may be written as 300 and as 300.0.
                    EXPECT_EQ(std::stod(x1) == std::stod(lastEnd.substr(0, lastEnd.find(' '))) &&
                                  std::stod(y1) == std::stod(lastEnd.substr(lastEnd.find(' ') + 1)),
                              true)
                        << golden.file << " " << g.attribute("data-connection").value();
                }
                lastEnd = x2 + " " + y2;
            }
        }
        for (const DiagramAnchor& a : sheet.anchors()) {
            // Strictly inside the frame: on a sheet of 1000 × 460 that means x between 18 and 982
            // and y between 20 and 438.
            EXPECT_TRUE(a.x > 18 && a.x < sheet.width() - 18 && a.y > 20 && a.y < sheet.height() - 22)
                << golden.file << " " << a.id;
        }
    }
}

}  // namespace
}  // namespace vantero
