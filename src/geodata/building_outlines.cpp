/*
 * Builds the Overpass query for buildings near a point and turns the answer into outline records.
 * readBuildingOutlines takes the elements in order, lets the roof polygon rules decide which
 * outlines are usable, and copies the text tags and the id beside each polygon. The two roof
 * parsers work separately on single tag values and share parseDecimal, which accepts a number only
 * if nothing follows it.
 */
#include "geodata/building_outlines.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "document/trim_text.hpp"
#include "layout/roof_face.hpp"
#include "layout/roof_validation.hpp"
#include "geodata/answer_text.hpp"
#include "workspace/url_query.hpp"

namespace vantero {

namespace {

constexpr std::array<std::pair<std::string_view, double>, 16> kCompass{{
    {"N", 0.0},     {"NNE", 22.5},  {"NE", 45.0},  {"ENE", 67.5},  {"E", 90.0},    {"ESE", 112.5},
    {"SE", 135.0},  {"SSE", 157.5}, {"S", 180.0},  {"SSW", 202.5}, {"SW", 225.0},  {"WSW", 247.5},
    {"W", 270.0},   {"WNW", 292.5}, {"NW", 315.0}, {"NNW", 337.5},
}};

// The whole text as a decimal number; a unit or any other trailing
// character makes it unreadable.
std::optional<double> parseDecimal(std::string_view text) {
    text = trimWhitespace(text);
    // std::from_chars refuses a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    // from_chars also reads "inf" and "nan", which is why both callers test for a finite value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The way's tags as texts; other values are no OpenStreetMap tags and are
// left out.
Json textTags(const Json& tags) {
    Json out = Json::object();
    if (!tags.is_object()) return out;
    auto& kept = objectEntries(out);
    // Appended in place: the reader already made the keys distinct (a
    // repeated tag keeps its first place and last value there).
    for (const auto& entry : objectEntries(tags)) {
        if (entry.second.is_string()) kept.push_back(entry);
    }
    return out;
}

Json wayId(const Json& id) {
    if (id.is_string()) return id;
    // A numeric id is turned into text so that records carry a string either way; any other kind
    // of value becomes an empty one.
    if (id.is_number()) return numberText(id);
    return "";
}

// The way's [lat, lon] pairs, or nothing when they make no roof polygon.
std::optional<Json> outlinePolygon(const Json& geometry) {
    Json points = Json::array();
    for (const Json& node : geometry) {
        points.push_back(Json::array({readNumber(jsonAt(node, "lat")), readNumber(jsonAt(node, "lon"))}));
    }
    // A FormatError from either step only drops this way; the remaining outlines of the answer are
    // still read.
    try {
        Json polygon = normalizePolygonPoints(points);
        validateRoofPolygon(polygon);
        return polygon;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

}  // namespace

std::string buildingOutlineQuery(double lat, double lng) {
    return "[out:json][timeout:15];way[building](around:120," + numberText(Json(lat)) + "," + numberText(Json(lng)) +
           ");out geom;";
}

std::string buildingOutlineRequestBody(double lat, double lng) {
    // The query contains brackets, semicolons and an equals sign, which have to be escaped inside
    // a form body.
    return "data=" + percentEncodeComponent(buildingOutlineQuery(lat, lng));
}

Json readBuildingOutlines(std::string_view text) {
    const Json answer = parseAnswerJson(text, kBuildingAnswerUnreadable);
    const Json& elements = jsonAt(answer, "elements");
    requireCondition(elements.is_array(), kBuildingAnswerUnreadable);
    Json outlines = Json::array();
    for (const Json& element : elements) {
        const Json& geometry = jsonAt(element, "geometry");
        // Elements without a geometry list are skipped, whereas an answer without an element list
        // is refused as a whole.
        if (!geometry.is_array()) continue;
        std::optional<Json> polygon = outlinePolygon(geometry);
        if (!polygon) continue;
        Json record = Json::object();
        record["polygon"] = std::move(*polygon);
        record["tags"] = textTags(jsonAt(element, "tags"));
        record["id"] = wayId(jsonAt(element, "id"));
        outlines.push_back(std::move(record));
    }
    return outlines;
}

std::optional<double> parseRoofDirection(const Json& value) {
    if (value.is_null()) return std::nullopt;
    std::string text(trimWhitespace(valueText(value)));
    // Upper-casing lets "sw" match the table. The cast to unsigned char is needed because toupper
    // is undefined for negative values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::optional<double> degrees;
    for (const auto& [name, d] : kCompass) {
        if (text == name) degrees = d;
    }
    // Only text that is no compass name is tried as a number, so "SE" gives 135 - 180 = -45 and
    // "270" gives 90. Out-of-range degrees are refused, not wrapped: "-90" gives no value.
    if (!degrees) degrees = parseDecimal(text);
    if (!degrees || !std::isfinite(*degrees) || *degrees < 0.0 || *degrees > 360.0) return std::nullopt;
    return *degrees - 180.0;
}

std::optional<double> parseRoofPitch(const Json& value) {
    if (value.is_null()) return std::nullopt;
    std::string text = valueText(value);
    // "22,5" becomes 22.5. A value with a unit such as "30°" stays unreadable, and so does
    // "1.234,5", which would then hold two points.
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    const std::optional<double> pitch = parseDecimal(text);
    if (!pitch || !std::isfinite(*pitch) || *pitch < 0.0 || *pitch > 85.0) return std::nullopt;
    return pitch;
}

}  // namespace vantero
