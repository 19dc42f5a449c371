/*
 * Runs validateSiteCoordinates over its accepted window, with the FormatError text compared and an
 * empty string standing for acceptance. Both ends of each range are accepted, numbers in quotes,
 * null and booleans are not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geodata/site_coordinates.hpp"

using namespace vantero;

namespace {
std::string messageOf(const Json& lat, const Json& lng) {
    try {
        validateSiteCoordinates(lat, lng);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}
}  // namespace

TEST(SiteCoordinates, GermanyWindow) {
    const char* lat = "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich.";
    const char* lng = "Längengrad: gültige Zahl von 5,5 bis 15,5 erforderlich.";
    const struct {
        Json lat, lng;
        const char* message;
    } cases[] = {
        {47.0, 5.5, ""},
        {55.2, 15.5, ""},
        {51, 7, ""},
        {46.99, 7.0, lat},
        {55.21, 7.0, lat},
        {"51.0", 7.0, lat},
        {Json(), 7.0, lat},
        {51.0, 5.49, lng},
        {51.0, true, lng},
        {46.0, 20.0, lat},  // the latitude is checked first
    };
    for (const auto& c : cases) EXPECT_EQ(messageOf(c.lat, c.lng), c.message) << writeJson(c.lat);
    // NaN compares false with every bound, so a check written as "below minimum or above maximum"
    // would let it pass.
    EXPECT_THROW(validateSiteCoordinates(std::nan(""), 7.0), FormatError);
    EXPECT_NO_THROW(validateSiteCoordinates(50.0, 10.0));
}
