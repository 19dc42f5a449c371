// The rules every shading model shares: module selection, ignored
// obstacles, surfaces and their names, and the sun of every hour.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/shading/shading_rules.hpp"
#include "shading_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

TEST(ShadingRules, PickEvenly) {
    std::vector<int> hundred(100);
    for (int i = 0; i < 100; ++i) hundred[static_cast<std::size_t>(i)] = i;
    // The list is cut into 64 equal slices and the middle of each is taken, so the picks spread
    // over the whole list instead of bunching at its start.
    const std::vector<int> picked = pickEvenly(hundred, 64);
    ASSERT_EQ(picked.size(), 64u);
    // By the same formula j = 0 to 3 give 0.78, 2.34, 3.91 and 5.47, rounded down to 0, 2, 3 and
    // 5. The last one, j = 63, gives 99.2 and so 99.
    EXPECT_EQ((std::vector<int>(picked.begin(), picked.begin() + 4)), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(picked.back(), 99);
    // floor((j + 0.5) · 100 / 64), by hand: j = 31 gives floor(49.21875).
    EXPECT_EQ(picked[31], 49);

    const std::vector<int> ten{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // A list shorter than the limit comes back whole. The formula would repeat entries here: with
    // 10 values and 16 picks, j = 0 and j = 1 both land on index 0.
    EXPECT_EQ(pickEvenly(ten, 16), ten);
    EXPECT_TRUE(pickEvenly(std::vector<int>{}, 16).empty());
}

TEST(ShadingRules, IgnoredObstacles) {
    struct Case {
        const char* name;
        Json obstacle;
        bool ignored;
    };
    // An obstacle casts shade when its height is a number above 0. The text "2" is not converted,
    // so it counts as ignored like a missing height.
    const std::vector<Case> cases = {
        {"no height", Json::object(), true},
        {"zero", Json{{"heightM", 0}}, true},
        {"negative", Json{{"heightM", -1.0}}, true},
        {"text", Json{{"heightM", "2"}}, true},
        {"positive", Json{{"heightM", 0.1}}, false},
    };
    Json planner = Json{{"obstacles", Json::array()}};
    int expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(isIgnoredObstacle(c.obstacle), c.ignored) << c.name;
        planner["obstacles"].push_back(c.obstacle);
        expected += c.ignored ? 1 : 0;
    }
    EXPECT_EQ(countIgnoredObstacles(planner), expected);
    // A planner without an obstacle list counts as having none.
    EXPECT_EQ(countIgnoredObstacles(Json::object()), 0);
}

TEST(ShadingRules, SurfacesInAdoptionOrderAndNames) {
    Json planner = shadingPlanner();
    planner["roofs"].push_back(southRoof("a", 10, 6));
    planner["roofs"].push_back(southRoof("leer", 1, 1, "pitched", 30, 20, 0));  // nothing fits
    planner["roofs"].push_back(southRoof("b", 4.5, 6.5, "eastWest", 10, 30, 0));
    planner["roofs"].push_back(southRoof("c", 10, 6, "pitched", 30, 50, 0));
    Json laid = recomputePlannerLayout(planner);
    // The name is removed after the layout, so the fourth reference has to carry null and not a
    // made-up name.
    laid["roofs"][3].erase("name");
    const std::vector<ShadingSurfaceRef> refs = shadingSurfaces(laid);
    ASSERT_EQ(refs.size(), 4u);
    // The index is the place in the planner's roof list, not among the surfaces: the roof without
    // modules gives no reference, yet the next one keeps index 2. Side is −1 for a roof with one
    // surface, and 0 and 1 for the east and west halves.
    EXPECT_EQ(refs[0].roofIndex, 0);
    EXPECT_EQ(refs[0].side, -1);
    EXPECT_EQ(refs[0].name, "Dach a");
    EXPECT_EQ(refs[1].roofIndex, 2);
    EXPECT_EQ(refs[1].side, 0);
    EXPECT_EQ(refs[1].name, "Dach b · Ost");
    EXPECT_EQ(refs[2].side, 1);
    EXPECT_EQ(refs[2].name, "Dach b · West");
    EXPECT_TRUE(refs[3].name.is_null());

    // The names are those the adoption gave the plant surfaces.
    Json named = planner;
    // Without the fourth roof, the adopted surfaces are the three that match the first three
    // references.
    named["roofs"].erase(3);
    const Json adopted = adoptedProject(named);
    const Json& surfaces = adopted["system"]["surfaces"];
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(surfaces[i]["name"], refs[i].name) << i;
}

TEST(ShadingRules, SunVectorsFollowClockTimeAndOffset) {
    const Json project = adoptedProject([] {
        Json p = shadingPlanner();
        p["roofs"].push_back(southRoof("a", 10, 6));
        return p;
    }());
    const std::vector<Vec3> suns = yearSunVectors(project, calendarDays());
    ASSERT_EQ(suns.size(), 8760u);
    for (const Vec3& s : suns) EXPECT_NEAR(s.x * s.x + s.y * s.y + s.z * s.z, 1.0, 1e-12);
    // Midnight is dark all year at 51° N, noon is bright in June.
    EXPECT_LT(suns[0].z, 0.0);
    // Hours are numbered from 0 through the year, so this is hour 13 of day index 171, which is 21
    // June.
    EXPECT_GT(suns[24 * 171 + 13].z, 0.8);

    // A summer-time day runs one clock hour later than standard time.
    const ShadingSunSite site = shadingSunSite(project);
    // Without a weather record the sun is taken in the middle of the hour.
    EXPECT_DOUBLE_EQ(site.offsetHours, 0.5);
    const Vec3 summer = shadingSunVector(site, 180, 14, true);
    const Vec3 standard = shadingSunVector(site, 180, 13, false);
    EXPECT_NEAR(summer.x, standard.x, 1e-12);
    EXPECT_NEAR(summer.z, standard.z, 1e-12);

    // A weather dataset sets the offset; a value that is no number reads 0.
    Json weather = project;
    weather["location"]["weather"] = Json{{"irradianceOffsetHours", 0.0}};
    const ShadingSunSite atHour = shadingSunSite(weather);
    EXPECT_DOUBLE_EQ(atHour.offsetHours, 0.0);
    weather["location"]["weather"]["irradianceOffsetHours"] = "x";
    EXPECT_DOUBLE_EQ(shadingSunSite(weather).offsetHours, 0.0);
    // The morning sun is still climbing, so half an hour later it stands higher. This shows that
    // the offset is added to the clock hour and not taken away.
    EXPECT_GT(shadingSunVector(site, 180, 9, false).z, shadingSunVector(atHour, 180, 9, false).z);
}
