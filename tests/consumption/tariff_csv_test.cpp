/*
 * Checks the reader that turns a one-column price file into a list of numbers. Generated files
 * vary count, header, line endings and values; refusals are compared with the message constants of
 * the reader, which also shows which rule wins when several are broken.
 */
#include <gtest/gtest.h>

#include <string>

#include "consumption/tariff_csv.hpp"
#include "consumption_fixtures.hpp"

namespace vantero {
namespace {

// The header with its line feed is seven characters long, so substr(7) elsewhere cuts it off and
// leaves the prices.
std::string lines(int count, const std::string& value = "25,3") {
    std::string text = "ct/kWh\n";
    for (int i = 0; i < count; ++i) text += value + "\n";
    return text;
}

std::string failure(const std::string& text) {
    return testing_fixtures::failureOf([&] { parseTariffCsv(text); });
}

TEST(TariffCsvTest, ReadsDayFileWithBomCrLfAndBlankLine) {
    // The literals are split because a hex escape takes in all hex digits that follow; the c of ct
    // and the 2 of 2,1 would be swallowed. The bytes before 2,1 are the Unicode minus sign, which
    // must read as negative.
    std::string text = "\xEF\xBB\xBF" "ct/kWh\r\n25,3\r\n   \r\n\xE2\x88\x92" "2,1\r\n";
    // 22 more prices complete the two above to a day of 24.
    for (int i = 0; i < 22; ++i) text += "30\r\n";
    const std::vector<double> prices = parseTariffCsv(text);
    ASSERT_EQ(prices.size(), 24u);
    EXPECT_DOUBLE_EQ(prices[0], 25.3);
    EXPECT_DOUBLE_EQ(prices[1], -2.1);
    EXPECT_DOUBLE_EQ(prices[23], 30.0);
}

TEST(TariffCsvTest, AcceptsEveryAllowedCountAndLineEnd) {
    for (int count : {24, 96, 8760, 35040}) EXPECT_EQ(parseTariffCsv(lines(count)).size(), std::size_t(count));
    // Lone CR endings, blanks around the header and a decimal point are accepted too.
    std::string crOnly = "  ct/kWh \r";
    for (int i = 0; i < 96; ++i) crOnly += "1.5\r";
    EXPECT_EQ(parseTariffCsv(crOnly).size(), 96u);
}

TEST(TariffCsvTest, RefusesWithTheRuleBroken) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // A bad value outranks a wrong count: three prices plus 1000,5 give the value message. Values
    // are still checked after 35,040 entries, as the trailing x shows.
    const Case cases[] = {
        {"capitals", "CT/KWH\n" + lines(24).substr(7), kTariffHeaderMessage},
        {"other word", "Preis\n" + lines(24).substr(7), kTariffHeaderMessage},
        {"price first", lines(24).substr(7), kTariffHeaderMessage},
        {"empty", " \n\n", kTariffHeaderMessage},
        {"header only", "ct/kWh\n", kTariffCountMessage},
        {"23", lines(23), kTariffCountMessage},
        {"25", lines(25), kTariffCountMessage},
        {"8761", lines(8761), kTariffCountMessage},
        {"above 1000 before count", lines(3) + "1000,5\n", kTariffValueMessage},
        {"below -1000", lines(23) + "-1000,5\n", kTariffValueMessage},
        {"letters", lines(23) + "abc\n", kTariffValueMessage},
        {"separator", lines(23) + "12,5;x\n", kTariffValueMessage},
        {"ambiguous point", lines(23) + "1.234\n", kTariffValueMessage},
        {"broken past the kept values", lines(35040) + "x\n", kTariffValueMessage},
        {"too many", lines(35041), kTariffCountMessage},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.text), c.message) << c.name;
}

TEST(TariffCsvTest, KeepsNoMoreThanAYearOfQuarterHours) {
    // A huge file is refused by its count; the reader keeps at most 35,040.
    EXPECT_EQ(failure(lines(100000)), kTariffCountMessage);
    // 1,000 + 34,040 prices make exactly 35,040; the second header is cut off. 1000 is the highest
    // permitted price.
    EXPECT_EQ(parseTariffCsv(lines(1000, "1000") + lines(34040).substr(7)).front(), 1000.0);
}

}  // namespace
}  // namespace vantero
