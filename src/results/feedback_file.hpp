#pragma once
// Feedback files "vantero.feedback": the dossier's comments taken to the
// field and back. An import only adds comments, and only into the planning
// state the file was exported from.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// {kind, version, projectNo, baseStamp, comments} of the project and dossier.
Json buildFeedbackFile(const Json& project, const Json& dossier);

// The dossier with the file's new comments appended; throws a FormatError
// at the first broken rule and then changes nothing.
Json importFeedbackFile(const Json& project, const Json& dossier, const Json& file);

// "Projekt", "Netzanschluss", then the planner's areas, the plan's cables,
// the park's stations and inverter blocks.
std::vector<std::string> listDossierObjectLabels(const Json& project);

}  // namespace vantero
