/*
 * Supplies the default records of a ground site and checks the site, its areas and its obstacles
 * against the format rules. The validators throw at the first broken rule, so their order decides
 * which sentence appears: agri-PV, the site's own fields, planner areas, then obstacles. The two
 * field functions at the end apply the same text, date and range rules to a single value and
 * return the sentence instead of throwing. The project passed in is only read.
 */
#include "parks/ground_site.hpp"

#include <functional>
#include <string>

#include "document/planner_validation.hpp"
#include "document/schema_version.hpp"
#include "layout/layout_adoption.hpp"

namespace vantero {

namespace {

// Has static lifetime because plannerList returns a reference to it; a local empty array would be
// gone by then.
const Json kNoEntries = Json::array();

// A missing planner, a missing key and a value that is no list give the empty list, so the loops
// over it run zero times instead of failing. The reference points into project and must not
// outlive it.
const Json& plannerList(const Json& project, std::string_view key) {
    const Json& entries = jsonAt(jsonAt(project, "planner"), key);
    return entries.is_array() ? entries : kNoEntries;
}

// A review stamp: empty (not confirmed) or 64 lower-case hexadecimal digits.
bool isReviewStamp(const Json& value) {
    // Tests the shape alone. A stamp of outdated data passes here; isGroundSiteReviewCurrent is
    // what compares it with the current data.
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty()) return true;
    if (text.size() != 64) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

void requireOptionalSourceDate(const Json& record) {
    const Json& date = jsonAt(record, "sourceDate");
    if (!date.is_null()) requireIsoDate(date, "Quellenstand", true);
}

// Null passes because areas and obstacles may lack the key; validateGroundSite gives the site's
// own sourceKind no such leeway.
void requireOptionalSourceKind(const Json& record) {
    const Json& kind = jsonAt(record, "sourceKind");
    requireCondition(kind.is_null() || isGroundSourceKind(kind), "Herkunft der Flächendaten ungültig.");
}

void validateAreas(const Json& project) {
    const bool ground = isGroundProject(project);
    for (const Json& area : plannerList(project, "roofs")) {
        requireOptionalSourceKind(area);
        // The mounting rule applies to ground projects alone, while the source kind and date are
        // checked in other projects too.
        if (ground) {
            const Json& mounting = jsonAt(area, "mounting");
            requireCondition((textIs(mounting, "ground") || textIs(mounting, "eastWest")) &&
                                 jsonAt(area, "dormerKind").is_null(),
                             "Freiflächen benötigen Bodenaufständerung. Bestehende Dachflächen nicht als Grundstück "
                             "umdeuten.");
        }
        requireOptionalSourceDate(area);
    }
}

void validateObstacles(const Json& project) {
    for (const Json& obstacle : plannerList(project, "obstacles")) {
        requireOptionalSourceKind(obstacle);
        const Json& role = jsonAt(obstacle, "groundRole");
        requireCondition(role.is_null() || isGroundRole(role), "Art der Ausschlussfläche ungültig.");
        const Json& name = jsonAt(obstacle, "name");
        if (!name.is_null()) requireTextMaxLength(name, "Flächenname", 120);
        const Json& source = jsonAt(obstacle, "dataSource");
        if (!source.is_null()) requireTextMaxLength(source, "Flächenquelle", 2000);
        requireOptionalSourceDate(obstacle);
    }
}

}  // namespace

// The review fields start as empty text, not null, because isReviewStamp refuses anything but a
// string. The source kind "unknown" keeps hasGroundEvidence false for the boundary until an origin
// is chosen.
Json defaultGroundSiteEvidence() {
    const std::string empty;
    return Json::object({{"version", 1},
                         {"sourceKind", "unknown"},
                         {"source", empty},
                         {"sourceDate", empty},
                         {"boundaryReview", empty},
                         {"useReference", empty},
                         {"useReview", empty},
                         {"gridReference", empty},
                         {"gridReview", empty}});
}

// The three distances start as null, meaning not entered, which validateAgriPv skips; 0.0 would
// count as an entered distance.
Json defaultAgriPvRecord() {
    const std::string empty;
    return Json::object({{"enabled", false},
                         {"use", empty},
                         {"reference", empty},
                         {"pathReference", empty},
                         {"restrictions", empty},
                         {"clearanceM", nullptr},
                         {"rowGapM", nullptr},
                         {"sideGapM", nullptr},
                         {"review", empty}});
}

// With enabled true the area counts for hasTrackerSurface once it carries this record, while
// confirmed false keeps isTrackerReviewCurrent false.
Json defaultTrackerRecord() {
    return Json::object({{"enabled", true},
                         {"maxAngle", 60.0},
                         {"backtrack", true},
                         {"source", std::string()},
                         {"confirmed", false},
                         {"review", std::string()}});
}

Json defaultTableGrid() { return Json::object({{"columns", 4}, {"rows", 2}, {"gap", 0.5}}); }

bool isGroundSourceKind(const Json& value) {
    return textIs(value, "unknown") || textIs(value, "survey") || textIs(value, "cadastral") ||
           textIs(value, "aerial") || textIs(value, "manual");
}

bool isGroundRole(const Json& value) {
    return textIs(value, "exclusion") || textIs(value, "access") || textIs(value, "maintenance") ||
           textIs(value, "agriAccess") || textIs(value, "agriExclusion");
}

bool hasTrackerSurface(const Json& project) {
    for (const Json& area : plannerList(project, "roofs")) {
        if (isTrackerEnabled(area)) return true;
    }
    return false;
}

// A table depth of 4 m and a rowGap of 6 m give a pitch of 10 m and a ratio of 0.4. With a rowGap
// of -4 m the pitch is 0 and the function returns 0. Written as !(pitch > 0.0), the test catches a
// NaN pitch too, which pitch <= 0.0 would let through.
double groundCoverageRatio(const Json& roof, const Json& planner) {
    const double depth = tableDepthOfRoof(roof, planner);
    const double pitch = depth + readNumber(jsonAt(roof, "rowGap"));
    // A negative row gap that eats the table depth has no ratio; 0 keeps
    // the backtracking free of NaN.
    if (!(pitch > 0.0)) return 0.0;
    return depth / pitch;
}

// The value of enabled does not matter for the checks: a record that is switched off must still
// pass them.
void validateAgriPv(const Json& project) {
    const Json& agri = jsonAt(jsonAt(project, "groundSite"), "agri");
    if (agri.is_null()) return;
    requireCondition(isGroundProject(project) && readNumber(jsonAt(project, "schemaVersion")) >= 17 &&
                         agri.is_object() && jsonAt(agri, "enabled").is_boolean(),
                     "Agri-PV benötigt Freiflächenformat 17.");
    for (const char* key : {"use", "reference", "pathReference", "restrictions"}) {
        requireTextMaxLength(jsonAt(agri, key), std::string("Agri-PV ") + key, 2000);
    }
    requireTextMaxLength(jsonAt(agri, "review"), "Agri-PV-Prüfstand", 64);
    for (const char* key : {"clearanceM", "rowGapM", "sideGapM"}) {
        const Json& value = jsonAt(agri, key);
        if (!value.is_null()) requireNumberInRange(value, std::string("Agri-PV ") + key, Json(0.0), Json(20.0));
    }
}

void validateGroundSite(const Json& project) {
    // Works before groundSite itself is checked: without a site there is no agri record either, so
    // this returns and the next rule reports the missing site.
    validateAgriPv(project);
    const Json& site = jsonAt(project, "groundSite");
    requireCondition(site.is_object() && numberIs(jsonAt(site, "version"), 1),
                     "Freiflächen-Nachweise fehlen oder sind ungültig.");
    requireCondition(isGroundSourceKind(jsonAt(site, "sourceKind")), "Herkunft der Flächendaten ungültig.");
    for (const char* key : {"source", "useReference", "gridReference"}) {
        requireTextMaxLength(jsonAt(site, key), "Freiflächen-Nachweis", 2000);
    }
    requireIsoDate(jsonAt(site, "sourceDate"), "Stand der Flächendaten", true);
    for (const char* key : {"boundaryReview", "useReview", "gridReview"}) {
        requireCondition(isReviewStamp(jsonAt(site, key)), "Freiflächen-Prüfstatus ungültig.");
    }
    validateAreas(project);
    validateObstacles(project);
}

namespace {

// Turns a throwing rule into a sentence, empty when the rule passes. Exceptions other than
// FormatError go on to the caller.
std::string refusalOf(const std::function<void()>& rule) {
    try {
        rule();
    } catch (const FormatError& error) {
        return error.what();
    }
    return {};
}

}  // namespace

std::string groundSiteFieldRefusal(std::string_view key, const Json& value) {
    if (key == "sourceDate") return refusalOf([&] { requireIsoDate(value, "Stand der Flächendaten", true); });
    // Keys other than sourceDate share this text rule; the key is not compared with a list of
    // known fields.
    return refusalOf([&] { requireTextMaxLength(value, "Freiflächen-Nachweis", 2000); });
}

std::string agriPvFieldRefusal(std::string_view key, const Json& value) {
    const std::string label = "Agri-PV " + std::string(key);
    if (key == "clearanceM" || key == "rowGapM" || key == "sideGapM") {
        // Null is a cleared distance field and passes, as in validateAgriPv.
        if (value.is_null()) return {};
        return refusalOf([&] { requireNumberInRange(value, label, Json(0.0), Json(20.0)); });
    }
    return refusalOf([&] { requireTextMaxLength(value, label, 2000); });
}

}  // namespace vantero
