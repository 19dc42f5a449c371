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

// The area is 14 m wide, so two of them at 0 and 20 leave a gap of 6 m. It has no bifacial record;
// a test that needs the rear side adds one.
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
    // At 53° there are 21 multiples of 5 from −50 to 50 plus the two end stops, 23 in all. At 60°
    // the end stops are multiples themselves, which gives 25.
    for (const Case c : {Case{53, 23}, Case{60, 25}}) {
        std::set<double> angles;
        // The fine sweep feeds in the whole range, and the set keeps the distinct results. Its
        // size is the number of scenes a tracker of this range can need.
        for (double a = -c.maxAngle; a <= c.maxAngle; a += 0.01) angles.insert(roundTrackerAngle(a, c.maxAngle));
        EXPECT_EQ(angles.size(), c.count) << c.maxAngle;
        EXPECT_EQ(*angles.begin(), -c.maxAngle);
        EXPECT_EQ(*angles.rbegin(), c.maxAngle);
        for (const double a : angles) {
            // The end stops may lie off the 5° grid, as ±53 does, so they are left out of the
            // check.
            if (std::fabs(a) != c.maxAngle) {
                EXPECT_EQ(std::fmod(a, 5.0), 0.0) << a;
            }
        }
    }
    // Halves go away from zero on both sides, so east and west turns are treated alike.
    EXPECT_EQ(roundTrackerAngle(2.5, 60), 5.0);
    EXPECT_EQ(roundTrackerAngle(-2.5, 60), -5.0);
    // The sign is checked by itself because −0.0 and 0.0 compare equal, and an equality test would
    // miss a negative zero.
    EXPECT_FALSE(std::signbit(roundTrackerAngle(-1.0, 60)));
    // Rounding to the nearest step alone would give 55, beyond the tracker's range.
    EXPECT_EQ(roundTrackerAngle(53.0, 53), 53.0);
}

TEST(TrackerShading, TrackersTurnFixedSurfacesStay) {
    Json planner = shadingPlanner();
    // The two areas have different ranges so that the test can tell whose range is used: the
    // widest tilt would be 60° if the second area decided.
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
    // A match at position 0 means that the text begins with the axis sentence. Together with the
    // next check, the tracker text stands in front and the plain 3D text closes it.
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
    // Index i is day times 24 plus hour. The sun vectors and the flat hourly lists share it, while
    // the direct transmission is nested by day and needs i / 24 and i % 24.
    for (std::size_t i = 0; i < 8760; ++i) {
        const double tilt = first["tiltHourly"][i].get<double>();
        widest = std::max(widest, tilt);
        // Only the first tracker area's range decides for all of them.
        EXPECT_NEAR(second["tiltHourly"][i].get<double>(), tilt, 1e-9) << i;
        EXPECT_NEAR(fixed["tiltHourly"][i].get<double>(), 20.0, 1e-9) << i;
        EXPECT_NEAR(fixed["azimuthHourly"][i].get<double>(), 0.0, 1e-9) << i;
        // A surface without a bifacial record still gets the rear lists, filled with zeros, so the
        // keys do not depend on that record.
        EXPECT_EQ(first["rearGroundDirect"][i], 0.0);  // not bifacial
        EXPECT_EQ(first["rearSkyViewHourly"][i], 0.0);
        // Written as a negation so that a sun exactly on the horizon counts as night. Without
        // direct light nothing can be blocked, hence a transmission of 1.
        if (!(suns[i].z > 0.0)) {
            EXPECT_NEAR(tilt, 0.0, 1e-9) << i;  // night: the 0° scene
            EXPECT_EQ(first["directTransmission"][i / 24][i % 24], 1.0) << i;
            EXPECT_EQ(fixed["directTransmission"][i / 24][i % 24], 1.0) << i;
        }
    }
    EXPECT_NEAR(widest, 30.0, 1e-9);
    // A morning hour of June: the trackers face east.
    EXPECT_NEAR(first["azimuthHourly"][24 * 170 + 8].get<double>(), -90.0, 1e-9);
    // The azimuth says little about a module lying flat, so the tilt must be above 0 in the same
    // hour.
    EXPECT_GT(first["tiltHourly"][24 * 170 + 8].get<double>(), 0.0);
}

TEST(TrackerShading, BifacialTrackerOnTerrain) {
    Json planner = shadingPlanner();
    planner["shadingModel"] = "scene3d";
    // The ground is a plane that rises 1 m over 60 m, enough for the terrain part to run.
    Json terrain = parseJson(R"({"version": 1, "mode": "grid", "source": "Vermessung", "sourceDate": "2024-01-01",
        "datum": "DHHN2016", "review": "", "accuracyM": 0.1, "horizontalAccuracyM": 0.5,
        "east": [-20.0, 40.0], "north": [-20.0, 40.0], "heights": [[100.0, 100.0], [101.0, 101.0]]})");
    terrain["origin"] = Json::array({kOrigin.lat, kOrigin.lng});
    planner["terrain"] = terrain;
    Json area = trackerArea("t", 0, 5);  // three angles: −5, 0 and 5
    area["bifacial"] = Json{{"enabled", true}, {"factor", 0.7}, {"albedo", 0.25}, {"rearLoss", 0.05},
                            {"source", "Datenblatt"}, {"confirmed", true}};
    planner["roofs"].push_back(area);
    const Json project = adoptedProject(planner, "ground");
    const Json result = computeScene3dShading(project, calendarDays());

    EXPECT_EQ(result["hasTerrain"], true);
    // The tracker model names no terrain passage.
    EXPECT_EQ(result["limits"], kScene3dLimitsText);
    const Json& surface = result["surfaces"][0];
    // Compared with a tracker on flat ground, the terrain adds the two front ground lists, placed
    // ahead of the rear ones.
    EXPECT_EQ(keysOf(surface),
              (std::vector<std::string>{"name", "directTransmission", "tiltHourly", "azimuthHourly", "diffuseHourly",
                                        "frontGroundDiffuseHourly", "frontGroundDirect", "rearSkyViewHourly",
                                        "rearGroundDiffuseHourly", "rearGroundDirect"}));
    const std::vector<Vec3> suns = yearSunVectors(project, calendarDays());
    std::set<double> tilts;
    double rearDirect = 0.0;
    for (std::size_t i = 0; i < 8760; ++i) {
        // Tilts that differ just by calculation noise would count as separate values in the set,
        // so they are rounded to six decimals first.
        tilts.insert(std::round(surface["tiltHourly"][i].get<double>() * 1e6) / 1e6);
        // A module lying flat turns its rear side away from every sky direction.
        EXPECT_EQ(surface["rearSkyViewHourly"][i].get<double>() > 0.0, surface["tiltHourly"][i].get<double>() > 1.0)
            << i;
        // At night no direct light reaches the ground, neither in front of the modules nor behind
        // them.
        if (!(suns[i].z > 0.0)) {
            EXPECT_EQ(surface["rearGroundDirect"][i], 0.0) << i;
            EXPECT_EQ(surface["frontGroundDirect"][i], 0.0) << i;
        }
        rearDirect = std::max(rearDirect, surface["rearGroundDirect"][i].get<double>());
    }
    // Tilt has no sign: the turns to −5° and to 5° both read 5, and the azimuth tells the two
    // sides apart. Three angles therefore leave two tilts.
    EXPECT_EQ(tilts, (std::set<double>{0.0, 5.0}));
    // The year's maximum must be above 0, otherwise a rear list full of zeros would pass the
    // checks in the loop.
    EXPECT_GT(rearDirect, 0.0);
}
