/*
 * Checks the order in which isNrwLocation decides: the location's own flag first, then its city's
 * entry in the engine, then a box of latitude and longitude. A string in place of the flag raises
 * a FormatError with a fixed message.
 */
#include <gtest/gtest.h>

#include "engine/irradiance/region.hpp"

namespace vantero {
namespace {

CalculationEngine engineWithCities() {
    return CalculationEngine(parseJson(R"({"cities":[
        {"name":"Köln","lat":50.94,"lon":6.96,"nrw":true},
        {"name":"Berlin","lat":52.52,"lon":13.40,"nrw":false},
        {"name":"Köln","nrw":false}]})"));
}

TEST(Region, FlagThenCityThenBox) {
    const CalculationEngine engine = engineWithCities();
    struct Case {
        const char* location;
        bool nrw;
    };
    // The Köln entry with true wins over the later duplicate with false. A null flag falls through
    // to the city, and a known city outranks coordinates: Berlin at 51.0, 7.0 stays false, while
    // the unknown Nirgendwo at that point is true.
    const Case cases[] = {
        {R"({"nrw":false,"city":"Köln","lat":51.0,"lon":7.0})", false},
        {R"({"nrw":true,"city":"Berlin"})", true},
        {R"({"nrw":null,"city":"Köln"})", true},
        {R"({"city":"Berlin","lat":51.0,"lon":7.0})", false},
        {R"({"city":"Nirgendwo","lat":51.0,"lon":7.0})", true},
        {R"({"city":"Nirgendwo","lat":50.32,"lon":7.0})", false},
        {R"({"lat":52.54,"lon":7.0})", false},
        {R"({"lat":51.0,"lon":5.86})", false},
        {R"({"lat":51.0,"lon":9.46})", true},
        {R"({})", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isNrwLocation(engine, parseJson(c.location)), c.nrw) << c.location;
}

TEST(Region, FlagOfWrongTypeAbortsWithMessage) {
    const CalculationEngine engine = engineWithCities();
    try {
        isNrwLocation(engine, parseJson(R"({"nrw":"ja"})"));
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Regionskennzeichen des Standorts ungültig.");
    }
}

}  // namespace
}  // namespace vantero
