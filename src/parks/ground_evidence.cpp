// The ground-site checks answer the common case (no ground project, no
// tracker, no agri-PV) here; their full rules come with the ground park.
#include "parks/ground_evidence.hpp"

#include "document/pending.hpp"
#include "document/schema_version.hpp"

namespace vantero {
namespace {

bool anyTrackerEnabled(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    if (!roofs.is_array()) return false;
    for (const Json& roof : roofs) {
        const Json& enabled = jsonAt(jsonAt(roof, "tracker"), "enabled");
        if (enabled.is_boolean() && enabled.get<bool>()) return true;
    }
    return false;
}

}  // namespace

bool isAgriPvEnabled(const Json& project) {
    const Json& enabled = jsonAt(jsonAt(jsonAt(project, "groundSite"), "agri"), "enabled");
    return enabled.is_boolean() && enabled.get<bool>();
}

std::vector<std::string> checkGroundSiteEvidence(const Json& project) {
    if (!isGroundProject(project)) return {};
    VANTERO_PENDING("checkGroundSiteEvidence");
}

std::vector<std::string> checkTrackerFields(const Json& project) {
    if (!anyTrackerEnabled(project)) return {};
    VANTERO_PENDING("checkTrackerFields");
}

std::vector<std::string> checkAgriPvRequirements(const Json& project, bool) {
    if (!isAgriPvEnabled(project)) return {};
    VANTERO_PENDING("checkAgriPvRequirements");
}

}  // namespace vantero
