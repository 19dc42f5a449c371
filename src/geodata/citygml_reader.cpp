/*
 * Turns CityGML text into JSON building records with one fitted plane per roof polygon.
 * parseCityGmlBuildings checks the text, cuts it down for a download, parses it in place and walks
 * the tree once to index ids and collect buildings. Only then does readBuilding run for each
 * building, since a reference may point to a polygon further down. readSurface resolves the
 * polygons, converts their points to latitude and longitude and fills a BuildingFaces, after which
 * base heights, dormer parents and warnings are added. A FormatError inside one surface is kept as
 * a sentence, so it ends that surface and not the document.
 */
#include "geodata/citygml_reader.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/format_error.hpp"
#include "engine/irradiance/shading_scene.hpp"
#include "geodata/citygml_prefilter.hpp"
#include "geodata/citygml_scan.hpp"
#include "geodata/roof_plane_fit.hpp"
#include "geodata/site_coordinates.hpp"
#include "layout/local_projection.hpp"
#include "layout/polygon_geometry.hpp"
#include "layout/roof_face.hpp"
#include "layout/roof_validation.hpp"

namespace vantero {

namespace {

constexpr const char* kBadNumber = "3D-Koordinaten enthalten einen ungültigen Zahlenwert.";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Calls f for each white-space separated word.
template <class F>
void forEachWord(std::string_view text, F&& f) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isXmlSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isXmlSpace(text[i])) ++i;
        // Trailing white space leaves start at the end of the text, and no empty word is passed on
        // for it.
        if (i > start) f(text.substr(start, i - start));
    }
}

// One unreadable word rejects the whole list, because dropping it would shift every later number
// to another axis. The words "inf" and "nan" do pass, since std::from_chars reads them, so
// polygonCoordinates3d tests for finite values afterwards.
std::vector<double> readNumbersStrict(std::string_view text) {
    std::vector<double> values;
    forEachWord(text, [&](std::string_view word) {
        const auto value = readDecimalWord(word);
        if (!value) throw FormatError(kBadNumber);
        values.push_back(*value);
    });
    return values;
}

// Pre-order walk over the descendant elements, without recursion (hostile
// nesting depth must not exhaust the stack); f returns false to skip the
// element's own descendants.
template <class F>
void walkDescendants(const pugi::xml_node& root, F&& f) {
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        bool descend = true;
        // Text, comments and other non-element nodes are stepped over without a call to f.
        if (node.type() == pugi::node_element) descend = f(node);
        if (descend && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        // The climb has come back to root, so its subtree is done; taking next_sibling here would
        // walk out of it.
        if (node == root) break;
        node = node.next_sibling();
    }
}

pugi::xml_node firstByLocalName(const pugi::xml_node& root, std::string_view name) {
    pugi::xml_node found;
    walkDescendants(root, [&](const pugi::xml_node& n) {
        // The walk cannot be stopped from inside. Once a match is found, refusing to descend keeps
        // the rest of it down to the remaining siblings on the way up.
        if (found) return false;
        if (localNameOf(n) == name) {
            found = n;
            return false;
        }
        return true;
    });
    return found;
}

std::string_view localAttributeName(const pugi::xml_attribute& a) {
    const std::string_view name = a.name();
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Finds xlink:href as "href" and gml:id as "id", whatever the prefix. Without a match the result
// is a null attribute, which tests as false.
pugi::xml_attribute attributeByLocalName(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (localAttributeName(a) == name) return a;
    }
    return pugi::xml_attribute();
}

// The code followed by a non-digit or the end, anywhere in the name.
bool hasCode(std::string_view name, std::string_view code) {
    // With the code 25832, "EPSG::25832" matches at the end of the name and "EPSG:25832*x" before
    // a non-digit, while "EPSG:258320" does not. The search goes on after a failed hit, as a later
    // one may still fit.
    for (std::size_t at = name.find(code); at != std::string_view::npos; at = name.find(code, at + 1)) {
        const std::size_t after = at + code.size();
        if (after == name.size() || name[after] < '0' || name[after] > '9') return true;
    }
    return false;
}

enum class Crs { Utm32, Utm33, Crs84, LatLng };

// Maps a srsName to one of the supported systems by looking for codes inside it, so URN, URL and
// short spellings all work. An empty name, as left by a document without any srsName, ends in the
// FormatError too.
Crs crsOf(std::string_view name) {
    if (hasCode(name, "25832") || hasCode(name, "32632") || name.find("ETRS89_UTM32") != std::string_view::npos) {
        return Crs::Utm32;
    }
    if (hasCode(name, "25833") || hasCode(name, "32633") || name.find("ETRS89_UTM33") != std::string_view::npos) {
        return Crs::Utm33;
    }
    if (name.find("CRS84") != std::string_view::npos) return Crs::Crs84;
    if (hasCode(name, "4326") || hasCode(name, "4979")) return Crs::LatLng;
    throw FormatError(kCrsUnsupported);
}

// Returns latitude first for every system. UTM points are easting, northing; CRS84 points are
// longitude, latitude and get swapped; the LatLng codes already have latitude first. The height
// p[2] plays no part here and is taken from the coordinates by readSurface.
std::array<double, 2> toLatLng(const std::array<double, 3>& p, Crs crs) {
    switch (crs) {
        case Crs::Utm32:
            return utmToLatLng(p[0], p[1], 32);
        case Crs::Utm33:
            return utmToLatLng(p[0], p[1], 33);
        case Crs::Crs84:
            validateSiteCoordinates(p[1], p[0]);
            return {p[1], p[0]};
        case Crs::LatLng:
            break;
    }
    validateSiteCoordinates(p[0], p[1]);
    return {p[0], p[1]};
}

Json pointsJson(const std::vector<std::array<double, 3>>& coordinates, Crs crs) {
    Json points = Json::array();
    for (const auto& c : coordinates) {
        const auto ll = toLatLng(c, crs);
        points.push_back(Json::array({ll[0], ll[1]}));
    }
    return points;
}

// The list must hold strings only, as get_ref throws on any other JSON type.
void addOnce(Json& list, const std::string& text) {
    for (const Json& entry : list) {
        if (entry.get_ref<const std::string&>() == text) return;
    }
    list.push_back(text);
}

void addOnce(std::vector<std::string>& list, const std::string& text) {
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

// The texts of the surface's own name/class/function/usage children and of
// those of every BuildingInstallation between it and the building.
bool namedAsDormer(const pugi::xml_node& surface, const pugi::xml_node& building) {
    const auto test = [](const pugi::xml_node& element) {
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view local = localNameOf(child);
            if (local != "name" && local != "class" && local != "function" && local != "usage") continue;
            if (isDormerName(child.child_value())) return true;
        }
        return false;
    };
    if (test(surface)) return true;
    // Climbs from the surface towards the building, so a plain RoofSurface inside an installation
    // named "Gaube" counts as a dormer. The building's own name is not tested; otherwise one word
    // there would turn all its roofs into dormers.
    for (pugi::xml_node up = surface.parent(); up && up != building; up = up.parent()) {
        if (localNameOf(up) == "BuildingInstallation" && test(up)) return true;
    }
    return false;
}

// The id depends on nothing but the polygon and the height, so reading the same geometry again
// gives the same id, whatever the order of the faces. Changing the key's content or its canonical
// form changes every id.
std::string faceId(const Json& polygon, const Json& height) {
    Json key = Json::object();
    key["polygon"] = polygon;
    key["height"] = height;
    return "3d-" + sha256Hex(canonicalJson(key)).substr(0, 24);
}

// State shared by all buildings of one document. The keys of ids are views into the parsed text,
// so the pugi document and its buffer must outlive this object.
struct DocumentContext {
    CityGmlIdIndex ids;
    std::string envelopeSrs;
    std::optional<LocalProjection> around;  // the position of a download
    std::vector<std::string> failures;
};

// A polygon is read near a download's position only.
bool nearPosition(const DocumentContext& ctx, const Json& points) {
    // An import has no position, and then every polygon counts as near.
    if (!ctx.around) return true;
    std::vector<LocalPoint> local;
    local.reserve(points.size());
    for (const Json& p : points) {
        local.push_back(ctx.around->toLocal(LatLng{p[0].get<double>(), p[1].get<double>()}));
        // The projection has the position as its origin, so the length of a local point is its
        // distance from there in metres. One corner closer than 250 m is enough.
        if (pointLength(local.back()) < 250.0) return true;
    }
    // A large polygon can surround the position with all its corners 250 m away or more.
    return pointInPolygon(LocalPoint{0.0, 0.0}, local);
}

// The results of one building. An obstacle refers to its roof by index in roofs, so roofs may be
// appended to but not reordered or thinned out once obstacles exist.
struct BuildingFaces {
    Json roofs = Json::array();
    Json obstacles = Json::array();
    Json warnings = Json::array();
};

// Adds the faces of one roof surface to out. A FormatError from a later polygon leaves the faces
// of earlier ones in place, so a surface can be adopted in part and still produce a warning.
void readSurface(DocumentContext& ctx, const pugi::xml_node& surface, const pugi::xml_node& building,
                 const std::string& sourceLabel, BuildingFaces& out) {
    const std::vector<pugi::xml_node> polygons = roofSurfacePolygons(surface, ctx.ids);
    if (polygons.empty()) throw FormatError(kRoofNoGeometry);
    const bool dormer = namedAsDormer(surface, building);
    for (const pugi::xml_node& polygon : polygons) {
        const auto coordinates = polygonCoordinates3d(polygon);
        const Crs crs = crsOf(srsNameOf(polygon, ctx.envelopeSrs));
        const Json points = pointsJson(coordinates, crs);
        // Far polygons are dropped before the plane fit, so a failed fit far away causes no
        // warning.
        if (!nearPosition(ctx, points)) continue;
        std::vector<double> heights;
        heights.reserve(coordinates.size());
        for (const auto& c : coordinates) heights.push_back(c[2]);
        Json face = fitRoofPlane(points, heights);
        face["dataSource"] = sourceLabel;
        // Numbers run through the whole building, dormers and roofs together: after two roofs a
        // dormer becomes "3D-Gaube 3".
        const std::size_t k = out.roofs.size() + 1;
        face["name"] = (dormer ? "3D-Gaube " : "3D-Dachfläche ") + std::to_string(k);
        face["id"] = faceId(face["polygon"], face["elevationM"]);
        if (dormer) {
            face["dormerKind"] = "model";
            face["heightConfirmed"] = false;
        }
        // Openings are collected apart from out until all rings have passed. A bad interior ring
        // then throws before the face is added, and no opening is left without its roof.
        Json openings = Json::array();
        for (const pugi::xml_node& interior : elementsByLocalName(polygon, "interior")) {
            Json ring = normalizePolygonPoints(pointsJson(polygonCoordinates3d(interior), crs));
            validateRoofPolygon(ring);
            Json opening = Json::object();
            opening["polygon"] = std::move(ring);
            opening["heightM"] = 0.0;
            opening["baseHeightM"] = 0.0;
            // The face is not in out.roofs yet, so the current size is the index it is about to
            // get: the face named with number 3 has index 2.
            opening["roofModelIndex"] = static_cast<std::int64_t>(out.roofs.size());
            opening["roofId"] = face["id"];
            openings.push_back(std::move(opening));
        }
        out.roofs.push_back(std::move(face));
        for (Json& opening : openings) out.obstacles.push_back(std::move(opening));
    }
}

// Collects the height of each ground point. Unlike the roof coordinates, unreadable or infinite
// values are skipped without an error, because a missing ground height only changes the reference
// level.
std::vector<double> groundHeights(const pugi::xml_node& building) {
    std::vector<double> heights;
    for (const pugi::xml_node& ground : elementsByLocalName(building, "GroundSurface")) {
        for (const pugi::xml_node& list : elementsByLocalName(ground, "posList")) {
            std::size_t index = 0;
            forEachWord(trimmed(list.child_value()), [&](std::string_view word) {
                // The index counts every word, readable or not, so the heights stay in step: "10
                // 20 100 11 20 101" gives 100 and 101.
                if (++index % 3 != 0) return;
                const auto value = readDecimalWord(word);
                if (value && std::isfinite(*value)) heights.push_back(*value);
            });
        }
    }
    return heights;
}

// One roofType with this value at any depth, also in a part of the building, makes readBuilding
// leave out the whole building.
bool hasNoRoofType(const pugi::xml_node& building) {
    for (const pugi::xml_node& type : elementsByLocalName(building, "roofType")) {
        if (trimmed(type.child_value()) == "9999") return true;
    }
    return false;
}

// The corners of the latitude and longitude box around all faces, starting at the minimum of both.
// Needs at least one face, or the corners stay infinite; readBuilding returns earlier when there
// is none.
Json boxOfFaces(const Json& roofs) {
    double minLat = std::numeric_limits<double>::infinity();
    double minLng = minLat;
    double maxLat = -minLat;
    double maxLng = -minLat;
    for (const Json& roof : roofs) {
        for (const Json& p : roof["polygon"]) {
            minLat = std::min(minLat, p[0].get<double>());
            maxLat = std::max(maxLat, p[0].get<double>());
            minLng = std::min(minLng, p[1].get<double>());
            maxLng = std::max(maxLng, p[1].get<double>());
        }
    }
    return Json::array({Json::array({minLat, minLng}), Json::array({minLat, maxLng}), Json::array({maxLat, maxLng}),
                        Json::array({maxLat, minLng})});
}

// Ties a dormer to a main roof that contains its outline and lies under it. Dormers are not
// considered as parents of each other. The pointer to the parent stays valid because the loops add
// keys to faces but never add faces.
void assignDormerParents(BuildingFaces& faces) {
    for (Json& dormer : faces.roofs) {
        if (!dormer.contains("dormerKind")) continue;
        const Json* parent = nullptr;
        int candidates = 0;
        for (const Json& roof : faces.roofs) {
            if (roof.contains("dormerKind") || !polygonContainsPolygon(roof["polygon"], dormer["polygon"])) continue;
            bool above = true;
            for (const Json& v : dormer["polygon"]) {
                // Heights are compared at every corner of the dormer, with 0.15 m of tolerance.
                // Over a roof at 9.00 m a corner at 8.90 m passes, one at 8.80 m rules the roof
                // out.
                if (roofPlaneHeightAt(dormer, v) < roofPlaneHeightAt(roof, v) - 0.15) {
                    above = false;
                    break;
                }
            }
            if (!above) continue;
            ++candidates;
            parent = &roof;
        }
        // No candidate and several candidates are treated alike: the dormer stays a separate face
        // and the user gets a warning.
        if (candidates == 1) {
            dormer["parentRoofId"] = (*parent)["id"];
            dormer["parentClearanceM"] = 0.3;
        } else {
            addOnce(faces.warnings, dormer["name"].get<std::string>() +
                                        ": Hauptdach nicht eindeutig zugeordnet; als separate Fläche übernommen. "
                                        "Überlappungen im Dachplaner prüfen.");
        }
    }
}

// Returns nothing when the building is marked as having no roof or when no face could be read or
// lay near enough. The caller then adds no record, and no output index is used up.
std::optional<Json> readBuilding(DocumentContext& ctx, const pugi::xml_node& building, std::size_t outputIndex,
                                 const std::string& sourceLabel) {
    const std::vector<double> ground = groundHeights(building);
    if (hasNoRoofType(building)) return std::nullopt;
    BuildingFaces faces;
    for (const pugi::xml_node& surface : elementsByLocalName(building, "RoofSurface")) {
        try {
            readSurface(ctx, surface, building, sourceLabel, faces);
        } catch (const FormatError& error) {
            // The sentence goes to two places: the building's own warnings, and the document's
            // list, which is shown when no building at all gives a record.
            addOnce(faces.warnings, error.sentence());
            addOnce(ctx.failures, error.sentence());
        }
    }
    if (faces.roofs.empty()) return std::nullopt;
    // The reference is the lowest ground point, or the lowest face elevation when the model has no
    // ground heights. In that case the lowest face gets a base height of 0.
    double reference = std::numeric_limits<double>::infinity();
    if (!ground.empty()) {
        reference = *std::min_element(ground.begin(), ground.end());
    } else {
        for (const Json& roof : faces.roofs) reference = std::min(reference, roof["elevationM"].get<double>());
    }
    bool anyDormer = false;
    for (Json& roof : faces.roofs) {
        // With a reference of 100.0 and a face at 106.5 the base height is 6.5; a face below the
        // ground reference is held at 0.
        roof["baseHeightM"] = std::max(0.0, roof["elevationM"].get<double>() - reference);
        anyDormer = anyDormer || roof.contains("dormerKind");
    }
    assignDormerParents(faces);
    if (!anyDormer) addOnce(faces.warnings, kNoMarkedDormers);
    if (ground.empty()) addOnce(faces.warnings, kGroundHeightMissing);

    Json record = Json::object();
    const pugi::xml_attribute id = attributeByLocalName(building, "id");
    // The index is that of the record in the result, not of the building in the document.
    record["id"] = id ? std::string(id.value()) : std::to_string(outputIndex);
    // The box has to be taken before the next line moves the faces away.
    record["polygon"] = boxOfFaces(faces.roofs);
    record["roofs"] = std::move(faces.roofs);
    record["obstacles"] = std::move(faces.obstacles);
    record["tags"] = Json::object();
    record["referenceElevationM"] = reference;
    record["source"] = sourceLabel;
    record["warnings"] = std::move(faces.warnings);
    // The record's key order as the planner lists it.
    Json ordered = Json::object();
    // Moves each value over, which leaves record empty of content. A new key must be added to this
    // list as well, or it is lost here.
    for (const char* key : {"id", "roofs", "obstacles", "tags", "polygon", "referenceElevationM", "source", "warnings"}) {
        ordered[key] = std::move(record[key]);
    }
    return ordered;
}

// pugixml describes its failures in English; the user reads German.
const char* xmlProblem(pugi::xml_parse_status status) {
    switch (status) {
        case pugi::status_unrecognized_tag: return "Zeichen nach „<“ beginnt kein Element";
        case pugi::status_bad_pi: return "fehlerhafte Verarbeitungsanweisung „<?…?>“";
        case pugi::status_bad_comment: return "fehlerhafter Kommentar";
        case pugi::status_bad_cdata: return "fehlerhafter CDATA-Abschnitt";
        case pugi::status_bad_doctype: return "fehlerhafte Dokumenttyp-Angabe";
        case pugi::status_bad_pcdata: return "fehlerhafter Text zwischen Elementen";
        case pugi::status_bad_start_element: return "fehlerhaftes Start-Tag";
        case pugi::status_bad_attribute: return "fehlerhaftes Attribut";
        case pugi::status_bad_end_element: return "fehlerhaftes End-Tag";
        case pugi::status_end_element_mismatch: return "End-Tag passt nicht zum offenen Element oder fehlt";
        case pugi::status_no_document_element: return "kein Wurzelelement";
        case pugi::status_out_of_memory: return "zu wenig Arbeitsspeicher";
        default: return "nicht lesbar";
    }
}

// Lines are what a text editor shows; a byte offset is not.
std::size_t lineAt(std::string_view text, std::ptrdiff_t offset) {
    const std::size_t end = std::min(text.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

}  // namespace

std::string_view localNameOf(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::vector<pugi::xml_node> elementsByLocalName(const pugi::xml_node& node, std::string_view name) {
    std::vector<pugi::xml_node> found;
    walkDescendants(node, [&](const pugi::xml_node& n) {
        if (localNameOf(n) == name) found.push_back(n);
        return true;
    });
    return found;
}

bool isDormerName(std::string_view text) {
    // Compared with whole lower-case words, so entries here must be lower case. "Dach-Gaube"
    // matches through its second word; "Gauben" and "Gaube_1" do not, as digits and the underscore
    // belong to the word.
    static constexpr std::string_view kWords[] = {"gaube",    "schleppgaube", "flachdachgaube",
                                                  "satteldachgaube", "dachgaube", "dormer"};
    std::size_t i = 0;
    std::string word;
    while (i < text.size()) {
        while (i < text.size() && !isAsciiWordChar(text[i])) ++i;
        word.clear();
        while (i < text.size() && isAsciiWordChar(text[i])) {
            const char c = text[i++];
            word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        for (const std::string_view w : kWords) {
            if (word == w) return true;
        }
    }
    return false;
}

// A reference that cannot be resolved fails the whole surface, even if it also has inline
// polygons.
std::vector<pugi::xml_node> roofSurfacePolygons(const pugi::xml_node& surface, const CityGmlIdIndex& ids) {
    std::vector<pugi::xml_node> polygons = elementsByLocalName(surface, "Polygon");
    const auto addOnceNode = [&](const pugi::xml_node& p) {
        // A polygon may be both inline and referenced, or referenced twice; without this test it
        // would become two faces on top of each other.
        if (std::find(polygons.begin(), polygons.end(), p) == polygons.end()) polygons.push_back(p);
    };
    for (const pugi::xml_node& member : elementsByLocalName(surface, "surfaceMember")) {
        const pugi::xml_attribute href = attributeByLocalName(member, "href");
        if (!href) continue;
        const std::string_view value = href.value();
        // Only references within the document, such as "#id", can be looked up; a link into
        // another file is refused.
        if (value.empty() || value.front() != '#') throw FormatError(kRoofUnresolvedReference);
        const auto target = ids.find(value.substr(1));
        if (target == ids.end()) throw FormatError(kRoofUnresolvedReference);
        if (localNameOf(target->second) == "Polygon") {
            addOnceNode(target->second);
        } else {
            // elementsByLocalName searches below its node and not the node itself, hence the
            // separate case for a target that is a Polygon.
            for (const pugi::xml_node& p : elementsByLocalName(target->second, "Polygon")) addOnceNode(p);
        }
    }
    return polygons;
}

std::vector<std::array<double, 3>> polygonCoordinates3d(const pugi::xml_node& polygonOrRing) {
    pugi::xml_node ring = firstByLocalName(polygonOrRing, "exterior");
    // An interior element has no exterior below it and is read as the ring itself, which is how
    // readSurface gets its holes.
    if (!ring) ring = polygonOrRing;
    std::vector<std::array<double, 3>> points;
    const pugi::xml_node list = firstByLocalName(ring, "posList");
    if (list) {
        // The nearest srsDimension decides, on the list or any ancestor. If there is none, the
        // values are taken as triples.
        for (pugi::xml_node up = list; up; up = up.parent()) {
            const pugi::xml_attribute dimension = up.attribute("srsDimension");
            if (!dimension) continue;
            if (std::string_view(dimension.value()) != "3") throw FormatError(kRoofNot3d);
            break;
        }
        const std::vector<double> values = readNumbersStrict(trimmed(list.child_value()));
        if (values.size() % 3 != 0) throw FormatError(kPosListIncomplete);
        // Between 3 and 201 points are accepted, so 9 to 603 numbers.
        if (values.size() / 3 < 3 || values.size() / 3 > 201) throw FormatError(kRoofBadCoordinates);
        for (std::size_t i = 0; i < values.size(); i += 3) points.push_back({values[i], values[i + 1], values[i + 2]});
    } else {
        for (const pugi::xml_node& pos : elementsByLocalName(ring, "pos")) {
            const std::vector<double> values = readNumbersStrict(trimmed(pos.child_value()));
            if (values.size() != 3) throw FormatError(kPosNeedsThree);
            points.push_back({values[0], values[1], values[2]});
            // Stops at the first point too many instead of reading the rest of a long ring.
            if (points.size() > 201) throw FormatError(kRoofBadCoordinates);
        }
    }
    // Needed for the pos form, where a ring with too few or no pos elements gets this far.
    if (points.size() < 3 || points.size() > 201) throw FormatError(kRoofBadCoordinates);
    for (const auto& p : points) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            throw FormatError(kRoofBadCoordinates);
        }
    }
    return points;
}

std::string srsNameOf(const pugi::xml_node& element, const std::string& documentSrs) {
    for (pugi::xml_node up = element; up; up = up.parent()) {
        if (up.type() != pugi::node_element) continue;
        const pugi::xml_attribute srs = up.attribute("srsName");
        if (srs) return srs.value();
    }
    return documentSrs;
}

std::array<double, 2> toLatLngByCrs(const std::array<double, 3>& point, std::string_view srsName) {
    return toLatLng(point, crsOf(srsName));
}

Json parseCityGmlBuildings(std::string_view text, const std::optional<std::array<double, 2>>& position,
                           const std::string& sourceLabel, const std::function<void()>& checkpoint) {
    requireCondition(text.size() <= kBuildingModelMaxChars, kCityGmlTextTooLarge);
    // Checked on the full text, before the prefilter could cut such a declaration away and hide
    // it.
    if (text.find("<!DOCTYPE") != std::string_view::npos || text.find("<!ENTITY") != std::string_view::npos) {
        throw FormatError(kCityGmlDoctype);
    }
    // The parser works inside this buffer, and node names and values point into it. It must stay
    // alive and unchanged as long as the document is used.
    std::string buffer = position ? prefilterCityGmlAround(text, *position) : std::string(text);
    // Every node costs the parser memory of its own; markup made of tiny
    // elements would need gigabytes for a file within the size limit.
    requireCondition(static_cast<std::size_t>(std::count(buffer.begin(), buffer.end(), '<')) <= kCityGmlMaxTags,
                     kCityGmlTooManyElements);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        // An imported file is read unchanged, so its line is the one an
        // editor shows; a download was cut down first and has none to show.
        const std::string where = position ? "" : " (Zeile " + std::to_string(lineAt(text, parsed.offset)) + ")";
        throw FormatError(std::string("CityGML-Datei ist kein gültiges XML: ") + xmlProblem(parsed.status) + where +
                          ".");
    }
    DocumentContext ctx;
    std::vector<pugi::xml_node> buildings;
    bool envelopeSeen = false;
    // One walk fills the id index and the building list together. Only the first Envelope sets the
    // document's reference system; those of single buildings come later and are ignored.
    walkDescendants(document, [&](const pugi::xml_node& n) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            if (localAttributeName(a) == "id") ctx.ids[std::string_view(a.value())] = n;
        }
        const std::string_view local = localNameOf(n);
        if (local == "Building") buildings.push_back(n);
        if (local == "Envelope" && !envelopeSeen) {
            envelopeSeen = true;
            ctx.envelopeSrs = n.attribute("srsName").value();
        }
        return true;
    });
    if (buildings.empty()) {
        // A download with no building nearby is a normal, empty answer; an import without
        // buildings is the wrong kind of file.
        if (position) return Json::array();
        throw FormatError(kCityGmlNoBuildings);
    }
    if (position) ctx.around = initLocalProjection(LatLng{(*position)[0], (*position)[1]});
    Json records = Json::array();
    for (const pugi::xml_node& building : buildings) {
        // Runs before each building, so a throw from it abandons the records read so far.
        if (checkpoint) checkpoint();
        if (auto record = readBuilding(ctx, building, records.size(), sourceLabel)) records.push_back(std::move(*record));
    }
    // Only a document that gave no record at all is refused, and only if there is a reason to
    // name. Without failures, for instance when all polygons were far away, the empty list is
    // returned.
    if (records.empty() && !ctx.failures.empty()) {
        std::string message = kRoofFacesFailed;
        // At most three different sentences are joined, which keeps the message short.
        for (std::size_t i = 0; i < ctx.failures.size() && i < 3; ++i) {
            if (i > 0) message += ' ';
            message += ctx.failures[i];
        }
        throw FormatError(message);
    }
    return records;
}

}  // namespace vantero
