// Protection selectivity, the curve file and the chart geometry: the worked
// examples (log-log interpolation checked by hand), the curve rules and the
// file format's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "parks/electrical_studies.hpp"
#include "parks/protection_curve_csv.hpp"
#include "parks/protection_selectivity.hpp"
#include "parks/selectivity_chart_geometry.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// One supporting point: a current in amperes and the band of trip times in seconds at that
// current.
Json point(double current, double min, double max) {
    return Json::object({{"current", current}, {"min", min}, {"max", max}});
}

// Ten times the current gives a tenth of the time, so both edges are straight on log-log axes. The
// upper edge is 100 / I, for example 0.5 s at 200 A.
Json downstream() { return Json::array({point(100.0, 0.5, 1.0), point(1000.0, 0.05, 0.1)}); }
Json slowUpstream() { return Json::array({point(100.0, 2.0, 4.0), point(1000.0, 0.2, 0.4)}); }
// Its lower edge falls faster than the downstream curve: the ratio is 1.5 at 100 A but only 0.8 at
// 1000 A.
Json closeUpstream() { return Json::array({point(100.0, 1.5, 3.0), point(1000.0, 0.08, 0.2)}); }

// The ratio sets the earliest upstream trip against the latest downstream trip, the least
// favourable pair within the two bands.
TEST(Selectivity, SlowUpstreamPasses) {
    const Json result = compareTripTimeEnvelopes(downstream(), slowUpstream(), 200.0, 1000.0, 1.2);
    // Only the limits 200 A and 1000 A are compared: the supporting point at 100 A lies outside
    // the range and the one at 1000 A coincides with the limit.
    ASSERT_EQ(result["points"].size(), 2u);
    EXPECT_EQ(result["points"][0]["current"].get<double>(), 200.0);
    EXPECT_NEAR(result["points"][0]["downstreamMax"].get<double>(), 0.5, 1e-12);
    EXPECT_NEAR(result["points"][0]["upstreamMin"].get<double>(), 1.0, 1e-12);
    // Compared exactly, unlike the values at 200 A: 1000 A is a supporting point, so its stored
    // time must come back without rounding from the logarithms.
    EXPECT_EQ(result["points"][1]["downstreamMax"].get<double>(), 0.1);
    EXPECT_EQ(result["points"][1]["upstreamMin"].get<double>(), 0.2);
    EXPECT_NEAR(result["minimumRatio"].get<double>(), 2.0, 1e-12);
    EXPECT_TRUE(result["passed"].get<bool>());
    EXPECT_EQ(result["scope"], kSelectivityScope);
}

TEST(Selectivity, CloseUpstreamFails) {
    const Json result = compareTripTimeEnvelopes(downstream(), closeUpstream(), 200.0, 1000.0, 1.2);
    // By hand on log-log axes: t(200) = t(100) · (t(1000)/t(100))^log10(2).
    const double upAt200 = 1.5 * std::pow(0.08 / 1.5, std::log10(2.0));
    // 200 A lies log10(2) = 0.301 of the way through the decade. That gives 0.5 s downstream and
    // 0.6207 s upstream, a ratio of 1.2414.
    const double downAt200 = 1.0 * std::pow(0.1, std::log10(2.0));
    EXPECT_NEAR(result["points"][0]["ratio"].get<double>(), upAt200 / downAt200, 1e-12);
    EXPECT_NEAR(result["points"][0]["ratio"].get<double>(), 1.2414, 5e-5);
    EXPECT_EQ(result["points"][1]["ratio"].get<double>(), 0.08 / 0.1);
    EXPECT_EQ(result["minimumRatio"].get<double>(), 0.08 / 0.1);
    // The ratio at 200 A would meet the required 1.2; the 0.8 at 1000 A alone fails the
    // comparison.
    EXPECT_FALSE(result["passed"].get<bool>());
    EXPECT_EQ(result["requiredRatio"].get<double>(), 1.2);
}

TEST(Selectivity, SupportingCurrentsInsideTheRangeAreAdded) {
    Json up = slowUpstream();
    // Inserted between the two existing points because currents must ascend. It bends the upstream
    // edge down to 0.3 s, where the straight line would give 0.4 s.
    up.insert(up.begin() + 1, point(500.0, 0.3, 0.6));
    const Json atLimit = compareTripTimeEnvelopes(downstream(), up, 200.0, 500.0, 1.2);
    ASSERT_EQ(atLimit["points"].size(), 2u);  // 500 A is the limit, not added twice
    // The limits alone would give about 1.77 and 2.0 and miss the lowest ratio, 1.5 at 500 A. This
    // is why supporting points within the range are compared too.
    const Json inside = compareTripTimeEnvelopes(downstream(), up, 200.0, 1000.0, 1.2);
    ASSERT_EQ(inside["points"].size(), 3u);
    EXPECT_EQ(inside["points"][1]["current"].get<double>(), 500.0);
    // Downstream at 500 A: 1.0 · 0.1^log10(5) = 0.2 s against the upstream point's 0.3 s.
    EXPECT_NEAR(inside["points"][1]["ratio"].get<double>(), 1.5, 1e-12);
}

// Covers the range and ratio, the number of points, their order, and the limits of each value. A
// curve that merely fails selectivity is not refused.
TEST(Selectivity, Refusals) {
    const std::string range = "Fehlerstrombereich und Zeitverhältnis prüfen.";
    const std::string outside = "Fehlerstrom liegt außerhalb der belegten Kennlinie.";
    Json thousand = Json::array();
    // A valid curve of the greatest permitted length: 100 A to 1099 A, with the lower time falling
    // from 1.0 s to 0.5005 s below a constant 2.0 s.
    for (int i = 0; i < 1000; ++i) thousand.push_back(point(100.0 + i, 1.0 - i * 0.0005, 2.0));
    Json tooMany = thousand;
    // Ascending and with a valid band, so the 1001st point breaks nothing but the count.
    tooMany.push_back(point(5000.0, 0.1, 0.2));
    struct Case {
        const char* name;
        Json down, up;
        double a, b, r;
        std::string expected;
    };
    // NaN has a row of its own because it compares false with both bounds and would slip past a
    // plain test for too small or too large. In the 1000-point row the curve is compared with
    // itself, so the ratio is below 1, yet no sentence is expected.
    const Case cases[] = {
        {"a 0", downstream(), slowUpstream(), 0.0, 1000.0, 1.2, range},
        {"b below a", downstream(), slowUpstream(), 500.0, 400.0, 1.2, range},
        {"ratio 0.9", downstream(), slowUpstream(), 200.0, 1000.0, 0.9, range},
        {"ratio 101", downstream(), slowUpstream(), 200.0, 1000.0, 101.0, range},
        {"ratio NaN", downstream(), slowUpstream(), 200.0, 1000.0, std::nan(""), range},
        {"below the first point", downstream(), slowUpstream(), 50.0, 1000.0, 1.2, outside},
        {"above the last point", downstream(), slowUpstream(), 200.0, 2000.0, 1.2, outside},
        {"one point", Json::array({point(100.0, 0.5, 1.0)}), slowUpstream(), 200.0, 1000.0, 1.2,
         "Kennlinie benötigt 2–1.000 Stützpunkte."},
        {"1000 points", thousand, thousand, 200.0, 900.0, 1.0, ""},
        {"1001 points", tooMany, slowUpstream(), 200.0, 900.0, 1.2, "Kennlinie benötigt 2–1.000 Stützpunkte."},
        {"same current twice", Json::array({point(100.0, 0.5, 1.0), point(100.0, 0.4, 0.8)}), slowUpstream(), 100.0,
         100.0, 1.2, "Kennlinienpunkte aufsteigend und mit gültigem Zeitband erfassen."},
        {"inverted band", Json::array({point(100.0, 1.5, 1.0), point(1000.0, 0.05, 0.1)}), slowUpstream(), 200.0,
         1000.0, 1.2, "Kennlinienpunkte aufsteigend und mit gültigem Zeitband erfassen."},
        {"current range", Json::array({point(0.0005, 0.5, 1.0), point(1000.0, 0.05, 0.1)}), slowUpstream(), 200.0,
         1000.0, 1.2, "Kennlinienstrom A: gültige Zahl von 0,001 bis 10.000.000 erforderlich."},
        {"lower time range", Json::array({point(100.0, 0.0, 1.0), point(1000.0, 0.05, 0.1)}), slowUpstream(), 200.0,
         1000.0, 1.2, "Untere Auslösezeit s: gültige Zahl von 0,000001 bis 1.000.000 erforderlich."},
        {"upper time range", Json::array({point(100.0, 0.5, 2e6), point(1000.0, 0.05, 0.1)}), slowUpstream(), 200.0,
         1000.0, 1.2, "Obere Auslösezeit s: gültige Zahl von 0,000001 bis 1.000.000 erforderlich."},
        // The downstream curve is checked before the upstream one.
        {"both curves broken", Json::array(), Json::array({point(1.0, 1.0, 0.5)}), 200.0, 1000.0, 1.2,
         "Kennlinie benötigt 2–1.000 Stützpunkte."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { compareTripTimeEnvelopes(c.down, c.up, c.a, c.b, c.r); }), c.expected) << c.name;
    }
}

// The curves and fault currents are complete from the start, so the refusals come from the missing
// names and source alone.
TEST(Selectivity, StudyNeedsNamesAndSource) {
    Json studies = defaultElectricalStudies();
    Json& p = studies["protection"];
    p["downstream"] = downstream();
    p["upstream"] = closeUpstream();
    p["minFaultA"] = 200.0;
    p["maxFaultA"] = 1000.0;
    const std::string names = "Gerätekennungen, Einstellung und Herstellerquelle beider Kennlinien angeben.";
    EXPECT_EQ(sentenceOf([&] { runProtectionSelectivity(studies); }), names);
    p["source"] = "Hersteller Kennlinienkatalog 2025";
    p["downstreamName"] = "NH 160 A gG";
    // The source and one device name are not enough; the upstream device must be named as well.
    EXPECT_EQ(sentenceOf([&] { runProtectionSelectivity(studies); }), names);
    p["upstreamName"] = "LS 400 A, Ir 0,8";
    // A ratio of 0.8 means the trip order is not assured, but the study returns it as a result and
    // does not refuse.
    EXPECT_NEAR(runProtectionSelectivity(studies)["minimumRatio"].get<double>(), 0.8, 1e-15);
}

TEST(ProtectionCurveCsv, ReadsGermanNumbersLineByLine) {
    const Json plain = parseProtectionCurveCsv("A;min_s;max_s\n100;0,5;1,0\n1000;0,05;0,1");
    EXPECT_EQ(plain, Json::array({point(100.0, 0.5, 1.0), point(1000.0, 0.05, 0.1)}));
    // Byte order mark, CR LF, blank lines and thousands groups read the same.
    EXPECT_EQ(parseProtectionCurveCsv("\xEF\xBB\xBF A;min_s;max_s \r\n\r\n100;0,5;1,0\r\n  \r\n1.000,0;0,05;0,1\r\n"), plain);
    // A lone carriage return also ends a line, and a space may separate the thousands.
    EXPECT_EQ(parseProtectionCurveCsv("A;min_s;max_s\r100;0,5;1,0\r1 000;0,05;0,1\r"), plain);
}

// Header, cells and numbers are checked by the reader. Count and order get the same sentences as
// in the curve comparison.
TEST(ProtectionCurveCsv, Refusals) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    std::string big = "A;min_s;max_s\n";
    // Ascending currents with the band 1 to 2 s, so only the number of lines is wrong.
    for (int i = 1; i <= 1001; ++i) big += std::to_string(i) + ";1;2\n";
    std::string thousand = "A;min_s;max_s\n";
    for (int i = 1; i <= 1000; ++i) thousand += std::to_string(i) + ";1;2\n";
    // A point is accepted as a thousands mark in "1.000,0", where the decimal comma settles its
    // meaning, while "1.234" could be read either way and is refused. The blank text above 8 MiB
    // has no header either, yet its size is named, so the size is checked first.
    const Case cases[] = {
        {"empty text", "", "Kennlinienkopf: A;min_s;max_s"},
        {"lower-case header", "a;min_s;max_s\n100;0,5;1,0\n1000;0,05;0,1", "Kennlinienkopf: A;min_s;max_s"},
        {"two cells", "A;min_s;max_s\n100;0,5\n1000;0,05;0,1", "Drei Kennlinienspalten erforderlich."},
        {"four cells", "A;min_s;max_s\n100;0,5;1,0;2\n", "Drei Kennlinienspalten erforderlich."},
        {"a letter", "A;min_s;max_s\n100;0,5x;1,0\n1000;0,05;0,1", "Kennlinienzahl ungültig."},
        {"empty cell", "A;min_s;max_s\n100;;1,0\n1000;0,05;0,1", "Kennlinienzahl ungültig."},
        {"decimal point", "A;min_s;max_s\n100;1.5;2,0\n1000;0,05;0,1", "Kennlinienzahl ungültig."},
        {"ambiguous point", "A;min_s;max_s\n1.234;1;2\n2000;0,05;0,1", "Kennlinienzahl ungültig."},
        {"header only", "A;min_s;max_s\n\n", "Kennlinie leer."},
        {"one line", "A;min_s;max_s\n100;0,5;1,0\n", "Kennlinie benötigt 2–1.000 Stützpunkte."},
        {"out of order", "A;min_s;max_s\n1000;0,05;0,1\n100;0,5;1,0\n",
         "Kennlinienpunkte aufsteigend und mit gültigem Zeitband erfassen."},
        {"1000 points", thousand, ""},
        {"1001 points", big, "Kennlinie benötigt 2–1.000 Stützpunkte."},
        // A bad line after 1000 good ones is named for itself, not counted.
        {"1000 points, then a letter", thousand + "1001;1x;2\n", "Kennlinienzahl ungültig."},
        {"1000 points, then two cells", thousand + "1001;1\n", "Drei Kennlinienspalten erforderlich."},
        {"1001 points, the last one bad", big + "1002;1;2;3\n", "Drei Kennlinienspalten erforderlich."},
        {"above 8 MiB", std::string(kProtectionCurveMaxBytes + 1, ' '), "Datei ist zu groß."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { parseProtectionCurveCsv(c.text); }), c.expected) << c.name;
    }
}

// Both bands share one scale, here 100 A to 1000 A and 0.05 s to 3.0 s, so they can be compared by
// eye. Time grows upwards, which means a smaller y.
TEST(SelectivityChart, BandsSpanTheCanvas) {
    const auto bands = selectivityChartBands(downstream(), closeUpstream(), 600.0, 240.0);
    ASSERT_TRUE(bands.has_value());
    ASSERT_EQ(bands->size(), 2u);
    const std::vector<ChartPoint>& down = (*bands)[0];
    ASSERT_EQ(down.size(), 4u);  // min of both points, then max back
    // The lowest current sits at the left margin of 55, which leaves 525 of the 600 units for the
    // currents.
    EXPECT_DOUBLE_EQ(down[0].x, 55.0);
    EXPECT_DOUBLE_EQ(down[1].x, 580.0);  // w − 20
    EXPECT_DOUBLE_EQ(down[1].y, 210.0);  // the shortest time, 0.05 s, at h − 30
    EXPECT_DOUBLE_EQ(down[2].x, 580.0);
    EXPECT_DOUBLE_EQ(down[3].x, 55.0);
    // The outline returns along the upper edge, so its last point is the upper time at the lowest
    // current.
    EXPECT_DOUBLE_EQ((*bands)[1][3].y, 30.0);  // the longest, 3.0 s upstream
}

// Each case leaves no usable scale, and the answer is an empty optional, not a partly drawn chart.
TEST(SelectivityChart, UnusableDataDrawNothing) {
    Json zero = downstream();
    // One zero current empties the whole chart, although the other three points could be drawn.
    zero[0]["current"] = 0.0;
    EXPECT_FALSE(selectivityChartBands(zero, closeUpstream(), 600.0, 240.0).has_value());
    // Both curves hold the same single current, so the current axis has no extent to scale by.
    const Json oneCurrent = Json::array({point(100.0, 0.5, 1.0)});
    EXPECT_FALSE(selectivityChartBands(oneCurrent, oneCurrent, 600.0, 240.0).has_value());
    // The currents do span 100 A to 200 A here; it is the time axis that has no extent, as each
    // time is 1.0 s.
    const Json flat = Json::array({point(100.0, 1.0, 1.0), point(200.0, 1.0, 1.0)});
    EXPECT_FALSE(selectivityChartBands(flat, flat, 600.0, 240.0).has_value());
}

}  // namespace
}  // namespace vantero
