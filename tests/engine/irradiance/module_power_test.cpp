/*
 * Checks how a module's cell temperature and power follow from irradiance, air temperature and
 * wind, for a linear temperature model and for the SAPM model with its profile. Both models are
 * read from a settings block, and the cell temperature is the input of the power step. Power must
 * equal the rated value exactly at 1000 W/m² and 25 °C and must not fall below 0. The year-long
 * loops have to agree bit for bit with the single-hour functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/electrical/pv_response_settings.hpp"
#include "engine/irradiance/module_power.hpp"

namespace vantero {
namespace {

// Takes the default settings, whose coefficients the expected values below rely on, and sets a
// cell-to-module difference of 3 K so that this term shows up in the cell temperature.
ModuleResponseModel linearModel() {
    Json block = defaultPvResponse();
    block["enabled"] = true;
    block["cellDeltaT"] = 3.0;
    return readModuleResponseModel(block);
}

// The range limits serve the profile check at the end of the SAPM test; the coefficients are what
// the single cases modify.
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
    // Without irradiance, or with a negative value, the cell is at air temperature and the wind
    // has no effect.
    EXPECT_EQ(cellTemperature(m, 0.0, 12.0, 3.0), 12.0);
    EXPECT_EQ(cellTemperature(m, -4.0, 12.0, 3.0), 12.0);
    // 800 / (25 + 13.68) ≈ 20.68 K of heating plus 0.8 × 3 = 2.4 K puts the cell at about 43.08
    // °C.
    EXPECT_NEAR(cellTemperature(m, 800.0, 20.0, 2.0), 20.0 + 800.0 / (25.0 + 6.84 * 2.0) + 0.8 * 3.0, 1e-12);
    // Negative wind counts as calm.
    EXPECT_EQ(cellTemperature(m, 800.0, 20.0, -1.0), cellTemperature(m, 800.0, 20.0, 0.0));
    EXPECT_NEAR(cellTemperature(m, 1000.0, 20.0, 0.0), 20.0 + 40.0 + 3.0, 1e-12);
}

TEST(ModulePower, LinearModelAtStandardConditions) {
    const ModuleResponseModel m = linearModel();
    for (double kwp : {0.1, 1.0, 7.3, 9.99}) {
        EXPECT_EQ(modulePower(m, 1000.0, 25.0, kwp), kwp);
        // 25 K above the reference at −0.4 % per kelvin leaves 1 − 0.1 = 0.9 of the rated power.
        EXPECT_NEAR(modulePower(m, 1000.0, 50.0, kwp), 0.9 * kwp, 1e-15);
    }
    EXPECT_EQ(modulePower(m, 0.0, 25.0, 5.0), 0.0);
    EXPECT_EQ(modulePower(m, -10.0, 25.0, 5.0), 0.0);
    // The factor would be 1 − 0.004 × 375 = −0.5 and is cut off at 0.
    EXPECT_EQ(modulePower(m, 1000.0, 400.0, 5.0), 0.0);  // never negative
    // The linear model has no profile, so no operating point counts as outside its range.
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
    // With constant efficiency 200 W/m² would give 0.2; the bounds allow a loss at low light of up
    // to a quarter.
    EXPECT_GT(modulePower(m, 200.0, 25.0, 1.0), 0.15);
    EXPECT_LT(modulePower(m, 1000.0, 60.0, 1.0), 1.0);
    // Where Vmp turns negative the power is 0, not negative.
    Json steep = sapmBlock();
    // C2 scales the logarithm of the relative irradiance. At 1 W/m² that is ln(0.001) ≈ −6.9,
    // which with C2 = 5 outweighs the 38.3 V at the reference point.
    steep["profile"]["coefficients"]["C2"] = 5.0;
    EXPECT_EQ(modulePower(readModuleResponseModel(steep), 1.0, 25.0, 1.0), 0.0);

    // A dark hour yields nothing, so it does not count as outside the range whatever its
    // temperature. The limits themselves still belong to the range, as the next two checks show.
    EXPECT_FALSE(outsideProfileRange(m, 0.0, 200.0));
    EXPECT_FALSE(outsideProfileRange(m, 100.0, -10.0));
    EXPECT_FALSE(outsideProfileRange(m, 1100.0, 75.0));
    EXPECT_TRUE(outsideProfileRange(m, 99.0, 25.0));
    EXPECT_TRUE(outsideProfileRange(m, 1101.0, 25.0));
    EXPECT_TRUE(outsideProfileRange(m, 500.0, -11.0));
    EXPECT_TRUE(outsideProfileRange(m, 500.0, 76.0));
}

// The year loops give the single-hour values to the bit, dark, negative and
// calm hours included.
TEST(ModulePower, SeriesFormsAgreeHourForHour) {
    std::vector<double> irradiance(8760);
    std::vector<double> ambient(8760);
    std::vector<double> wind(8760);
    for (std::size_t h = 0; h < 8760; ++h) {
        // Swings between −1200 and 1100, so about half the hours are dark or negative; the wind
        // below also goes negative and exercises the calm case.
        irradiance[h] = 1150.0 * std::sin(0.26 * static_cast<double>(h)) - 50.0;
        ambient[h] = 10.0 + 15.0 * std::cos(0.001 * static_cast<double>(h));
        wind[h] = 4.0 * std::sin(0.7 * static_cast<double>(h));
    }
    for (const ModuleResponseModel& m : {linearModel(), readModuleResponseModel(sapmBlock())}) {
        std::vector<double> cell(8760);
        std::vector<double> power(8760);
        std::vector<double> power25(8760);
        cellTemperatures(m, irradiance.data(), ambient.data(), wind.data(), cell.data());
        // Uses the cell temperatures written by the call before, so the order matters. In the next
        // call a null pointer in their place stands for a constant 25 °C.
        modulePowers(m, irradiance.data(), cell.data(), 7.5, power.data());
        modulePowers(m, irradiance.data(), nullptr, 7.5, power25.data());
        for (std::size_t h = 0; h < 8760; ++h) {
            // Exact comparison, and an assertion that stops at the first differing hour, so one
            // deviation does not print thousands of lines; the message names the model and the
            // hour.
            ASSERT_EQ(cell[h], cellTemperature(m, irradiance[h], ambient[h], wind[h])) << m.sapm << " " << h;
            ASSERT_EQ(power[h], modulePower(m, irradiance[h], cell[h], 7.5)) << m.sapm << " " << h;
            ASSERT_EQ(power25[h], modulePower(m, irradiance[h], 25.0, 7.5)) << m.sapm << " " << h;
        }
    }
}

}  // namespace
}  // namespace vantero
