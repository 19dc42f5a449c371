// Number texts of the documents.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reports/report_numbers.hpp"

namespace vantero {
namespace {

// Covers plain numbers, which share one dash for text, null, booleans and non-finite reals.
TEST(ReportNumbers, NumbersInGermanForm) {
    struct Case {
        const char* name;
        Json value;
        int decimals;
        const char* expected;
    };
    // Ties round away from zero: 1234.5 gives 1.235 and 0.25 gives 0,3, where rounding to even
    // would give 1.234 and 0,2.
    const Case cases[] = {
        {"two decimals", 1234.5, 2, "1.234,50"},
        {"half rounds away", 1234.5, 0, "1.235"},
        {"quarter at one decimal", 0.25, 1, "0,3"},
        {"whole with zeros", 12, 2, "12,00"},
        {"negative thousands", -1500, 0, "−1.500"},
        {"whole real like integer", 3.0, 0, "3"},
        {"text", "12", 0, "–"},
        {"null", nullptr, 0, "–"},
        {"bool", true, 0, "–"},
        {"nan", std::nan(""), 0, "–"},
        {"infinity", std::numeric_limits<double>::infinity(), 2, "–"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatReportNumber(c.value, c.decimals), c.expected) << c.name;
}

TEST(ReportNumbers, EuroAndPercent) {
    EXPECT_EQ(formatReportEuro(nullptr), "– €");
    EXPECT_EQ(formatReportEuro(1234.5), "1.235 €");
    // The share is scaled by 100 before rounding: 0.1234 becomes 12.34, then 12,3 %.
    EXPECT_EQ(formatReportPercent(0.1234), "12,3 %");
    // Unlike the euro form, null drops the unit here; NaN keeps it.
    EXPECT_EQ(formatReportPercent(nullptr), "–");
    EXPECT_EQ(formatReportPercent("viel"), "0,0 %");
    EXPECT_EQ(formatReportPercent(std::nan("")), "– %");
}

}  // namespace
}  // namespace vantero
