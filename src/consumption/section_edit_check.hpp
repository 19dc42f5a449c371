#pragma once
// The lenient check an editor runs on its changed copy before writing it,
// so the stored project never holds what the save validation refuses.
// Each throws the validator's FormatError; none changes its arguments.
#include <cstddef>

#include "document/json.hpp"

namespace vantero {

// rules as consumption.management of the project.
void checkOperatingRulesEdit(const Json& project, const Json& rules);
// consumption as the project's whole consumption section (timeline inside).
void checkTimelineEdit(const Json& project, const Json& consumption);
// section as the project's ggv.
void checkGgvEdit(const Json& section);
// The same after a change of at most the unit at changedUnit (past the
// end: none), when every other unit passed the check before.
void checkGgvEdit(const Json& section, std::size_t changedUnit);

}  // namespace vantero
