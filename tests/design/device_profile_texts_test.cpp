// The text forms of the profile dialogs: bypass groups as cell ranges and
// efficiency curves as "DC-Watt:Wirkungsgrad" rows, with their refusals
// and the round trip of an unchanged text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/device_profile_edits.hpp"
#include "design/device_profile_texts.hpp"
#include "document/format_error.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

// Runs any callable and returns its refusal sentence, or an empty string if it finished. This lets
// the tables below use an empty error to mark success.
template <typename F>
std::string failureOf(F&& f) {
    try {
        f();
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

TEST(BypassStageText, RangesAndListsMakeOneGroupPerLine) {
    // The text counts cells from 1, the stored form from 0. A line becomes one stage, bars
    // separate its groups, and commas and ranges fill a group, so "1-3,5" turns into 0, 1, 2, 4.
    EXPECT_EQ(parseBypassStages("1-3,5 | 6-8,10"), parseJson("[[[0,1,2,4],[5,6,7,9]]]"));
    EXPECT_EQ(parseBypassStages("1,2\n\n  \n3-4\n"), parseJson("[[[0,1]],[[2,3]]]"));
    EXPECT_EQ(formatBypassStages(parseJson("[[[0,1],[2,3]]]")), "1,2 | 3,4");
    // Ranges are written out cell by cell and read back the same.
    const Json stages = parseBypassStages("1-4 | 5-8\n9-12 | 13-16");
    EXPECT_EQ(formatBypassStages(stages), "1,2,3,4 | 5,6,7,8\n9,10,11,12 | 13,14,15,16");
    EXPECT_EQ(parseBypassStages(formatBypassStages(stages)), stages);
}

TEST(BypassStageText, CellTokens) {
    struct Case {
        const char* name;
        const char* token;
        std::string error;
        std::size_t cells;
    };
    // The size limit falls between 901 and 902 cells. A range must start at 1 or higher and may
    // not fall, and spaces around a number are accepted.
    const std::vector<Case> cases = {
        {"zero", "0", "Zellbereich ungültig.", 0},
        {"falling", "5-2", "Zellbereich ungültig.", 0},
        {"three parts", "1-2-3", "Zellbereich ungültig.", 0},
        {"empty", "", "Zellbereich ungültig.", 0},
        {"not a number", "x", "Zellbereich ungültig.", 0},
        {"901 cells", "1-901", "", 901},
        {"902 cells", "1-902", "Zellbereich zu groß.", 0},
        {"padded", " 7 ", "", 1},
    };
    for (const Case& c : cases) {
        // Assigned only when parsing succeeds, which is why the size is checked for the cases
        // without an error.
        Json cells;
        EXPECT_EQ(failureOf([&] { cells = parseCellRange(c.token); }), c.error) << c.name;
        if (c.error.empty()) {
            EXPECT_EQ(cells.size(), c.cells) << c.name;
        }
    }
    EXPECT_EQ(parseCellRange("3-5"), parseJson("[2,3,4]"));
    // An empty place between two commas is refused, not skipped, unlike the blank lines above.
    EXPECT_EQ(failureOf([] { parseBypassStages("1,2 | 3,,4"); }), "Zellbereich ungültig.");
}

TEST(CurveRowText, PointsReadWithGermanNumbers) {
    struct Case {
        const char* name;
        const char* points;
        std::string error;
        const char* expected;
    };
    // Semicolons separate points because the comma is a decimal mark. 1.500 could mean 1500 or 1.5
    // and is refused. A semicolon at the end announces another point, so the empty remainder is an
    // error.
    const std::vector<Case> cases = {
        {"comma decimals", "100:0,90;1000:0,97", "", "[[100.0,0.9],[1000.0,0.97]]"},
        {"point decimal", "100:0.9", "", "[[100.0,0.9]]"},
        {"ambiguous thousands", "1.500:0,95", "Kennlinienzahl ungültig.", ""},
        {"empty text", "", "Kennlinienzahl ungültig.", ""},
        {"trailing semicolon", "100:0,9;", "Kennlinienzahl ungültig.", ""},
    };
    for (const Case& c : cases) {
        Json curves;
        const Json rows = Json::array({Json{{"voltage", 600}, {"points", c.points}}});
        EXPECT_EQ(failureOf([&] { curves = parseCurveRows(rows); }), c.error) << c.name;
        if (c.error.empty()) {
            EXPECT_EQ(curves[0]["voltage"], 600) << c.name;
            EXPECT_TRUE(jsonEquals(curves[0]["points"], parseJson(c.expected))) << c.name;
        }
    }
}

TEST(CurveRowText, UnchangedRowsReadBack) {
    // Chosen to be hard to write: values with three decimals that could pass for thousands, very
    // small and very large ones that would normally get an exponent, and the integer 12 beside
    // reals.
    const Json curves = parseJson(R"([{"voltage": 600.0, "points": [[1000.0, 0.965], [5.125, 0.5], [12, 0.9],
        [123.456, 0.97], [2.5e-7, 1e-7], [1e22, 0.98]]}])");
    const Json rows = formatCurveRows(curves);
    EXPECT_EQ(rows[0]["voltage"], 600.0);
    const std::string text = rows[0]["points"];
    // 5.125 is padded to 5.1250 to stay unambiguous. 0.965 needs no padding, because a leading
    // zero cannot begin grouped thousands.
    EXPECT_EQ(text.substr(0, 30), "1000.0:0.965;5.1250:0.5;12:0.9");
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    EXPECT_EQ(parseCurveRows(rows), curves);
}

TEST(CurveTakeOver, CurvesSortedByVoltageThenChecked) {
    // The rows arrive with 800 V before 600 V, so the result shows that sorting happens before the
    // check for rising voltages.
    const Json profile = park_fixtures::curve();
    const Json rows = parseJson(R"([{"voltage": 800, "points": "0:0;500:0,9;10000:0,97"},
                                    {"voltage": 600, "points": "0:0;500:0,9;10000:0,97"}])");
    const Json taken = takeOverInverterCurve(profile, rows);
    EXPECT_EQ(taken["curves"][0]["voltage"], 600);
    EXPECT_EQ(taken["curves"][1]["voltage"], 800);
    EXPECT_EQ(taken["source"], "Datenblatt");
    // Sorting cannot separate two equal voltages, so this pair still reaches the check and is
    // refused.
    const Json twice = parseJson(R"([{"voltage": 600, "points": "0:0;500:0,9"}, {"voltage": 600, "points": "0:0;500:0,9"}])");
    EXPECT_EQ(failureOf([&] { takeOverInverterCurve(profile, twice); }),
              "Spannungen aufsteigend und eindeutig angeben.");
}

}  // namespace
}  // namespace vantero
