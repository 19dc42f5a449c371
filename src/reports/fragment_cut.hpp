#pragma once
// Cuts a laid-out fragment that does not fit into the room left on a page
// in two between text lines, so a row or paragraph taller than a page
// continues on the next one.
#include <optional>

#include "reports/page_layout.hpp"

namespace vantero {

struct FragmentCut {
    Fragment head;  // at most room high
    Fragment rest;  // starts at y 0
};

// Empty when not one text line (or picture) of the fragment fits into room
// points. The rest's content starts restInset points below its top (a
// table row keeps its cell padding on the next page); fills cut in two
// cover that inset.
std::optional<FragmentCut> cutFragment(const Fragment& fragment, double room, double restInset = 0);

}  // namespace vantero
