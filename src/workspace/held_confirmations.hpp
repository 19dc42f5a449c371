#pragma once
// The confirmations a planner gives in a project (prices checked, metering
// concept approved, operating rules checked …) and whether each still
// holds. An edit that ends one is said in the snack bar: the shell compares
// the confirmations held before and after each change.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The labels of the confirmations that hold in project, as their ticks
// read, in a fixed order; a tick of one surface or planner area is followed
// by " · <name>".
std::vector<std::string> heldConfirmations(const Json& project);

// The labels held in before and no longer in after; none when the edit
// changed nothing but ticks and their stamps (a tick taken away by hand).
std::vector<std::string> clearedConfirmations(const Json& before, const Json& after);

// True when before and after differ in nothing but the ticks and stamps
// (or not at all): an edit that ended where it began.
bool changedOnlyConfirmations(const Json& before, const Json& after);

// "„A“ aufgehoben: …" (or "„A“ und „B“ …"); empty for no labels.
std::string clearedConfirmationsSentence(const std::vector<std::string>& labels);

// While one lives, the screen that holds it says the confirmations its
// edits end, with its own "Rückgängig" (the planner's history); the
// window's watch stays quiet. Main thread only.
class ScreenSaysEndedConfirmations {
public:
    ScreenSaysEndedConfirmations();
    ~ScreenSaysEndedConfirmations();
    ScreenSaysEndedConfirmations(const ScreenSaysEndedConfirmations&) = delete;
    ScreenSaysEndedConfirmations& operator=(const ScreenSaysEndedConfirmations&) = delete;
};
bool endedConfirmationsSaidByScreen();

}  // namespace vantero
