/*
 * Pins how typed German numbers are read, refused and explained. parseGermanNumber returns nothing
 * for a text it refuses, isAmbiguousThousandsNumber singles out texts such as "1.234" that could
 * mean two numbers, and the hint functions word the reply. The last table closes the circle: the
 * spellings a hint proposes are fed back to the parser and must be accepted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "consumption/german_number_input.hpp"

namespace vantero {
namespace {

struct NumberCase {
    const char* text;
    std::optional<double> expected;
};

// One point before exactly three digits is refused, unless the front is 0 or longer than three
// digits, as in "0.123" and "1234.567", which are decimals. A second group or a decimal comma
// settles it. Exponents go with a point, not a comma. Some literals are split because a hex escape
// swallows every hex digit that follows it.
const NumberCase kCases[] = {
    {"1234,56", 1234.56},
    {"1.234,56", 1234.56},
    {"1.234.567", 1234567.0},
    {"1.234.567,8", 1234567.8},
    {"1 234", 1234.0},
    {"1\xC2\xA0" "234,5", 1234.5},          // no-break space
    {"1\xE2\x80\xAF" "234", 1234.0},        // narrow no-break space
    {"12 345.6", 12345.6},
    {"\xE2\x88\x92" "12,5", -12.5},         // U+2212
    {"+5", 5.0},
    {"0,5", 0.5},
    {"0.5", 0.5},
    {"12,", 12.0},
    {".5", 0.5},
    {"1.5", 1.5},
    {"1234.567", 1234.567},
    {"0.123", 0.123},
    {"1e3", 1000.0},
    {"1.5E-3", 0.0015},
    {"007", 7.0},
    {"  42 ", 42.0},
    {"\t42\xE3\x80\x80", 42.0},             // tab and ideographic space
    {"\xEF\xBB\xBF" "42", 42.0},            // byte order mark
    {"1 234 567,5", 1234567.5},
    {"1e-400", 0.0},                        // too small to hold is zero, still a number
    {"1.234", std::nullopt},
    {"-12.345", std::nullopt},
    {"1,234.5", std::nullopt},
    {",5", std::nullopt},
    {"1.23,4", std::nullopt},
    {"1.234.56", std::nullopt},
    {"12 34", std::nullopt},
    {"1 2345", std::nullopt},
    {"1 234.567,5", std::nullopt},
    {"1\t234", std::nullopt},
    {"1,5e3", std::nullopt},
    {"5\xE2\x88\x92", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"1e400", std::nullopt},
    {"Infinity", std::nullopt},
    {"inf", std::nullopt},
    {"NaN", std::nullopt},
    {"nan", std::nullopt},
    {"1e", std::nullopt},
    {"-", std::nullopt},
    {".", std::nullopt},
    {"1\xC2\x85" "234", std::nullopt},      // U+0085 is no group separator
    {"1  234", std::nullopt},               // two blanks
    {"12.345,6.7", std::nullopt},
    {"1234.567.890", std::nullopt},
    {"1.234.567.890", 1234567890.0},
    {"0x10", std::nullopt},
};

TEST(GermanNumberInput, ParsesTheTableOfTexts) {
    for (const NumberCase& c : kCases) {
        const std::optional<double> got = parseGermanNumber(c.text);
        // Stops the test on a mismatch, so expected surely holds a value when it is read below.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << "text: [" << c.text << "]";
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << "text: [" << c.text << "]";
        }
    }
}

TEST(GermanNumberInput, TellsAmbiguousThousandsApart) {
    // A sign or outer blanks do not remove the doubt.
    for (const char* text : {"1.234", "12.345", "999.999", "-1.000", " 1.234 ", "\xE2\x88\x92" "1.000", "+1.234"}) {
        EXPECT_TRUE(isAmbiguousThousandsNumber(text)) << text;
    }
    for (const char* text : {"0.123", "1.2345", "1234.567", "1.234.567", "1.234,5", "1,234", "", "1.23"}) {
        EXPECT_FALSE(isAmbiguousThousandsNumber(text)) << text;
    }
}

TEST(GermanNumberInput, ExplainsARefusedText) {
    EXPECT_STREQ(germanNumberHint("1.500"),
                 "Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen mit Komma (9,000).");
    EXPECT_STREQ(germanNumberHint("abc"), "Zahl eingeben, z. B. 1234,56 oder 1.234,56");
}

TEST(GermanNumberInput, AFieldNamesBothReadingsOfAnAmbiguousPoint) {
    const std::string ambiguous =
        "Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen mit Komma (9,000).";
    struct Case {
        const char* text;
        std::string hint;
    };
    // The first reading drops the point, the second turns it into a comma and drops trailing
    // zeros, so "1.000" offers 1000 or 1. U+2212 is written back as a plain minus, while a plus is
    // kept.
    const Case cases[] = {
        {"4.500", ambiguous + " Bitte 4500 oder 4,5 eingeben."},
        {" 12.345 ", ambiguous + " Bitte 12345 oder 12,345 eingeben."},
        {"1.000", ambiguous + " Bitte 1000 oder 1 eingeben."},
        {"999.990", ambiguous + " Bitte 999990 oder 999,99 eingeben."},
        {"\xE2\x88\x92" "4.500", ambiguous + " Bitte -4500 oder -4,5 eingeben."},
        {"+2.050", ambiguous + " Bitte +2050 oder +2,05 eingeben."},
        {"abc", "Zahl eingeben, z. B. 1234,56 oder 1.234,56"},
        {"4,5,0", "Zahl eingeben, z. B. 1234,56 oder 1.234,56"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberFieldHint(c.text), c.hint) << c.text;
        // Both readings are written so that the shared reader takes them.
        if (isAmbiguousThousandsNumber(c.text)) {
            // The 7 skips " Bitte ". Below, 6 is the length of " oder " and 10 that of "
            // eingeben.": "4500 oder 4,5 eingeben." has 23 characters, so the second reading
            // starts at 10 and has 23 - 4 - 6 - 10 = 3.
            const std::string readings = c.hint.substr(ambiguous.size() + 7);
            const std::size_t oder = readings.find(" oder ");
            const std::string thousands = readings.substr(0, oder);
            const std::string decimals = readings.substr(oder + 6, readings.size() - oder - 6 - 10);
            ASSERT_TRUE(parseGermanNumber(thousands).has_value()) << thousands;
            ASSERT_TRUE(parseGermanNumber(decimals).has_value()) << decimals;
            EXPECT_DOUBLE_EQ(*parseGermanNumber(thousands), *parseGermanNumber(decimals) * 1000.0) << c.text;
        }
    }
}

TEST(GermanNumberInput, NegativeZeroAndSigns) {
    // Negative zero compares equal to 0.0, so this holds whichever sign the result has.
    EXPECT_EQ(parseGermanNumber("-0"), 0.0);
    EXPECT_EQ(parseGermanNumber("+1.234,5"), 1234.5);
    EXPECT_EQ(parseGermanNumber("-1 234"), -1234.0);
    EXPECT_FALSE(parseGermanNumber("+-5"));
    EXPECT_FALSE(parseGermanNumber("- 5"));
}

}  // namespace
}  // namespace vantero
