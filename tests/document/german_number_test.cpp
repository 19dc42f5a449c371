/*
 * Pins how numbers become German text: a dot between groups of three digits, a decimal comma, the
 * sign − (U+2212) rather than a hyphen, and a dash for whatever is not a finite number. Rounding
 * is checked on its own as well, since the texts depend on it.
 */
#include <limits>

#include <gtest/gtest.h>

#include "document/german_number.hpp"

using namespace vantero;

// The double nearest to 1.005 lies slightly below it, yet two decimals must give 1,01, so the tie
// is judged on the decimal digits. A value that rounds to zero loses its sign: -0.04 with one
// decimal is 0,0.
TEST(GermanNumber, GroupsDecimalsAndHalfAwayFromZero) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1234.5, 2, "1.234,50"}, {1234.5, 0, "1.235"},   {2.5, 2, "2,50"},       {0.5, 0, "1"},
        {-0.5, 0, "−1"},         {2.5, 0, "3"},          {-1234567.891, 1, "−1.234.567,9"},
        {1.005, 2, "1,01"},      {999.995, 2, "1.000,00"}, {0.0, 1, "0,0"},      {-0.04, 1, "0,0"},
        {1e-9, 2, "0,00"},       {100, 0, "100"},        {1000, 0, "1.000"},     {123456789, 0, "123.456.789"},
        {10000.004, 2, "10.000,00"}, {10000.006, 2, "10.000,01"}, {0.025 * 100, 1, "2,5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatGermanNumber(c.value, c.decimals), c.text) << c.value;
    }
}

TEST(GermanNumber, NotANumberIsDash) {
    EXPECT_EQ(formatGermanNumber(Json("12")), "–");
    EXPECT_EQ(formatGermanNumber(Json(nullptr)), "–");
    EXPECT_EQ(formatGermanNumber(std::numeric_limits<double>::quiet_NaN()), "–");
    EXPECT_EQ(formatGermanNumber(std::numeric_limits<double>::infinity()), "–");
    EXPECT_EQ(formatGermanNumber(Json(1234)), "1.234");
}

TEST(GermanNumber, RoundHalfAwayFromZero) {
    EXPECT_DOUBLE_EQ(roundHalfAwayFromZero(10000.005, 2), 10000.01);
    EXPECT_DOUBLE_EQ(roundHalfAwayFromZero(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(roundHalfAwayFromZero(1.2345, 3), 1.235);
}

// Zeros go only after the comma: 2.9999 rounds to 3,000 and becomes 3, while 10000.0 keeps its own
// zeros as 10.000.
TEST(GermanNumber, UpToDecimalsDropsTrailingZeros) {
    const struct {
        double value;
        int maxDecimals;
        const char* text;
    } cases[] = {
        {10.0, 3, "10"},        {7.36, 3, "7,36"},     {12.3456, 3, "12,346"}, {10000.0, 3, "10.000"},
        {0.0004, 3, "0"},       {-0.0004, 3, "0"},     {-4.6, 3, "−4,6"},      {2.9999, 3, "3"},
        {1234.5, 0, "1.235"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatGermanNumberUpTo(c.value, c.maxDecimals), c.text) << c.value;
    }
    EXPECT_EQ(formatGermanNumberUpTo(Json(nullptr), 3), "–");
}
