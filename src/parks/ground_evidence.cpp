// The open points of a ground site for the planning check: evidence of the
// plot, tracker fields and agri-PV requirements.
#include "parks/ground_evidence.hpp"

#include <cmath>

#include "document/planner_validation.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"

namespace vantero {
namespace {

// Values within this of each other count as equal, so that a clearance
// typed as 5 is met by a lower edge computed as 4.999999995.
constexpr double kTolerance = 1e-8;

// Lives as long as the program, so plannerList can hand out a reference to it without the
// reference dangling.
const Json kNoEntries = Json::array();

// A missing key, a null or any value that is no array gives the empty list, so callers can loop
// without a check of their own. The result refers into planner and must not outlive it.
const Json& plannerList(const Json& planner, const char* key) {
    const Json& entries = jsonAt(planner, key);
    return entries.is_array() ? entries : kNoEntries;
}

bool isBlankValue(const Json& value) { return isBlankText(valueText(value)); }

std::string areaName(const Json& area) { return valueText(jsonAt(area, "name")); }

bool hasPlannerAreas(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    return roofs.is_array() && !roofs.empty();
}

}  // namespace

// The type is tested before get<bool>, so the text "true" or the number 1 leaves agri-PV off
// instead of raising an error.
bool isAgriPvEnabled(const Json& project) {
    const Json& enabled = jsonAt(jsonAt(jsonAt(project, "groundSite"), "agri"), "enabled");
    return enabled.is_boolean() && enabled.get<bool>();
}

std::vector<std::string> checkGroundSiteEvidence(const Json& project) {
    std::vector<std::string> points;
    if (!isGroundProject(project)) return points;
    if (!hasPlannerAreas(project)) points.emplace_back("Freifläche am tatsächlichen Grundstück erfassen");
    // Evidence and review are both needed: sources without a current review leave the same point
    // open as a review without sources. The use check below works the same way.
    if (!(hasGroundEvidence(project, "boundary") && isGroundSiteReviewCurrent(project, "boundary"))) {
        points.emplace_back("Freifläche: Quellen, Grenzen und Ausschlussflächen prüfen");
    }
    if (!(hasGroundEvidence(project, "use") && isGroundSiteReviewCurrent(project, "use"))) {
        points.emplace_back("Freifläche: Eigentums-/Nutzungszuordnung nachweisen");
    }
    return points;
}

std::vector<std::string> checkTrackerFields(const Json& project) {
    const Json& planner = jsonAt(project, "planner");
    // Pointers into the project's own area list, which saves copying whole areas. They stay valid
    // because the project is not changed during the call.
    std::vector<const Json*> fields;
    for (const Json& area : plannerList(planner, "roofs")) {
        if (isTrackerEnabled(area)) fields.push_back(&area);
    }
    std::vector<std::string> points;
    if (fields.empty()) return points;
    if (!isGroundProject(project) || readNumber(jsonAt(project, "schemaVersion")) < 17) {
        points.emplace_back("Tracker benötigen Freiflächenformat 17");
    }
    // Comparing with Json(true) makes a missing or non-boolean switch count as off. Shading that
    // is on but uses another model than "scene3d" leaves the point open too.
    if (jsonAt(planner, "shadingEnabled") != Json(true) || !textIs(jsonAt(planner, "shadingModel"), "scene3d")) {
        points.emplace_back("Tracker benötigen die jährliche 3D-Verschattung");
    }
    for (const Json* area : fields) {
        // A blank source keeps the point open even when the review is current. Each field gets its
        // own line, told apart only by the area name.
        if (!isTrackerReviewCurrent(*area, planner) || isBlankValue(jsonAt(jsonAt(*area, "tracker"), "source"))) {
            points.push_back(areaName(*area) + ": Trackerparameter anhand der Herstellerdaten bestätigen");
        }
    }
    // The tracker model of the engine runs every field with the first
    // field's swivel range, backtracking and coverage ratio.
    const Json& reference = *fields.front();
    const double referenceAngle = readNumber(jsonAt(jsonAt(reference, "tracker"), "maxAngle"));
    const Json& referenceBacktrack = jsonAt(jsonAt(reference, "tracker"), "backtrack");
    const double referenceRatio = groundCoverageRatio(reference, planner);
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const Json& tracker = jsonAt(*fields[i], "tracker");
        // The angle must match exactly, while the coverage ratio is computed and so gets the
        // tolerance: 0.4 against 0.400000001 passes, 0.40 against 0.41 does not.
        if (readNumber(jsonAt(tracker, "maxAngle")) != referenceAngle ||
            !jsonEquals(jsonAt(tracker, "backtrack"), referenceBacktrack) ||
            std::fabs(groundCoverageRatio(*fields[i], planner) - referenceRatio) > kTolerance) {
            points.emplace_back("Trackerfelder benötigen denselben Schwenkbereich, Backtracking und Belegungsgrad");
            // One line speaks for all fields, so the first mismatch ends the search.
            break;
        }
    }
    return points;
}

namespace {

// The first value of area short of the agri-PV plan, as the key path below
// the area; null when the area meets it. A missing value counts as 0.
const char* agriAreaShortfall(const Json& area, const Json& agri) {
    const Json& table = jsonAt(area, "table");
    if (!table.is_object()) return "table";
    // The tolerance is added to the area's side, so an edge slightly above the plan is unaffected
    // and 4.99 still misses a clearance of 5. A clearance not entered reads as 0 here;
    // checkAgriPvRequirements reports that gap separately.
    if (readNumber(jsonAt(area, "lowerEdgeM")) + kTolerance < readNumber(jsonAt(agri, "clearanceM"))) return "lowerEdgeM";
    if (readNumber(jsonAt(area, "rowGap")) + kTolerance < readNumber(jsonAt(agri, "rowGapM"))) return "rowGap";
    if (readNumber(jsonAt(table, "gap")) + kTolerance < readNumber(jsonAt(agri, "sideGapM"))) return "table.gap";
    return nullptr;
}

}  // namespace

std::vector<std::string> checkAgriPvRequirements(const Json& project, bool withReview) {
    std::vector<std::string> points;
    if (!isAgriPvEnabled(project)) return points;
    const Json& agri = jsonAt(jsonAt(project, "groundSite"), "agri");
    const Json& planner = jsonAt(project, "planner");
    bool missing = false;
    // Texts of nothing but blanks count as missing. For the clearances below only null does, so an
    // entered 0 is accepted as an answer.
    for (const char* key : {"use", "reference", "pathReference", "restrictions"}) missing |= isBlankValue(jsonAt(agri, key));
    for (const char* key : {"clearanceM", "rowGapM", "sideGapM"}) missing |= jsonAt(agri, key).is_null();
    if (missing) points.emplace_back(kAgriPvOpenTexts);
    bool access = false;
    // A single obstacle with this role anywhere in the plan is enough.
    for (const Json& obstacle : plannerList(planner, "obstacles")) access |= textIs(jsonAt(obstacle, "groundRole"), "agriAccess");
    if (!access) points.emplace_back(kAgriPvNoAccessPath);
    for (const Json& area : plannerList(planner, "roofs")) {
        if (agriAreaShortfall(area, agri)) points.push_back(areaName(area) + kAgriPvAreaShort);
    }
    // The stamp is computed afresh from the project, so a stored review holds only while both are
    // equal. With withReview false the other points can be listed without asking for the review.
    if (withReview && !textIs(jsonAt(agri, "review"), computeAgriPvReviewStamp(project))) {
        points.emplace_back(kAgriPvReviewOpen);
    }
    return points;
}

// Finds the field by comparing the point's text, so it must build the area lines exactly as
// checkAgriPvRequirements does. The shortfall is worked out again from the given project; an area
// mended since then no longer matches.
std::string agriPvOpenPointTarget(const Json& project, std::string_view point) {
    if (!isAgriPvEnabled(project)) return {};
    if (point == kAgriPvOpenTexts) return "groundSite.agri";
    if (point == kAgriPvReviewOpen) return "groundSite.agri.review";
    const Json& agri = jsonAt(jsonAt(project, "groundSite"), "agri");
    const Json& roofs = plannerList(jsonAt(project, "planner"), "roofs");
    // Two areas of one name: the first that falls short, as the list says.
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        const char* shortfall = agriAreaShortfall(roofs[i], agri);
        if (shortfall && point == areaName(roofs[i]) + kAgriPvAreaShort) {
            // The index counts from 0: when the second area is short in its row gap, the result is
            // "planner.roofs.1.rowGap".
            return "planner.roofs." + std::to_string(i) + "." + shortfall;
        }
    }
    return {};
}

}  // namespace vantero
