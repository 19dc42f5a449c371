#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/energy/energy_balance_check.hpp"

namespace vantero {
namespace {

using Series = std::vector<double>;

// A balanced rooftop result of four intervals: PV into load, storage and
// grid, one interval of grid charging.
SeriesMap balancedRooftop() {
    SeriesMap r;
    r.set("pv", {2.0, 5.0, 0.0, 0.0});
    r.set("load", {1.0, 1.0, 2.0, 0.5});
    r.set("direct", {1.0, 1.0, 0.0, 0.0});
    r.set("charge", {0.0, 3.0, 0.0, 2.0});
    r.set("discharge", {0.0, 0.0, 1.5, 0.0});
    r.set("feed", {1.0, 1.0, 0.0, 0.0});
    r.set("imp", {0.0, 0.0, 0.5, 2.5});
    r.set("curtail", {0.0, 0.0, 0.0, 0.0});
    r.set("storageLoss", {0.0, 0.15, 0.08, 0.1});
    r.set("storageChange", {0.0, 2.85, -1.58, 1.9});
    r.set("gridCharge", {0.0, 0.0, 0.0, 2.0});
    return r;
}

// The same flows as a park: the park input is what leaves through the
// grid, curtailment and the storage; the load side is left as it is.
SeriesMap asPark(SeriesMap r) {
    Series input(r.at("pv").size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = r.at("feed")[i] + r.at("curtail")[i] + r.at("storageLoss")[i] + r.at("storageChange")[i];
    }
    r.set("parkInput", input);
    return r;
}

std::string failureOf(const SeriesMap& r, bool park = false) {
    try {
        checkIntervalEnergyBalance(r, park);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "passed";
}

std::string failedAt(int interval) {
    return "Energiebilanz im Intervall " + std::to_string(interval) + " schließt nicht. Ergebnis nicht freigegeben.";
}

TEST(EnergyBalanceCheck, BalancedRooftopPasses) {
    const EnergyBalanceRecord record = checkIntervalEnergyBalance(balancedRooftop(), false);
    EXPECT_EQ(record.intervals, 4u);
    EXPECT_TRUE(record.passed);
    EXPECT_LT(record.maxEnergyResidualKwh, 1e-12);
    EXPECT_LT(record.maxStorageResidualKwh, 1e-12);

    const Json json = energyBalanceRecordJson(record);
    EXPECT_EQ(writeJson(json).substr(0, 14), R"({"intervals":4)");
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"intervals", "maxEnergyResidualKwh", "maxStorageResidualKwh", "passed"}));
}

TEST(EnergyBalanceCheck, ImportMissingTheGridChargeFailsThatInterval) {
    SeriesMap r = balancedRooftop();
    r.at("imp")[3] = 0.5;
    EXPECT_EQ(failureOf(r), failedAt(4));
    // A park is not judged on the load side.
    EXPECT_EQ(failureOf(asPark(r), true), "passed");
}

TEST(EnergyBalanceCheck, ToleranceScalesWithTheThroughput) {
    struct Case {
        const char* name;
        double pv, load, direct, feed;
        bool passes;
    };
    // Scale = max(1, pv + load + charge + discharge); the PV-side residual is
    // pv − direct − feed.
    const Case cases[] = {
        {"empty interval, 1e-8", 0.0, 0.0, 0.0, -1e-8, true},
        {"empty interval, 1.01e-8", 0.0, 0.0, 0.0, -1.01e-8, false},
        {"2 kWh PV, 1 kWh load, 2.9e-8", 2.0, 1.0, 1.0, 1.0 - 2.9e-8, true},
        {"2 kWh PV, 1 kWh load, 3.1e-8", 2.0, 1.0, 1.0, 1.0 - 3.1e-8, false},
    };
    for (const Case& c : cases) {
        SeriesMap r;
        r.set("pv", {0.0, c.pv});
        r.set("load", {0.0, c.load});
        r.set("direct", {0.0, c.direct});
        r.set("feed", {0.0, c.feed});
        EXPECT_EQ(failureOf(r), c.passes ? "passed" : failedAt(2)) << c.name;
    }
}

TEST(EnergyBalanceCheck, NotANumberFailsItsInterval) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const NamedSeries& s : balancedRooftop()) {
        for (double bad : {nan, inf}) {
            SeriesMap r = balancedRooftop();
            r.at(s.name)[1] = bad;
            EXPECT_EQ(failureOf(r), failedAt(2)) << s.name << " " << bad;
        }
    }
    // On a park the load side is not judged, but a NaN in it still fails.
    SeriesMap park = asPark(balancedRooftop());
    EXPECT_EQ(failureOf(park, true), "passed");
    park.at("load")[2] = nan;
    EXPECT_EQ(failureOf(park, true), failedAt(3));
}

TEST(EnergyBalanceCheck, AbsentSeriesReadAsZero) {
    SeriesMap r;
    r.set("pv", {3.0, 0.0});
    r.set("load", {1.0, 2.0});
    r.set("direct", {1.0, 0.0});
    r.set("feed", {2.0});  // shorter: its second value reads as 0
    r.set("imp", {0.0, 2.0});
    EXPECT_EQ(failureOf(r), "passed");
    r.at("imp")[1] = 2.0 + 1e-9;
    const EnergyBalanceRecord record = checkIntervalEnergyBalance(r, false);
    EXPECT_NEAR(record.maxEnergyResidualKwh, 1e-9, 1e-15);
    EXPECT_EQ(record.maxStorageResidualKwh, 0.0);

    SeriesMap noPv;
    noPv.set("load", {1.0});
    EXPECT_THROW(checkIntervalEnergyBalance(noPv, false), std::invalid_argument);
}

TEST(EnergyBalanceCheck, GroundParkBalance) {
    // 100 kWh at the park input: 2 DC loss, 1 clipped, 1 cable, 1 transformer,
    // 0.5 standby of the storage, 10 into the storage (9 kept), the rest fed.
    SeriesMap r;
    r.set("pv", {94.5});
    r.set("parkInput", {100.0});
    r.set("parkAuxImport", {0.0});
    r.set("parkDcLoss", {2.0});
    r.set("acClipping", {1.0});
    r.set("parkCableLoss", {1.0});
    r.set("parkTransformerLoss", {1.0});
    r.set("parkStorageAuxLoad", {0.5});
    r.set("charge", {10.0});
    r.set("storageLoss", {1.0});
    r.set("storageChange", {9.0});
    r.set("feed", {84.5});
    r.set("load", {0.0});
    EXPECT_EQ(failureOf(r, true), "passed");
    r.set("parkStationClipping", {0.01});
    EXPECT_EQ(failureOf(r, true), failedAt(1));
    // Its pv series is not on the park's PV side, but it is on the rooftop's.
    r.set("parkStationClipping", {0.0});
    r.set("pv", {100.0});
    EXPECT_EQ(failureOf(r, true), "passed");
    EXPECT_EQ(failureOf(r, false), failedAt(1));
}

}  // namespace
}  // namespace vantero
