#pragma once
// The building check record (`browserWorkflow`) as the building check panel
// edits and confirms it.
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kAdoptLayoutFirst = "Aktuelle Belegung zuerst übernehmen.";

// The project's record, or the default record when it has none.
Json readBrowserWorkflow(const Json& project);
// One field changed; the confirmation stamp is emptied. The same value again
// writes nothing.
void setBuildingCheckField(WorkspaceController& controller, const std::string& field, const Json& value);
// Stores the record with the stamp of the present state. A refusal of the
// document rules comes back as its sentence and nothing is written.
std::optional<std::string> confirmBuildingCheck(WorkspaceController& controller);
// The status line of the panel.
std::string buildingCheckStatusLine(const Json& project);

}  // namespace vantero
