#pragma once
// The lenient check an editor runs on its changed copy before writing it,
// so the stored project never holds what the save validation refuses.
// Each throws the validator's FormatError; none changes its arguments.
#include "document/json.hpp"

namespace vantero {

// rules as consumption.management of the project.
void checkOperatingRulesEdit(const Json& project, const Json& rules);
// consumption as the project's whole consumption section (timeline inside).
void checkTimelineEdit(const Json& project, const Json& consumption);
// section as the project's ggv.
void checkGgvEdit(const Json& section);

}  // namespace vantero
