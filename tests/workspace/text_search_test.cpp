/*
 * Checks lower-casing, splitting into search words and trimming of UTF-8 text, including
 * characters and white space beyond ASCII.
 */
#include "workspace/text_search.hpp"

#include <gtest/gtest.h>

namespace vantero {
namespace {

TEST(TextSearch, LowerCaseFollowsUnicode) {
    struct Case {
        const char* text;
        const char* lower;
    };
    // Lower-casing can change the number of characters: the dotted capital İ becomes i followed by
    // a combining dot, the bytes CC 87.
    const Case cases[] = {
        {"MÜLLER Straße", "müller straße"}, {"ÉÈÂ ÇŒ", "éèâ çœ"}, {"ΣΩΔ", "σωδ"},
        {"ДОМ", "дом"}, {"İstanbul", "i\xCC\x87stanbul"}, {"ǅ", "ǆ"}, {"Ａ", "ａ"},
        {"𐐀", "𐐨"}, {"bereits klein 123", "bereits klein 123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lowerCaseUnicode(c.text), c.lower);
    }
    // Malformed bytes stay as they are.
    EXPECT_EQ(lowerCaseUnicode("A\xFFZ"), "a\xFFz");
}

TEST(TextSearch, WordsSplitAtRunsOfWhiteSpace) {
    // No-break and ideographic spaces separate words too, and blanks at either end give no empty
    // word.
    EXPECT_EQ(searchWords("  Müller \t\n 12\u00a0Köln\u3000"), (std::vector<std::string>{"müller", "12", "köln"}));
    EXPECT_TRUE(searchWords(" \u2003 ").empty());
    EXPECT_EQ(trimWhiteSpace("\u00a0 a b \t"), "a b");
    EXPECT_EQ(trimWhiteSpace("   "), "");
}

}  // namespace
}  // namespace vantero
