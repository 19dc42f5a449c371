// The PV response and the plane-of-array irradiance of a few test plants,
// compared with the outputs kept under tests/fixtures/pv_response. Those
// were written by the disabled test below from the implementation that
// transposed every surface hour by hour with its own trigonometry; a faster
// implementation must agree within 1e-12 relative (1e-9 W/m² absolute near
// zero), so the fixture is never rewritten to follow a change.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/electrical/pv_response_settings.hpp"
#include "engine/irradiance/pv_response.hpp"
#include "engine/irradiance/response_blocks.hpp"
#include "engine/irradiance/transposition.hpp"
#include "engine/irradiance/weather_synthesis.hpp"
#include "support/fixture_directory.hpp"

namespace vantero {
namespace {

using testing::sapmBlock;

static_assert(std::endian::native == std::endian::little, "the fixture holds little-endian doubles");

constexpr double kLat = 51.2;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The fixture keeps every hour of every 13th day (day index 0, 13, … 364).
constexpr std::size_t kDayStep = 13;

const CalculationEngine& engine() {
    static const CalculationEngine e(parseJson(R"({"defaults":{"moduleFactor":0.96}})"));
    return e;
}

// The synthetic year with temperatures and a wind that is sometimes given
// as negative (calm).
const HourlyWeather& syntheticYear() {
    static const HourlyWeather w = [] {
        HourlyWeather y = synthesizeHourlyWeather(parseJson("[22,38,79,118,150,158,156,134,95,57,26,17]"),
                                                  buildDayCalendar(2027, false), kLat, 7.1);
        y.temperature.resize(8760);
        y.wind.resize(8760);
        for (std::size_t h = 0; h < 8760; ++h) {
            const double season = std::cos(2.0 * 3.141592653589793 * (static_cast<double>(h) / 8760.0 - 0.55));
            y.temperature[h] = 9.0 + 11.0 * season + (y.G[h] > 0.0 ? 6.0 * y.cosZ[h] : -3.0);
            y.wind[h] = 3.0 * std::sin(0.37 * static_cast<double>(h)) + 1.5;
        }
        return y;
    }();
    return w;
}

// The same year as a measured dataset: DNI and DHI split off G, with null
// entries, and light in a few hours when the sun is below the horizon.
const HourlyWeather& measuredYear() {
    static const HourlyWeather w = [] {
        HourlyWeather y = syntheticYear();
        y.DNI.assign(8760, 0.0);
        y.DHI.assign(8760, 0.0);
        for (std::size_t h = 0; h < 8760; ++h) {
            if (y.G[h] > 0.0 && y.cosZ[h] > 0.0) {
                const double diffuseShare = 0.3 + 0.5 * std::fabs(std::sin(0.11 * static_cast<double>(h)));
                y.DHI[h] = y.G[h] * diffuseShare;
                y.DNI[h] = y.G[h] * (1.0 - diffuseShare) / std::max(y.cosZ[h], 0.05);
            } else if (y.cosZ[h] > -0.08 && h % 3 == 0) {
                y.G[h] = 4.0;  // twilight
                y.DHI[h] = 4.0;
            }
            if (h % 97 == 5) y.DHI[h] = kNaN;
            if (h % 89 == 7) y.DNI[h] = kNaN;
        }
        return y;
    }();
    return w;
}

Json linearBlock() {
    Json block = defaultPvResponse();
    block["enabled"] = true;
    block["gammaP"] = -0.0037;
    return block;
}

// A row of the year: a value per hour from a formula, with NaN entries.
HourlyList hourly(double base, double swing, std::size_t nanEvery) {
    HourlyList list(8760);
    for (std::size_t h = 0; h < 8760; ++h) {
        list[h] = base + swing * std::sin(0.05 * static_cast<double>(h));
        if (nanEvery != 0 && h % nanEvery == 3) list[h] = kNaN;
    }
    return list;
}

DirectTransmissionTable monthlyTable() {
    DirectTransmissionTable t{12, std::vector<double>(12 * 24)};
    for (std::size_t k = 0; k < t.values.size(); ++k) t.values[k] = 0.55 + 0.45 * static_cast<double>(k % 24) / 23.0;
    t.values[5 * 24 + 12] = kNaN;  // a June noon that counts as dark
    return t;
}

DirectTransmissionTable dailyTable() {
    DirectTransmissionTable t{365, std::vector<double>(365 * 24)};
    for (std::size_t k = 0; k < t.values.size(); ++k) {
        t.values[k] = 0.6 + 0.4 * std::fabs(std::sin(0.013 * static_cast<double>(k)));
        if (k % 151 == 9) t.values[k] = kNaN;
    }
    return t;
}

// Fixed planes with the linear and the SAPM model, a plane without the
// model under an approximate shading table, two computed trackers, a steep
// north wall and a surface without power.
Json rooftopSystem() {
    Json system = parseJson(R"({"losses":0.12,"moduleFactor":0.97,"albedo":0.23,"surfaces":[
        {"name":"Süd","kwp":7.2,"tilt":32,"azimuth":-8},
        {"name":"Ost","kwp":3.1,"tilt":18,"azimuth":-95},
        {"name":"West","kwp":3.1,"tilt":18,"azimuth":85},
        {"name":"Tracker","kwp":22,"tilt":0,"azimuth":0,
         "tracker":{"enabled":true,"maxAngle":55,"backtrack":true,"gcr":0.38}},
        {"name":"Tracker frei","kwp":9,"tilt":0,"azimuth":0,
         "tracker":{"enabled":true,"maxAngle":52,"backtrack":false,"gcr":0.3}},
        {"name":"Nordwand","kwp":1.5,"tilt":90,"azimuth":180},
        {"name":"Leer","kwp":0,"tilt":30,"azimuth":0}]})");
    system["pvResponse"] = linearBlock();
    system["surfaces"][0]["pvResponse"] = sapmBlock();
    Json off = linearBlock();
    off["enabled"] = false;
    system["surfaces"][2]["pvResponse"] = off;
    system["surfaces"][5]["pvResponse"] = off;
    return system;
}

ShadingResult rooftopShading() {
    ShadingResult shading;
    shading.surfaces.resize(7);
    shading.surfaces[1].directTransmission = monthlyTable();
    shading.surfaces[1].diffuseTransmission = 0.91;
    shading.surfaces[2].directTransmission = monthlyTable();
    shading.surfaces[3].diffuseTransmission = 0.97;
    return shading;
}

// A ground plant under the 3D model: bifacial fixed and tracked tables with
// every view series, a tracker that brings its orientation from the shading
// entry, and a SAPM table whose tilt series is shorter than the year.
Json parkSystem() {
    Json system = parseJson(R"({"losses":0.09,"albedo":0.2,"surfaces":[
        {"name":"Bifazial","kwp":120,"tilt":25,"azimuth":5,
         "bifacial":{"enabled":true,"factor":0.72,"albedo":0.28,"rearLoss":0.06}},
        {"name":"Bifazial Tracker","kwp":240,"tilt":0,"azimuth":0,
         "tracker":{"enabled":true,"maxAngle":60,"backtrack":true,"gcr":0.35},
         "bifacial":{"enabled":true,"factor":0.7,"albedo":0.22,"rearLoss":0.05}},
        {"name":"Tracker Szene","kwp":80,"tilt":0,"azimuth":0,
         "tracker":{"enabled":true,"maxAngle":55,"backtrack":true,"gcr":0.4}},
        {"name":"SAPM","kwp":60,"tilt":20,"azimuth":-30}]})");
    system["surfaces"][3]["pvResponse"] = sapmBlock();
    return system;
}

ShadingResult parkShading() {
    ShadingResult shading;
    shading.surfaces.resize(4);
    for (ShadingSurfaceResult& s : shading.surfaces) {
        s.directTransmission = dailyTable();
        s.diffuseTransmission = 0.94;
        s.diffuseHourly = hourly(0.9, 0.05, 41);
        s.frontGroundDiffuse = 0.12;
        s.frontGroundDiffuseHourly = hourly(0.1, 0.04, 53);
        s.frontGroundDirect = hourly(0.05, 0.03, 61);
        s.rearSkyView = 0.33;
        s.rearSkyViewHourly = hourly(0.35, 0.05, 29);
        s.rearGroundDiffuse = 0.41;
        s.rearGroundDiffuseHourly = hourly(0.4, 0.06, 37);
        s.rearGroundDirect = hourly(0.12, 0.08, 43);
    }
    shading.surfaces[0].rearSkyViewHourly.reset();
    shading.surfaces[2].tiltHourly = hourly(20.0, 25.0, 67);
    shading.surfaces[2].azimuthHourly = hourly(0.0, 90.0, 71);
    shading.surfaces[3].tiltHourly = HourlyList(5000, 24.0);
    shading.surfaces[3].rearGroundDirect.reset();
    return shading;
}

struct Output {
    std::vector<double> series;
    Json audit;  // null when the case takes none
    double tolerance = 0.0;  // absolute floor in the unit of the series
};

// 1e-9 W/m² as energy of the plant's power in kWh.
double energyFloor(const Json& system) {
    double kwp = 0.0;
    for (const Json& s : system["surfaces"]) kwp += s["kwp"].get<double>();
    return 1e-9 / 1000.0 * kwp;
}

Output pvCase(const HourlyWeather& weather, const Json& system, const ShadingResult* shading, bool rear,
              bool audit) {
    Output out;
    out.audit = audit ? Json::object() : Json();
    PvResponseOptions options;
    options.shading = shading;
    options.includeRear = rear;
    options.audit = audit ? &out.audit : nullptr;
    out.series = computePvResponse(engine(), weather, system, kLat, options);
    out.tolerance = energyFloor(system);
    return out;
}

Output poaCase(const HourlyWeather& weather, const ShadingSurfaceResult* shading, bool withoutDirect,
               bool withSceneViews) {
    const Json system = parkSystem();
    Output out;
    out.series = surfaceIrradianceForCellModel(weather, system, kLat, system["surfaces"][0], shading,
                                               withoutDirect, withSceneViews);
    out.tolerance = 1e-9;
    return out;
}

struct Case {
    const char* name;
    Output (*run)();
};

const Case kCases[] = {
    {"rooftop-audit", [] {
         const ShadingResult s = rooftopShading();
         return pvCase(syntheticYear(), rooftopSystem(), &s, true, true);
     }},
    {"rooftop-unshaded", [] { return pvCase(syntheticYear(), rooftopSystem(), nullptr, true, false); }},
    {"rooftop-measured", [] {
         const ShadingResult s = rooftopShading();
         return pvCase(measuredYear(), rooftopSystem(), &s, true, true);
     }},
    {"park-rear-audit", [] {
         const ShadingResult s = parkShading();
         return pvCase(measuredYear(), parkSystem(), &s, true, true);
     }},
    {"park-front", [] {
         const ShadingResult s = parkShading();
         return pvCase(measuredYear(), parkSystem(), &s, false, false);
     }},
    {"park-rear-synthetic", [] {
         const ShadingResult s = parkShading();
         return pvCase(syntheticYear(), parkSystem(), &s, true, true);
     }},
    {"poa-plain", [] { return poaCase(measuredYear(), nullptr, false, false); }},
    {"poa-dark-scene", [] {
         const ShadingResult s = parkShading();
         return poaCase(measuredYear(), &s.surfaces[0], true, true);
     }},
    {"poa-tracked-scene", [] {
         const ShadingResult s = parkShading();
         return poaCase(syntheticYear(), &s.surfaces[2], false, true);
     }},
};

std::vector<double> keptHours(const std::vector<double>& series) {
    std::vector<double> kept;
    for (std::size_t d = 0; d < 365; d += kDayStep) {
        for (std::size_t k = 0; k < 24; ++k) kept.push_back(series[d * 24 + k]);
    }
    return kept;
}

double total(const std::vector<double>& series) {
    double sum = 0.0;
    for (double v : series) sum += v;
    return sum;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::filesystem::path fixtures() { return testing_support::fixtureDirectory("pv_response"); }

bool close(double expected, double actual, double floor) {
    if (std::isnan(expected) || std::isnan(actual)) return std::isnan(expected) && std::isnan(actual);
    const double diff = std::fabs(expected - actual);
    return diff <= floor || diff <= 1e-12 * std::max(std::fabs(expected), std::fabs(actual));
}

// Every number of an audit record, walked in the order of the expected one.
void expectAuditClose(const Json& expected, const Json& actual, const std::string& path, double floor) {
    ASSERT_EQ(expected.type(), actual.type()) << path;
    if (expected.is_object()) {
        ASSERT_EQ(expected.size(), actual.size()) << path;
        auto a = actual.begin();
        for (auto e = expected.begin(); e != expected.end(); ++e, ++a) {
            ASSERT_EQ(e.key(), a.key()) << path;
            expectAuditClose(e.value(), a.value(), path + "." + e.key(), floor);
        }
    } else if (expected.is_array()) {
        ASSERT_EQ(expected.size(), actual.size()) << path;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            expectAuditClose(expected[i], actual[i], path + "[" + std::to_string(i) + "]", floor);
        }
    } else if (expected.is_number_float()) {
        EXPECT_TRUE(close(expected.get<double>(), actual.get<double>(), floor))
            << path << ": " << expected.get<double>() << " vs " << actual.get<double>();
    } else {
        EXPECT_EQ(writeJson(expected), writeJson(actual)) << path;
    }
}

TEST(PvResponseReference, AgreesWithTheKeptOutputs) {
    const Json kept = parseJson(readFile(fixtures() / "outputs.json"));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Output out = c.run();
        const Json& expected = kept.at(c.name);
        const std::string bytes = readFile(fixtures() / (std::string(c.name) + ".f64"));
        const std::vector<double> hours = keptHours(out.series);
        ASSERT_EQ(bytes.size(), hours.size() * sizeof(double));
        std::vector<double> old(hours.size());
        std::memcpy(old.data(), bytes.data(), bytes.size());
        int wrong = 0;
        for (std::size_t k = 0; k < hours.size(); ++k) {
            if (close(old[k], hours[k], out.tolerance)) continue;
            if (++wrong <= 5) {
                ADD_FAILURE() << "day " << kDayStep * (k / 24) << " hour " << k % 24 << ": " << old[k] << " vs "
                              << hours[k];
            }
        }
        EXPECT_EQ(wrong, 0);
        // The whole year through its sum: one total of many positive terms.
        EXPECT_TRUE(close(expected.at("total").get<double>(), total(out.series), out.tolerance))
            << expected.at("total").get<double>() << " vs " << total(out.series);
        expectAuditClose(expected.at("audit"), out.audit, "audit", out.tolerance);
    }
}

std::string bytesOf(const std::vector<double>& series) {
    std::string bytes(series.size() * sizeof(double), '\0');
    std::memcpy(bytes.data(), series.data(), bytes.size());
    return bytes;
}

// A calculation builds the sky once and hands it to all of its PV
// responses; each must give the bytes of a call that builds its own.
TEST(PvResponseReference, OneSkyForAllCallsOfACalculation) {
    struct Plant {
        const char* name;
        const HourlyWeather& weather;
        Json system;
        ShadingResult shading;
    };
    // Bifacial tables with the module model: front plus rear feeds it.
    Json modelPark = parkSystem();
    modelPark["pvResponse"] = linearBlock();
    const Plant plants[] = {{"rooftop", syntheticYear(), rooftopSystem(), rooftopShading()},
                            {"rooftop-measured", measuredYear(), rooftopSystem(), rooftopShading()},
                            {"park", measuredYear(), parkSystem(), parkShading()},
                            {"park-model", syntheticYear(), modelPark, parkShading()}};
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.name);
        const SkyHours sky = pvResponseSky(p.weather, p.system, kLat);
        const auto expectSame = [&](const Json& system, const ShadingResult* shading, bool rear, bool audit) {
            Json ownAudit = Json::object();
            Json sharedAudit = Json::object();
            PvResponseOptions options;
            options.shading = shading;
            options.includeRear = rear;
            options.audit = audit ? &ownAudit : nullptr;
            const std::vector<double> own = computePvResponse(engine(), p.weather, system, kLat, options);
            options.audit = audit ? &sharedAudit : nullptr;
            const std::vector<double> shared = computePvResponse(engine(), p.weather, sky, system, options);
            EXPECT_EQ(bytesOf(own), bytesOf(shared));
            EXPECT_EQ(writeJson(ownAudit), writeJson(sharedAudit));
        };
        expectSame(p.system, &p.shading, true, true);    // the main series with its audit
        expectSame(p.system, &p.shading, false, false);  // front only
        expectSame(p.system, nullptr, false, false);     // unshaded
        for (std::size_t i = 0; i < p.system["surfaces"].size(); ++i) {
            SCOPED_TRACE(i);
            Json single = p.system;
            single["surfaces"] = Json::array({p.system["surfaces"][i]});
            ShadingResult own;
            own.surfaces.push_back(p.shading.surfaces[i]);
            expectSame(single, &own, true, false);  // one surface of a ground park
        }
    }
}

// The electrical yield model takes three variants of every surface over
// one sky.
TEST(PvResponseReference, OneSkyForAllCellModelVariants) {
    const Json system = parkSystem();
    const ShadingResult shading = parkShading();
    const ShadingSurfaceResult* const none = nullptr;
    const std::pair<bool, bool> variants[] = {{false, false}, {true, false}, {true, true}};
    for (const HourlyWeather* weather : {&syntheticYear(), &measuredYear()}) {
        const SkyHours sky = pvResponseSky(*weather, system, kLat);
        for (std::size_t i = 0; i < system["surfaces"].size(); ++i) {
            const Json& surface = system["surfaces"][i];
            for (const ShadingSurfaceResult* entry : {&shading.surfaces[i], none}) {
                for (const auto& [withoutDirect, withViews] : variants) {
                    SCOPED_TRACE(::testing::Message() << "surface " << i << (entry ? " shaded" : "") << " variant "
                                                      << withoutDirect << withViews);
                    EXPECT_EQ(bytesOf(surfaceIrradianceForCellModel(*weather, system, kLat, surface, entry,
                                                                    withoutDirect, withViews)),
                              bytesOf(surfaceIrradianceForCellModel(sky, system, surface, entry, withoutDirect,
                                                                    withViews)));
                }
            }
        }
    }
}

// Writes the fixture; run once with --gtest_also_run_disabled_tests.
TEST(PvResponseReference, DISABLED_WriteKeptOutputs) {
    Json kept = Json::object();
    for (const Case& c : kCases) {
        const Output out = c.run();
        const std::vector<double> hours = keptHours(out.series);
        std::string bytes(hours.size() * sizeof(double), '\0');
        std::memcpy(bytes.data(), hours.data(), bytes.size());
        writeFile(fixtures() / (std::string(c.name) + ".f64"), bytes);
        kept[c.name] = Json{{"total", total(out.series)}, {"audit", out.audit}};
    }
    writeFile(fixtures() / "outputs.json", writeJson(kept));
}

}  // namespace
}  // namespace vantero
