#pragma once
// The planner's module spec taken from a catalog module article: the one
// conversion behind the planner's module choice and the string design
// screen's "Modulmaße im Dachplaner verwenden".
#include "document/json.hpp"

namespace vantero {

// {w, h, wp} (module width and height in m, power in Wp) from the article's
// electrical width, height and wp, as stored. Throws a FormatError: the
// article check's sentence, "Moduldaten fehlen." for no module with an
// electrical record, or the range message of "Modulbreite" / "Modulhöhe"
// (0.1 to 5.0 m) and "Modulleistung" (1.0 to 2000.0 Wp).
Json moduleSpecFromProduct(const Json& article);

}  // namespace vantero
