/*
 * Checks how a year of hourly weather is turned into irradiance on a tilted plane, together with
 * the diffuse fraction, the tracker angle and the cell model variant that rest on the same ideas.
 * The weather tests start from a dark year, light a few hours, run the whole year and then look at
 * those hours alone. Expected values are fixed references, short formulas written out in the test,
 * or a second run that differs in one option. The options hold pointers to tables and lists owned
 * by the test, so these must stay alive, and may still be changed, until the call. The measured
 * series are zero-filled for the whole year, so that step comes before single entries are set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/irradiance/transposition.hpp"
#include "engine/irradiance/weather_fixture.hpp"

namespace vantero {
namespace {

using testing::darkWeather;
using testing::hourOf;
using testing::lightHour;

constexpr double kLat = 50.0;
// Stands for a null entry in an hourly list. NaN compares unequal to itself, so an exact
// comparison also fails if such an entry leaks into a result.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Transposition, WorkedExamplesOfTheSkyModel) {
    HourlyWeather w = darkWeather();
    const std::size_t h = hourOf(172, 13);
    lightHour(w, h, kLat, 0.3, 650.0);
    // Reference values from an independent evaluation of the same formulas.
    EXPECT_NEAR(planeOfArrayIrradiance(w, kLat, 30.0, 20.0, 0.2)[h], 703.925985362601, 1e-9);

    // One row per day and 24 columns, so the hour index of the year is also the index into the
    // values.
    DirectTransmissionTable table{365, std::vector<double>(365 * 24, 1.0)};
    table.values[h] = 0.4;
    // The list has a number at the tested hour only; the other hours stay null. The option set
    // combines this list, the constant 0.8 and the direct table, so the expected value below
    // covers their interplay.
    HourlyList diffuse(8760, kNaN);
    diffuse[h] = 0.7;
    PlaneOfArrayOptions o;
    o.directTransmission = &table;
    o.diffuseTransmission = 0.8;
    o.diffuseHourly = &diffuse;
    EXPECT_NEAR(planeOfArrayIrradiance(w, kLat, 30.0, 20.0, 0.2, o)[h], 355.612235904031, 1e-9);

    HourlyWeather m = darkWeather();
    testing::addMeasuredSeries(m);
    const std::size_t morning = hourOf(172, 8);
    // A negative hour angle is a morning sun, which the azimuth of -45 below faces.
    lightHour(m, morning, kLat, -0.9, 420.0);
    m.DNI[morning] = 500.0;
    m.DHI[morning] = 120.0;
    EXPECT_NEAR(planeOfArrayIrradiance(m, kLat, 35.0, -45.0, 0.25)[morning], 598.286594388236, 1e-9);
}

// At tilt 0 the sky is seen in full and the ground term, which carries 1 - cos(tilt), vanishes. A
// split of G into beam and diffuse must therefore add up to G again, and a measured split to DHI +
// DNI · cosZ.
TEST(Transposition, HorizontalPlaneKeepsTheGlobalIrradiance) {
    HourlyWeather w = darkWeather();
    testing::addMeasuredSeries(w);
    // Hour angles run from -172.5° at clock hour 0 to 172.5° at 23, half an hour off noon at 11
    // and 12. The night hours get 300 as well, but the checks leave them out.
    for (int k = 0; k < 24; ++k) lightHour(w, hourOf(100, k), kLat, (k - 11.5) * 15.0 * kPi / 180.0, 300.0);
    // The copy without DNI and DHI makes the model derive the split from G. It has to be taken
    // before the loop below writes measured values into w.
    HourlyWeather erbs = w;
    erbs.DNI.clear();
    erbs.DHI.clear();
    const std::vector<double> split = planeOfArrayIrradiance(erbs, kLat, 0.0, 0.0, 0.2);
    for (int k = 0; k < 24; ++k) {
        const std::size_t h = hourOf(100, k);
        // Only hours with the sun more than about 5° above the horizon are compared; the identity
        // is not asserted for lower sun.
        if (w.cosZ[h] >= 0.087) {
            EXPECT_NEAR(split[h], 300.0, 1e-9) << k;
        }
        // Measured split: beam on the horizontal plus the diffuse value.
        w.DNI[h] = 400.0;
        w.DHI[h] = 90.0;
    }
    // G is still 300 in these hours, yet the result must follow the measured pair alone: with cosZ
    // 0.5 it would be 90 + 200 = 290.
    const std::vector<double> measured = planeOfArrayIrradiance(w, kLat, 0.0, 0.0, 0.2);
    for (int k = 0; k < 24; ++k) {
        const std::size_t h = hourOf(100, k);
        if (w.cosZ[h] >= 0.087) {
            EXPECT_NEAR(measured[h], 90.0 + 400.0 * w.cosZ[h], 1e-9) << k;
        }
    }
}

// Covers the hours in which a plain division by G0 or by the sun height would go wrong.
TEST(Transposition, DarkHoursAndLightWithoutSun) {
    HourlyWeather w = darkWeather();
    const std::size_t night = hourOf(10, 2);
    w.G[night] = 0.0;
    // A high sun and a positive G0 are set on purpose: G = 0 alone must be enough for a result of
    // exactly 0.
    w.G0[night] = 500.0;
    w.cosZ[night] = 0.5;
    const std::size_t negative = hourOf(10, 3);
    w.G[negative] = -5.0;
    const std::size_t twilight = hourOf(10, 7);
    w.G[twilight] = 20.0;  // light while the sun is below the horizon, G0 0
    w.cosZ[twilight] = -0.05;
    w.omega[twilight] = -1.2;
    const std::vector<double> plain = planeOfArrayIrradiance(w, kLat, 40.0, 0.0, 0.2);
    EXPECT_EQ(plain[night], 0.0);
    EXPECT_EQ(plain[negative], 0.0);
    // kt 0: everything diffuse, isotropic sky plus ground.
    const double cos40 = std::cos(40.0 * kPi / 180.0);
    // With cos 40° = 0.766 this is 17.66 from the sky plus 0.47 from the ground, about 18.13.
    EXPECT_NEAR(plain[twilight], 20.0 * (1.0 + cos40) / 2.0 + 20.0 * 0.2 * (1.0 - cos40) / 2.0, 1e-12);

    testing::addMeasuredSeries(w);
    w.DNI[twilight] = 100.0;
    // DHI equals G here, so the measured run matches the plain one only if the DNI of 100 adds
    // nothing.
    w.DHI[twilight] = 20.0;
    const std::vector<double> measured = planeOfArrayIrradiance(w, kLat, 40.0, 0.0, 0.2);
    EXPECT_NEAR(measured[twilight], plain[twilight], 1e-12);  // no beam below the horizon
}

// Hour a has a null DHI and must match the run without measured data bit for bit, while its
// neighbour b uses the measured 150. This shows that the choice between measured and derived
// diffuse light is made hour by hour.
TEST(Transposition, NullDiffuseEntryFallsBackForItsHourOnly) {
    HourlyWeather erbs = darkWeather();
    const std::size_t a = hourOf(200, 11);
    const std::size_t b = hourOf(200, 12);
    lightHour(erbs, a, kLat, -0.1, 600.0);
    lightHour(erbs, b, kLat, 0.1, 600.0);
    HourlyWeather mixed = erbs;
    mixed.DHI.assign(8760, 150.0);
    mixed.DHI[a] = kNaN;
    const std::vector<double> reference = planeOfArrayIrradiance(erbs, kLat, 30.0, 0.0, 0.2);
    const std::vector<double> result = planeOfArrayIrradiance(mixed, kLat, 30.0, 0.0, 0.2);
    EXPECT_EQ(result[a], reference[a]);
    EXPECT_NE(result[b], reference[b]);

    // A null direct normal entry adds no beam, as an entry of 0 would.
    HourlyWeather measured = mixed;
    measured.DNI.assign(8760, 0.0);
    HourlyWeather holes = measured;
    holes.DNI[b] = kNaN;
    EXPECT_EQ(planeOfArrayIrradiance(holes, kLat, 30.0, 0.0, 0.2)[b],
              planeOfArrayIrradiance(measured, kLat, 30.0, 0.0, 0.2)[b]);
}

// Row selection and effect differ by table size: 12 rows are picked by month, 365 by day. The two
// lit hours lie in different months, so a wrong row shows up as a change in the wrong hour.
TEST(Transposition, MonthlyAndDailyTransmissionTables) {
    HourlyWeather w = darkWeather();
    const std::size_t feb = hourOf(40, 12);  // 9 February
    const std::size_t mar = hourOf(70, 12);
    lightHour(w, feb, kLat, 0.05, 400.0);
    lightHour(w, mar, kLat, 0.05, 400.0);
    const std::vector<double> open = planeOfArrayIrradiance(w, kLat, 35.0, 0.0, 0.2);

    DirectTransmissionTable monthly{12, std::vector<double>(12 * 24, 1.0)};
    // Row 1 is February, entries 24 to 47. March keeps its ones and so must equal the run with
    // diffuse scaling only.
    for (int k = 0; k < 24; ++k) monthly.values[1 * 24 + static_cast<std::size_t>(k)] = 0.0;
    PlaneOfArrayOptions o;
    o.directTransmission = &monthly;
    o.diffuseTransmission = 0.9;
    const std::vector<double> monthShaded = planeOfArrayIrradiance(w, kLat, 35.0, 0.0, 0.2, o);
    // The circumsolar part stays with a monthly table; only beam goes.
    PlaneOfArrayOptions diffuseOnly;
    diffuseOnly.diffuseTransmission = 0.9;
    const std::vector<double> scaled = planeOfArrayIrradiance(w, kLat, 35.0, 0.0, 0.2, diffuseOnly);
    EXPECT_LT(monthShaded[feb], scaled[feb]);
    EXPECT_EQ(monthShaded[mar], scaled[mar]);
    EXPECT_LT(scaled[mar], open[mar]);

    // 365 rows of zeros: isotropic sky and ground remain.
    DirectTransmissionTable dark{365, std::vector<double>(365 * 24, 0.0)};
    PlaneOfArrayOptions noBeam;
    noBeam.directTransmission = &dark;
    const std::vector<double> diffuse = planeOfArrayIrradiance(w, kLat, 35.0, 0.0, 0.2, noBeam);
    EXPECT_GT(diffuse[feb], 0.0);
    EXPECT_LT(diffuse[feb], open[feb]);
    // Ground share of the plane: 400 · 0.2 · (1 - 0.819) / 2, about 7.2. A larger result proves
    // that sky light is left as well.
    const double ground = 400.0 * 0.2 * (1.0 - std::cos(35.0 * kPi / 180.0)) / 2.0;
    EXPECT_GT(diffuse[feb], ground);
    // An entry that is not a number lets nothing through.
    DirectTransmissionTable holes{365, std::vector<double>(365 * 24, kNaN)};
    PlaneOfArrayOptions unknown;
    unknown.directTransmission = &holes;
    EXPECT_EQ(planeOfArrayIrradiance(w, kLat, 35.0, 0.0, 0.2, unknown)[feb], diffuse[feb]);
}

// Ground view values replace the isotropic ground term instead of adding to it, so the two runs
// differ by the new term minus the old one, 650 · 0.2 · (1 - cos 30°) / 2, about 8.7.
TEST(Transposition, GroundViewsAndHourlyOrientation) {
    HourlyWeather w = darkWeather();
    const std::size_t h = hourOf(172, 13);
    lightHour(w, h, kLat, 0.3, 650.0);
    HourlyList direct(8760, 0.0);
    direct[h] = 0.25;
    // Entirely null, so the constant 0.1 must be used for the tested hour.
    HourlyList diffuseHourly(8760, kNaN);
    PlaneOfArrayOptions o;
    o.frontGroundDirect = &direct;
    o.frontGroundDiffuse = 0.1;
    o.frontGroundDiffuseHourly = &diffuseHourly;
    const double isotropic = planeOfArrayIrradiance(w, kLat, 30.0, 20.0, 0.2)[h];
    const double views = planeOfArrayIrradiance(w, kLat, 30.0, 20.0, 0.2, o)[h];
    const double kt = std::clamp(650.0 / w.G0[h], 0.0, 1.0);
    const double dhi = erbsDiffuseFraction(kt) * 650.0;
    const double gb = 650.0 - dhi;
    const double cos30 = std::cos(30.0 * kPi / 180.0);
    EXPECT_NEAR(views - isotropic, (dhi * 0.1 + gb * 0.25) * 0.2 - 650.0 * 0.2 * (1.0 - cos30) / 2.0, 1e-9);

    HourlyList tilt(8760, kNaN);
    HourlyList azimuth(8760, kNaN);
    tilt[h] = 30.0;
    azimuth[h] = 20.0;
    PlaneOfArrayOptions turning;
    turning.tiltHourly = &tilt;
    turning.azimuthHourly = &azimuth;
    EXPECT_EQ(planeOfArrayIrradiance(w, kLat, 0.0, 0.0, 0.2, turning)[h], isotropic);
    // The options point at this list, so the change reaches the next call. Tilt then falls back to
    // the fixed 30, while azimuth still comes from its list: the fixed 0 passed below must not be
    // used.
    tilt[h] = kNaN;
    EXPECT_EQ(planeOfArrayIrradiance(w, kLat, 30.0, 0.0, 0.2, turning)[h], isotropic);
}

// Touches each of the three pieces. At 0.22 the linear piece gives 0.9802 and the quartic about
// 0.9799, so the tolerance also fixes which piece owns the boundary.
TEST(Transposition, ErbsFraction) {
    EXPECT_EQ(erbsDiffuseFraction(0.0), 1.0);
    EXPECT_NEAR(erbsDiffuseFraction(0.22), 1.0 - 0.09 * 0.22, 1e-15);
    EXPECT_NEAR(erbsDiffuseFraction(0.5),
                0.9511 - 0.1604 * 0.5 + 4.388 * 0.25 - 16.638 * 0.125 + 12.336 * 0.0625, 1e-12);
    EXPECT_EQ(erbsDiffuseFraction(0.81), 0.165);
}

// The angle follows the sun's two components across the axis: 0.5 and 0.5 give 45°, with the sign
// of the first. A sun at or below the horizon gives 0, and the limit cuts both signs.
TEST(Transposition, TrackerRotation) {
    EXPECT_EQ(trackerRotationAngle(false, 0.5, 0.0, 60.0, 0.4), 0.0);
    EXPECT_EQ(trackerRotationAngle(false, 0.5, -0.1, 60.0, 0.4), 0.0);
    EXPECT_NEAR(trackerRotationAngle(false, 0.5, 0.5, 60.0, 0.4), 45.0, 1e-12);
    EXPECT_NEAR(trackerRotationAngle(false, -0.5, 0.5, 60.0, 0.4), -45.0, 1e-12);
    EXPECT_EQ(trackerRotationAngle(false, 0.99, 0.05, 55.0, 0.4), 55.0);
    EXPECT_EQ(trackerRotationAngle(false, -0.99, 0.05, 55.0, 0.4), -55.0);
    // Low sun in the east: backtracking turns back towards flat.
    const double tracking = trackerRotationAngle(false, 0.99, 0.14, 90.0, 0.4);
    const double back = trackerRotationAngle(true, 0.99, 0.14, 90.0, 0.4);
    EXPECT_GT(tracking, 80.0);
    EXPECT_GE(back, 0.0);
    EXPECT_LT(back, tracking / 2.0);
    EXPECT_NEAR(trackerRotationAngle(true, 0.5, 0.5, 60.0, 0.0), 45.0, 1e-12);  // ratio 0: no backtracking
    EXPECT_NEAR(trackerRotationAngle(true, 0.0, 1.0, 60.0, 0.4), 0.0, 1e-15);
}

TEST(Transposition, CellModelVariants) {
    HourlyWeather w = darkWeather();
    const std::size_t h = hourOf(172, 13);
    lightHour(w, h, kLat, 0.3, 650.0);
    const Json system = parseJson(R"({"albedo":0.2})");
    const Json surface = parseJson(R"({"tilt":30,"azimuth":20})");
    ShadingSurfaceResult s;
    s.diffuseTransmission = 0.5;
    s.directTransmission = DirectTransmissionTable{12, std::vector<double>(12 * 24, 0.5)};
    // Albedo, tilt, azimuth and weather repeat the first worked example, so the same reference
    // value applies. Had either factor of 0.5 been used, the result would be lower.
    const double plain = surfaceIrradianceForCellModel(w, system, kLat, surface, &s)[h];
    EXPECT_NEAR(plain, 703.925985362601, 1e-9);  // shading values not applied
    const double noDirect = surfaceIrradianceForCellModel(w, system, kLat, surface, &s, true)[h];
    const double noDirectViews = surfaceIrradianceForCellModel(w, system, kLat, surface, &s, true, true)[h];
    EXPECT_LT(noDirect, plain);
    EXPECT_LT(noDirectViews, noDirect);
    DirectTransmissionTable dark{365, std::vector<double>(365 * 24, 0.0)};
    PlaneOfArrayOptions o;
    o.directTransmission = &dark;
    // The first flag must equal a daily table of zeros exactly, which also shows that the 0.5
    // diffuse value is still not applied there.
    EXPECT_EQ(noDirect, planeOfArrayIrradiance(w, kLat, 30.0, 20.0, 0.2, o)[h]);
}

}  // namespace
}  // namespace vantero
