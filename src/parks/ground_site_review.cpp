/*
 * Computes the stamps that tie a confirmation to the data it was given for, and compares stored
 * confirmations with them. Each stamp function gathers chosen keys in a new object and hashes it
 * with fingerprint: a change to a gathered key makes the confirmation lapse, a change to a key
 * left out does not. The stored reviews are left out, since saving a stamp would otherwise alter
 * the data it stands for. If the record is missing, the compute functions throw and the functions
 * returning bool answer false.
 */
#include "parks/ground_site_review.hpp"

#include <stdexcept>

#include "document/trim_text.hpp"

namespace vantero {

namespace {

const Json kNoEntries = Json::array();

const Json& plannerList(const Json& project, std::string_view key) {
    const Json& entries = jsonAt(jsonAt(project, "planner"), key);
    return entries.is_array() ? entries : kNoEntries;
}

// The listed keys of a record, each present (null when the record lacks it).
Json pick(const Json& record, std::initializer_list<const char*> keys) {
    // Writing absent keys as null gives a missing key and a stored null the same stamp.
    Json picked = Json::object();
    for (const char* key : keys) picked[key] = jsonAt(record, key);
    return picked;
}

// Null means the kind has no reference text: the boundary rests on the source data alone.
const char* referenceKey(std::string_view kind) {
    if (kind == "boundary") return nullptr;
    if (kind == "use") return "useReference";
    if (kind == "grid") return "gridReference";
    throw std::invalid_argument("unknown ground evidence kind: " + std::string(kind));
}

bool isBlankValue(const Json& value) { return isBlankText(valueText(value)); }

}  // namespace

std::string computeGroundEvidenceStamp(const Json& project, std::string_view kind) {
    const char* reference = referenceKey(kind);
    const Json& site = jsonAt(project, "groundSite");
    requireCondition(site.is_object(), "Freiflächen-Nachweise fehlen oder sind ungültig.");
    // These keys and both lists enter the stamp of each kind, so moving one corner of an area
    // outdates the boundary, use and grid reviews together. A new gridReference outdates the grid
    // review alone.
    Json hashed = pick(site, {"source", "sourceDate", "sourceKind"});
    Json surfaces = Json::array();
    for (const Json& area : plannerList(project, "roofs")) {
        surfaces.push_back(pick(area, {"name", "polygon", "dataSource", "sourceDate", "sourceKind"}));
    }
    Json exclusions = Json::array();
    for (const Json& obstacle : plannerList(project, "obstacles")) {
        exclusions.push_back(pick(obstacle, {"name", "polygon", "groundRole", "dataSource", "sourceDate", "sourceKind"}));
    }
    hashed["surfaces"] = std::move(surfaces);
    hashed["exclusions"] = std::move(exclusions);
    if (reference != nullptr) hashed["reference"] = jsonAt(site, reference);
    return fingerprint(hashed);
}

bool hasGroundEvidence(const Json& project, std::string_view kind) {
    const char* reference = referenceKey(kind);
    const Json& site = jsonAt(project, "groundSite");
    if (!site.is_object() || plannerList(project, "roofs").empty()) return false;
    // For use and grid the reference text is enough; the boundary needs a known source kind, a
    // source and a date, tested below.
    if (reference != nullptr) return !isBlankValue(jsonAt(site, reference));
    return !textIs(jsonAt(site, "sourceKind"), "unknown") && !isBlankValue(jsonAt(site, "source")) &&
           !valueText(jsonAt(site, "sourceDate")).empty();
}

bool isGroundSiteReviewCurrent(const Json& project, std::string_view kind) {
    const Json& site = jsonAt(project, "groundSite");
    if (!site.is_object()) return false;
    const Json& review = jsonAt(site, std::string(kind) + "Review");
    // An empty review means not confirmed and cannot equal a stamp of 64 digits.
    return review.is_string() && review.get_ref<const std::string&>() == computeGroundEvidenceStamp(project, kind);
}

std::string computeAgriPvReviewStamp(const Json& project) {
    const Json& agri = jsonAt(jsonAt(project, "groundSite"), "agri");
    requireCondition(agri.is_object(), "Agri-PV-Daten fehlen.");
    const Json& planner = jsonAt(project, "planner");
    Json hashed = Json::object();
    hashed["agri"] = objectWithout(agri, {"review"});
    const Json& roofs = jsonAt(planner, "roofs");
    if (roofs.is_array()) {
        Json copies = Json::array();
        // Without result, a new layout run leaves the confirmation standing as long as the other
        // keys of the area stay the same.
        for (const Json& roof : roofs) copies.push_back(roof.is_object() ? objectWithout(roof, {"result"}) : roof);
        hashed["roofs"] = std::move(copies);
    } else {
        // A missing list is hashed as null, so it gives a different stamp from an empty list.
        hashed["roofs"] = nullptr;
    }
    hashed["obstacles"] = jsonAt(planner, "obstacles");
    hashed["terrain"] = jsonAt(planner, "terrain");
    return fingerprint(hashed);
}

std::string computeTrackerReviewStamp(const Json& roof, const Json& planner) {
    const Json& tracker = jsonAt(roof, "tracker");
    requireCondition(tracker.is_object(), "Trackerdaten fehlen.");
    // Works on a copy because roof belongs to the caller. Both erased keys change when the tracker
    // is confirmed, which would outdate the stamp at once.
    Json trackerCopy = tracker;
    trackerCopy.erase("review");
    trackerCopy.erase("confirmed");
    Json hashed = Json::object();
    hashed["roof"] = pick(roof, {"polygon", "mounting", "tilt", "azimuth", "lowerEdgeM", "baseHeightM", "table", "rowGap",
                                 "manualLayout"});
    hashed["tracker"] = std::move(trackerCopy);
    const Json plannerKeys = pick(planner, {"spec", "orientation", "gap", "terrain"});
    for (const auto& [key, value] : plannerKeys.items()) hashed[key] = value;
    return fingerprint(hashed);
}

bool isTrackerReviewCurrent(const Json& roof, const Json& planner) {
    const Json& tracker = jsonAt(roof, "tracker");
    // Only the boolean true confirms; a text "true" does not.
    if (!tracker.is_object() || jsonAt(tracker, "confirmed") != Json(true)) return false;
    const Json& review = jsonAt(tracker, "review");
    return review.is_string() && review.get_ref<const std::string&>() == computeTrackerReviewStamp(roof, planner);
}

}  // namespace vantero
