// Shading inside the calculation entry: the example project on an adopted
// roof with a chimney, once with the approximate and once with the 3D model,
// and a bifacial flat roof whose rear side reaches the PV response.
#include <gtest/gtest.h>

#include <memory>

#include "document/project_document.hpp"
#include "engine/energy/energy_balance.hpp"
#include "engine/shading/scene3d_shading.hpp"
#include "shading_fixture.hpp"
#include "support/format_failure.hpp"
#include "workspace/reference_data.hpp"

using namespace vantero;
using namespace vantero::test;

namespace {

// The engine is built on the first call and then shared by the tests of this file, because it
// loads the reference data from the assets directory. It is handed out as const, so one test
// cannot change the data under another.
const CalculationEngine& engine() {
    static const CalculationEngine e(std::make_shared<const Json>(loadReferenceData(assetsDirectory())));
    return e;
}

// The example project (storage, consumption, economics) on the planner.
Json exampleOn(const Json& planner) {
    // This is a copy, so the replacements below leave the shared reference data as it was.
    Json p = engine().referenceData()["exampleProject"];
    p["planningWorkflow"] = defaultPlanningWorkflow(true);
    p["scenarios"] = engine().referenceData()["scenarios"];
    p["planner"] = planner;
    // Adoption comes last because it writes the laid-out roofs into a project that already holds
    // the planner. Tests that edit the planner afterwards work on an adopted state: the shading
    // switch and the model may still change there, a roof's tilt may not.
    return adoptLayoutIntoProject(p, recomputePlannerLayout(planner));
}

Json pitchedHouse() { return exampleOn(chimneyHousePlanner()); }

Json energyOnly(const Json& project) {
    EnergyBalanceOptions options;
    options.energyOnly = true;
    return calculateEnergyBalance(engine(), project, options);
}

}  // namespace

TEST(ShadingCalculation, ShadingRecordAndModelText) {
    struct Case {
        const char* name;
        const char* shadingModel;
        std::size_t dayLists;
    };
    // The approximate model stores 12 lists of transmission values and the 3D model one for each
    // of the 365 days, so the list count shows which model really ran.
    for (const Case c : {Case{"approximate", "legacy", 12}, Case{"3D", "scene3d", 365}}) {
        Json project = pitchedHouse();
        project["planner"]["shadingModel"] = c.shadingModel;
        const Json r = energyOnly(project);
        ASSERT_TRUE(r.contains("shading")) << c.name;
        const Json& shading = r["shading"];
        EXPECT_EQ(r["calculationModel"]["shading"], shading["model"]) << c.name;
        EXPECT_EQ(shading["surfaces"][0]["directTransmission"].size(), c.dayLists) << c.name;
        const double unshaded = shading["unshadedKwh"].get<double>();
        const double shaded = shading["shadedKwh"].get<double>();
        EXPECT_GT(unshaded, shaded) << c.name;
        // The loss is measured against the unshaded yield: 1000 kWh falling to 950 kWh would be
        // 0.05.
        EXPECT_NEAR(shading["lossFraction"].get<double>(), 1.0 - shaded / unshaded, 1e-12) << c.name;
        // The chimney has to cost something, but less than a fifth of the yield. The wide band
        // lets both models pass although their results differ.
        EXPECT_GT(shading["lossFraction"].get<double>(), 0.0) << c.name;
        EXPECT_LT(shading["lossFraction"].get<double>(), 0.2) << c.name;
        double monthly = 0.0;
        for (const Json& v : shading["monthlyShaded"]) monthly += v.get<double>();
        EXPECT_NEAR(monthly, shaded, 1e-6) << c.name;
    }
}

TEST(ShadingCalculation, WithoutTheSwitchNoShading) {
    Json project = pitchedHouse();
    project["planner"]["shadingEnabled"] = false;
    const Json r = energyOnly(project);
    // A missing record, not one with zero loss, shows that no shading was calculated.
    EXPECT_FALSE(r.contains("shading"));
    EXPECT_EQ(r["calculationModel"]["shading"], "Keine geometrische Verschattungsrechnung");
}

TEST(ShadingCalculation, StaleAdoptionStopsTheCalculation) {
    Json project = pitchedHouse();
    // The layout was adopted at 30°. With another tilt the adopted surfaces no longer describe the
    // planned roof, so the calculation has to stop with a sentence instead of returning a result.
    project["planner"]["roofs"][0]["tilt"] = 35;
    EXPECT_EQ(testing_support::sentenceOf([&] { energyOnly(project); }),
              "Verschattung passt nicht zur Anlagenkonfiguration. Dachbelegung erneut übernehmen.");
}

TEST(ShadingCalculation, BifacialRearSideFromTheSceneValues) {
    Json roof = southRoof("f", 6, 2.6, "flat", 15);
    roof["baseHeightM"] = 3.0;
    roof["bifacial"] = Json{{"enabled", true}, {"factor", 0.7}, {"albedo", 0.25}, {"rearLoss", 0.05},
                            {"source", "Datenblatt"}, {"confirmed", true}};
    Json planner = shadingPlanner();
    planner["roofs"].push_back(roof);
    Json project = exampleOn(planner);
    project["planner"]["shadingModel"] = "scene3d";
    const Json r = energyOnly(project);
    ASSERT_TRUE(r.contains("bifacial"));
    EXPECT_GT(r["bifacial"]["rearKwh"].get<double>(), 0.0);
    EXPECT_EQ(r["shading"]["model"], kScene3dModelText);
}
