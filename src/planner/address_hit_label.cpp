/*
 * Builds the label of a geocoder hit by reading text properties one at a time; an absent or
 * non-text value becomes an empty string, which the joining step drops.
 */
#include "planner/address_hit_label.hpp"

#include <initializer_list>

namespace vantero {

namespace {

// A text property; anything else (a number from a careless geocoder
// included) counts as missing.
std::string textOf(const Json& properties, const char* key) {
    const Json& value = jsonAt(properties, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

void appendPart(std::string& out, const std::string& part, const char* separator) {
    if (part.empty()) return;
    // The separator needs earlier text, so house number 5 without a street gives "5" with no
    // leading blank.
    if (!out.empty()) out += separator;
    out += part;
}

}  // namespace

std::string formatAddressHit(const Json& hit) {
    const Json& properties = jsonAt(hit, "properties");
    std::string streetLine;
    appendPart(streetLine, textOf(properties, "street"), " ");
    appendPart(streetLine, textOf(properties, "housenumber"), " ");
    std::string city;
    // The first non-empty key wins, so a hit with both town and village shows the town.
    for (const char* key : {"city", "town", "village"}) {
        city = textOf(properties, key);
        if (!city.empty()) break;
    }
    std::string label;
    for (const std::string& part : {textOf(properties, "name"), streetLine, textOf(properties, "postcode"), city}) {
        appendPart(label, part, ", ");
    }
    return label;
}

}  // namespace vantero
