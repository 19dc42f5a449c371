// The tracker model: the 5° angle steps, the hour groups and the hourly
// orientation and view values of tracker and fixed surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/shading/scene3d_shading.hpp"
#include "engine/shading/shading_rules.hpp"
#include "engine/shading/tracker_shading.hpp"
#include "shading_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

Json trackerArea(const std::string& id, double east0, double maxAngle) {
    Json area = withTable(roofRecord(id, rectangle(east0, 0, east0 + 14, 12), "ground", 0, -90), 4, 1, 0.5, 3.0);
    area["tracker"] = Json{{"enabled", true}, {"backtrack", true}, {"confirmed", true}, {"maxAngle", maxAngle},
                           {"source", "Datenblatt"}, {"review", ""}};
    return area;
}

}  // namespace

TEST(TrackerShading, AngleSteps) {
    struct Case {
        double maxAngle;
        std::size_t count;
    };
    for (const Case c : {Case{53, 23}, Case{60, 25}}) {
        std::set<double> angles;
        for (double a = -c.maxAngle; a <= c.maxAngle; a += 0.01) angles.insert(roundTrackerAngle(a, c.maxAngle));
        EXPECT_EQ(angles.size(), c.count) << c.maxAngle;
        EXPECT_EQ(*angles.begin(), -c.maxAngle);
        EXPECT_EQ(*angles.rbegin(), c.maxAngle);
        for (const double a : angles) {
            if (std::fabs(a) != c.maxAngle) {
                EXPECT_EQ(std::fmod(a, 5.0), 0.0) << a;
            }
        }
    }
    EXPECT_EQ(roundTrackerAngle(2.5, 60), 5.0);
    EXPECT_EQ(roundTrackerAngle(-2.5, 60), -5.0);
    EXPECT_FALSE(std::signbit(roundTrackerAngle(-1.0, 60)));
    EXPECT_EQ(roundTrackerAngle(53.0, 53), 53.0);
}

TEST(TrackerShading, TrackersTurnFixedSurfacesStay) {
    Json planner = shadingPlanner();
    planner["roofs"].push_back(trackerArea("t", 0, 30));
    planner["roofs"].push_back(trackerArea("u", 20, 60));
    planner["roofs"].push_back(withTable(roofRecord("f", rectangle(0, 20, 14, 30), "ground", 20, 0), 4, 1, 0.5, 3.0));
    const Json project = adoptedProject(planner);
    const Json result = computeScene3dShading(project, calendarDays());

    EXPECT_EQ(keysOf(result), (std::vector<std::string>{"model", "limits", "enabled", "hasTerrain", "hasTrackers",
                                                        "ignoredObstacles", "surfaces"}));
    EXPECT_EQ(result["limits"], kScene3dLimitsText);
    EXPECT_EQ(result["hasTerrain"], false);
    EXPECT_EQ(result["hasTrackers"], true);
    const std::string model = result["model"].get<std::string>();
    EXPECT_EQ(model.rfind("Horizontale Nord-Süd-Achse; Drehwinkel positiv nach Ost.", 0), 0u);
    EXPECT_EQ(model.substr(model.size() - std::string(kScene3dModelText).size()), kScene3dModelText);
    ASSERT_EQ(result["surfaces"].size(), 3u);
    EXPECT_EQ(keysOf(result["surfaces"][0]),
              (std::vector<std::string>{"name", "directTransmission", "tiltHourly", "azimuthHourly", "diffuseHourly",
                                        "rearSkyViewHourly", "rearGroundDiffuseHourly", "rearGroundDirect"}));

    const std::vector<Vec3> suns = yearSunVectors(project, calendarDays());
    const Json& first = result["surfaces"][0];
    const Json& second = result["surfaces"][1];
    const Json& fixed = result["surfaces"][2];
    double widest = 0.0;
    for (std::size_t i = 0; i < 8760; ++i) {
        const double tilt = first["tiltHourly"][i].get<double>();
        widest = std::max(widest, tilt);
        // Only the first tracker area's range decides for all of them.
        EXPECT_NEAR(second["tiltHourly"][i].get<double>(), tilt, 1e-9) << i;
        EXPECT_NEAR(fixed["tiltHourly"][i].get<double>(), 20.0, 1e-9) << i;
        EXPECT_NEAR(fixed["azimuthHourly"][i].get<double>(), 0.0, 1e-9) << i;
        EXPECT_EQ(first["rearGroundDirect"][i], 0.0);  // not bifacial
        EXPECT_EQ(first["rearSkyViewHourly"][i], 0.0);
        if (!(suns[i].z > 0.0)) {
            EXPECT_NEAR(tilt, 0.0, 1e-9) << i;  // night: the 0° scene
            EXPECT_EQ(first["directTransmission"][i / 24][i % 24], 1.0) << i;
            EXPECT_EQ(fixed["directTransmission"][i / 24][i % 24], 1.0) << i;
        }
    }
    EXPECT_NEAR(widest, 30.0, 1e-9);
    // A morning hour of June: the trackers face east.
    EXPECT_NEAR(first["azimuthHourly"][24 * 170 + 8].get<double>(), -90.0, 1e-9);
    EXPECT_GT(first["tiltHourly"][24 * 170 + 8].get<double>(), 0.0);
}
