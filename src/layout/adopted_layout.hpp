#pragma once
#include <string>

#include "document/json.hpp"

namespace vantero {

// Recomputes the planner layout and its adoption on copies and throws a
// FormatError when the project's roof record or surfaces are not current.
void checkAdoptedLayoutIsCurrent(const Json& project);

// The sentence of a layout that no longer matches the adopted surfaces,
// naming the layout as the project's kind does ("Dachbelegung …" or
// "Flächenbelegung …"). Shown only; nothing compares it.
std::string staleAdoptedLayoutSentence(const Json& project);

// A layout failure as the project's kind words it: the layout runs on the
// planner alone, so its size guard names a roof face; a ground project's
// area reads "Freifläche zu groß; …". Any other sentence stays as it is.
std::string layoutFailureSentence(const Json& project, std::string sentence);

}  // namespace vantero
