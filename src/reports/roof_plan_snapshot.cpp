/*
 * Turns the adopted planner layout into one JSON snapshot for the drawings. The planner is first
 * recomputed on a copy and adopted again, and the result is compared with what the project holds;
 * a difference throws instead of showing outdated modules. Then the roofs are split into occupied
 * ones and bare outlines, while the same loop collects the centre and extent from their corners.
 * Box and basis line follow from these, and an aerial image, when present, replaces both with its
 * own.
 */
#include "reports/roof_plan_snapshot.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "document/aerial_image.hpp"
#include "document/base64.hpp"
#include "document/building_check.hpp"
#include "document/figure_text.hpp"
#include "document/joined_parts.hpp"
#include "forms/cost_texts.hpp"
#include "layout/adopted_layout.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/map_projection.hpp"
#include "layout/planner_layout.hpp"
#include "layout/table_geometry.hpp"
#include "reports/layout_surface_texts.hpp"

namespace vantero {

namespace {

constexpr double kPi = std::numbers::pi;

bool sameCanonical(const Json& a, const Json& b) { return canonicalJson(a) == canonicalJson(b); }

// The surfaces without their source and confirmation marks.
Json withoutMarks(const Json& surfaces) {
    // The comparison in buildRoofPlanSnapshot must not fail just because the source or
    // confirmation of an angle changed. A value that is not an array is passed through as it is.
    if (!surfaces.is_array()) return surfaces;
    Json out = Json::array();
    for (const Json& surface : surfaces) {
        out.push_back(surface.is_object() ? objectWithout(surface, {"azimuthSource", "tiltSource", "azimuthConfirmed",
                                                                    "tiltConfirmed", "dataSource"})
                                          : surface);
    }
    return out;
}

bool hasModules(const Json& roof) {
    const Json& count = jsonAt(jsonAt(roof, "result"), "count");
    return count.is_number() && readNumber(count) > 0;
}

// A missing list or entry reads as 0.0 instead of failing, so a source without a box matches only
// a centre at 0, 0.
double entryNumber(const Json& list, std::size_t i) {
    return list.is_array() && i < list.size() ? readNumber(list[i]) : 0.0;
}

Json roofRecord(const Json& roof, const Json& planner) {
    const Json& result = jsonAt(roof, "result");
    Json record = Json::object();
    record["name"] = jsonAt(roof, "name");
    record["polygon"] = jsonAt(roof, "polygon");
    const Json& latlngs = jsonAt(result, "latlngs");
    record["modules"] = latlngs.is_array() ? latlngs : Json::array();
    Json landscape = Json::array();
    // One flag per module in the order of `modules`, so both lists can be paired by index.
    for (std::size_t i = 0; i < record["modules"].size(); ++i) landscape.push_back(isModuleLandscape(result, i));
    record["moduleLandscape"] = std::move(landscape);
    if (result.contains("tableLatlngs")) record["tables"] = result["tableLatlngs"];
    Json obstacles = Json::array();
    const Json collected = collectRoofObstacles(roof, planner);
    if (collected.is_array())
        for (const Json& obstacle : collected) obstacles.push_back(jsonAt(obstacle, "polygon"));
    record["obstacles"] = std::move(obstacles);
    return record;
}

}  // namespace

std::array<double, 2> webMercatorPoint(const Json& latLng) { return projectLatLngToCrs(latLng, "EPSG:3857"); }

std::string describeAerialImageSource(const Json& aerial) {
    const auto text = [&](const char* key) {
        const Json& value = jsonAt(aerial, key);
        return value.is_string() ? value.get<std::string>() : std::string();
    };
    // An unknown capture date is stated as such, while an unknown retrieval date is left out.
    const std::string captured = text("capturedOn");
    const std::string retrieved = germanDateText(text("retrievedOn"));
    return joinedParts({text("source"), text("attribution"),
                        "Aufnahme " + (captured.empty() ? std::string("nicht ausgewiesen") : germanDateText(captured)),
                        retrieved.empty() ? "" : "Abruf " + retrieved, text("crs")}) +
           ". Original-Luftbild; Dachgrenzen und Module als separate Überlagerung. Lage- und Zeitabweichungen "
           "möglich; ersetzt kein Aufmaß.";
}

// The box is read as smallest latitude, smallest longitude, largest latitude, largest longitude,
// to match the order of the centre, and its edges count as inside. The returned pointer refers
// into `sources` and is valid only as long as that list is.
const Json* findAerialSourceAtCenter(const Json& snapshot, const Json& sources) {
    if (!sources.is_array()) return nullptr;
    const Json& center = jsonAt(snapshot, "center");
    const double c0 = entryNumber(center, 0), c1 = entryNumber(center, 1);
    for (const Json& source : sources) {
        const Json& b = jsonAt(source, "bbox");
        if (entryNumber(b, 0) <= c0 && c0 <= entryNumber(b, 2) && entryNumber(b, 1) <= c1 && c1 <= entryNumber(b, 3))
            return &source;
    }
    return nullptr;
}

std::optional<Json> buildRoofPlanSnapshot(const Json& project) {
    if (!isPresent(project, "roof") || !isPresent(project, "planner")) return std::nullopt;
    // The recomputation gets its own copy, so the caller's project keeps the planner as saved.
    const Json planner = recomputePlannerLayout(deepCopyJson(project["planner"]));
    const Json adopted = adoptLayoutIntoProject(project, planner);
    const Json& roof = project["roof"];
    // All three parts must agree. The surfaces in `system` are compared in full, those in `roof`
    // without their marks.
    const bool current =
        sameCanonical(jsonAt(jsonAt(adopted, "roof"), "terrainStamp"), jsonAt(roof, "terrainStamp")) &&
        sameCanonical(jsonAt(jsonAt(adopted, "system"), "surfaces"), jsonAt(jsonAt(project, "system"), "surfaces")) &&
        sameCanonical(withoutMarks(jsonAt(jsonAt(adopted, "roof"), "surfaces")), withoutMarks(jsonAt(roof, "surfaces")));
    if (!current) throw FormatError(staleAdoptedLayoutSentence(project));

    const Json& plannerRoofs = jsonAt(planner, "roofs");
    Json roofs = Json::array();
    Json unoccupied = Json::array();
    double sumLat = 0, sumLng = 0;
    std::size_t vertices = 0;
    // The limits start at opposite infinities, so the first corner sets all four of them.
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    if (plannerRoofs.is_array()) {
        for (const Json& plannerRoof : plannerRoofs) {
            // Only roofs with modules get a full record, but the corners of both kinds count
            // towards the centre and the extent below.
            if (hasModules(plannerRoof))
                roofs.push_back(roofRecord(plannerRoof, planner));
            else
                unoccupied.push_back(jsonAt(plannerRoof, "polygon"));
            const Json& polygon = jsonAt(plannerRoof, "polygon");
            if (!polygon.is_array()) continue;
            for (const Json& point : polygon) {
                sumLat += entryNumber(point, 0);
                sumLng += entryNumber(point, 1);
                ++vertices;
                const auto p = webMercatorPoint(point);
                minX = std::min(minX, p[0]);
                maxX = std::max(maxX, p[0]);
                minY = std::min(minY, p[1]);
                maxY = std::max(maxY, p[1]);
            }
        }
    }
    if (roofs.empty()) return std::nullopt;
    const double n = static_cast<double>(vertices);
    const double meanLat = sumLat / n, meanLng = sumLng / n;
    // A margin of three metres on the ground. Web Mercator stretches lengths by 1 / cos(latitude),
    // so at 50 degrees it takes about 4.67 map units.
    const double m = 3.0 / std::cos(kPi * meanLat / 180.0);
    // The shorter direction is widened until the box is 800 : 510, so nothing is cut off. A padded
    // extent of 20 by 30 gives a width of 47.06 and a height of 30; one of 100 by 20 keeps its
    // width and gets a height of 63.75.
    const double wd = std::max((maxX + m) - (minX - m), ((maxY + m) - (minY - m)) * 800.0 / 510.0);
    const double hd = 510.0 * wd / 800.0;
    // These are twice the centre of the extent, so (sx - wd) / 2 below is the centre less half the
    // width.
    const double sx = (minX - m) + (maxX + m), sy = (minY - m) + (maxY + m);

    Json snapshot = Json::object();
    snapshot["roofs"] = std::move(roofs);
    snapshot["strings"] = selectedStringDesigns(project);
    snapshot["unoccupied"] = std::move(unoccupied);
    snapshot["bbox"] = Json::array({(sx - wd) / 2.0, (sy - hd) / 2.0, (sx + wd) / 2.0, (sy + hd) / 2.0});
    snapshot["center"] = Json::array({meanLat, meanLng});
    snapshot["source"] = "Gezeichnete oder importierte " + describeSurfaceKind(project) +
                         "n; schematischer Grundriss ohne Luftbild.";
    if (!isPresent(project, "aerial")) return snapshot;

    const Json& aerial = project["aerial"];
    validateAerialImage(aerial);
    // The record is kept without its image data, since the decoded bytes go into `image` below.
    snapshot["aerial"] = withoutAerialImageData(aerial);
    const Json& base64 = jsonAt(aerial, "imageBase64");
    // Image data that is missing or does not decode leaves an empty binary entry.
    const auto bytes = base64.is_string() ? decodeBase64Strict(base64.get<std::string>()) : std::nullopt;
    const std::string& raw = bytes ? *bytes : std::string();
    snapshot["image"] = Json::binary(std::vector<std::uint8_t>(raw.begin(), raw.end()));
    // Image and overlay must share one extent, so the image's own box replaces the computed one.
    snapshot["bbox"] = jsonAt(aerial, "bbox");
    std::string items;
    for (const std::string& item : aerialImageOpenItems(project)) items += (items.empty() ? "" : "; ") + item;
    snapshot["source"] = describeAerialImageSource(aerial) + " Lageprüfung: " +
                         (items.empty() ? std::string("für diesen Dachstand bestätigt") : items) + ".";
    return snapshot;
}

}  // namespace vantero
