// The DC-coupled storage at device level: charging from the hybrid
// inverter's DC surplus, discharge under the reserve and the peak target,
// the hybrid AC limit and the quarter-hour axis.
#include "engine/energy/device_dispatch.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vantero {
namespace {

// 8760 hours of zero except dcKw at the given hour.
Json device(double acKw, std::size_t hour = 0, double dcKw = 0.0) {
    Json d = {{"dc", Json::array()}, {"voltage", Json::array()}, {"acKw", acKw}};
    for (std::size_t h = 0; h < 8760; ++h) {
        d["dc"].push_back(h == hour ? dcKw : 0.0);
        d["voltage"].push_back(600.0);
    }
    return d;
}

// Device 0 an ordinary inverter, device 1 the hybrid with the storage.
Json settings(double standbyW = 0.0, double startupW = 20.0) {
    Json s = Json::parse(R"({"batteryDevice": 1, "batteryVoltage": 400.0,
        "inverter": {"curves": [{"voltage": 600, "points": [[0, 0.95], [100000, 0.95]]}]}})");
    s["inverter"]["standbyW"] = standbyW;
    s["inverter"]["startupW"] = startupW;
    return s;
}

DispatchStorage storage(double usableKwh, double powerKw, double roundTripEff = 0.81) {
    return DispatchStorage{usableKwh, powerKw, roundTripEff};
}

std::vector<double> loadAt(std::size_t interval, double kwh, std::size_t n = 8760) {
    std::vector<double> load(n, 0.0);
    load[interval] = kwh;
    return load;
}

struct DispatchRun {
    Json devices;
    Json yieldSettings;
    std::vector<double> load;
    std::optional<DispatchStorage> storage = std::nullopt;
    std::optional<DispatchRules> rules = std::nullopt;
    double previousSocKwh = 0.0;
    double exportLimitKw = 0.0;
    double price = 20.0;

    SeriesMap operator()() const {
        const std::vector<double> prices(load.size(), price);
        return simulateDeviceStorageDispatch({{"devices", devices}}, yieldSettings, load, storage, rules, false, 1.0,
                                             exportLimitKw, previousSocKwh, prices);
    }
};

TEST(DeviceDispatch, SeriesAndStandbyOfAnIdleInverter) {
    // 10 W on the ordinary inverter stays below the 20 W start-up.
    DispatchRun run{Json::array({device(5.0, 0, 0.01), device(5.0)}), settings(5.0), loadAt(0, 1.0)};
    const SeriesMap d = run();
    std::vector<std::string> names;
    for (const NamedSeries& s : d) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"pv", "load", "direct", "charge", "discharge", "feed", "imp", "curtail",
                                               "soc", "storageLoss", "storageChange", "acClipping", "conversionLoss",
                                               "inverterAux"}));
    EXPECT_DOUBLE_EQ(d.at("inverterAux")[0], 0.01);
    EXPECT_DOUBLE_EQ(d.at("load")[0], 1.01);
    EXPECT_DOUBLE_EQ(d.at("imp")[0], 1.01);
    EXPECT_DOUBLE_EQ(d.at("conversionLoss")[0], 0.01);
}

TEST(DeviceDispatch, DcSurplusChargesAndTheHybridClipsAtItsAcPower) {
    DispatchRun run{Json::array({device(5.0), device(5.0, 12, 10.0)}), settings(), loadAt(12, 2.0), storage(10.0, 3.0)};
    const SeriesMap d = run();
    EXPECT_DOUBLE_EQ(d.at("charge")[12], 3.0);  // the storage power
    EXPECT_NEAR(d.at("soc")[12], 2.7, 1e-12);
    EXPECT_NEAR(d.at("direct")[12], 2.0, 1e-12);
    EXPECT_NEAR(d.at("feed")[12], 3.0, 1e-9);  // 5 kWh AC at the limit less the load
    EXPECT_NEAR(d.at("acClipping")[12], 7.0 - 5.0 / 0.95, 1e-9);
    EXPECT_NEAR(d.at("pv")[12], 5.0 + 3.0, 1e-9);
    // All of the DC input is accounted for.
    EXPECT_NEAR(d.at("pv")[12] + d.at("acClipping")[12] + d.at("conversionLoss")[12], 10.0, 1e-9);
    EXPECT_NEAR(d.at("storageLoss")[12], 3.0 - 2.7, 1e-12);
}

TEST(DeviceDispatch, ReserveAndPeakShaving) {
    struct Case {
        const char* name;
        double previousSoc, reserve, dischargeAboveCt, peakTargetKw, load, powerKw;
        double discharge, soc, imp;
    };
    const double eta = 0.9;
    const Case cases[] = {
        // Price at the threshold: only what lies above the reserve leaves, 1 kWh · η as DC.
        {"reserve kept", 4.0, 3.0, 20.0, 0.0, 5.0, 3.0, 0.9 * 0.95, 3.0, 5.0 - 0.9 * 0.95},
        // Price below the threshold: only the peak above 5 kW is served, reserve or not.
        {"peak only", 10.0, 9.5, 30.0, 5.0, 7.0, 5.0, 2.0, 10.0 - 2.0 / 0.95 / eta, 5.0},
        {"no peak target", 10.0, 0.0, 30.0, 0.0, 7.0, 5.0, 0.0, 10.0, 7.0},
    };
    for (const Case& c : cases) {
        DispatchRules rules;
        rules.reserveKwh = c.reserve;
        rules.dischargeAboveCt = c.dischargeAboveCt;
        rules.peakTargetKw = c.peakTargetKw;
        DispatchRun run{Json::array({device(5.0), device(10.0)}), settings(), loadAt(0, c.load), storage(10.0, c.powerKw),
                rules, c.previousSoc};
        const SeriesMap d = run();
        EXPECT_NEAR(d.at("discharge")[0], c.discharge, 1e-9) << c.name;
        EXPECT_NEAR(d.at("soc")[0], c.soc, 1e-9) << c.name;
        EXPECT_NEAR(d.at("imp")[0], c.imp, 1e-9) << c.name;
    }
}

TEST(DeviceDispatch, NoDischargeThatWouldOvershootTheTarget) {
    // 200 W start-up gives at least 190 W AC; a 100 Wh load cannot be met exactly.
    DispatchRun run{Json::array({device(5.0), device(5.0)}), settings(0.0, 200.0), loadAt(0, 0.1), storage(10.0, 3.0),
            std::nullopt, 5.0};
    const SeriesMap d = run();
    EXPECT_EQ(d.at("discharge")[0], 0.0);
    EXPECT_DOUBLE_EQ(d.at("soc")[0], 5.0);
    EXPECT_DOUBLE_EQ(d.at("imp")[0], 0.1);
}

TEST(DeviceDispatch, QuarterHoursShareTheHourAndTheExportLimitCurtails) {
    DispatchRun quarter{Json::array({device(5.0), device(10.0, 12, 4.0)}), settings(), std::vector<double>(35040, 0.0)};
    const SeriesMap q = quarter();
    for (std::size_t i = 48; i < 52; ++i) EXPECT_NEAR(q.at("feed")[i], 0.95, 1e-12) << i;
    EXPECT_EQ(q.at("feed")[52], 0.0);

    DispatchRun limited{Json::array({device(5.0), device(10.0, 12, 8.0)}), settings(), std::vector<double>(8760, 0.0)};
    limited.exportLimitKw = 3.0;
    const SeriesMap l = limited();
    EXPECT_NEAR(l.at("feed")[12], 3.0, 1e-12);
    EXPECT_NEAR(l.at("curtail")[12], 8.0 * 0.95 - 3.0, 1e-12);
}

TEST(DeviceDispatch, RefusesAnAxisOrHybridDeviceThatNamesNothing) {
    DispatchRun run{Json::array({device(5.0)}), settings(), std::vector<double>(8760, 0.0)};
    EXPECT_THROW(run(), FormatError);  // batteryDevice 1 of one device
    DispatchRun axis{Json::array({device(5.0), device(5.0)}), settings(), std::vector<double>(100, 0.0)};
    EXPECT_THROW(axis(), FormatError);
}

}  // namespace
}  // namespace vantero
