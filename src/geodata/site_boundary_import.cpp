/*
 * Turns the text of a boundary file into new planner areas, words the question put to the user and
 * gives an unplaced project a position. readGeodataFile sends both formats down one path: KML and
 * GeoJSON each become a list of features, readFeature takes them in order, and readRing checks
 * every ring. One Reading collects the areas, the exclusions and the altitude flag across all
 * features. Nothing is returned until the collected records have also passed the planner rules as
 * a whole, so a throw at any step leaves no partial import. The two later functions work on that
 * returned result.
 */
#include "geodata/site_boundary_import.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "document/count_text.hpp"
#include "document/planner_validation.hpp"
#include "document/planning_workflow.hpp"
#include "document/utf8_text.hpp"
#include "geodata/kml_boundaries.hpp"
#include "geodata/reference_irradiation.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/roof_face.hpp"
#include "layout/roof_validation.hpp"
#include "parks/ground_site.hpp"
#include "planner/area_from_dimensions.hpp"

namespace vantero {

namespace {

// The limits belong together: 120 polygons are 20 site areas plus 100 exclusions, and 101 rings
// are one outer ring plus 100 holes, each of which becomes an exclusion.
constexpr std::size_t kMaxSiteAreas = 20;
constexpr std::size_t kMaxExclusions = 100;
constexpr std::size_t kMaxPolygons = 120;
constexpr std::size_t kMaxRings = 101;
constexpr const char* kWgs84Only =
    "Nur WGS84 in Längengrad/Breitengrad wird unterstützt. Andere Koordinatensysteme vorher nach WGS84 "
    "umprojizieren.";

// Needs i no greater than text.size(), or substr throws. Near the end the piece is shorter than
// three bytes and simply compares unequal.
bool isByteOrderMarkAt(std::string_view text, std::size_t i) {
    return text.substr(i, 3) == "\xEF\xBB\xBF";
}

// Decides the format by the first byte that is neither white space nor part of a byte order mark.
// Empty or blank text gives false and so goes to the JSON reader. A true result also guarantees
// the "<" that fromFirstTag searches for.
bool startsLikeXml(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (isByteOrderMarkAt(text, i)) {
            i += 3;
        } else {
            return c == '<';
        }
    }
    return false;
}

// From the first "<": the XML reader wants its declaration first.
std::string_view fromFirstTag(std::string_view text) { return text.substr(text.find('<')); }

// A missing crs passes, since GeoJSON is WGS84 by default. One that is present must be a named
// reference with one of the four listed spellings; anything else is refused, because coordinates
// are never reprojected here.
void checkCoordinateReference(const Json& object) {
    if (!object.contains("crs")) return;
    const Json& crs = object["crs"];
    const Json& name = jsonAt(jsonAt(crs, "properties"), "name");
    const bool wgs84 = crs.is_object() && textIs(jsonAt(crs, "type"), "name") &&
                       (textIs(name, "EPSG:4326") || textIs(name, "urn:ogc:def:crs:OGC:1.3:CRS84") ||
                        textIs(name, "urn:ogc:def:crs:OGC::CRS84") || textIs(name, "urn:ogc:def:crs:EPSG::4326"));
    requireCondition(wgs84, kWgs84Only);
}

// The features of a GeoJSON text: pointers into document, or into owned
// for a bare geometry.
std::vector<const Json*> geoJsonFeatures(const Json& document, Json& owned) {
    requireCondition(document.is_object(), "GeoJSON-Objekt erforderlich.");
    checkCoordinateReference(document);
    std::vector<const Json*> features;
    const Json& type = jsonAt(document, "type");
    if (textIs(type, "FeatureCollection")) {
        const Json& list = jsonAt(document, "features");
        requireCondition(list.is_array(), "GeoJSON-Features fehlen.");
        for (const Json& feature : list) {
            requireCondition(feature.is_object() && textIs(jsonAt(feature, "type"), "Feature"),
                             "GeoJSON-Feature ungültig.");
            // The reference is checked at each level, document, feature and geometry, because a
            // foreign system declared at any of them would make the numbers wrong.
            checkCoordinateReference(feature);
            features.push_back(&feature);
        }
    } else if (textIs(type, "Feature")) {
        features.push_back(&document);
    } else {
        // A bare geometry is wrapped so that readFeature sees one shape only. The wrapper lives in
        // the caller's variable because the returned pointer refers to it after this function
        // ends. A document of an unknown type also lands here and is refused later by its geometry
        // type.
        owned = Json::object();
        owned["type"] = "Feature";
        owned["geometry"] = document;
        features.push_back(&owned);
    }
    for (const Json* feature : features) {
        const Json& geometry = jsonAt(*feature, "geometry");
        requireCondition(geometry.is_object(), "GeoJSON-Geometrie fehlt.");
        checkCoordinateReference(geometry);
    }
    return features;
}

// Shared by all features of one file. The size of roofs also numbers unnamed features, so the
// reading order affects the default names.
struct Reading {
    std::string fileName;
    Json roofs = Json::array();
    Json obstacles = Json::array();
    bool hasAltitude = false;
};

// [lat, lng] points of one closed ring, normalised and checked.
Json readRing(const Json& ring, Reading& reading) {
    // Counts positions, not corners: the closing position repeats the first, so 4 to 201 positions
    // are 3 to 200 corners.
    requireCondition(ring.is_array() && ring.size() >= 4 && ring.size() <= 201,
                     "Geschlossener Ring mit 3 bis 200 Eckpunkten erforderlich.");
    Json points = Json::array();
    for (const Json& position : ring) {
        requireCondition(position.is_array() && (position.size() == 2 || position.size() == 3),
                         "Koordinatenpaar in WGS84 erforderlich.");
        // GeoJSON puts longitude first, hence index 1 for the latitude. The two ranges do not
        // overlap, so a file with swapped axes cannot slip through: [52.5, 13.4] is read as
        // latitude 13.4 and refused.
        requireNumberInRange(position[1], "Breitengrad", Json(47.0), Json(55.2));
        requireNumberInRange(position[0], "Längengrad", Json(5.5), Json(15.5));
        if (position.size() == 3) {
            // The altitude must be plausible but is not stored; only the flag remains, which later
            // adds the hint to the import question.
            requireNumberInRange(position[2], "Geodatenhöhe", Json(-1000.0), Json(10000.0));
            reading.hasAltitude = true;
        }
        // From here on points are [lat, lng], the order that locateProjectAtImportedSite relies
        // on.
        points.push_back(Json::array({position[1], position[0]}));
    }
    // Within these ranges equal canonical texts and equal values coincide.
    const Json& first = points.front();
    const Json& last = points.back();
    // Closure is tested on the points as read, before normalising. Altitudes were already dropped,
    // so a ring whose ends differ only in height still counts as closed.
    requireCondition(readNumber(first[0]) == readNumber(last[0]) && readNumber(first[1]) == readNumber(last[1]),
                     "Polygonring ist nicht geschlossen.");
    Json polygon = normalizePolygonPoints(points);
    validateRoofPolygon(polygon);
    return polygon;
}

// A property that is absent or null: drawn areas export their missing
// sources as null, and such a file must read back.
const Json* optionalProperty(const Json& properties, std::string_view key) {
    // The pointer refers into properties and must not outlive it. A value of the wrong type is
    // returned like any other, so the caller's check refuses it instead of a default hiding it.
    const Json& value = jsonAt(properties, key);
    return value.is_null() ? nullptr : &value;
}

Json exclusionRecord(const std::string& name, Json polygon, const Json& role, const Json& source, const Json& date,
                     const Json& kind) {
    Json exclusion = Json::object();
    exclusion["name"] = name;
    exclusion["polygon"] = std::move(polygon);
    exclusion["groundRole"] = role;
    // Height 0 marks a purely flat exclusion; buildTerrainFromDialog asks for ground only under
    // obstacles higher than 0.
    exclusion["heightM"] = 0.0;
    exclusion["baseHeightM"] = 0.0;
    exclusion["dataSource"] = source;
    exclusion["sourceDate"] = date;
    exclusion["sourceKind"] = kind;
    return exclusion;
}

// Reads role, name, source and date once per feature and applies them to each of its polygons. A
// boundary polygon gives one site area plus one exclusion per hole; any other role gives
// exclusions only.
void readFeature(const Json& feature, Reading& reading) {
    const Json& rawProperties = jsonAt(feature, "properties");
    requireCondition(rawProperties.is_null() || rawProperties.is_object(), "Geodaten-Eigenschaften ungültig.");
    // Static, so that the reference bound on the next line stays valid when the feature has no
    // properties.
    static const Json kNoProperties = Json::object();
    const Json& properties = rawProperties.is_null() ? kNoProperties : rawProperties;
    const Json& geometry = jsonAt(feature, "geometry");
    const Json& type = jsonAt(geometry, "type");
    const bool multi = textIs(type, "MultiPolygon");
    requireCondition(multi || textIs(type, "Polygon"),
                     "Nur Polygon/MultiPolygon. Wege und Zufahrten als Flächen mit tatsächlicher Breite exportieren.");

    const Json* rolePtr = optionalProperty(properties, "role");
    const Json role = rolePtr ? *rolePtr : Json("boundary");
    const bool boundary = textIs(role, "boundary");
    if (!boundary && !isGroundRole(role)) {
        // A role that is not text is shown as JSON, so the message names the offending value in
        // either case.
        throw FormatError("Unbekannte Flächenrolle: " + (role.is_string() ? role.get<std::string>() : writeJson(role)) +
                          ".");
    }
    const Json* namePtr = optionalProperty(properties, "name");
    // Numbered after the site areas read so far: with two present, the next unnamed feature is
    // "Grundstück 3". Exclusions do not raise the number.
    const Json name = namePtr ? *namePtr : Json("Grundstück " + std::to_string(reading.roofs.size() + 1));
    requireTextMaxLength(name, "Flächenname", 120);
    const Json* sourcePtr = optionalProperty(properties, "source");
    const Json source = sourcePtr ? *sourcePtr : Json(reading.fileName);
    requireTextMaxLength(source, "Geodatenquelle", 2000);
    const Json* datePtr = optionalProperty(properties, "sourceDate");
    const Json date = datePtr ? *datePtr : Json("");
    requireIsoDate(date, "Quellenstand", true);

    const Json& coordinates = jsonAt(geometry, "coordinates");
    // A single polygon is wrapped as a list of one, so both geometry types run through the same
    // loop. Missing coordinates become a list holding null and fail at the ring check below.
    const Json single = multi ? Json() : Json::array({coordinates});
    const Json& polygons = multi ? coordinates : single;
    requireCondition(polygons.is_array() && !polygons.empty() && polygons.size() <= kMaxPolygons,
                     "Polygonkoordinaten fehlen.");
    const std::string baseName = name.get<std::string>();
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        const Json& rings = polygons[k];
        requireCondition(rings.is_array() && !rings.empty() && rings.size() <= kMaxRings,
                         "Polygonringe fehlen oder zu zahlreich.");
        // A hole in an exclusion would be usable ground again, which a single exclusion polygon
        // cannot express. Holes in a boundary are fine because they become exclusions themselves.
        requireCondition(boundary || rings.size() == 1,
                         "Ausschlussflächen mit Innenringen werden nicht unterstützt. Flächen vorher aufteilen.");
        Json outer = readRing(rings[0], reading);
        // Only a feature with several polygons gets numbered names: "Nord" with two polygons gives
        // "Nord · 1" and "Nord · 2".
        const std::string areaName = polygons.size() == 1 ? baseName : baseName + " · " + std::to_string(k + 1);
        const Json* kindPtr = optionalProperty(properties, "sourceKind");
        const Json kind = kindPtr ? *kindPtr : Json("unknown");
        requireCondition(isGroundSourceKind(kind), "Herkunft der Flächendaten ungültig.");
        if (boundary) {
            // outer is not moved here, because the holes below are still tested against it.
            Json area = newGroundAreaFromPolygon(outer, areaName);
            area["dataSource"] = source;
            area["sourceDate"] = date;
            area["sourceKind"] = kind;
            reading.roofs.push_back(std::move(area));
        } else {
            reading.obstacles.push_back(exclusionRecord(areaName, outer, role, source, date, kind));
        }
        // Ring 0 is the outer one. For other roles the check above leaves exactly one ring, so
        // this loop runs for boundaries only. The first hole of "Nord · 2" is named "Nord · 2 ·
        // Aussparung 1".
        for (std::size_t j = 1; j < rings.size(); ++j) {
            Json inner = readRing(rings[j], reading);
            requireCondition(polygonContainsPolygon(outer, inner), "Innenring liegt außerhalb der Grundstücksgrenze.");
            reading.obstacles.push_back(exclusionRecord(areaName + " · Aussparung " + std::to_string(j),
                                                        std::move(inner), Json("exclusion"), source, date, kind));
        }
        // Checked after each polygon against the totals of all features so far, so an oversized
        // file stops early.
        requireCondition(reading.roofs.size() <= kMaxSiteAreas && reading.obstacles.size() <= kMaxExclusions,
                         "Höchstens 20 Grundstücksflächen und 100 Ausschlussflächen/Wege.");
    }
}

}  // namespace

// Size and encoding are checked before any parser sees the text.
Json readGeodataFile(std::string_view text, const std::string& fileName) {
    requireCondition(text.size() <= kGeodataFileLimit, kGeodataFileTooLarge);
    requireTextMaxLength(Json(fileName), "Dateiquelle", 2000);
    requireCondition(isValidUtf8(text), "Geodatei ist kein gültiger UTF-8-Text.");

    // These three own what the pointers in features refer to, so they are declared outside the
    // branches and must stay unchanged until the last feature is read.
    Json document;
    Json owned;
    Json kmlFeatures;
    std::vector<const Json*> features;
    if (startsLikeXml(text)) {
        kmlFeatures = readKmlFeatures(fromFirstTag(text));
        for (const Json& feature : kmlFeatures) features.push_back(&feature);
    } else {
        // The guard below refuses anything deeper than 16 levels; the reader
        // only has to stop runaway nesting with the same sentence.
        document = parseJson(text, 64);
        checkImportedJson(document);
        features = geoJsonFeatures(document, owned);
    }
    // Bounds the work before the first ring is read, and refuses a file that parsed well but holds
    // no feature.
    requireCondition(!features.empty() && features.size() <= kMaxGeodataObjects, kGeodataObjectCount);

    Reading reading;
    reading.fileName = fileName;
    for (const Json* feature : features) readFeature(*feature, reading);

    // The imported records are placed in a fresh default planner so that the full planner rules,
    // overlap included, apply to them together. Areas already in the project are not part of this
    // check. The lists are copied here because the result below still needs them.
    Json planner = defaultPlannerSection();
    planner["roofs"] = reading.roofs;
    planner["obstacles"] = reading.obstacles;
    checkRoofsDoNotOverlap(planner);
    validatePlannerSection(planner);

    Json result = Json::object();
    result["roofs"] = std::move(reading.roofs);
    result["obstacles"] = std::move(reading.obstacles);
    result["hasAltitude"] = reading.hasAltitude;
    return result;
}

std::string siteBoundaryImportQuestion(const Json& geodata) {
    const auto count = [&](const char* key, std::string_view one, std::string_view many) {
        const Json& list = jsonAt(geodata, key);
        return countText(list.is_array() ? list.size() : 0, one, many);
    };
    std::string text = count("roofs", "Grundstücksfläche", "Grundstücksflächen") + " und " +
                       count("obstacles", "Ausschlussfläche/Weg", "Ausschlussflächen/Wege") +
                       " hinzufügen?\n\nWGS84 · Längengrad/Breitengrad. Vorhandene Flächen "
                       "bleiben erhalten. Grenzen, Quellenstand und Nutzung anschließend unter Projekt prüfen.";
    // Compares with the JSON value true, so a missing flag adds no hint.
    if (jsonAt(geodata, "hasAltitude") == Json(true)) {
        text += "\nEnthaltene Höhen werden nur für den Grenzimport ignoriert; es entsteht kein Geländemodell.";
    }
    return text;
}

void locateProjectAtImportedSite(Json& project, const Json& referenceData, const Json& geodata) {
    const Json& location = jsonAt(project, "location");
    // Both values must be present; a location with only one of them is placed anew.
    if (isPresent(location, "lat") && isPresent(location, "lon")) return;
    // The bounds start inside out, so the first point replaces all four.
    double minLat = 90.0, maxLat = -90.0, minLng = 180.0, maxLng = -180.0;
    bool any = false;
    const Json& areas = jsonAt(geodata, "roofs");
    if (!areas.is_array()) return;
    for (const Json& area : areas) {
        const Json& polygon = jsonAt(area, "polygon");
        if (!polygon.is_array()) continue;
        for (const Json& point : polygon) {
            if (!point.is_array() || point.size() < 2) continue;
            const double lat = readNumber(point[0]), lng = readNumber(point[1]);
            minLat = std::min(minLat, lat);
            maxLat = std::max(maxLat, lat);
            minLng = std::min(minLng, lng);
            maxLng = std::max(maxLng, lng);
            any = true;
        }
    }
    if (!any) return;
    const Json& city = jsonAt(location, "city");
    // Only the location is written: the adopted layout stays.
    Json placed = Json::object();
    // Works on a scratch project holding a copy of the location. If setProjectLocation throws, the
    // real project is still untouched.
    placed["location"] = location;
    try {
        // The middle of the bounding box, not the mean of the corners: latitudes from 50.0 to 50.2
        // give 50.1, however many points lie near either edge.
        setProjectLocation(placed, referenceData, city.is_string() ? city.get<std::string>() : std::string(),
                           (minLat + maxLat) / 2.0, (minLng + maxLng) / 2.0);
    } catch (const FormatError&) {
        return;  // no reference values there: the location stays to be set
    }
    project["location"] = std::move(placed["location"]);
}

}  // namespace vantero
