// The cell-level annual yield on a laid-out, adopted rooftop: result shape,
// the yearly loss closure, night and daylight hours, the chimney shadow, the
// refusal of a laid module that no string connects, the same bytes on one
// thread and on four (also with trackers) and a cancel during the year.
#include "engine/electrical/electrical_yield.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>

#include "cell_network_fixture.hpp"
#include "design_checks_fake.hpp"
#include "engine/irradiance/weather_fixture.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "engine/shading/shading_fixture.hpp"
#include "yield_test_support.hpp"

namespace vantero {
namespace {

using testing_support::errorOf;
using testing_support::fakeDesign;
using testing_support::FakeDesign;
using testing_support::fakeDesignChecks;

struct Plant {
    Json project;
    std::size_t modules = 0;
};

// The planner laid out and adopted, its modules in one string on one
// tracker of one inverter.
Plant plantOf(const Json& planner, const std::string& installationType, const Json& tilt, const Json& azimuth) {
    Plant p;
    p.project = test::adoptedProject(planner, installationType);
    p.modules = static_cast<std::size_t>(readNumber(recomputePlannerLayout(planner)["roofs"][0]["result"]["count"]));
    Json& project = p.project;
    project["location"]["weather"] = {{"timeBasis", "UTC"}};
    project["battery"] = {{"enabled", false}};
    project["system"]["specificYieldOverride"] = 0;
    project["system"]["electricalYield"] = parseJson(R"({
        "version": 1, "enabled": true, "confirmed": true, "moduleId": "mod-1", "inverterId": "inv-1",
        "moduleFingerprint": "fp-mod-1", "inverterFingerprint": "fp-inv-1", "module": null,
        "inverter": {"version": 1, "source": "OND-Datei", "standbyW": 2.0, "startupW": 20.0,
          "curves": [{"voltage": 600.0, "points": [[0.0, 0.0], [1000.0, 0.95], [10000.0, 0.97]]}]},
        "u0": 25.0, "u1": 6.84, "deltaT": 3.0, "thermalSource": "Faiman-Werte laut Gutachten",
        "residualLoss": 0.01, "lossSource": "Kabelberechnung 2024", "stringResistance": {"S1": 0.4},
        "batteryDevice": 0, "batteryVoltage": null, "parkEquipment": [], "parkModule": null})");
    project["system"]["electricalYield"]["module"] = testing_support::cellNetwork();
    Json indices = Json::array();
    for (std::size_t m = 0; m < p.modules; ++m) indices.push_back(m);
    project["electrical"] = parseJson(R"({
        "fingerprint": "{}", "options": {"minCellTemp": -10}, "loadLimitAccepted": false,
        "module": {"id": "mod-1", "electrical": {"wp": 400, "width": 1.1, "height": 1.7}},
        "selected": {"units": 1, "acKw": 10,
          "inverter": {"id": "inv-1", "electrical": {"acKw": 10, "maxDcVoltage": 1000, "startVoltage": 50,
            "trackers": [{"inputs": 2, "minV": 40, "maxV": 900, "maxI": 25, "inputI": 15}]}},
          "strings": [{"id": "S1", "device": 0, "tracker": 0, "group": 0, "roofIndex": 0}]}})");
    project["electrical"]["selected"]["strings"][0]["moduleIndices"] = indices;
    fakeDesign() = FakeDesign{};
    fakeDesign().stringSurfaces = Json::array(
        {{{"name", "Süddach"}, {"roofIndex", 0}, {"azimuth", azimuth}, {"tilt", tilt}, {"moduleIndices", indices},
          {"count", p.modules}}});
    return p;
}

// A south roof at 30° whose modules form one string on one tracker of one
// inverter; optionally a chimney in front of it.
Plant plant(bool chimney = false) {
    Json planner = test::shadingPlanner();
    Json roof = test::southRoof("a", 6, 4.5);
    roof["baseHeightM"] = 3.0;
    planner["roofs"].push_back(roof);
    if (chimney) planner["obstacles"] = Json::array({test::obstacleRecord(2.0, -1.0, 2.6, -0.4, 8.0)});
    return plantOf(planner, "rooftop", 30, 0.0);
}

// A sun-tracking table row of a ground plant, one string as above.
Plant trackerPlant() {
    Json planner = test::shadingPlanner();
    Json area = test::withTable(test::roofRecord("t", test::rectangle(0, 0, 5, 8), "ground", 0, -90), 4, 1, 0.5, 3.0);
    area["tracker"] = Json{{"enabled", true}, {"backtrack", true}, {"confirmed", true}, {"maxAngle", 45},
                           {"source", "Datenblatt"}, {"review", ""}};
    planner["roofs"].push_back(area);
    return plantOf(planner, "ground", 0, -90.0);
}

const CalculationEngine& engine() {
    static const CalculationEngine e(parseJson(R"({"defaults":{"moduleFactor":0.95}})"));
    return e;
}

constexpr double kLat = 51.0;

// A dark year with a clear summer noon, a winter morning and one hour whose
// sun stands below the horizon although the sky is light.
HourlyWeather weather() {
    HourlyWeather w = testing::darkWeather();
    testing::addTemperatureAndWind(w, 20.0, 2.0);
    testing::lightHour(w, testing::hourOf(172, 12), kLat, 0.0, 800.0);
    testing::lightHour(w, testing::hourOf(20, 10), kLat, -0.5, 150.0);
    testing::lightHour(w, testing::hourOf(172, 3), kLat, -2.6, 20.0);
    return w;
}

// Light on every n-th day from 5 to 19 o'clock, also while the sun is just
// below the horizon; with n = 1 in every hour of the year.
HourlyWeather lightYear(int everyDay) {
    HourlyWeather w = testing::darkWeather();
    testing::addTemperatureAndWind(w, 15.0, 3.0);
    const int firstHour = everyDay == 1 ? 0 : 5;
    const int lastHour = everyDay == 1 ? 23 : 19;
    for (int n = 1; n <= 365; n += everyDay) {
        for (int hour = firstHour; hour <= lastHour; ++hour) {
            const std::size_t h = testing::hourOf(n, hour);
            testing::lightHour(w, h, kLat, (hour - 11.5) * 15.0 * kPi / 180.0, 0.0);
            w.G[h] = 30.0 + 800.0 * std::max(0.0, w.cosZ[h]);
        }
    }
    return w;
}

double sumOf(const Json& list) {
    double s = 0.0;
    for (const Json& v : list) s += v.get<double>();
    return s;
}

TEST(ElectricalYield, ResultShapeClosureAndHours) {
    const Plant p = plant();
    ASSERT_GE(p.modules, 4u);
    const Json r = computeElectricalYield(p.project, engine(), weather(), Json(), fakeDesignChecks());
    EXPECT_EQ(test::keysOf(r), (std::vector<std::string>{"devices", "statistics", "model", "limits", "moduleSource",
                                                         "inverterSource"}));
    EXPECT_EQ(r["moduleSource"], "Herstellerkennlinie");
    EXPECT_EQ(r["inverterSource"], "OND-Datei");
    ASSERT_EQ(r["devices"].size(), 1u);
    const Json& device = r["devices"][0];
    EXPECT_EQ(test::keysOf(device), (std::vector<std::string>{"dc", "voltage", "acKw", "inverter", "profile"}));
    ASSERT_EQ(device["dc"].size(), 8760u);
    EXPECT_EQ(device["acKw"], 10.0);

    const Json& s = r["statistics"];
    const double closure = s["independentDcKwh"].get<double>() - s["optimizerLossKwh"].get<double>() -
                           s["stringMismatchKwh"].get<double>() - s["cableLossKwh"].get<double>() -
                           s["mpptLossKwh"].get<double>() - s["residualLossKwh"].get<double>();
    EXPECT_NEAR(sumOf(device["dc"]), closure, 1e-9);
    EXPECT_GT(s["cableLossKwh"].get<double>(), 0.0);

    // Night: nothing; noon: every module close to its rated curve.
    EXPECT_EQ(device["dc"][0], 0.0);
    EXPECT_EQ(device["voltage"][0], 0.0);
    const std::size_t noon = testing::hourOf(172, 12);
    const double noonKw = device["dc"][noon].get<double>();
    EXPECT_GT(noonKw, 0.2 * static_cast<double>(p.modules));
    EXPECT_LT(noonKw, 0.3 * static_cast<double>(p.modules));
    // The operating voltage of the warm string lies between its Vmp and Voc.
    EXPECT_GT(device["voltage"][noon].get<double>(), 25.0 * static_cast<double>(p.modules));
    EXPECT_LT(device["voltage"][noon].get<double>(), 40.4 * static_cast<double>(p.modules));
    // Sun below the horizon: diffuse light only, the same on every cell.
    const std::size_t dawn = testing::hourOf(172, 3);
    EXPECT_GE(device["dc"][dawn].get<double>(), 0.0);
    EXPECT_LT(device["dc"][dawn].get<double>(), 0.05 * static_cast<double>(p.modules));
}

TEST(ElectricalYield, ChimneyShadowCostsMismatch) {
    const Plant open = plant(false);
    const Plant shaded = plant(true);
    const Json a = computeElectricalYield(open.project, engine(), weather(), Json(), fakeDesignChecks());
    const Json b = computeElectricalYield(shaded.project, engine(), weather(), Json(), fakeDesignChecks());
    const std::size_t morning = testing::hourOf(20, 10);
    EXPECT_LT(b["devices"][0]["dc"][morning].get<double>(), a["devices"][0]["dc"][morning].get<double>());
    EXPECT_LT(b["statistics"]["independentDcKwh"].get<double>(), a["statistics"]["independentDcKwh"].get<double>());
    // One string: a shaded module drags the others or is bypassed.
    EXPECT_GT(b["statistics"]["stringMismatchKwh"].get<double>(), a["statistics"]["stringMismatchKwh"].get<double>());
}

TEST(ElectricalYield, RefusesALaidModuleWithoutString) {
    Plant p = plant();
    Json& strings = p.project["electrical"]["selected"]["strings"];
    strings[0]["moduleIndices"].erase(strings[0]["moduleIndices"].size() - 1);
    fakeDesign().stringSurfaces[0]["moduleIndices"] = strings[0]["moduleIndices"];
    fakeDesign().stringSurfaces[0]["count"] = p.modules - 1;
    EXPECT_EQ(errorOf([&] { computeElectricalYield(p.project, engine(), weather(), Json(), fakeDesignChecks()); }),
              "Modul ohne Stringzuordnung in der Jahresrechnung.");
}

TEST(ElectricalYield, SameBytesOnOneAndFourThreads) {
    struct Case {
        const char* name;
        std::function<Plant()> plant;
        int everyDay;
    };
    // With trackers every hour builds its own scene.
    const std::vector<Case> cases = {{"chimney roof", [] { return plant(true); }, 3}, {"tracker", trackerPlant, 9}};
    for (const Case& c : cases) {
        const Plant p = c.plant();
        const HourlyWeather w = lightYear(c.everyDay);
        const auto bytesOn = [&](std::size_t threads) {
            setCalculationThreadLimit(threads);
            const std::string bytes =
                writeJson(computeElectricalYield(p.project, engine(), w, Json(), fakeDesignChecks()));
            setCalculationThreadLimit(0);
            return bytes;
        };
        const std::string one = bytesOn(1);
        EXPECT_EQ(bytesOn(4), one) << c.name;
        EXPECT_GT(parseJson(one)["statistics"]["independentDcKwh"].get<double>(), 0.0) << c.name;
    }
}

// A cancel reaches the hour loop through the enclosing check and ends the
// run with the check's own exception once the running pieces (a day each,
// a few milliseconds) are done: no piece starts after it. Counted, not
// timed, so a busy machine cannot make it fail.
TEST(ElectricalYield, CancelStopsTheYearSoon) {
    struct Cancelled : std::runtime_error {
        Cancelled() : std::runtime_error("abgebrochen") {}
    };
    const Plant p = plant(true);
    const HourlyWeather w = lightYear(1);
    constexpr int kCancelAt = 10;  // the wrapper's check, then nine days
    constexpr int kThreads = 4;
    std::atomic<int> calls{0};
    const CancelCheck check = [&] {
        if (++calls >= kCancelAt) throw Cancelled();
    };
    setCalculationThreadLimit(kThreads);
    EXPECT_THROW(withCancelCheck(check, [&] { computeElectricalYield(p.project, engine(), w, Json(), fakeDesignChecks()); }),
                 Cancelled);
    setCalculationThreadLimit(0);
    // Each thread asks at most once more for a piece it had already taken.
    EXPECT_LE(calls.load(), kCancelAt + kThreads);
}

}  // namespace
}  // namespace vantero
