// The 3D and tracker models give the same bytes on one thread and on four:
// a house with a chimney beside a bifacial east-west flat roof, a table on
// terrain, and a bifacial tracker area beside a fixed table.
#include <gtest/gtest.h>

#include <functional>

#include "engine/parallel/worker_pool.hpp"
#include "engine/shading/scene3d_shading.hpp"
#include "shading_fixture.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

Json bifacialRecord() {
    return Json{{"enabled", true}, {"factor", 0.7}, {"albedo", 0.25}, {"rearLoss", 0.05}, {"source", "Datenblatt"},
                {"confirmed", true}};
}

// The ground spans 80 m each way around the plan, with corner heights of 100 to 102 m that do not
// lie in one plane.
Json terrainGrid() {
    Json terrain = parseJson(R"({"version": 1, "mode": "grid", "source": "Vermessung", "sourceDate": "2024-01-01",
        "datum": "DHHN2016", "review": "", "accuracyM": 0.1, "horizontalAccuracyM": 0.5,
        "east": [-20.0, 60.0], "north": [-20.0, 60.0], "heights": [[100.0, 100.0], [102.0, 101.0]]})");
    // The grid's metres count from the same origin as the plan, which puts the table on the
    // intended ground.
    terrain["origin"] = Json::array({kOrigin.lat, kOrigin.lng});
    return terrain;
}

Json trackerArea(const std::string& id, double east0, double maxAngle) {
    Json area = withTable(roofRecord(id, rectangle(east0, 0, east0 + 14, 12), "ground", 0, -90), 4, 1, 0.5, 3.0);
    area["tracker"] = Json{{"enabled", true}, {"backtrack", true}, {"confirmed", true}, {"maxAngle", maxAngle},
                           {"source", "Datenblatt"}, {"review", ""}};
    area["bifacial"] = bifacialRecord();
    return area;
}

// The flat roof is added last on purpose: the test reads the keys of the last surface, and those
// must be the ones of a bifacial roof.
Json houseAndFlatRoof() {
    Json planner = chimneyHousePlanner();
    Json flat = southRoof("f", 6.0, 4.0, "eastWest", 10, 12.0, 0.0);
    flat["baseHeightM"] = 3.0;
    flat["bifacial"] = bifacialRecord();
    planner["roofs"].push_back(flat);
    return adoptedProject(planner);
}

Json tableOnTerrain() {
    Json planner = shadingPlanner();
    planner["shadingModel"] = "scene3d";
    planner["terrain"] = terrainGrid();
    planner["roofs"].push_back(withTable(roofRecord("g", rectangle(0, 0, 12, 10), "ground", 20, 0), 4, 1, 0.5, 3.0));
    return adoptedProject(planner, "ground");
}

Json trackerField() {
    Json planner = shadingPlanner();
    planner["roofs"].push_back(trackerArea("t", 0, 5));  // three angles: −5, 0 and 5
    // The fixed table follows the tracker, so the last surface shows that a fixed one also gets
    // hourly lists once a tracker is in the plan.
    planner["roofs"].push_back(withTable(roofRecord("f", rectangle(0, 20, 14, 30), "ground", 20, 0), 4, 1, 0.5, 3.0));
    return adoptedProject(planner, "ground");
}

// The limit outlives this call, so it is put back to 0 before returning and does not carry over
// into later tests. The result is turned into text while the limit still holds.
std::string resultOn(std::size_t threads, const Json& project) {
    setCalculationThreadLimit(threads);
    const std::string bytes = writeJson(computeScene3dShading(project, calendarDays()));
    setCalculationThreadLimit(0);
    return bytes;
}

}  // namespace

TEST(ShadingThreads, SameBytesOnOneAndFourThreads) {
    struct Case {
        const char* name;
        std::function<Json()> project;
        // Equal bytes would prove little if the loops in question never ran. The keys show that
        // the rear side, the terrain or the tracker part was calculated.
        std::vector<std::string> surfaceKeys;  // of the last surface: which loops ran
    };
    const std::vector<Case> cases = {
        {"house and bifacial east-west roof", houseAndFlatRoof,
         {"name", "directTransmission", "diffuseTransmission", "rearSkyView", "rearGroundDiffuse",
          "rearGroundDirect"}},
        {"table on terrain", tableOnTerrain,
         {"name", "directTransmission", "diffuseTransmission", "frontGroundDiffuse", "frontGroundDirect"}},
        {"tracker field", trackerField,
         {"name", "directTransmission", "tiltHourly", "azimuthHourly", "diffuseHourly", "rearSkyViewHourly",
          "rearGroundDiffuseHourly", "rearGroundDirect"}},
    };
    for (const Case& c : cases) {
        const Json project = c.project();
        const std::string one = resultOn(1, project);
        // Comparing text instead of numbers with a tolerance also catches a sum whose last digit
        // depends on the order in which threads finish.
        EXPECT_EQ(resultOn(4, project), one) << c.name;
        const Json result = parseJson(one);
        // The order of the keys is compared too, since it is part of the written bytes.
        EXPECT_EQ(keysOf(result["surfaces"].back()), c.surfaceKeys) << c.name;
    }
}
