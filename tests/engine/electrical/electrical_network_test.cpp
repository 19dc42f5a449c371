// One hour through strings, cables and MPP trackers: windows, limits, the
// device cap, the fixed bus and the loss statistics that close the balance.
#include <gtest/gtest.h>

#include <limits>

#include "engine/electrical/electrical_network.hpp"
#include "yield_test_support.hpp"

namespace vantero {
namespace {

using testing_support::errorOf;

IvCurvePtr referenceModule() {
    const Json p = Json::parse(R"({"il": 9.5, "io": 1e-10, "rsh": 300.0, "a": 1.6, "rs": 0.3, "alpha": 0.004,
                                   "bypass": 0.5})");
    DiodeCellState s = diodeCellParameters(p, 1000.0, 25.0);
    s.bypassVoltage = 1.5;
    return std::make_shared<const IvCurve>(ivCurveFromCell(s));
}

// One device, one tracker, two strings of three modules (ordinals 0 … 5).
NetworkPlan plan() {
    NetworkPlan p;
    p.devices.push_back(DevicePlan{std::nullopt, 600.0});
    TrackerPlan t;
    t.minV = 80.0;
    t.maxV = 500.0;
    t.maxI = 30.0;
    t.maxPowerW = std::numeric_limits<double>::infinity();
    t.inputI = 15.0;
    t.startVoltage = 100.0;
    t.strings = {0, 1};
    p.trackers.push_back(t);
    p.strings.push_back(StringPlan{0, 0.0, {0, 1, 2}});
    p.strings.push_back(StringPlan{0, 0.0, {3, 4, 5}});
    return p;
}

struct Hour {
    std::vector<DeviceHours> devices;
    YieldStatistics statistics;
    double dcW() const { return devices[0].dcKw[0] * 1000.0; }
};

Hour run(const NetworkPlan& p, double moduleW = 293.7141) {
    const IvCurvePtr module = referenceModule();
    const std::vector<IvCurvePtr> outputs(6, module);
    Hour hour;
    hour.devices.assign(p.devices.size(), DeviceHours{std::vector<double>(1, 0.0), std::vector<double>(1, 0.0)});
    NetworkHourCombiner combiner(p);
    const double independent = 6 * findMaximumPowerPoint(*module).power;
    combiner.combine(outputs, independent, independent * moduleW / 293.7141, 0, hour.devices, hour.statistics);
    return hour;
}

double closure(const Hour& h) {
    const YieldStatistics& s = h.statistics;
    return s.independentDcKwh - s.optimizerLossKwh - s.stringMismatchKwh - s.cableLossKwh - s.mpptLossKwh -
           s.residualLossKwh;
}

TEST(ElectricalNetwork, LimitsWindowsAndTheBalance) {
    struct Case {
        const char* name;
        void (*change)(NetworkPlan&);
        double maxDcW;  // upper bound of the device's DC power
        double minDcW;  // lower bound
    };
    const double free = 6 * 293.7141205131;
    const Case cases[] = {
        {"free", [](NetworkPlan&) {}, free + 1e-6, free * (1 - 5e-4)},
        {"tracker maxDcKw 5 → at most 5000 W", [](NetworkPlan& p) { p.trackers[0].maxPowerW = 1000.0; }, 1000.0 + 1e-6,
         1000.0 - 1e-6},
        {"open circuit below the start voltage", [](NetworkPlan& p) { p.trackers[0].startVoltage = 130.0; }, 0.0, 0.0},
        // Above the voltage of 1 A per string (about 3 · 39.9 V) only 1 A flows.
        {"input-current floor", [](NetworkPlan& p) { p.trackers[0].inputI = 1.0; }, 2 * 121.3, 2 * 118.0},
        {"fixed bus outside the window", [](NetworkPlan& p) { p.fixedBusV = 600.0; }, 0.0, 0.0},
        {"device cap", [](NetworkPlan& p) { p.devices[0].maxDcKw = 1.2; }, 1200.0 + 1e-9, 1200.0 - 1e-9},
        {"residual loss", [](NetworkPlan& p) { p.residualLoss = 0.1; }, free * 0.9 + 1e-6, free * 0.9 * (1 - 5e-4)},
    };
    for (const Case& c : cases) {
        NetworkPlan p = plan();
        c.change(p);
        const Hour h = run(p);
        EXPECT_LE(h.dcW(), c.maxDcW) << c.name;
        EXPECT_GE(h.dcW(), c.minDcW) << c.name;
        // The statistics close on the delivered DC power.
        EXPECT_NEAR(closure(h) * 1000.0, h.dcW(), 1e-6) << c.name;
        if (h.dcW() == 0.0) {
            EXPECT_EQ(h.devices[0].voltageV[0], 600.0) << c.name;  // the profile's first curve
            EXPECT_NEAR(h.statistics.mpptLossKwh * 1000.0, free, free * 5e-4) << c.name;
        }
    }
}

TEST(ElectricalNetwork, FixedBusPinsTheVoltageAndCablesCost) {
    NetworkPlan p = plan();
    p.fixedBusV = 90.0;
    const Hour bus = run(p);
    EXPECT_GT(bus.dcW(), 0.0);
    EXPECT_NEAR(bus.devices[0].voltageV[0], 90.0, 1e-9);

    NetworkPlan cabled = plan();
    EXPECT_EQ(run(cabled).statistics.cableLossKwh, 0.0);
    cabled.strings[1].resistanceOhm = 0.5;
    const Hour lossy = run(cabled);
    // About I² · R = 8.9² · 0.5 W, less what the tracker regains by moving.
    EXPECT_NEAR(lossy.statistics.cableLossKwh * 1000.0, 8.9 * 8.9 * 0.5, 3.0);
    EXPECT_LT(lossy.dcW(), run(plan()).dcW());
}

TEST(ElectricalNetwork, StageGainingEnergyIsRefused) {
    // Output curves claiming more than the modules can give.
    EXPECT_EQ(errorOf([] { run(plan(), 293.7141 * 1.01); }),
              "Elektrische Netzbilanz verletzt: Modul-, String- und MPPT-Kennlinien prüfen.");
}

}  // namespace
}  // namespace vantero
