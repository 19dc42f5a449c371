#pragma once
// The checks an editor runs on a changed module response block or bifacial
// record before it stores it, so that an edit never leaves the document
// invalid. Lenient: the confirmation and the calculation needs are not
// asked for while editing.
#include <string>

#include "document/json.hpp"

namespace vantero {

// The German sentence that refuses storing block as a pvResponse, empty
// when it may be stored. The format version is not checked: the workspace
// raises it with every change.
std::string pvResponseEditRefusal(const Json& block);
// The same for a roof's bifacial record.
std::string bifacialEditRefusal(const Json& bifacial);

}  // namespace vantero
