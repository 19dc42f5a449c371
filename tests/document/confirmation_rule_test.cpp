// A confirmation goes only with a real change of the record it vouches for.
#include <gtest/gtest.h>

#include "document/confirmation_rule.hpp"

namespace vantero {
namespace {

// Records are compared by value: 5 equals 5.0, the order of keys is ignored, and a null counts
// like a missing key. Any other added, removed or changed key takes the confirmation away.
TEST(ConfirmationRule, OnlyARealChangeClearsIt) {
    struct Case {
        const char* name;
        const char* stored;
        const char* edited;
        bool cleared;
    };
    const Case cases[] = {
        {"written back unchanged", R"({"source":"A","kw":5,"confirmed":true})",
         R"({"source":"A","kw":5,"confirmed":true})", false},
        {"a whole number written as real", R"({"kw":5,"confirmed":true})", R"({"kw":5.0,"confirmed":true})", false},
        {"keys in another order", R"({"a":1,"b":2,"confirmed":true})", R"({"b":2,"a":1,"confirmed":true})", false},
        {"the edit sets the tick off itself", R"({"kw":5,"confirmed":true})", R"({"kw":5,"confirmed":false})", false},
        {"a changed value", R"({"kw":5,"confirmed":true})", R"({"kw":6,"confirmed":true})", true},
        {"a key added", R"({"kw":5,"confirmed":true})", R"({"kw":5,"note":"x","confirmed":true})", true},
        {"a key removed", R"({"kw":5,"note":"x","confirmed":true})", R"({"kw":5,"confirmed":true})", true},
        {"a null written where nothing was", R"({"kw":5,"confirmed":true})", R"({"kw":5,"x":null,"confirmed":true})",
         false},
        {"a record where none was", "null", R"({"kw":5})", true},
    };
    for (const Case& c : cases) {
        const Json stored = parseJson(c.stored);
        // Not const, since the call resets the confirmation in this record; the stored one serves
        // for comparison only.
        Json edited = parseJson(c.edited);
        EXPECT_EQ(clearConfirmationOnChange(stored, edited, "confirmed", false), c.cleared) << c.name;
        if (c.cleared) {
            // In the last case the edit has no "confirmed" key at all, so this holds only if the
            // function writes the false itself.
            EXPECT_EQ(edited["confirmed"], false) << c.name;
        } else {
            EXPECT_EQ(edited["confirmed"], stored["confirmed"]) << c.name;
        }
    }
}

TEST(ConfirmationRule, OwnKeysDoNotCount) {
    const Json stored = parseJson(R"({"kw":5,"inputReview":"abc","stamp":"1"})");
    Json edited = parseJson(R"({"kw":5,"inputReview":"abc","stamp":"2"})");
    // The reset value is passed in because this confirmation is a text, not a switch. "stamp"
    // differs, 1 against 2, but is listed as a key to ignore, so "abc" stays.
    EXPECT_FALSE(clearConfirmationOnChange(stored, edited, "inputReview", "", {"stamp"}));
    EXPECT_EQ(edited["inputReview"], "abc");
    EXPECT_FALSE(recordChangedBesides(stored, edited, {"stamp"}));
    // The same pair without the list counts as changed, which shows that the list made the
    // difference above.
    EXPECT_TRUE(recordChangedBesides(stored, edited, {}));
}

}  // namespace
}  // namespace vantero
