// A count with its noun reads in the singular for exactly one thing.
#include <gtest/gtest.h>

#include "document/count_text.hpp"

namespace vantero {
namespace {

TEST(CountText, SingularOnlyForOne) {
    struct Case {
        std::size_t count;
        const char* one;
        const char* many;
        const char* expected;
    };
    // Both noun forms are passed in, as an adjective may change along with the noun. The whole
    // count is compared with one, not its last digit, so 11 and 21 take the plural, and so does 0.
    // The count itself is grouped in thousands, as 9984 shows.
    const Case cases[] = {
        {0, "String", "Strings", "0 Strings"},
        {1, "String", "Strings", "1 String"},
        {2, "String", "Strings", "2 Strings"},
        {1, "offener Hinweis", "offene Hinweise", "1 offener Hinweis"},
        {0, "offener Hinweis", "offene Hinweise", "0 offene Hinweise"},
        {1, "Dachblatt", "Dachblätter", "1 Dachblatt"},
        {2, "Dachblatt", "Dachblätter", "2 Dachblätter"},
        {1, "Besichtigung", "Besichtigungen", "1 Besichtigung"},
        {11, "Besichtigung", "Besichtigungen", "11 Besichtigungen"},
        {21, "Modul", "Module", "21 Module"},
        {9984, "Modul", "Module", "9.984 Module"},
    };
    for (const Case& c : cases) EXPECT_EQ(countText(c.count, c.one, c.many), c.expected) << c.expected;
}

}  // namespace
}  // namespace vantero
