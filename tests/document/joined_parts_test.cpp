/*
 * Checks that parts are trimmed and joined with a separator, and that blank parts vanish together
 * with theirs.
 */
#include <gtest/gtest.h>

#include "document/joined_parts.hpp"

using namespace vantero;

TEST(JoinedParts, BlankPartsLeaveNoSeparatorBehind) {
    const struct {
        const char* name;
        // Holds the finished result, because the calls run while the table is built. That lets
        // joinedParts and labelledPart share one table.
        std::string joined;
        const char* expected;
    } cases[] = {
        {"all parts", joinedParts({"Mein Solarbetrieb", "2026-0142"}), "Mein Solarbetrieb · 2026-0142"},
        {"last part empty", joinedParts({"Mein Solarbetrieb", ""}), "Mein Solarbetrieb"},
        {"first part empty", joinedParts({"", "32839 Steinheim"}), "32839 Steinheim"},
        {"middle part blank", joinedParts({"Grund", "  ", "31.12.2026"}), "Grund · 31.12.2026"},
        {"parts trimmed", joinedParts({"Birkenweg 3 ", "\t32839 Steinheim"}), "Birkenweg 3 · 32839 Steinheim"},
        {"no-break spaces are blank", joinedParts({"A", "\xC2\xA0", "B"}), "A · B"},
        {"nothing at all", joinedParts({"", " "}), ""},
        {"own separator", joinedParts(std::vector<std::string>{"Birkenweg 3", "", "32839 Steinheim"}, ", "),
         "Birkenweg 3, 32839 Steinheim"},
        {"label with value", labelledPart("Zuständig", "Büro"), "Zuständig: Büro"},
        {"label without value", labelledPart("Zuständig", " "), ""},
        {"labelled part in a line",
         joinedParts({"Dach prüfen", labelledPart("Zuständig", "Büro"), labelledPart("Bis", "")}),
         "Dach prüfen · Zuständig: Büro"},
    };
    // The two functions work together through empty text: labelledPart returns it for a blank
    // value, and joinedParts skips it. So a line never shows a label such as Bis with nothing
    // after it.
    for (const auto& c : cases) EXPECT_EQ(c.joined, c.expected) << c.name;
}
