/*
 * Checks the conversion of latitude and longitude into UTM and Web Mercator coordinates, and the
 * test of a point against an aerial image's bounds. latLngToUtm is compared with independent
 * values first; projectLatLngToCrs is then compared with it, so an error in the UTM formula shows
 * up in the first test. The UTM path refuses positions outside its range, while EPSG:3857 accepts
 * them.
 */
#include <gtest/gtest.h>

#include "geo_fixture.hpp"
#include "layout/map_projection.hpp"

using namespace vantero;
using namespace vantero::test;

// Reference values from an independent computation (numerically integrated
// meridian arc, Krüger series for points off the meridian).
TEST(MapProjection, UtmOnAndOffTheCentralMeridian) {
    const struct {
        double lat, lng;
        int zone;
        double easting, northing, tolerance;
    } cases[] = {
        {51.0, 9.0, 32, 500000.0, 5649824.8881, 0.001},
        {52.0, 15.0, 33, 500000.0, 5761038.2125, 0.001},
        {50.0, 7.0, 32, 356670.876, 5540547.370, 0.05},
        {52.5, 13.4, 33, 391390.731, 5817855.241, 0.05},
    };
    for (const auto& c : cases) {
        const auto [e, n] = latLngToUtm(c.lat, c.lng, c.zone);
        // The central meridian of a zone is zone * 6 - 183, so 9 degrees for zone 32 and 15 for
        // zone 33. There the easting must be exactly 500000, without rounding noise.
        if (c.lng == c.zone * 6.0 - 183.0) {
            EXPECT_EQ(e, 500000.0) << c.lat;
        } else {
            EXPECT_NEAR(e, c.easting, c.tolerance) << c.lat;
        }
        EXPECT_NEAR(n, c.northing, c.tolerance) << c.lat;
    }
}

TEST(MapProjection, MirroredAboutTheCentralMeridian) {
    const auto west = latLngToUtm(50.5, 7.5, 32);
    const auto east = latLngToUtm(50.5, 10.5, 32);
    EXPECT_LT(west[0], 500000.0);
    EXPECT_GT(east[0], 500000.0);
    // Both points lie 1.5 degrees from the meridian at 9 degrees. Their offsets from 500000 cancel
    // out, so the eastings add up to 1000000.
    EXPECT_NEAR(west[0] + east[0], 1000000.0, 1e-6);
    EXPECT_NEAR(west[1], east[1], 1e-6);
}

TEST(MapProjection, CrsSelection) {
    const auto zone32 = latLngToUtm(51.2, 9.7, 32);
    const auto zone33 = latLngToUtm(51.2, 9.7, 33);
    for (const char* crs : {"EPSG:25832", "EPSG:4326", ""}) {
        const auto p = projectLatLngToCrs(51.2, 9.7, crs);
        EXPECT_EQ(p[0], zone32[0]) << crs;
        EXPECT_EQ(p[1], zone32[1]) << crs;
    }
    // The JSON overload takes latitude first. The named zone decides, even though 9.7 degrees lies
    // nearer to the meridian of zone 32.
    const auto p33 = projectLatLngToCrs(parseJson("[51.2, 9.7]"), "EPSG:25833");
    EXPECT_EQ(p33[0], zone33[0]);
    EXPECT_EQ(p33[1], zone33[1]);

    const auto zero = projectLatLngToCrs(0.0, 0.0, "EPSG:3857");
    EXPECT_NEAR(zero[0], 0.0, 1e-9);
    EXPECT_NEAR(zero[1], 0.0, 1e-9);
    // Longitude 180 maps to half the equator's circumference, pi * 6378137 m. Latitude 46.9 is
    // refused by the UTM path below but accepted here.
    const auto outside = projectLatLngToCrs(46.9, 180.0, "EPSG:3857");
    EXPECT_NEAR(outside[0], 20037508.342789244, 1e-6);
    EXPECT_GT(outside[1], 0.0);
}

TEST(MapProjection, UtmRefusesPositionsOutsideGermany) {
    EXPECT_EQ(messageOf([] { projectLatLngToCrs(46.9, 7.0, "EPSG:25832"); }),
              "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich.");
    EXPECT_EQ(messageOf([] { latLngToUtm(50.0, 16.0, 33); }), "Längengrad: gültige Zahl von 5,5 bis 15,5 erforderlich.");
    // A latitude given as text is refused and not converted to a number.
    EXPECT_EQ(messageOf([] { projectLatLngToCrs(parseJson("[\"50\", 7]"), "EPSG:25832"); }),
              "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich.");
}

TEST(MapProjection, ImageBoundsBorderIsInside) {
    const Json point = parseJson("[51.0, 7.0]");
    const auto p = projectLatLngToCrs(point, "EPSG:3857");
    Json aerial = Json::object();
    aerial["crs"] = "EPSG:3857";
    // The box is min x, min y, max x, max y, so the point sits exactly on its upper left corner.
    // The boxes after it move one edge past the point by 0.01.
    aerial["bbox"] = Json::array({p[0], p[1] - 10, p[0] + 10, p[1]});
    EXPECT_FALSE(isOutsideImageBounds(point, aerial));
    aerial["bbox"] = Json::array({p[0] + 0.01, p[1] - 10, p[0] + 10, p[1]});
    EXPECT_TRUE(isOutsideImageBounds(point, aerial));
    aerial["bbox"] = Json::array({p[0] - 10, p[1] - 10, p[0] + 10, p[1] - 0.01});
    EXPECT_TRUE(isOutsideImageBounds(point, aerial));
}
