#pragma once
// Confirmations of the ground site evidence, bound to the data they confirm:
// a stored review counts only while it equals the stamp of the current data.
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// The evidence kinds: "boundary", "use" and "grid".
// The stamp of one evidence kind: SHA-256 of the canonical JSON of the site's
// source data, every planner area and obstacle with their source keys and,
// for "use" and "grid", the kind's reference text. groundSite must be an
// object (FormatError otherwise); an unknown kind is std::invalid_argument.
std::string computeGroundEvidenceStamp(const Json& project, std::string_view kind);
// Whether the evidence of the kind was entered at all (needs an area).
bool hasGroundEvidence(const Json& project, std::string_view kind);
// False without groundSite; else whether the kind's stored review equals
// the current stamp.
bool isGroundSiteReviewCurrent(const Json& project, std::string_view kind);

// The agri-PV review stamp: the agri record without its review, every
// planner area without its layout result, the obstacles and the terrain.
// groundSite.agri must be an object (FormatError otherwise).
std::string computeAgriPvReviewStamp(const Json& project);

// The tracker review stamp of a planner area: its geometry and table keys,
// its tracker record without review and confirmation, and the planner's
// spec, orientation, gap and terrain. The area must carry a tracker record
// (FormatError otherwise).
std::string computeTrackerReviewStamp(const Json& roof, const Json& planner);
// The tracker is confirmed and its review equals the current stamp.
bool isTrackerReviewCurrent(const Json& roof, const Json& planner);

}  // namespace vantero
