#pragma once
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// True when groundSite.agri.enabled is the boolean true.
bool isAgriPvEnabled(const Json& project);
// Open points of a ground site's evidence; empty for a project that is no
// ground project.
std::vector<std::string> checkGroundSiteEvidence(const Json& project);
// Open points of tracker fields; empty when no planner area has an enabled
// tracker.
std::vector<std::string> checkTrackerFields(const Json& project);
// Open points of an agri-PV site; empty when agri-PV is not in use.
std::vector<std::string> checkAgriPvRequirements(const Json& project, bool withReview = true);

}  // namespace vantero
