/*
 * Exports the areas of a ground project as GeoJSON or KML. siteBoundariesToGeoJson checks the
 * project and turns roofs and obstacles into features; the KML writer builds its XML from that
 * collection rather than from the project, so checks, ring direction and property fallbacks are
 * the same in both formats. siteBoundaryExportFile combines the project with the planner's working
 * copy and adds media type and file name. The input documents are not modified.
 */
#include "geodata/site_boundary_export.hpp"

#include <algorithm>
#include <sstream>

#include <pugixml.hpp>

#include "document/planner_validation.hpp"
#include "document/schema_version.hpp"
#include "layout/planner_copy.hpp"
#include "layout/polygon_geometry.hpp"
#include "planner/geometry_kit.hpp"
#include "planner/planner_drawing.hpp"
#include "workspace/export_file_name.hpp"

namespace vantero {

namespace {

constexpr const char* kKmlNamespace = "http://www.opengis.net/kml/2.2";

Json textOrNull(const Json& value) { return value.is_string() ? value : Json(); }

// Counter-clockwise in local metres around the first point, closed, as
// [longitude, latitude]; a polygon of zero area keeps its order.
Json geoJsonRing(const Json& polygon) {
    // Works on copies, because the order may be reversed. Local corners (0, 0), (0, 1), (1, 1),
    // (1, 0) run clockwise with area −1, so they are reversed before the first is repeated at the
    // end. An empty or missing polygon yields an empty ring.
    std::vector<Json> points;
    if (polygon.is_array()) points.assign(polygon.begin(), polygon.end());
    if (!points.empty()) {
        const std::vector<LocalPoint> local = projectPolygon(projectionAtPoint(points.front()), polygon);
        if (signedPolygonArea(local) < 0.0) std::reverse(points.begin(), points.end());
        points.push_back(points.front());
    }
    Json ring = Json::array();
    for (const Json& point : points) {
        const LatLng p = readLatLng(point);
        // Polygons hold latitude first, GeoJSON longitude first.
        ring.push_back(Json::array({p.lng, p.lat}));
    }
    return ring;
}

// A name wins as soon as it is text, even an empty one; after that comes the label of the ground
// role, then the general term.
std::string featureName(const Json& entry) {
    const Json& name = jsonAt(entry, "name");
    if (name.is_string()) return name.get<std::string>();
    const Json& role = jsonAt(entry, "groundRole");
    if (role.is_string()) {
        if (const char* label = groundRoleLabel(role.get<std::string>())) return label;
    }
    return "Ausschlussfläche";
}

Json feature(const Json& entry, const Json& role, const Json& site) {
    const Json& kind = jsonAt(entry, "sourceKind");
    const Json& source = jsonAt(entry, "dataSource");
    const Json& date = jsonAt(entry, "sourceDate");
    Json properties = Json::object();
    properties["name"] = featureName(entry);
    properties["role"] = role;
    // The site's value is used only when the entry's own is null. A value of another type, such as
    // a number, ends up as null without that fallback.
    properties["sourceKind"] = textOrNull(kind.is_null() ? jsonAt(site, "sourceKind") : kind);
    properties["source"] = textOrNull(source.is_null() ? jsonAt(site, "source") : source);
    // For the date, empty text also counts as not given.
    properties["sourceDate"] =
        textOrNull(date.is_null() || textIs(date, "") ? jsonAt(site, "sourceDate") : date);
    Json geometry = Json::object();
    geometry["type"] = "Polygon";
    geometry["coordinates"] = Json::array({geoJsonRing(jsonAt(entry, "polygon"))});
    Json out = Json::object();
    out["type"] = "Feature";
    out["properties"] = std::move(properties);
    out["geometry"] = std::move(geometry);
    return out;
}

std::string propertyText(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Writes KML tuples of longitude, latitude and height 0 separated by spaces, for example
// 9.5,51.2,0 9.6,51.2,0.
std::string coordinatesText(const Json& ring) {
    std::string text;
    for (const Json& position : ring) {
        if (!text.empty()) text += ' ';
        appendNumberText(text, readNumber(position[0]));
        text += ',';
        appendNumberText(text, readNumber(position[1]));
        text += ",0";
    }
    return text;
}

// Empty text leaves an element without content. pugixml escapes special characters such as
// ampersands when saving, so the text is passed as it is.
void appendTextElement(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node node = parent.append_child(name);
    if (!text.empty()) node.append_child(pugi::node_pcdata).set_value(text.c_str());
}

}  // namespace

// The order of checks decides the message: wrong project type first, then a missing planner, then
// whatever validatePlannerSection refuses.
Json siteBoundariesToGeoJson(const Json& project) {
    requireCondition(isGroundProject(project), "Freiflächenprojekt erforderlich.");
    const Json& planner = jsonAt(project, "planner");
    requireCondition(!planner.is_null(), "Noch keine Flächen erfasst.");
    validatePlannerSection(planner);
    const Json& site = jsonAt(project, "groundSite");
    Json features = Json::array();
    const Json& roofs = jsonAt(planner, "roofs");
    if (roofs.is_array()) {
        // The planner's roofs are the plots here, so their role is fixed, while an obstacle below
        // keeps its own groundRole and becomes an exclusion only when that is null.
        for (const Json& roof : roofs) features.push_back(feature(roof, Json("boundary"), site));
    }
    const Json& obstacles = jsonAt(planner, "obstacles");
    if (obstacles.is_array()) {
        for (const Json& obstacle : obstacles) {
            const Json& role = jsonAt(obstacle, "groundRole");
            features.push_back(feature(obstacle, role.is_null() ? Json("exclusion") : role, site));
        }
    }
    Json collection = Json::object();
    collection["type"] = "FeatureCollection";
    collection["features"] = std::move(features);
    return collection;
}

std::string siteBoundariesToKml(const Json& project) {
    const Json collection = siteBoundariesToGeoJson(project);
    pugi::xml_document doc;
    // The declaration is appended before the root element, since it must open the document.
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node kml = doc.append_child("kml");
    kml.append_attribute("xmlns") = kKmlNamespace;
    pugi::xml_node document = kml.append_child("Document");
    for (const Json& f : collection["features"]) {
        const Json& properties = f["properties"];
        pugi::xml_node placemark = document.append_child("Placemark");
        appendTextElement(placemark, "name", propertyText(properties["name"]));
        pugi::xml_node extended = placemark.append_child("ExtendedData");
        // All four entries are written even without a value; propertyText turns null into empty
        // text.
        for (const char* key : {"role", "source", "sourceDate", "sourceKind"}) {
            pugi::xml_node data = extended.append_child("Data");
            data.append_attribute("name") = key;
            appendTextElement(data, "value", propertyText(properties[key]));
        }
        pugi::xml_node ring = placemark.append_child("Polygon").append_child("outerBoundaryIs").append_child("LinearRing");
        // Index 0 is the outer ring, the only one that feature puts into the geometry.
        appendTextElement(ring, "coordinates", coordinatesText(f["geometry"]["coordinates"][0]));
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    // pugixml ends the indented output with a line break, which is removed so the text stops at
    // the closing kml tag.
    std::string text = out.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

SiteBoundaryFile siteBoundaryExportFile(const Json& project, const Json& plannerWorkingCopy, bool asKml) {
    // The deep copy lets the working copy replace the planner section without changing the
    // caller's project, so the export shows the state being edited.
    Json copy = deepCopyJson(project);
    copy["planner"] = copyPlannerWithoutResults(plannerWorkingCopy);
    SiteBoundaryFile file;
    if (asKml) {
        file.bytes = siteBoundariesToKml(copy);
        file.mediaType = "application/vnd.google-earth.kml+xml";
    } else {
        file.bytes = writeJsonIndented(siteBoundariesToGeoJson(copy));
        file.mediaType = "application/geo+json";
    }
    file.fileName = exportFileName(copy, "Grundstuecksgrenzen", asKml ? "kml" : "geojson");
    return file;
}

}  // namespace vantero
