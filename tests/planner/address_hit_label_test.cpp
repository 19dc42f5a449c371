/*
 * Feeds formatAddressHit hits with different address properties and compares the whole label,
 * including hits that carry no properties object.
 */
#include "planner/address_hit_label.hpp"

#include <gtest/gtest.h>

namespace vantero {
namespace {

TEST(FormatAddressHit, JoinsThePresentPartsInOrder) {
    struct Case {
        const char* name;
        const char* properties;
        const char* label;
    };
    // The order of the label comes from the formatter, not from the JSON: the village case names
    // the village first and still gives "12345, Dorf". The postcode has to be a string; the number
    // 12345 is dropped.
    const Case cases[] = {
        {"all parts", R"({"name":"Rathaus","street":"Marktplatz","housenumber":"1","postcode":"70173","city":"Stuttgart"})",
         "Rathaus, Marktplatz 1, 70173, Stuttgart"},
        {"house number alone", R"({"housenumber":"7","city":"Ulm"})", "7, Ulm"},
        {"town without city", R"({"street":"Hauptstraße","town":"Weilheim"})", "Hauptstraße, Weilheim"},
        {"village last", R"({"village":"Dorf","postcode":"12345"})", "12345, Dorf"},
        {"empty city falls to town", R"({"city":"","town":"Stadt"})", "Stadt"},
        {"empty and foreign values left out", R"({"name":"","street":"Weg","postcode":12345,"city":"Bonn"})",
         "Weg, Bonn"},
        {"nothing", R"({})", ""},
    };
    for (const Case& c : cases) {
        const Json hit = Json{{"properties", parseJson(c.properties)}};
        EXPECT_EQ(formatAddressHit(hit), c.label) << c.name;
    }
    EXPECT_EQ(formatAddressHit(Json::object()), "");
    EXPECT_EQ(formatAddressHit(Json("kein Treffer")), "");
}

}  // namespace
}  // namespace vantero
