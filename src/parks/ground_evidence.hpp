#pragma once
#include <string>
#include <string_view>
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
inline constexpr const char* kAgriPvOpenTexts =
    "Agri-PV: Nutzung, Vorgaben, Wegeprüfung und Nutzungseinschränkungen ergänzen (auch keine ausdrücklich angeben)";
inline constexpr const char* kAgriPvNoAccessPath =
    "Agri-PV: mindestens einen landwirtschaftlichen Fahrweg als Ausschlussfläche erfassen";
inline constexpr const char* kAgriPvReviewOpen = "Agri-PV: aktuellen Nutzungsplan und freie Wege prüfen";
// Follows the area's name.
inline constexpr const char* kAgriPvAreaShort = ": Agri-PV-Durchfahrtshöhe oder lichte Tischabstände unterschritten";

// Open points of an agri-PV site; empty when agri-PV is not in use.
std::vector<std::string> checkAgriPvRequirements(const Json& project, bool withReview = true);
// The field that mends an agri-PV open point of project: "groundSite.agri"
// for the missing texts and clearances, "groundSite.agri.review", and for an
// area that falls short "planner.roofs.<i>." and the first value short of
// the plan ("lowerEdgeM", "rowGap", "table.gap", or "table" without tables);
// empty for the driving path and any other text.
std::string agriPvOpenPointTarget(const Json& project, std::string_view point);

}  // namespace vantero
