// A step carried over onto a later state: what the step set is taken over
// where the later state left it alone; a value both changed refuses.
#include <gtest/gtest.h>

#include "document/json.hpp"
#include "document/json_change_carry.hpp"

namespace vantero {
namespace {

Json parsed(const char* text) { return parseJson(text); }

// Each case has a step, from one state to another, and a later state to apply it to. A place is
// taken over if the later state still holds the old value there or already has the new one. With a
// step from 30 to 0, a later 30 becomes 0, a later 0 stays, and a later 28 refuses the whole step.
TEST(ChangeCarry, TakesOverWhatTheStepSetAndKeepsTheLaterEdits) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* now;
        // Null where the later state refuses the step.
        const char* carried;
    };
    // Arrays that keep their length are compared by position, so a new kwp and a later name meet
    // in one element. If the step changes the length, the array counts as a single value.
    const Case cases[] = {
        {"a changed value beside a later edit", R"({"roof":{"kwp":14.7},"notes":"5 cm"})",
         R"({"roof":{"kwp":0},"notes":"5 cm"})", R"({"roof":{"kwp":14.7},"notes":"3 cm"})",
         R"({"roof":{"kwp":0},"notes":"3 cm"})"},
        {"a key the step adds and one it removes", R"({"a":1,"gone":true})", R"({"a":1,"roof":{"n":30}})",
         R"({"a":2,"gone":true})", R"({"a":2,"roof":{"n":30}})"},
        {"a later edit inside the object the step removes", R"({"roof":{"n":30,"name":"A"}})", R"({})",
         R"({"roof":{"n":30,"name":"B"}})", nullptr},
        {"a value the later edit changed too", R"({"count":30})", R"({"count":0})", R"({"count":28})", nullptr},
        {"the later state already holds the step's value", R"({"count":30})", R"({"count":0})",
         R"({"count":0,"x":1})", R"({"count":0,"x":1})"},
        {"a key the step adds, added otherwise since", R"({})", R"({"roof":1})", R"({"roof":2})", nullptr},
        {"a key the step changes, removed since", R"({"roof":{"n":1}})", R"({"roof":{"n":2}})", R"({})", nullptr},
        {"arrays of one length, element by element", R"({"s":[{"kwp":1,"name":"A"},{"kwp":2}]})",
         R"({"s":[{"kwp":5,"name":"A"},{"kwp":2}]})", R"({"s":[{"kwp":1,"name":"Süd"},{"kwp":3}]})",
         R"({"s":[{"kwp":5,"name":"Süd"},{"kwp":3}]})"},
        {"an array that changes length is one value", R"({"s":[1]})", R"({"s":[1,2]})", R"({"s":[7]})", nullptr},
        {"an array that changes length, untouched since", R"({"s":[1],"t":0})", R"({"s":[1,2],"t":0})",
         R"({"s":[1],"t":4})", R"({"s":[1,2],"t":4})"},
        {"a whole number and its real are one value", R"({"w":400})", R"({"w":490})", R"({"w":400.0})",
         R"({"w":490})"},
    };
    for (const Case& c : cases) {
        // The carry changes this state in place, so every case parses its own.
        Json now = parsed(c.now);
        const bool carried = carryChangeOver(now, parsed(c.from), parsed(c.to));
        EXPECT_EQ(carried, c.carried != nullptr) << c.name;
        // After a refusal the content of the state is not checked. The second condition also keeps
        // a null text away from the parser when a case fails.
        if (carried && c.carried) {
            // Canonical text ignores key order and the difference between 400 and 400.0.
            EXPECT_EQ(canonicalJson(now), canonicalJson(parsed(c.carried))) << c.name;
        }
    }
}

}  // namespace
}  // namespace vantero
