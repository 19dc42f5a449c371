/*
 * Checks the address search from request to form fields: the search URL, the filter that keeps
 * hits inside Germany, the reading of a whole answer and the address fields taken from one hit.
 * Hits are GeoJSON features with [longitude, latitude], while addresses carry separate lat and
 * lng, so the order is swapped on the way. A damaged answer fails as a whole with FormatError, but
 * a damaged hit in a sound answer is only left out.
 */
#include "geodata/geocoder_answers.hpp"

#include <gtest/gtest.h>

namespace vantero {
namespace {

// Takes the coordinates as plain Json, so a test can also pass texts, short lists or no list at
// all.
Json feature(const Json& coordinates, Json properties = Json::object()) {
    return Json{{"type", "Feature"},
                {"geometry", {{"type", "Point"}, {"coordinates", coordinates}}},
                {"properties", std::move(properties)}};
}

TEST(GeocoderAnswers, SearchAddressHoldsTheParametersInOrder) {
    // Escaping works on UTF-8 bytes, so ö becomes %C3%B6 and ß becomes %C3%9F. The space is
    // written as %20 and not as a plus sign.
    EXPECT_EQ(geocoderSearchUrl("https://geo.example", "Königstraße 1, Stuttgart"),
              "https://geo.example/api/?q=K%C3%B6nigstra%C3%9Fe%201%2C%20Stuttgart&limit=6&lang=de&lat=51.2&lon=9.5");
}

TEST(GeocoderAnswers, GermanyBoundsAreIncluded) {
    struct Case {
        const char* name;
        Json coordinates;  // [lon, lat]
        bool inside;
    };
    // The four limits themselves count as inside. Swapped values fail because 51.2 as a longitude
    // lies beyond 15.5. Coordinates given as texts count as 0 and so fall outside the bounds
    // without an exception.
    const Case cases[] = {
        {"middle", Json::array({9.5, 51.2}), true},
        {"exactly 47.0 N", Json::array({10.0, 47.0}), true},
        {"exactly 55.2 N", Json::array({10.0, 55.2}), true},
        {"exactly 5.5 E", Json::array({5.5, 50.0}), true},
        {"exactly 15.5 E", Json::array({15.5, 50.0}), true},
        {"46.99 N", Json::array({10.0, 46.99}), false},
        {"15.51 E", Json::array({15.51, 50.0}), false},
        {"swapped order", Json::array({51.2, 9.5}), false},
        {"texts read 0", Json::array({"9.5", "51.2"}), false},
        {"one coordinate", Json::array({9.5}), false},
        {"no list", Json("9.5,51.2"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isGeocoderHitInGermany(feature(c.coordinates)), c.inside) << c.name;
    EXPECT_FALSE(isGeocoderHitInGermany(Json::object()));
}

TEST(GeocoderAnswers, KeepsOnlyHitsInGermanyInTheAnswersOrder) {
    // Paris at 2.35° E lies west of the 5.5° limit. The entry "kaputt" is no object and must be
    // skipped without costing the hits after it.
    Json answer = Json{{"type", "FeatureCollection"},
                       {"features", Json::array({feature(Json::array({2.35, 48.85}), {{"name", "Paris"}}),
                                                 feature(Json::array({13.4, 52.5}), {{"name", "Berlin"}}),
                                                 Json("kaputt"),
                                                 feature(Json::array({9.18, 48.78}), {{"name", "Stuttgart"}})})}};
    const Json hits = readGeocoderHits(writeJson(answer));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]["properties"]["name"], "Berlin");
    EXPECT_EQ(hits[1]["properties"]["name"], "Stuttgart");
}

TEST(GeocoderAnswers, AnswersThatAreNoFeatureCollectionFail) {
    // In turn: no JSON, a list at the top, features that are no list, text cut off in the middle,
    // and no features at all.
    for (const char* text : {"", "[]", "{\"features\": {}}", "{\"features\": [", "{\"type\": \"FeatureCollection\"}"}) {
        try {
            readGeocoderHits(text);
            ADD_FAILURE() << text;
        } catch (const FormatError& e) {
            EXPECT_STREQ(e.what(), kAddressSearchFailed) << text;
        }
    }
    // An empty list is a valid answer without hits. The missing "type" does not matter here.
    EXPECT_EQ(readGeocoderHits("{\"features\": []}"), Json::array());
}

TEST(GeocoderAnswers, AddressFieldsOfAHit) {
    struct Case {
        const char* name;
        const char* properties;
        const char* street;
        const char* postcode;
        const char* city;
        const char* state;
    };
    // The place is the first key present out of city, town, village and name. Presence decides and
    // not content, so an empty city hides the town. "Rathaus" is ignored because a city is given,
    // and a house number alone gets no leading space.
    const Case cases[] = {
        {"complete",
         R"({"name":"Rathaus","street":"Marktplatz","housenumber":"1","postcode":"70173","city":"Stuttgart","state":"Baden-Württemberg"})",
         "Marktplatz 1", "70173", "Stuttgart", "Baden-Württemberg"},
        {"no street and house number", R"({"city":"Ulm"})", "", "", "Ulm", ""},
        {"house number alone", R"({"housenumber":"3a","town":"Weilheim"})", "3a", "", "Weilheim", ""},
        {"village", R"({"street":"Dorfweg","village":"Au"})", "Dorfweg", "", "Au", ""},
        {"name when no city, town or village", R"({"name":"Zugspitze","postcode":"82475"})", "", "82475", "Zugspitze", ""},
        {"empty city still wins", R"({"city":"","town":"Stadt"})", "", "", "", ""},
        {"numbers are no texts", R"({"street":7,"postcode":12345,"city":"Bonn"})", "", "", "Bonn", ""},
    };
    for (const Case& c : cases) {
        const Json address = addressFromGeocoderHit(feature(Json::array({9.25, 48.5}), parseJson(c.properties)));
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments. The whole object is compared, so an additional field would fail too.
        EXPECT_EQ(address, (Json{{"lat", 48.5},
                                 {"lng", 9.25},
                                 {"street", c.street},
                                 {"postcode", c.postcode},
                                 {"city", c.city},
                                 {"state", c.state}}))
            << c.name;
    }
}

}  // namespace
}  // namespace vantero
