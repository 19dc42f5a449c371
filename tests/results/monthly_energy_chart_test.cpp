// The monthly energy chart: axis steps, bar geometry and the refusal of
// unusable series. Expected coordinates are worked out by hand from the
// chart's formulas (plot 26…210 px, slots of 776/12 px from x 54).
#include <gtest/gtest.h>

#include <string>

#include "results/monthly_energy_chart.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Twelve months: the first value is January, the rest fills the other eleven.
Json series(double first, double rest = 0.0) {
    Json list = Json::array();
    list.push_back(first);
    for (int i = 1; i < 12; ++i) list.push_back(rest);
    return list;
}

// Besides the three series that are drawn, the map carries a load of 1 per month. It gets no bar,
// as the count of rectangles for all zeros shows.
Json monthly(const Json& pv, const Json& imp, const Json& discharge) {
    return Json::object({{"pv", pv}, {"imp", imp}, {"discharge", discharge}, {"load", series(1)}});
}

// The search resumes one character after each hit, so overlapping hits would count too; the tags
// searched for here cannot overlap.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The largest value 820 with step 500 puts the top of the axis at 1,000 over 210 − 26 = 184 px.
// The line for 500 lies at 210 − 92 = 118. January has 120: its bar is 184 × 0.12 = 22.08 px high
// and starts at 210 − 22.08 = 187.92.
TEST(MonthlyEnergyChart, LargestValue820GivesStep500AndTheWorkedBar) {
    const std::string svg = buildMonthlyEnergyChartSvg(monthly(series(120, 820), series(0), series(0)));
    // rfind with position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"840.0\" height=\"280.0\" "
                        "viewBox=\"0 0 840.0 280.0\"><text x=\"54.0\" y=\"15.0\" fill=\"#424a52\" "
                        "font-family=\"NotoSans\" font-size=\"12.0\" text-anchor=\"start\">kWh/Monat</text>",
                        0),
              0u);
    EXPECT_NE(svg.find("<path d=\"M54.0,210.0 H830.0\" fill=\"none\" stroke=\"#dfe4e8\" stroke-width=\"1\"/>"
                       "<text x=\"46.0\" y=\"214.0\" fill=\"#424a52\" font-family=\"NotoSans\" font-size=\"12.0\" "
                       "text-anchor=\"end\">0</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("<path d=\"M54.0,118.0 H830.0\""), std::string::npos);
    EXPECT_NE(svg.find("text-anchor=\"end\">500</text>"), std::string::npos);
    EXPECT_NE(svg.find("<path d=\"M54.0,26.0 H830.0\""), std::string::npos);
    EXPECT_NE(svg.find("text-anchor=\"end\">1.000</text>"), std::string::npos);
    EXPECT_EQ(count(svg, "<path"), 3u);
    // January's slot is centred at 54 + 776/24 = 86.33, where the month name stands, and the first
    // bar begins 22.5 px to the left. Coordinates are written with all their digits, so even
    // rearranging the arithmetic can change the last ones and break this comparison.
    EXPECT_NE(svg.find("<rect x=\"63.833333333333336\" y=\"187.92000000000002\" width=\"13.0\" height=\"22.08\" "
                       "fill=\"#f2c230\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("<text x=\"86.33333333333334\" y=\"231.0\" fill=\"#424a52\" font-family=\"NotoSans\" "
                       "font-size=\"12.0\" text-anchor=\"middle\">Jan</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("<rect x=\"370.0\" y=\"254\" width=\"12\" height=\"12\" fill=\"#8c9299\"/><text x=\"389.0\" "
                       "y=\"265.0\" fill=\"#424a52\" font-family=\"NotoSans\" font-size=\"14.0\" "
                       "text-anchor=\"start\">Netzbezug</text>"),
              std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
    EXPECT_EQ(svg.find('\n'), std::string::npos);
}

// The expected steps fit the smallest 1, 2 or 5 times a power of ten that reaches a quarter of the
// largest value: 2,000 / 4 = 500 gives 500, 3 / 4 = 0.75 gives 1. With all zeros the axis still
// runs up to 1, in steps of 0.5.
TEST(MonthlyEnergyChart, AxisSteps) {
    struct Case {
        const char* name;
        double largest;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"all zeros", 0, {"0", "0,5", "1"}},
        {"2000", 2000, {"0", "500", "1.000", "1.500", "2.000"}},
        {"3: magnitude 0.1, step 1", 3, {"0", "1", "2", "3"}},
    };
    for (const Case& c : cases) {
        const std::string svg = buildMonthlyEnergyChartSvg(monthly(series(c.largest), series(0), series(0)));
        // There is one grid line per label, and bars are rectangles, so counting paths rules out
        // extra lines.
        EXPECT_EQ(count(svg, "<path"), c.labels.size()) << c.name;
        for (const std::string& label : c.labels) {
            // The closing bracket of the tag directly before the label keeps "0" from matching
            // inside "500".
            EXPECT_NE(svg.find("text-anchor=\"end\">" + label + "</text>"), std::string::npos) << c.name << label;
        }
    }
    const std::string zeros = buildMonthlyEnergyChartSvg(monthly(series(0), series(0), series(0)));
    EXPECT_NE(zeros.find("M54.0,118.0 H830.0"), std::string::npos);
    EXPECT_EQ(count(zeros, "<rect"), 3u);  // only the legend keys
    const std::string big = buildMonthlyEnergyChartSvg(monthly(series(2000), series(0), series(0)));
    // 2,000 is also the top of the axis, so the bar fills the whole height from 26 to 210.
    EXPECT_NE(big.find("y=\"26.0\" width=\"13.0\" height=\"184.0\""), std::string::npos);
}

// A series is refused when it is missing, does not have twelve values, or contains a text, NaN or
// a clearly negative number. The message names one series only, the first unusable one in the
// order PV, grid import, battery discharge.
TEST(MonthlyEnergyChart, UnusableSeriesAreRefusedByTheFirstInTableOrder) {
    Json nan = series(1);
    nan[3] = std::nan("");
    Json text = series(1);
    text[0] = "5";
    Json eleven = series(1);
    eleven.erase(eleven.size() - 1);
    const std::string pv = "Für das Energiediagramm fehlen gültige Monatswerte: PV-Erzeugung.";
    const std::string imp = "Für das Energiediagramm fehlen gültige Monatswerte: Netzbezug.";
    const std::string discharge = "Für das Energiediagramm fehlen gültige Monatswerte: Batteriestrom.";
    struct Case {
        const char* name;
        Json monthly;
        std::string message;
    };
    Json missingDischarge = monthly(series(1), series(1), series(1));
    missingDischarge.erase("discharge");
    // Small negative values count as rounding noise: -1e-10 passes and -1e-8 does not, so the
    // tolerance lies between them.
    const Case cases[] = {
        {"-1e-10 passes", monthly(series(-1e-10), series(0), series(0)), ""},
        {"-1e-8", monthly(series(-1e-8), series(0), series(0)), pv},
        {"NaN", monthly(series(1), nan, series(0)), imp},
        {"text", monthly(text, series(1), series(0)), pv},
        {"11 values", monthly(series(1), series(1), eleven), discharge},
        {"imp and discharge both", monthly(series(1), eleven, text), imp},
        {"missing discharge", missingDischarge, discharge},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { buildMonthlyEnergyChartSvg(c.monthly); }), c.message) << c.name;
    }
    const std::string tiny = buildMonthlyEnergyChartSvg(monthly(series(-1e-10), series(0), series(0)));
    // Three rectangles are the legend keys alone; the tolerated negative value must not turn into
    // a bar of negative height.
    EXPECT_EQ(count(tiny, "<rect"), 3u);
}

}  // namespace
}  // namespace vantero
