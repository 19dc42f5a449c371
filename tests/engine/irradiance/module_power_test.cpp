#include <gtest/gtest.h>

#include "engine/electrical/pv_response_settings.hpp"
#include "engine/irradiance/module_power.hpp"

namespace vantero {
namespace {

ModuleResponseModel linearModel() {
    Json block = defaultPvResponse();
    block["enabled"] = true;
    block["cellDeltaT"] = 3.0;
    return readModuleResponseModel(block);
}

Json sapmBlock() {
    return parseJson(R"({"enabled":true,"version":2,"model":"sapm","gammaP":-0.004,"u0":25.0,"u1":6.84,
        "source":"x","confirmed":true,"profile":{"kind":"vantero.sapm-profile","version":1,"module":"M",
        "source":"S","referencePowerW":410,
        "range":{"irradianceMin":100,"irradianceMax":1100,"temperatureMin":-10,"temperatureMax":75},
        "coefficients":{"C0":1.02,"C1":-0.02,"C2":0.3,"C3":-2.0,"Aimp":0.0004,"Bvmpo":-0.15,
                        "Mbvmp":0.0,"N":1.1,"Cells_in_Series":66,"Vmpo":38.3}}})");
}

TEST(ModulePower, FaimanCellTemperature) {
    const ModuleResponseModel m = linearModel();
    EXPECT_EQ(cellTemperature(m, 0.0, 12.0, 3.0), 12.0);
    EXPECT_EQ(cellTemperature(m, -4.0, 12.0, 3.0), 12.0);
    EXPECT_NEAR(cellTemperature(m, 800.0, 20.0, 2.0), 20.0 + 800.0 / (25.0 + 6.84 * 2.0) + 0.8 * 3.0, 1e-12);
    // Negative wind counts as calm.
    EXPECT_EQ(cellTemperature(m, 800.0, 20.0, -1.0), cellTemperature(m, 800.0, 20.0, 0.0));
    EXPECT_NEAR(cellTemperature(m, 1000.0, 20.0, 0.0), 20.0 + 40.0 + 3.0, 1e-12);
}

TEST(ModulePower, LinearModelAtStandardConditions) {
    const ModuleResponseModel m = linearModel();
    for (double kwp : {0.1, 1.0, 7.3, 9.99}) {
        EXPECT_EQ(modulePower(m, 1000.0, 25.0, kwp), kwp);
        EXPECT_NEAR(modulePower(m, 1000.0, 50.0, kwp), 0.9 * kwp, 1e-15);
    }
    EXPECT_EQ(modulePower(m, 0.0, 25.0, 5.0), 0.0);
    EXPECT_EQ(modulePower(m, -10.0, 25.0, 5.0), 0.0);
    EXPECT_EQ(modulePower(m, 1000.0, 400.0, 5.0), 0.0);  // never negative
    EXPECT_FALSE(outsideProfileRange(m, 5000.0, 200.0));
}

TEST(ModulePower, SapmModel) {
    const ModuleResponseModel m = readModuleResponseModel(sapmBlock());
    ASSERT_TRUE(m.sapm);
    for (double kwp : {0.41, 1.0, 8.2}) EXPECT_EQ(modulePower(m, 1000.0, 25.0, kwp), kwp);
    EXPECT_EQ(modulePower(m, 0.0, 25.0, 5.0), 0.0);
    EXPECT_EQ(modulePower(m, 800.0, 25.0, 0.0), 0.0);
    // Lower relative efficiency at low light and when hot.
    EXPECT_LT(modulePower(m, 200.0, 25.0, 1.0), 0.2);
    EXPECT_GT(modulePower(m, 200.0, 25.0, 1.0), 0.15);
    EXPECT_LT(modulePower(m, 1000.0, 60.0, 1.0), 1.0);
    // Where Vmp turns negative the power is 0, not negative.
    Json steep = sapmBlock();
    steep["profile"]["coefficients"]["C2"] = 5.0;
    EXPECT_EQ(modulePower(readModuleResponseModel(steep), 1.0, 25.0, 1.0), 0.0);

    EXPECT_FALSE(outsideProfileRange(m, 0.0, 200.0));
    EXPECT_FALSE(outsideProfileRange(m, 100.0, -10.0));
    EXPECT_FALSE(outsideProfileRange(m, 1100.0, 75.0));
    EXPECT_TRUE(outsideProfileRange(m, 99.0, 25.0));
    EXPECT_TRUE(outsideProfileRange(m, 1101.0, 25.0));
    EXPECT_TRUE(outsideProfileRange(m, 500.0, -11.0));
    EXPECT_TRUE(outsideProfileRange(m, 500.0, 76.0));
}

}  // namespace
}  // namespace vantero
