/*
 * Turns KML text into GeoJSON-shaped polygon features and throws at the first broken rule, so a
 * caller gets a full list or none. The raw text is searched for DTD and entity markup before
 * pugixml parses it. ElementIndex then numbers the elements in document order, and the readers
 * below pass those numbers around instead of nodes. Asking for the elements of a kind inside
 * another one is a range lookup on these numbers, from placemark down to polygon, boundary and
 * coordinates text.
 */
#include "geodata/kml_boundaries.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "document/json_object_builder.hpp"
#include "geodata/decimal_text.hpp"

namespace vantero {

namespace {

// The needle must begin with '<' and be written in lower case: its first character is not
// compared, and only the text's letters are lowered. So "<!DOCTYPE" in the text matches the needle
// "<!doctype". Only ASCII letters are folded.
bool containsIgnoringCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (text[i] != '<') continue;
        std::size_t k = 1;
        while (k < needle.size() && lower(text[i + k]) == needle[k]) ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

// Drops a namespace prefix, so "kml:Placemark" and "Placemark" are treated alike. The view points
// into the parsed document and is valid only as long as that is.
std::string_view localName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The values index ElementIndex::byKind_, and kKindCount gives its size, so it must stay last.
enum Kind : std::size_t {
    kOther, kPlacemark, kName, kData, kValue, kPoint, kLineString, kModel, kPolygon, kOuter, kInner,
    kCoordinates, kNetworkLink, kKindCount
};

// The comparison is case-sensitive: "placemark" becomes kOther and is not found as a placemark. A
// new kind needs a row in this table as well as its enum value.
Kind kindOf(std::string_view name) {
    static constexpr std::pair<std::string_view, Kind> kNames[] = {
        {"Placemark", kPlacemark}, {"name", kName},        {"Data", kData},
        {"value", kValue},         {"Point", kPoint},      {"LineString", kLineString},
        {"Model", kModel},         {"Polygon", kPolygon},  {"outerBoundaryIs", kOuter},
        {"innerBoundaryIs", kInner}, {"coordinates", kCoordinates}, {"NetworkLink", kNetworkLink}};
    for (const auto& [text, kind] : kNames)
        if (text == name) return kind;
    return kOther;
}

// Every element in document order with the end of its subtree, and the
// elements of each local name we look for. Built in one walk without
// recursion, so "descendants named X" is a range query and deep nesting
// neither exhausts the stack nor makes the reading quadratic.
class ElementIndex {
public:
    // An element gets its number on entry and its end on leaving. For a Placemark (0) holding a
    // name (1) and an empty Polygon (2), the ends become 3, 2 and 3: one past the last number in
    // each subtree.
    explicit ElementIndex(const pugi::xml_document& doc) {
        std::vector<std::size_t> open;
        pugi::xml_node node = doc.first_child();
        while (node) {
            bool descend = false;
            if (node.type() == pugi::node_element) {
                const std::size_t index = nodes_.size();
                nodes_.push_back(node);
                // Holds the place until close() knows where the subtree ends.
                end_.push_back(0);
                byKind_[kindOf(localName(node))].push_back(index);
                open.push_back(index);
                descend = static_cast<bool>(node.first_child());
                // The climb below closes the parents it reaches, so an element without children
                // has to be closed here.
                if (!descend) close(open);
            }
            if (descend) {
                node = node.first_child();
                continue;
            }
            // Climbs out of finished subtrees until a sibling is left to visit. Every element
            // reached on the way up has no more children to come and is closed. Above the document
            // node there is no parent, which ends the walk.
            while (node && !node.next_sibling()) {
                node = node.parent();
                if (node && node.type() == pugi::node_element) close(open);
            }
            if (node) node = node.next_sibling();
        }
    }

    // The elements of kind inside element (whole document for npos).
    std::span<const std::size_t> inside(std::size_t element, Kind kind) const {
        // Finds descendants at any depth, not just direct children. The span points into this
        // index, so it must not outlive it.
        const std::vector<std::size_t>& all = byKind_[kind];
        if (element == npos) return all;
        // The list is ascending because numbers are given out in document order, which both binary
        // searches need. upper_bound leaves out the element itself, lower_bound what starts at its
        // end: for element 0 with end 3, the list {2, 5} gives {2}.
        const auto first = std::upper_bound(all.begin(), all.end(), element);
        const auto last = std::lower_bound(first, all.end(), end_[element]);
        return {first, last};
    }
    const pugi::xml_node& node(std::size_t element) const { return nodes_[element]; }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    // The last opened element is the first one left. At that moment nodes_.size() is one past its
    // last descendant.
    void close(std::vector<std::size_t>& open) {
        end_[open.back()] = nodes_.size();
        open.pop_back();
    }

    std::vector<pugi::xml_node> nodes_;
    std::vector<std::size_t> end_;
    std::array<std::vector<std::size_t>, kKindCount> byKind_;
};

// Joins the text and CDATA pieces below root in document order, those of nested elements included,
// while comments add nothing. Walks without recursion, like the index.
std::string textContent(const pugi::xml_node& root) {
    std::string text;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != root && !node.next_sibling()) node = node.parent();
        // Back at root the subtree is done; going on to root's sibling would add text from outside
        // the element.
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return text;
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The positions of one coordinates text; every tuple is checked, at most
// kKeptRingPositions are kept.
Json readCoordinates(const std::string& text) {
    Json ring = Json::array();
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && isXmlSpace(text[i])) ++i;
        if (i == n) break;
        const std::size_t start = i;
        // Blanks separate tuples, so commas are counted per run of non-blank characters. "9.5,
        // 51.2" is therefore refused: its second run "51.2" has no comma.
        std::size_t commas = 0;
        while (i < n && !isXmlSpace(text[i])) commas += text[i++] == ',' ? 1 : 0;
        requireCondition(commas == 1 || commas == 2, "KML-Koordinaten ungültig.");
        const std::string_view tuple(text.data() + start, i - start);
        double parts[3] = {0.0, 0.0, 0.0};
        std::size_t from = 0;
        // One comma means two parts, two commas three, and the last part runs to the end of the
        // tuple. In "9.5,51.2" the first part ends at the comma at 3, the second starts at 4 and
        // ends at 8.
        for (std::size_t k = 0; k <= commas; ++k) {
            const std::size_t comma = k < commas ? tuple.find(',', from) : tuple.size();
            const std::optional<double> value = parseFiniteDecimal(tuple.substr(from, comma - from));
            requireCondition(value.has_value(), "KML-Koordinate ist keine endliche Zahl.");
            parts[k] = *value;
            from = comma + 1;
        }
        if (ring.size() < kKeptRingPositions) {
            Json position = Json::array({parts[0], parts[1]});
            // The altitude is stored only if the file gives one, so positions have two or three
            // numbers, longitude first.
            if (commas == 2) position.push_back(parts[2]);
            ring.push_back(std::move(position));
        }
    }
    // A text of nothing but blanks gives an empty ring here, not an error.
    return ring;
}

// Takes the number of an outer or inner boundary element. The count is checked before front(),
// which needs a non-empty span.
Json readBoundary(const ElementIndex& index, std::size_t boundary) {
    const auto coordinates = index.inside(boundary, kCoordinates);
    requireCondition(coordinates.size() == 1, "KML-Grenze benötigt einen Koordinatenring.");
    return readCoordinates(textContent(index.node(coordinates.front())));
}

Json placemarkProperties(const ElementIndex& index, std::size_t placemark) {
    Json properties = Json::object();
    const auto names = index.inside(placemark, kName);
    // The default stands in for a missing name element; an empty one gives "".
    properties["name"] = names.empty() ? std::string("Grundstück") : textContent(index.node(names.front()));
    // A repeated Data name keeps its first place and takes the last value.
    JsonObjectBuilder byName(properties);
    for (const std::size_t data : index.inside(placemark, kData)) {
        const pugi::xml_attribute key = index.node(data).attribute("name");
        // Without a name attribute there is no key to store the value under, so the entry is
        // skipped.
        if (!key) continue;
        const auto values = index.inside(data, kValue);
        // A Data element without a value keeps its key, with "" as its text.
        byName[key.value()] = values.empty() ? std::string() : textContent(index.node(values.front()));
    }
    return properties;
}

}  // namespace

Json readKmlFeatures(std::string_view text) {
    // This looks at the raw text, so such markup inside a comment or a CDATA section refuses the
    // file too.
    requireCondition(!containsIgnoringCase(text, "<!doctype") && !containsIgnoringCase(text, "<!entity"),
                     "KML mit DTD/Entitäten wird nicht unterstützt.");
    pugi::xml_document doc;
    // Entities other than the five XML ones and character references are
    // never expanded; DTDs were refused above.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        // pugixml counts the offset from 0, the message from 1.
        throw FormatError("KML-Datei ist kein gültiges XML (Zeichen " + std::to_string(parsed.offset + 1) + ").");
    }
    // The index keeps node handles into doc, so doc must outlive it and stay unchanged.
    const ElementIndex index(doc);
    // npos asks for the whole document: one link anywhere refuses the file.
    requireCondition(index.inside(ElementIndex::npos, kNetworkLink).empty(),
                     "Verknüpfte KML-Dateien zuerst lokal als Polygone exportieren.");
    const auto placemarks = index.inside(ElementIndex::npos, kPlacemark);
    requireCondition(!placemarks.empty(), "Keine KML-Placemark-Flächen gefunden.");
    Json features = Json::array();
    for (const std::size_t placemark : placemarks) {
        // The search covers the whole placemark at any depth, so a point beside a valid polygon
        // still refuses the file.
        for (const Kind kind : {kPoint, kLineString, kModel}) {
            requireCondition(index.inside(placemark, kind).empty(),
                             "KML enthält Punkte oder Linien. Zufahrten und Wege als Flächen mit tatsächlicher "
                             "Breite exportieren.");
        }
        // Read once per placemark and copied into the feature of each of its polygons: three
        // polygons give three features with equal properties.
        const Json properties = placemarkProperties(index, placemark);
        const auto polygons = index.inside(placemark, kPolygon);
        requireCondition(!polygons.empty(), "KML-Placemark ohne Polygon.");
        for (const std::size_t polygon : polygons) {
            const auto outer = index.inside(polygon, kOuter);
            requireCondition(outer.size() == 1, "KML-Polygon benötigt genau eine Außengrenze.");
            Json rings = Json::array();
            // The outer ring goes first and the holes follow, the order GeoJSON gives to polygon
            // coordinates.
            rings.push_back(readBoundary(index, outer.front()));
            // rings already holds the outer one, so 101 inner rings bring it to 102 and the loop
            // stops at the next.
            for (const std::size_t inner : index.inside(polygon, kInner)) {
                // One ring too many is refused later for the count; the
                // rest need not be read.
                if (rings.size() > kMaxKmlRings) break;
                rings.push_back(readBoundary(index, inner));
            }
            Json geometry = Json::object();
            geometry["type"] = "Polygon";
            geometry["coordinates"] = std::move(rings);
            Json feature = Json::object();
            feature["type"] = "Feature";
            feature["properties"] = properties;
            feature["geometry"] = std::move(geometry);
            features.push_back(std::move(feature));
            // A file past the object limit is refused whatever follows.
            requireCondition(features.size() <= kMaxGeodataObjects, kGeodataObjectCount);
        }
    }
    return features;
}

}  // namespace vantero
