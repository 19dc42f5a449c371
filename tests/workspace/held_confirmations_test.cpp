// The confirmations a project holds, and the sentence for those an edit ended.
#include <gtest/gtest.h>

#include "workspace/held_confirmations.hpp"

namespace vantero {
namespace {

Json withRules(bool rules, bool timeline) {
    Json project = Json::object();
    project["consumption"] = Json{{"management", Json{{"confirmed", rules}}}, {"timeline", Json{{"confirmed", timeline}}}};
    return project;
}

TEST(HeldConfirmations, ClearedAreThoseHeldBeforeOnly) {
    EXPECT_EQ(heldConfirmations(withRules(true, true)).size(), 2u);
    EXPECT_TRUE(clearedConfirmations(withRules(true, true), withRules(true, true)).empty());
    EXPECT_TRUE(clearedConfirmations(withRules(false, false), withRules(true, false)).empty());
    const std::vector<std::string> cleared = clearedConfirmations(withRules(true, true), withRules(false, true));
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0], "Tarif, Reserve und täglich verschiebbare Anteile geprüft");
    EXPECT_TRUE(heldConfirmations(Json()).empty());
}

TEST(HeldConfirmations, SentenceNamesEachTick) {
    EXPECT_EQ(clearedConfirmationsSentence({}), "");
    EXPECT_EQ(clearedConfirmationsSentence({"A"}),
              "„A“ aufgehoben: Die geprüften Angaben wurden geändert. Bitte erneut prüfen.");
    EXPECT_EQ(clearedConfirmationsSentence({"A", "B", "C"}),
              "„A“, „B“ und „C“ aufgehoben: Die geprüften Angaben wurden geändert. Bitte erneut prüfen.");
}

}  // namespace
}  // namespace vantero
