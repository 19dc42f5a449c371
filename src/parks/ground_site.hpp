#pragma once
// The evidence of a ground site (groundSite) with its optional agri-PV
// record, the tracker record of a planner area and the default table grid.
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "parks/ground_evidence.hpp"  // isAgriPvEnabled

namespace vantero {

// A new ground site record: origin of the areas open, nothing confirmed,
// no agri-PV record.
Json defaultGroundSiteEvidence();
// A new agri-PV record, switched off, nothing entered.
Json defaultAgriPvRecord();
// A new tracker record as the tracker switch creates it: on, 60° either
// side, backtracking, not confirmed.
Json defaultTrackerRecord();
// The table settings of a new ground area: 4 columns, 2 rows, 0.5 m gap.
Json defaultTableGrid();

// True for "unknown", "survey", "cadastral", "aerial" and "manual".
bool isGroundSourceKind(const Json& value);
// True for "exclusion", "access", "maintenance", "agriAccess", "agriExclusion".
bool isGroundRole(const Json& value);

// True when some planner area has a tracker whose enabled is exactly true.
bool hasTrackerSurface(const Json& project);
// Ground coverage ratio of a laid-out area: table depth on the ground for
// its laid-out orientation over depth plus the area's rowGap (metres).
double groundCoverageRatio(const Json& roof, const Json& planner);

// Checks groundSite (agri-PV first) and the ground-site keys of the planner
// areas and obstacles. Throws a FormatError with the first broken rule; a
// missing groundSite is refused.
void validateGroundSite(const Json& project);
// Checks the agri-PV record; nothing when groundSite has none.
void validateAgriPv(const Json& project);

// The rule of one editor field of groundSite (source, sourceDate,
// useReference, gridReference) or of groundSite.agri, as the validators
// above apply it: its German sentence for value, "" when it passes.
std::string groundSiteFieldRefusal(std::string_view key, const Json& value);
std::string agriPvFieldRefusal(std::string_view key, const Json& value);

}  // namespace vantero
