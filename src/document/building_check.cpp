/*
 * Validates the building check sections of a project and lists, as German texts, the steps still
 * open. Confirmations work by stamps: buildingCheckStamp and computeAerialAlignmentStamp
 * fingerprint the data a confirmation rests on, and the open-item functions compute them anew and
 * compare them with the stored text. An edit to stamped data thus reopens an item without a flag
 * being reset. buildingCheckOpenItems starts from the items of aerialImageOpenItems and adds its
 * own.
 */
#include "document/building_check.hpp"

#include "document/aerial_image.hpp"
#include "document/blank_text.hpp"
#include "document/catalog_file.hpp"
#include "document/planning_workflow.hpp"
#include "document/roof_review.hpp"
#include "layout/layout_stamp.hpp"
#include "layout/map_projection.hpp"

namespace vantero {
namespace {

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Copies key only when the source holds it, as an absent value leaves the
// stamped object without that key (null stays null).
void copyIfPresent(Json& target, const Json& source, const char* key) {
    if (source.is_object() && source.contains(key)) target[key] = source.at(key);
}

// A planner that is no object is replaced by one default kept in a static, so the returned
// reference never points to a temporary and holds as long as project does.
const Json& plannerOf(const Json& project) {
    static const Json none = defaultPlannerSection();
    const Json& planner = jsonAt(project, "planner");
    return planner.is_object() ? planner : none;
}

const Json& listOf(const Json& planner, const char* key) {
    static const Json empty = Json::array();
    const Json& list = jsonAt(planner, key);
    return list.is_array() ? list : empty;
}

// The planner's list with every roof stripped of its layout outcome.
Json roofsWithoutLayout(const Json& planner) {
    // result and manualLayout are taken out so that laying the modules anew does not void the
    // building confirmation. Null stays null, and a value that is no array is copied as it is.
    const Json& roofs = jsonAt(planner, "roofs");
    if (roofs.is_null()) return nullptr;
    Json copy = roofs;
    if (copy.is_array()) {
        for (Json& roof : copy) {
            if (roof.is_object()) {
                roof.erase("result");
                roof.erase("manualLayout");
            }
        }
    }
    return copy;
}

Json addressOf(const Json& project) {
    const Json& meta = jsonAt(project, "meta");
    // Street and city keep fixed places in the pair, so a missing street cannot make the city look
    // like one.
    return Json::array({jsonAt(meta, "customerStreet"), jsonAt(meta, "customerCity")});
}

void validateBuildingCheckRecord(const Json& check) {
    requireCondition(check.is_object() && numberIs(jsonAt(check, "version"), 1), "Gebäudeprüfung ungültig.");
    requireCondition(jsonAt(check, "demonstration").is_boolean() && jsonAt(check, "buildingChecked").is_boolean() &&
                         jsonAt(check, "obstaclesChecked").is_boolean(),
                     "Gebäudeprüfung: Prüfstatus fehlt.");
    requireTextMaxLength(jsonAt(check, "source"), "Dachquelle", 600);
    requireTextMaxLength(jsonAt(check, "notes"), "Prüfhinweise", 2000);
    requireTextMaxLength(jsonAt(check, "stamp"), "Prüfnachweis", 64);
    requireIsoDate(jsonAt(check, "sourceDate"), "Stand der Dachquelle", true);
    const Json& method = jsonAt(check, "method");
    requireCondition(textIs(method, "measured") || textIs(method, "imagery") || textIs(method, "lod2"),
                     "Dachquelle ungültig.");
}

bool polygonsInside(const Json& list, const std::string& crs, const Json& bbox) {
    // A box with fewer than four values reads the missing ones as 0 instead of failing.
    const auto at = [&](std::size_t i) { return bbox.is_array() && i < bbox.size() ? readNumber(bbox[i]) : 0.0; };
    const double minX = at(0), minY = at(1), maxX = at(2), maxY = at(3);
    for (const Json& item : list) {
        const Json& polygon = jsonAt(item, "polygon");
        if (!polygon.is_array()) continue;
        for (const Json& vertex : polygon) {
            const bool pair = vertex.is_array() && vertex.size() >= 2;
            const auto p = projectLatLngToCrs(pair ? readNumber(vertex[0]) : 0.0, pair ? readNumber(vertex[1]) : 0.0, crs);
            // A vertex on the border counts as inside. Testing vertices is enough: the box is
            // convex, so straight edges between points inside it stay inside. Entries without a
            // polygon are skipped, and an empty list counts as covered.
            if (p[0] < minX || p[0] > maxX || p[1] < minY || p[1] > maxY) return false;
        }
    }
    return true;
}

}  // namespace

Json defaultBuildingCheck() {
    // The values have to fit validateBuildingCheckRecord: version 1, the three flags as booleans
    // and one of its three methods.
    return Json{{"version", 1},         {"demonstration", false},   {"source", ""},
                {"sourceDate", ""},     {"method", "measured"},     {"buildingChecked", false},
                {"obstaclesChecked", false}, {"notes", ""},          {"stamp", ""}};
}

void validateBuildingCheckSections(const Json& project) {
    // Absent sections are accepted; the first broken one throws, and those after it are not looked
    // at.
    if (isPresent(project, "aerial")) validateAerialImage(jsonAt(project, "aerial"));
    if (isPresent(project, "browserCatalog")) validateCatalogFile(jsonAt(project, "browserCatalog"));
    if (isPresent(project, "browserWorkflow")) validateBuildingCheckRecord(jsonAt(project, "browserWorkflow"));
}

Json withoutAerialImageData(const Json& aerial) {
    Json copy = aerial;
    if (copy.is_object()) {
        // The image data can go because sha256 stays and changes with it. alignmentStamp has to
        // go: it stores the result of computeAerialAlignmentStamp, and a stamp that covered itself
        // would no longer match once stored.
        copy.erase("imageBase64");
        copy.erase("alignmentStamp");
    }
    return copy;
}

std::string buildingCheckStamp(const Json& project) {
    const Json& planner = plannerOf(project);
    const Json& location = jsonAt(project, "location");
    Json stamped = Json::object();
    stamped["address"] = addressOf(project);
    stamped["location"] = Json::array({jsonAt(location, "lat"), jsonAt(location, "lon")});
    stamped["roofs"] = roofsWithoutLayout(planner);
    stamped["obstacles"] = jsonAt(planner, "obstacles");
    const Json& check = jsonAt(project, "browserWorkflow");
    // The three flags and the stamp are left out, so ticking a box does not change the stamp,
    // while editing the notes does. Without a record the four keys are null; with one, a missing
    // key stays absent, which is a different object.
    for (const char* key : {"source", "sourceDate", "method", "notes"}) {
        if (check.is_null()) {
            stamped[key] = nullptr;
        } else {
            copyIfPresent(stamped, check, key);
        }
    }
    if (isPresent(project, "aerial")) stamped["aerial"] = withoutAerialImageData(jsonAt(project, "aerial"));
    return fingerprint(stamped);
}

std::string computeAerialAlignmentStamp(const Json& project) {
    const Json& planner = plannerOf(project);
    Json stamped = Json::object();
    // The number is part of the stamped data, so changing it voids the alignment stamps stored so
    // far.
    stamped["version"] = 2;
    stamped["aerial"] = withoutAerialImageData(jsonAt(project, "aerial"));
    stamped["address"] = addressOf(project);
    stamped["maxKwp"] = jsonAt(planner, "maxKwp");
    Json roofs = Json::array();
    for (const Json& roof : listOf(planner, "roofs")) {
        Json entry = Json::object();
        copyIfPresent(entry, roof, "id");
        // Unlike buildingCheckStamp, this one covers the module layout, through the layout stamp
        // and the manual modules, so a changed layout asks for a new look at the image.
        entry["layout"] = computeLayoutStamp(roof, planner);
        const Json& manual = jsonAt(roof, "manualLayout");
        entry["manualModules"] = jsonAt(manual, "modules");
        entry["manualOrientation"] = jsonAt(manual, "orientation");
        for (const char* key : {"azimuthSource", "eaveEdge", "ridgeEdge", "parentRoofId"}) copyIfPresent(entry, roof, key);
        roofs.push_back(std::move(entry));
    }
    stamped["roofs"] = std::move(roofs);
    Json obstacles = Json::array();
    for (const Json& obstacle : listOf(planner, "obstacles")) {
        Json entry = Json::object();
        for (const char* key : {"id", "polygon", "roofId", "clearanceM"}) copyIfPresent(entry, obstacle, key);
        obstacles.push_back(std::move(entry));
    }
    stamped["obstacles"] = std::move(obstacles);
    return fingerprint(stamped);
}

std::vector<std::string> aerialImageOpenItems(const Json& project) {
    std::vector<std::string> items;
    if (!isPresent(project, "aerial")) return items;
    const Json& aerial = jsonAt(project, "aerial");
    const Json& planner = plannerOf(project);
    const Json& crs = jsonAt(aerial, "crs");
    const std::string crsText = crs.is_string() ? crs.get<std::string>() : std::string();
    const Json& bbox = jsonAt(aerial, "bbox");
    // One text covers both lists; the obstacles are tested only when the roofs lie inside.
    if (!polygonsInside(listOf(planner, "roofs"), crsText, bbox) ||
        !polygonsInside(listOf(planner, "obstacles"), crsText, bbox)) {
        items.emplace_back("Luftbild deckt nicht alle Dachflächen und Hindernisse ab");
    }
    if (!textIs(jsonAt(aerial, "alignmentStamp"), computeAerialAlignmentStamp(project))) {
        items.emplace_back(
            "Gebäudezuordnung, Dachkanten und Modulausrichtung am Original-Luftbild für diesen Belegungsstand prüfen");
    }
    return items;
}

std::vector<std::string> buildingCheckOpenItems(const Json& project) {
    const Json& stored = jsonAt(project, "browserWorkflow");
    // A record that is no object is read as the default, in which neither building nor obstacles
    // are checked.
    const Json check = stored.is_object() ? stored : defaultBuildingCheck();
    std::vector<std::string> items = aerialImageOpenItems(project);
    // A demonstration or a sensitivity study reports the image's open items only; those of the
    // building are left out.
    if (isTrue(jsonAt(check, "demonstration")) ||
        textIs(jsonAt(jsonAt(project, "planningWorkflow"), "purpose"), "sensitivity")) {
        return items;
    }
    const Json& meta = jsonAt(project, "meta");
    if (isBlankValue(jsonAt(meta, "customerStreet")) || isBlankValue(jsonAt(meta, "customerCity"))) {
        items.emplace_back(kBuildingAddressMissing);
    }
    const Json& roofs = listOf(plannerOf(project), "roofs");
    if (roofs.empty()) items.emplace_back("Tatsächliche Dachflächen erfassen");
    const Json& sourceDate = jsonAt(check, "sourceDate");
    if (isBlankValue(jsonAt(check, "source")) || !sourceDate.is_string() ||
        sourceDate.get_ref<const std::string&>().empty()) {
        items.emplace_back("Dachquelle und Quellenstand dokumentieren");
    }
    if (!isTrue(jsonAt(check, "buildingChecked"))) {
        items.emplace_back("Richtiges Gebäude und Zugehörigkeit der Flächen prüfen");
    }
    if (!isTrue(jsonAt(check, "obstaclesChecked"))) items.emplace_back("Gauben, Dachfenster und Hindernisse prüfen");
    // Both flags can be true and this item still open, for example after a roof polygon was moved:
    // the stamp ties the confirmation to the data it was given for.
    if (!textIs(jsonAt(check, "stamp"), buildingCheckStamp(project))) {
        items.emplace_back("Gebäudeprüfung für den aktuellen Dachstand bestätigen");
    }
    // The text speaks for all roofs, so the loop ends at the first that needs review; two such
    // roofs still give one item.
    for (const Json& roof : roofs) {
        if (roofNeedsReview(roof)) {
            items.emplace_back("Quellen, Neigung und Ausrichtung aller Dachflächen prüfen");
            break;
        }
    }
    return items;
}

}  // namespace vantero
