/*
 * Checks the hourly energy that computePvResponse returns for small plants, and the audit of loss
 * steps it fills on request. A shared engine and two weather years, each built on first use,
 * supply the common inputs, while other tests light single hours of a dark year so that the sun
 * position is known. Expected values come from planeOfArrayIrradiance scaled by hand, from further
 * runs on reduced plants, or from numbers worked out separately. Many comparisons are exact, so
 * the order of multiplications and additions in the expected side matters. The audit belongs to
 * the caller and is reached through a pointer in the options, so it has to outlive the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/electrical/pv_response_settings.hpp"
#include "engine/energy/hour_series.hpp"
#include "engine/irradiance/pv_response.hpp"
#include "engine/irradiance/response_blocks.hpp"
#include "engine/irradiance/transposition.hpp"
#include "engine/irradiance/weather_fixture.hpp"
#include "engine/irradiance/weather_synthesis.hpp"

namespace vantero {
namespace {

using testing::darkWeather;
using testing::hourOf;
using testing::lightHour;
using testing::sapmBlock;

// Used for the synthesis of the year as well as for the calls on it; the two must agree, or the
// sun of the weather and the sun of the surfaces would differ.
constexpr double kLat = 52.5;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The factor 0.95 applies only where a plant names no moduleFactor of its own, so tests of other
// effects set one explicitly.
const CalculationEngine& engine() {
    static const CalculationEngine e(parseJson(R"({"defaults":{"moduleFactor":0.95}})"));
    return e;
}

// Carries no temperature or wind, which the test of the missing-weather message relies on. Adding
// them here would make that call succeed.
const HourlyWeather& yearWeather() {
    static const HourlyWeather w = [] {
        HourlyWeather y = synthesizeHourlyWeather(parseJson("[20,35,76,121,153,160,159,136,92,55,24,15]"),
                                                  buildDayCalendar(2026, false), kLat, 13.4);
        return y;
    }();
    return w;
}

// The synthetic year with cold nights and mild, breezy days.
const HourlyWeather& yearWeatherWithTemperature() {
    static const HourlyWeather w = [] {
        HourlyWeather y = yearWeather();
        // The cold value goes into the whole year first and the lit hours are overwritten below
        // with 5 to 25 °C. A dark hour that slipped into the temperature range would therefore
        // show up as -30.
        y.temperature.assign(8760, -30.0);
        y.wind.assign(8760, 2.0);
        for (std::size_t h = 0; h < 8760; ++h) {
            if (y.G[h] > 0.0) y.temperature[h] = 5.0 + 20.0 * y.cosZ[h];
        }
        return y;
    }();
    return w;
}

// Returns an empty string when nothing is thrown, so comparing with a message also proves that the
// failure happened. Exceptions of other types pass through and fail the test.
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// Adds from the first hour to the last. Some tests compare this sum exactly with an audit total,
// and another order of additions could differ in the last bits.
double sum(const std::vector<double>& s) {
    double total = 0.0;
    for (double v : s) total += v;
    return total;
}

// Keeps the order of iteration, so comparing with a list checks the order of the audit's keys as
// well as their presence.
std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
    return out;
}

Json enabledLinearBlock() {
    Json block = defaultPvResponse();
    block["enabled"] = true;
    return block;
}

TEST(PvResponse, FlatScalingWithAudit) {
    const Json system = parseJson(R"({"losses":0.14,"moduleFactor":1.0,"surfaces":[
        {"name":"Süd","kwp":5,"tilt":30,"azimuth":0},{"name":"Leer","kwp":0,"tilt":30}]})");
    Json audit = Json::object();
    PvResponseOptions options;
    options.audit = &audit;
    const std::vector<double> result = computePvResponse(engine(), yearWeather(), system, kLat, options);
    // The plant names no albedo, so the 0.2 passed here is the default the calculation has to use.
    const std::vector<double> f = planeOfArrayIrradiance(yearWeather(), kLat, 30.0, 0.0, 0.2);
    ASSERT_EQ(result.size(), 8760u);
    // At 800 W/m² on the plane this gives 800 / 1000 * 5 * 0.86 = 3.44 kWh. The comparison is
    // exact, so the factors are grouped as they are: losses and module factor are multiplied
    // together first.
    for (std::size_t h = 0; h < 8760; ++h) ASSERT_EQ(result[h], f[h] / 1000.0 * 5.0 * ((1.0 - 0.14) * 1.0)) << h;
    EXPECT_EQ(audit["outputKwh"].get<double>(), sum(result));
    // Without shading, a rear side or a module model, the steps between the front and the thermal
    // energy must leave the number unchanged to the last bit.
    EXPECT_EQ(audit["frontStcKwh"].get<double>(), audit["shadedStcKwh"].get<double>());
    EXPECT_EQ(audit["rearStcKwh"].get<double>(), 0.0);
    EXPECT_EQ(audit["thermalKwh"].get<double>(), audit["curveStcKwh"].get<double>());
    // A rough check of the magnitude: the monthly sums add up to 1046 kWh/m², and 1046 * 5 * 0.86
    // is about 4500 kWh even for a flat surface.
    EXPECT_GT(sum(result), 4000.0);
    EXPECT_EQ(keys(audit), (std::vector<std::string>{"surfaces", "frontStcKwh", "shadedStcKwh", "rearStcKwh",
                                                     "curveStcKwh", "thermalKwh", "moduleFactorKwh", "outputKwh"}));
    // The surface with 0 kWp is left out of the list. The one that remains has no block of its
    // own, hence inherited, and no active model, hence null parameters.
    ASSERT_EQ(audit["surfaces"].size(), 1u);
    EXPECT_EQ(writeJson(audit["surfaces"][0]), R"({"name":"Süd","kwp":5,"inherited":true,"parameters":null})");
}

TEST(PvResponse, ModuleFactorDefaultsFromReferenceData) {
    const Json system = parseJson(R"({"surfaces":[{"kwp":2,"tilt":35,"azimuth":-20}]})");
    const std::vector<double> f = planeOfArrayIrradiance(yearWeather(), kLat, 35.0, -20.0, 0.2);
    const std::vector<double> result = computePvResponse(engine(), yearWeather(), system, kLat);
    // Neither losses nor a module factor is given, so 0.14 and the engine's 0.95 apply: 0.86 *
    // 0.95 = 0.817.
    for (std::size_t h = 0; h < 8760; ++h) ASSERT_EQ(result[h], f[h] / 1000.0 * 2.0 * ((1.0 - 0.14) * 0.95));
    // With no factor in the plant or in the reference data the result is zero energy, not an
    // error; the same holds for a plant without surfaces.
    const CalculationEngine bare{Json::object()};
    EXPECT_EQ(sum(computePvResponse(bare, yearWeather(), system, kLat)), 0.0);
    EXPECT_EQ(sum(computePvResponse(engine(), yearWeather(), Json::object(), kLat)), 0.0);
}

TEST(PvResponse, ModelSurfacesSkipTheModuleFactor) {
    Json system = parseJson(R"({"losses":0.1,"moduleFactor":0.9,"surfaces":[
        {"name":"A","kwp":4,"tilt":30,"azimuth":0},{"name":"B","kwp":3,"tilt":20,"azimuth":90}]})");
    // A brings its own linear block, which takes precedence over the plant's SAPM block; B has
    // none and inherits that one.
    system["surfaces"][0]["pvResponse"] = enabledLinearBlock();
    system["pvResponse"] = sapmBlock();
    Json audit = Json::object();
    PvResponseOptions options;
    options.audit = &audit;
    const std::vector<double> result =
        computePvResponse(engine(), yearWeatherWithTemperature(), system, kLat, options);
    EXPECT_EQ(audit["moduleFactorKwh"].get<double>(), audit["thermalKwh"].get<double>());
    // The 0.9 here is 1 - losses. The plant's moduleFactor is also 0.9, so applying it by mistake
    // would give 0.81 and fail.
    EXPECT_NEAR(audit["outputKwh"].get<double>(), 0.9 * audit["thermalKwh"].get<double>(), 1e-9);
    EXPECT_NEAR(audit["outputKwh"].get<double>(), sum(result), 1e-9);
    // The keys from referenceKwh onwards appear only when a surface uses the module model; the
    // flat plant's audit ends at outputKwh.
    EXPECT_EQ(keys(audit), (std::vector<std::string>{"surfaces", "frontStcKwh", "shadedStcKwh", "rearStcKwh",
                                                     "curveStcKwh", "thermalKwh", "moduleFactorKwh", "outputKwh",
                                                     "referenceKwh", "reference25Kwh", "modelKwh",
                                                     "weightedTemperature", "outsideProfileKwh", "minTemperature",
                                                     "maxTemperature"}));
    const Json& a = audit["surfaces"][0];
    const Json& b = audit["surfaces"][1];
    EXPECT_FALSE(a["inherited"].get<bool>());
    EXPECT_TRUE(b["inherited"].get<bool>());
    EXPECT_EQ(writeJson(b["parameters"]), writeJson(sapmBlock()));
    EXPECT_EQ(a["outsideProfileKwh"].get<double>(), 0.0);  // linear model: never outside
    EXPECT_GT(b["outsideProfileKwh"].get<double>(), 0.0);  // low light below 100 W/m²
    // Cold nights never count: the lowest cell temperature is one of a lit hour.
    EXPECT_GE(a["minTemperature"].get<double>(), 5.0);
    EXPECT_GT(a["maxTemperature"].get<double>(), a["minTemperature"].get<double>());
    EXPECT_EQ(audit["minTemperature"].get<double>(),
              std::min(a["minTemperature"].get<double>(), b["minTemperature"].get<double>()));
    for (const char* key : {"referenceKwh", "reference25Kwh", "modelKwh", "weightedTemperature"}) {
        EXPECT_NEAR(audit[key].get<double>(), a[key].get<double>() + b[key].get<double>(),
                    1e-9 * audit[key].get<double>())
            << key;
    }
    // weightedTemperature is a sum of temperature times energy, so it adds up across surfaces like
    // the energies do and becomes a mean only after this division.
    const double meanTemperature = a["weightedTemperature"].get<double>() / a["referenceKwh"].get<double>();
    EXPECT_GT(meanTemperature, 15.0);
    EXPECT_LT(meanTemperature, 60.0);
    // The linear model at 25 °C is the STC energy itself.
    EXPECT_NEAR(a["reference25Kwh"].get<double>(), a["referenceKwh"].get<double>(), 1e-9);
    // Both surfaces use the model, so its energy is the whole output, with the losses already
    // taken off.
    EXPECT_NEAR(audit["outputKwh"].get<double>(), audit["modelKwh"].get<double>(), 1e-9);
}

TEST(PvResponse, NightTemperaturesLeaveTheRangeUntouched) {
    Json system = parseJson(R"({"surfaces":[{"kwp":4,"tilt":30,"azimuth":0}]})");
    system["pvResponse"] = enabledLinearBlock();
    // The audit starts with a range already in it, one end set and one null. Counting a single
    // night at -40 °C would lower the 7.5 and fill the null.
    Json audit = parseJson(R"({"minTemperature":7.5,"maxTemperature":null})");
    HourlyWeather w = darkWeather();
    testing::addTemperatureAndWind(w, -40.0, 1.0);
    PvResponseOptions options;
    options.audit = &audit;
    computePvResponse(engine(), w, system, kLat, options);
    EXPECT_EQ(audit["minTemperature"].get<double>(), 7.5);
    EXPECT_TRUE(audit["maxTemperature"].is_null());
    EXPECT_TRUE(audit["surfaces"][0]["minTemperature"].is_null());
    EXPECT_EQ(audit["surfaces"][0]["referenceKwh"].get<double>(), 0.0);
}

TEST(PvResponse, FailuresWithTheirMessages) {
    Json model = parseJson(R"({"surfaces":[{"kwp":4,"tilt":30}]})");
    model["pvResponse"] = enabledLinearBlock();
    EXPECT_EQ(messageOf([&] { computePvResponse(engine(), yearWeather(), model, kLat); }),
              "Temperatur und Wind für das Modulleistungsmodell fehlen.");

    const Json bifacial = parseJson(R"({"surfaces":[{"kwp":4,"tilt":30},
        {"kwp":2,"tilt":30,"bifacial":{"enabled":true,"factor":0.7,"albedo":0.3,"rearLoss":0.1}}]})");
    const std::string needs3d = "Bifaziale Berechnung benötigt die 3D-Verschattung.";
    Json audit = Json::object();
    PvResponseOptions options;
    options.audit = &audit;
    EXPECT_EQ(messageOf([&] { computePvResponse(engine(), yearWeather(), bifacial, kLat, options); }), needs3d);
    // The first surface's sums stay; the failing one is listed.
    EXPECT_EQ(audit["surfaces"].size(), 2u);
    const Json first = parseJson(R"({"surfaces":[{"kwp":4,"tilt":30}]})");
    EXPECT_EQ(audit["outputKwh"].get<double>(), sum(computePvResponse(engine(), yearWeather(), first, kLat)));

    // A monthly table of direct transmission alone does not count as 3D shading, since the entry
    // has no rear values; the message must be the same as without shading.
    ShadingResult approximate;
    approximate.surfaces.resize(2);
    approximate.surfaces[1].directTransmission = DirectTransmissionTable{12, std::vector<double>(12 * 24, 1.0)};
    PvResponseOptions shaded;
    shaded.shading = &approximate;
    EXPECT_EQ(messageOf([&] { computePvResponse(engine(), yearWeather(), bifacial, kLat, shaded); }), needs3d);

    // Without the rear side no 3D values are needed: the front alone counts.
    PvResponseOptions front;
    front.includeRear = false;
    Json plain = bifacial;
    plain["surfaces"][1].erase("bifacial");
    EXPECT_EQ(computePvResponse(engine(), yearWeather(), bifacial, kLat, front),
              computePvResponse(engine(), yearWeather(), plain, kLat));
}

TEST(PvResponse, TrackerOrientation) {
    HourlyWeather w = darkWeather();
    const double lat = 50.0;
    const std::size_t morning = hourOf(172, 5);
    const std::size_t noon = hourOf(172, 12);
    // The sun stands 1.6 rad before noon, about 92 degrees or six hours, so low in the east that
    // the tracker rests at its 55 degree limit facing -90. At noon it lies flat.
    lightHour(w, morning, lat, -1.6, 150.0);
    lightHour(w, noon, lat, 0.0, 800.0);
    const Json system = parseJson(R"({"losses":0.0,"moduleFactor":1.0,"surfaces":[{"kwp":1,"tilt":0,"azimuth":0,
        "tracker":{"enabled":true,"maxAngle":55,"backtrack":false,"gcr":0.4}}]})");
    const std::vector<double> result = computePvResponse(engine(), w, system, lat);
    EXPECT_EQ(result[morning], planeOfArrayIrradiance(w, lat, 55.0, -90.0, 0.2)[morning] / 1000.0);
    EXPECT_EQ(result[noon], planeOfArrayIrradiance(w, lat, 0.0, 90.0, 0.2)[noon] / 1000.0);
    EXPECT_GT(result[morning], planeOfArrayIrradiance(w, lat, 0.0, 0.0, 0.2)[morning] / 1000.0);

    // A tracker shading entry brings its own orientation series.
    ShadingResult tracked;
    tracked.surfaces.resize(1);
    // A tilt of 10 degrees to the west contradicts what the tracker would compute for the morning,
    // so the result shows which of the two was used.
    tracked.surfaces[0].tiltHourly = HourlyList(8760, 10.0);
    tracked.surfaces[0].azimuthHourly = HourlyList(8760, 90.0);
    PvResponseOptions options;
    options.shading = &tracked;
    const std::vector<double> given = computePvResponse(engine(), w, system, lat, options);
    EXPECT_EQ(given[morning], planeOfArrayIrradiance(w, lat, 10.0, 90.0, 0.2)[morning] / 1000.0);
}

// Trackers with the same settings share one rotation series and plane; a
// tracker with other settings or a fixed plane in between must not see the
// series of its neighbours.
TEST(PvResponse, TrackersEachFollowTheirOwnSettings) {
    // The third and fifth surfaces repeat the first one's tracker settings but differ in azimuth
    // or tilt, and other planes stand between them, so a series kept for reuse must survive the
    // change and not leak into it.
    const Json system = parseJson(R"({"losses":0.1,"moduleFactor":1.0,"surfaces":[
        {"kwp":3,"tilt":0,"azimuth":0,"tracker":{"enabled":true,"maxAngle":55,"backtrack":true,"gcr":0.4}},
        {"kwp":2,"tilt":0,"azimuth":0,"tracker":{"enabled":true,"maxAngle":30,"backtrack":false,"gcr":0.4}},
        {"kwp":5,"tilt":0,"azimuth":30,"tracker":{"enabled":true,"maxAngle":55,"backtrack":true,"gcr":0.4}},
        {"kwp":6,"tilt":25,"azimuth":-10},
        {"kwp":4,"tilt":10,"azimuth":-20,"tracker":{"enabled":true,"maxAngle":55,"backtrack":true,"gcr":0.4}}]})");
    // Adds the single runs in the order of the surfaces, because the comparison below is exact and
    // floating-point sums depend on that order.
    std::vector<double> alone = newHourSeries();
    for (const Json& surface : system["surfaces"]) {
        Json single = system;
        single["surfaces"] = Json::array({surface});
        const std::vector<double> one = computePvResponse(engine(), yearWeather(), single, kLat);
        for (std::size_t h = 0; h < 8760; ++h) alone[h] += one[h];
    }
    EXPECT_EQ(computePvResponse(engine(), yearWeather(), system, kLat), alone);
}

TEST(PvResponse, RearSideOfBifacialModules) {
    // One lit hour with its sun position, plane and expected rear irradiance in W/m². The hour
    // angle omega is in radians, negative before noon.
    struct Case {
        double omega;
        double g;
        double tilt;
        double azimuth;
        bool measured;
        double rear;  // independent evaluation of the same formulas
    };
    // In the first case the sun is behind the vertical south plane. Beam 400 * 0.9 * 0.4155 =
    // 149.6, sky 0.4 * 100 = 40, diffuse ground 0.3 * 0.3 * 100 = 9 and direct ground 0.2 * 0.3 *
    // 400 * 0.171 = 4.1 make 202.7; times 0.7 * (1 - 0.1) that is 127.7. The second case has no
    // measured DNI and DHI, so the split of G is covered too.
    const Case cases[] = {{-1.8, 300.0, 90.0, 0.0, true, 127.681234736416},
                          {0.3, 650.0, 30.0, 20.0, false, 115.274124471831}};
    const double lat = 50.0;
    for (const Case& c : cases) {
        HourlyWeather w = darkWeather();
        const std::size_t h = hourOf(172, 10);
        lightHour(w, h, lat, c.omega, c.g);
        if (c.measured) {
            testing::addMeasuredSeries(w);
            w.DNI[h] = 400.0;
            w.DHI[h] = 100.0;
        }
        Json system = parseJson(R"({"losses":0.0,"moduleFactor":1.0,"surfaces":[{"kwp":2,
            "bifacial":{"enabled":true,"factor":0.7,"albedo":0.3,"rearLoss":0.1}}]})");
        system["surfaces"][0]["tilt"] = c.tilt;
        system["surfaces"][0]["azimuth"] = c.azimuth;
        ShadingResult scene;
        scene.surfaces.resize(1);
        ShadingSurfaceResult& s = scene.surfaces[0];
        s.directTransmission = DirectTransmissionTable{365, std::vector<double>(365 * 24, 1.0)};
        s.directTransmission->values[h] = 0.9;
        s.diffuseTransmission = 1.0;
        s.rearSkyView = 0.4;
        // NaN in the hourly series means no value for that hour, and the annual rearSkyView of 0.4
        // must step in.
        s.rearSkyViewHourly = HourlyList(8760, kNaN);
        s.rearGroundDiffuse = 0.3;
        s.rearGroundDirect = HourlyList(8760, 0.0);
        (*s.rearGroundDirect)[h] = 0.2;
        Json audit = Json::object();
        PvResponseOptions options;
        options.shading = &scene;
        options.audit = &audit;
        const std::vector<double> both = computePvResponse(engine(), w, system, lat, options);
        // Only one hour is lit, so the yearly audit sum equals that hour: 127.68 / 1000 * 2 =
        // 0.255 kWh.
        EXPECT_NEAR(audit["rearStcKwh"].get<double>(), c.rear / 1000.0 * 2.0, 1e-12);
        PvResponseOptions frontOnly = options;
        frontOnly.includeRear = false;
        frontOnly.audit = nullptr;
        const std::vector<double> front = computePvResponse(engine(), w, system, lat, frontOnly);
        // With no losses and a module factor of 1, the difference of the two outputs is the rear
        // energy itself, which checks the series independently of the audit.
        EXPECT_NEAR(both[h] - front[h], c.rear / 1000.0 * 2.0, 1e-12);
    }
}

// A sky handed in must hold the rear terms whenever a bifacial surface
// reads them; without the rear side any sky of the weather serves.
TEST(PvResponse, AGivenSkyWithoutRearTerms) {
    const Json system = parseJson(R"({"surfaces":[{"kwp":2,"tilt":30,
        "bifacial":{"enabled":true,"factor":0.7,"albedo":0.3,"rearLoss":0.1}}]})");
    ShadingResult scene;
    scene.surfaces.resize(1);
    scene.surfaces[0].rearGroundDirect = HourlyList(8760, 0.1);
    PvResponseOptions options;
    options.shading = &scene;
    // skyHours knows nothing of the plant and yields no rear terms here, whereas pvResponseSky
    // sees the bifacial surface and includes them.
    const SkyHours front = skyHours(yearWeather(), kLat);
    EXPECT_THROW(computePvResponse(engine(), yearWeather(), front, system, options), std::invalid_argument);
    EXPECT_TRUE(pvResponseSky(yearWeather(), system, kLat).hasRear());
    options.includeRear = false;
    EXPECT_EQ(computePvResponse(engine(), yearWeather(), front, system, options),
              computePvResponse(engine(), yearWeather(), system, kLat, options));
}

TEST(PvResponse, SameInputsSameBytes) {
    // Combines a SAPM surface, a plane under a monthly shading table, a plain plane and a
    // backtracking tracker, so the pinned hash covers these paths together.
    Json system = parseJson(R"({"losses":0.12,"moduleFactor":0.97,"albedo":0.25,"surfaces":[
        {"kwp":6.4,"tilt":35,"azimuth":-10},
        {"kwp":3.2,"tilt":15,"azimuth":-90},
        {"kwp":3.2,"tilt":15,"azimuth":90},
        {"kwp":40,"tilt":0,"azimuth":0,"tracker":{"enabled":true,"maxAngle":55,"backtrack":true,"gcr":0.38}}]})");
    system["surfaces"][0]["pvResponse"] = sapmBlock();
    ShadingResult approximate;
    approximate.surfaces.resize(4);
    DirectTransmissionTable monthly{12, std::vector<double>(12 * 24, 1.0)};
    // Rises from 0.6 at hour 0 to 1.0 at hour 23, the same in every month; hour 12 gets 0.6 + 0.4
    // * 12 / 23 = 0.809.
    for (std::size_t k = 0; k < 12 * 24; ++k) monthly.values[k] = 0.6 + 0.4 * static_cast<double>(k % 24) / 23.0;
    approximate.surfaces[1].directTransmission = monthly;
    approximate.surfaces[1].diffuseTransmission = 0.93;
    PvResponseOptions options;
    options.shading = &approximate;
    const std::vector<double> a = computePvResponse(engine(), yearWeatherWithTemperature(), system, kLat, options);
    const std::vector<double> b = computePvResponse(engine(), yearWeatherWithTemperature(), system, kLat, options);
    std::string bytes(a.size() * sizeof(double), '\0');
    // The hash is taken over the raw doubles, so a change in the last bit of a single hour is
    // enough to alter it.
    std::memcpy(bytes.data(), a.data(), bytes.size());
    EXPECT_EQ(a, b);
    // Pinned so a change of any formula or of the floating-point environment shows.
    EXPECT_EQ(sha256Hex(bytes), "be569d8774883e3a13c6d0fc87deefe0836989ec3efa5d3bc48840371f9cf825");
}

}  // namespace
}  // namespace vantero
