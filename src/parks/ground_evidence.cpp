// The open points of a ground site for the planning check. The tracker and
// agri-PV checks answer their common case (no tracker, no agri-PV) here;
// their full rules come later.
#include "parks/ground_evidence.hpp"

#include "document/pending.hpp"
#include "document/schema_version.hpp"
#include "parks/ground_site_review.hpp"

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

bool hasPlannerAreas(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    return roofs.is_array() && !roofs.empty();
}

}  // namespace

bool isAgriPvEnabled(const Json& project) {
    const Json& enabled = jsonAt(jsonAt(jsonAt(project, "groundSite"), "agri"), "enabled");
    return enabled.is_boolean() && enabled.get<bool>();
}

std::vector<std::string> checkGroundSiteEvidence(const Json& project) {
    std::vector<std::string> points;
    if (!isGroundProject(project)) return points;
    if (!hasPlannerAreas(project)) points.emplace_back("Freifläche am tatsächlichen Grundstück erfassen");
    if (!(hasGroundEvidence(project, "boundary") && isGroundSiteReviewCurrent(project, "boundary"))) {
        points.emplace_back("Freifläche: Quellen, Grenzen und Ausschlussflächen prüfen");
    }
    if (!(hasGroundEvidence(project, "use") && isGroundSiteReviewCurrent(project, "use"))) {
        points.emplace_back("Freifläche: Eigentums-/Nutzungszuordnung nachweisen");
    }
    return points;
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
