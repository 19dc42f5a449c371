/*
 * Builds the address search request and reads its GeoJSON answer. readGeocoderHits keeps the
 * features inside a box around Germany unchanged, and addressFromGeocoderHit turns one of them
 * into the flat address object. Both take positions through the same helpers, longitude at index 0
 * and latitude at 1.
 */
#include "geodata/geocoder_answers.hpp"

#include <initializer_list>

#include "geodata/answer_text.hpp"
#include "workspace/url_query.hpp"

namespace vantero {

namespace {

const Json& coordinatesOf(const Json& feature) { return jsonAt(jsonAt(feature, "geometry"), "coordinates"); }

// A missing coordinate becomes 0.0, which lies outside the box of isGeocoderHitInGermany, so such
// a hit is dropped from the search result.
double coordinate(const Json& coordinates, std::size_t index) {
    return coordinates.is_array() && coordinates.size() > index ? readNumber(coordinates[index]) : 0.0;
}

const Json* textProperty(const Json& properties, const char* key) {
    const Json& value = jsonAt(properties, key);
    return value.is_string() ? &value : nullptr;
}

std::string textOr(const Json& properties, const char* key) {
    const Json* value = textProperty(properties, key);
    return value ? value->get<std::string>() : std::string();
}

}  // namespace

std::string geocoderSearchUrl(const std::string& host, std::string_view text) {
    return withQueryReplaced(host + "/api/",
                             {{"q", std::string(text)}, {"limit", "6"}, {"lang", "de"}, {"lat", "51.2"}, {"lon", "9.5"}});
}

bool isGeocoderHitInGermany(const Json& feature) {
    const Json& coordinates = coordinatesOf(feature);
    const double lat = coordinate(coordinates, 1);
    const double lon = coordinate(coordinates, 0);
    // A plain box with its limits included; places just across the border pass as well.
    return lat >= 47.0 && lat <= 55.2 && lon >= 5.5 && lon <= 15.5;
}

Json readGeocoderHits(std::string_view text) {
    const Json answer = parseAnswerJson(text, kAddressSearchFailed);
    const Json& features = jsonAt(answer, "features");
    requireCondition(features.is_array(), kAddressSearchFailed);
    Json hits = Json::array();
    for (const Json& feature : features) {
        if (isGeocoderHitInGermany(feature)) hits.push_back(feature);
    }
    return hits;
}

Json addressFromGeocoderHit(const Json& feature) {
    const Json& coordinates = coordinatesOf(feature);
    const Json& properties = jsonAt(feature, "properties");
    std::string street;
    // Joined with a space only when both are there; a house number alone stands without one.
    for (const char* key : {"street", "housenumber"}) {
        const Json* part = textProperty(properties, key);
        if (!part) continue;
        if (!street.empty()) street += ' ';
        street += part->get<std::string>();
    }
    std::string city;
    // The first key with a text wins, so the feature's own name serves only when no city, town or
    // village is given.
    for (const char* key : {"city", "town", "village", "name"}) {
        if (const Json* value = textProperty(properties, key)) {
            city = value->get<std::string>();
            break;
        }
    }
    Json address = Json::object();
    address["lat"] = coordinate(coordinates, 1);
    address["lng"] = coordinate(coordinates, 0);
    address["street"] = std::move(street);
    address["postcode"] = textOr(properties, "postcode");
    address["city"] = std::move(city);
    address["state"] = textOr(properties, "state");
    return address;
}

}  // namespace vantero
