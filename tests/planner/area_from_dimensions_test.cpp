// Areas from measured dimensions: the preview, the rectangle's corners and
// eave, the ground area defaults and the sentences of refused input.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "document/format_error.hpp"
#include "layout/polygon_geometry.hpp"
#include "planner/area_from_dimensions.hpp"

namespace vantero {
namespace {

const LatLng kCentre{51.0, 7.0};

TEST(AreaFromDimensions, PreviewFollowsTheMeasuringReference) {
    AreaFromDimensionsDialogState state = initAreaFromDimensionsState(kCentre, "Dachfläche 1", false);
    // 60 m² is the default 10 × 6 m. Measured in the roof plane, the ground plan shrinks by cos
    // 35°: 60 × 0.819 = 49.15.
    EXPECT_EQ(describeAreaPreview(state), "Dachfläche: 60,00 m² · Grundriss: 49,15 m²");
    state.measureInRoofPlane = false;
    // The same entries now count as ground plan, so the roof surface grows: 60 / 0.819 = 73.25 m².
    EXPECT_EQ(describeAreaPreview(state), "Dachfläche: 73,25 m² · Grundriss: 60,00 m²");
    // One missing measure is enough to lose the preview and to have submit refuse with a sentence
    // of its own.
    state.width.reset();
    EXPECT_EQ(describeAreaPreview(state), std::nullopt);
    EXPECT_EQ(submitAreaFromDimensions(state), std::nullopt);
    EXPECT_EQ(state.error, kDimensionsMissing);

    AreaFromDimensionsDialogState ground = initAreaFromDimensionsState(kCentre, "Freifläche 1", true);
    EXPECT_FALSE(ground.measureInRoofPlane);
    EXPECT_EQ(ground.tilt, 25.0);
    EXPECT_EQ(describeAreaPreview(ground), std::nullopt);
    ground.width = 40;
    ground.length = 25;
    // 40 × 25 without a cosine: the module tilt of 25° does not alter the plot.
    EXPECT_EQ(describeAreaPreview(ground), "Grundstücksfläche: 1.000,00 m²");
}

TEST(AreaFromDimensions, CornersRunFromTheEaveCounterClockwise) {
    // The 6 is the depth up the slope and the 10 the width along the eave; true says the depth was
    // measured in the roof plane. Blanks around the name are cut.
    const Json roof = buildAreaFromDimensions(kCentre, "  Süddach ", true, 0, 6, 35, 10);
    EXPECT_EQ(roof["name"], Json("Süddach"));
    EXPECT_EQ(roof["eaveEdge"], Json(0));
    EXPECT_EQ(roof["tiltConfirmed"], Json(true));
    EXPECT_EQ(roof["azimuthSource"], Json("manual"));
    EXPECT_EQ(roof["dataSource"], Json("Manuelle Maßeingabe (Dachebene); Maße und Lage vor Ort prüfen."));
    const LocalProjection projection = initLocalProjection(kCentre);
    // On the ground half of the 6 m is 3 × cos 35° = 2.457 m, while the half width of 5 m is not
    // foreshortened.
    const double halfDepth = 3.0 * std::cos(35.0 * std::numbers::pi / 180.0);
    // Edge 0 runs from the first corner to the second along the south side, which is what eaveEdge
    // 0 refers to for azimuth 0.
    const double expected[4][2] = {{-5, -halfDepth}, {5, -halfDepth}, {5, halfDepth}, {-5, halfDepth}};
    ASSERT_EQ(roof["polygon"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const LocalPoint p = projectToLocal(projection, roof["polygon"][i]);
        EXPECT_NEAR(p.x, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(p.y, expected[i][1], 1e-6) << i;
    }
    // Facing east, the eave is the east side.
    const Json east = buildAreaFromDimensions(kCentre, "Ost", false, -90, 6, 35, 10);
    EXPECT_EQ(east["dataSource"], Json("Manuelle Maßeingabe (Grundriss); Maße und Lage vor Ort prüfen."));
    // An azimuth of -90 means east. Measured in the ground plan, the depth stays 6 m without a
    // cosine, so both eave corners lie 3 m east of the centre.
    for (std::size_t i : {0u, 1u}) EXPECT_NEAR(projectToLocal(projection, east["polygon"][i]).x, 3.0, 1e-6) << i;
}

TEST(AreaFromDimensions, GroundAreaTakesTheGroundDefaultsAndTheEnteredAngles) {
    AreaFromDimensionsDialogState state = initAreaFromDimensionsState(kCentre, "Freifläche 1 ", true);
    state.width = 100;
    state.length = 50;
    state.tilt = 20;
    state.azimuth = 10;
    const std::optional<Json> area = submitAreaFromDimensions(state);
    ASSERT_TRUE(area) << state.error.value_or("");
    EXPECT_EQ((*area)["name"], Json("Freifläche 1 "));
    EXPECT_EQ((*area)["mounting"], Json("ground"));
    EXPECT_EQ((*area)["tilt"], Json(20.0));
    EXPECT_EQ((*area)["azimuth"], Json(10.0));
    EXPECT_EQ((*area)["tiltSource"], Json("mounting"));
    // The entered 20° counts as set by the mounting and stays unconfirmed, whereas the roof's tilt
    // was marked as confirmed.
    EXPECT_EQ((*area)["tiltConfirmed"], Json(false));
    EXPECT_EQ((*area)["rowGap"], Json(3.0));
    EXPECT_EQ((*area)["lowerEdgeM"], Json(0.8));
    EXPECT_EQ((*area)["table"]["columns"], Json(4));
    EXPECT_FALSE(isPresent(*area, "eaveEdge"));
    EXPECT_EQ((*area)["dataSource"],
              Json("Manuelle Maßeingabe im horizontalen Grundriss; Maße und Lage vor Ort prüfen."));
}

TEST(AreaFromDimensions, RefusedInputGivesOneSentenceAndKeepsTheEntries) {
    // 600 m exceeds the limit of 500, 90° and 86° exceed 85°, three blanks count as no name, and
    // 46.9 lies below 47. The tilt sentence speaks of modules for a ground area and of the roof
    // otherwise.
    const struct Case {
        const char* name;
        bool ground;
        double width, length, tilt, lat;
        const char* text;
        const char* message;
    } cases[] = {
        {"plot too wide", true, 600, 50, 20, 51, "Fläche", "Breite an der Traufe: gültige Zahl von 0,2 bis 500 erforderlich."},
        {"module tilt", true, 100, 50, 90, 51, "Fläche", "Modulneigung: gültige Zahl von 0 bis 85 erforderlich."},
        {"roof tilt", false, 10, 6, 86, 51, "Dach", "Dachneigung: gültige Zahl von 0 bis 85 erforderlich."},
        {"blank name", false, 10, 6, 35, 51, "   ", "Dachname erforderlich."},
        {"south of Germany", false, 10, 6, 35, 46.9, "Dach", "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich."},
    };
    for (const Case& c : cases) {
        AreaFromDimensionsDialogState state = initAreaFromDimensionsState({c.lat, 7.0}, c.text, c.ground);
        state.width = c.width;
        state.length = c.length;
        state.tilt = c.tilt;
        EXPECT_EQ(submitAreaFromDimensions(state), std::nullopt) << c.name;
        EXPECT_EQ(state.error, c.message) << c.name;
        EXPECT_EQ(state.width, c.width) << c.name;
    }
    // The range checks pass 0.2 m, the polygon check refuses 0.04 m².
    AreaFromDimensionsDialogState tiny = initAreaFromDimensionsState(kCentre, "Dach", false);
    tiny.width = 0.2;
    tiny.length = 0.2;
    EXPECT_EQ(submitAreaFromDimensions(tiny), std::nullopt);
    ASSERT_TRUE(tiny.error);
    EXPECT_EQ(tiny.error->find("Breite an der Traufe"), std::string::npos) << *tiny.error;
}

// The dialog asks the planner before it closes: a refusal keeps it open,
// an overlap said at the centre, which moves the rectangle.
TEST(AreaFromDimensions, ThePlannerIsAskedBeforeTheDialogCloses) {
    Json planner = Json{{"roofs", Json::array()}};
    planner["roofs"].push_back(buildAreaFromDimensions(kCentre, "Dachfläche 1", true, 0, 6, 35, 10));
    Json full = Json{{"roofs", Json::array()}};
    // Steps of 0.001° are about 110 m, so the twenty roofs do not touch each other.
    for (int i = 0; i < 20; ++i)
        full["roofs"].push_back(buildAreaFromDimensions(LatLng{51.0 + 0.001 * i, 7.0}, "Dach", true, 0, 6, 35, 10));
    // The ground depth of a rectangle is 6 × cos 35° = 4.9 m. Moved 3 m north, it still shares 1.9
    // m with the first; at 20 m there are 15 m between them. The last case lies far south of the
    // twenty roofs, so only the number of areas refuses it.
    const struct Case {
        const char* name;
        const Json* planner;
        LatLng centre;
        bool fits;
        const char* message;
        bool atCentre;
    } cases[] = {
        {"same centre", &planner, kCentre, false,
         "„Ostdach“ überlappt „Dachfläche 1“. Mittelpunkt verschieben oder Maße verkleinern.", true},
        // 3 m north: the two rectangles still share a strip.
        {"partly over it", &planner, {51.0 + 3.0 / 110540.0, 7.0}, false,
         "„Ostdach“ überlappt „Dachfläche 1“. Mittelpunkt verschieben oder Maße verkleinern.", true},
        {"beside it", &planner, {51.0 + 20.0 / 110540.0, 7.0}, true, "", false},
        {"twenty areas", &full, {50.9, 7.0}, false, "Höchstens 20 Flächen.", false},
    };
    for (const Case& c : cases) {
        AreaFromDimensionsDialogState state = initAreaFromDimensionsState(c.centre, "Ostdach", false);
        // An old message, to show that an area that fits clears it.
        state.error = "alt";
        const std::optional<Json> area = submitAreaFromDimensions(state);
        // The entries themselves are valid, so submit succeeds in each case; only areaFitsPlanner,
        // called next, may refuse.
        ASSERT_TRUE(area) << c.name;
        EXPECT_EQ(areaFitsPlanner(state, *c.planner, *area), c.fits) << c.name;
        EXPECT_EQ(state.error.value_or(""), c.message) << c.name;
        EXPECT_EQ(state.errorAtCentre, c.atCentre) << c.name;
        EXPECT_EQ(state.width, 10.0) << c.name;
    }
}

}  // namespace
}  // namespace vantero
