// Expected values are worked by hand from the dispatch rules (one-way
// efficiency √roundTripEff, power 0 = half the capacity per hour).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/energy/energy_balance_check.hpp"
#include "engine/energy/storage_dispatch.hpp"

namespace vantero {
namespace {

using Series = std::vector<double>;
using Storage = std::optional<DispatchStorage>;
using Rules = std::optional<DispatchRules>;

// Tolerance for values that pass through a square root and so carry rounding. Cases free of it are
// compared with EXPECT_EQ or EXPECT_DOUBLE_EQ.
constexpr double kEps = 1e-12;

// The default efficiency of 1.0 removes conversion losses, so expected contents are plain sums of
// what goes in and out.
DispatchStorage storage(double usableKwh, double powerKw, double roundTripEff = 1.0) {
    return DispatchStorage{usableKwh, powerKw, roundTripEff};
}

// One call with the arguments most cases leave at their defaults.
struct Call {
    // Fields not set here keep defaults that switch the feature off: no export limit, no AC limit,
    // nothing carried over and hourly steps. Tests overwrite just the fields they are about.
    Call(Series pvKwh, Series loadKwh, Storage storage = std::nullopt, Rules operatingRules = std::nullopt)
        : pv(std::move(pvKwh)), load(std::move(loadKwh)), battery(storage), rules(operatingRules) {}

    Series pv;
    Series load;
    Storage battery;
    Rules rules;
    bool replacementYear = false;
    double exportLimitKw = 0.0;
    double previousGridSocKwh = 0.0;
    double previousSocKwh = 0.0;
    double stepHours = 1.0;
    double acLimitKw = 0.0;
    Series prices;

    // Without prices, 30 ct apply to every interval, so series lengths agree by default. The call
    // passes the carried grid content before the carried total content; both are doubles, so
    // swapping them would compile without complaint. The method is const, which lets a test change
    // one field and run the same case again.
    SeriesMap operator()() const {
        const Series p = prices.empty() ? Series(pv.size(), 30.0) : prices;
        return simulateStorageDispatch(pv, load, battery, rules, replacementYear, exportLimitKw, previousGridSocKwh,
                                       previousSocKwh, stepHours, acLimitKw, p);
    }
};

// Turns a refusal into its message so that it can be compared as text. Other exception types pass
// through and fail the test, and the fixed text for a normal return shows up as a mismatch when a
// refusal was expected.
std::string formatErrorOf(const Call& run) {
    try {
        run();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "no error";
}

TEST(StorageDispatch, ResultSeriesInTheirOrder) {
    const SeriesMap r = Call{{1.0}, {0.5}}();
    std::vector<std::string> names;
    for (const NamedSeries& s : r) names.push_back(s.name);
    // Compares the whole list of names, so a renamed, added, missing or moved series fails here.
    // Lookups with at() in the other tests would not notice a change in order.
    EXPECT_EQ(names, (std::vector<std::string>{"pv", "acClipping", "load", "direct", "charge", "discharge", "feed",
                                               "imp", "curtail", "soc", "storageLoss", "storageChange", "gridCharge",
                                               "gridDischarge", "gridSoc"}));
}

TEST(StorageDispatch, WithoutStorageSplitsPvAtTheExportLimit) {
    struct Case {
        const char* name;
        Storage battery;
        double exportLimitKw;
    };
    // A storage with usable capacity 0 must act exactly like no storage, even though it has a
    // power of 5 kW.
    const Case cases[] = {
        {"no record", std::nullopt, 0.0},
        {"usable 0", storage(0.0, 5.0), 0.0},
        {"no record, export limit 3 kW", std::nullopt, 3.0},
    };
    for (const Case& c : cases) {
        Call run{{5.0, 0.0, 2.0, 8.0}, {1.0, 2.0, 2.0, 0.0}, c.battery};
        run.exportLimitKw = c.exportLimitKw;
        const SeriesMap r = run();
        // A limit of 0 means unlimited, so a bound far above the surplus stands in for it. At 3 kW
        // the surplus of 8 kWh splits into 3 kWh fed in and 5 kWh curtailed.
        const double x = c.exportLimitKw > 0.0 ? c.exportLimitKw : 1e9;
        const Series surplus{4.0, 0.0, 0.0, 8.0};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(r.at("direct")[i], std::min(run.pv[i], run.load[i])) << c.name << " " << i;
            EXPECT_EQ(r.at("feed")[i], std::min(surplus[i], x)) << c.name << " " << i;
            EXPECT_EQ(r.at("curtail")[i], surplus[i] - std::min(surplus[i], x)) << c.name << " " << i;
            EXPECT_EQ(r.at("imp")[i], run.load[i] - r.at("direct")[i]) << c.name << " " << i;
            EXPECT_EQ(r.at("soc")[i], 0.0) << c.name;
            EXPECT_EQ(r.at("charge")[i], 0.0) << c.name;
            EXPECT_EQ(r.at("discharge")[i], 0.0) << c.name;
        }
    }
}

// 10 kWh capacity gives 5 kW, which is 5 kWh in an hour but 1.25 kWh in a quarter hour. PV and
// load of 20 kWh per interval are far above both, so power is what limits the flow.
TEST(StorageDispatch, PowerZeroMeansHalfTheCapacityPerHour) {
    struct Case {
        const char* name;
        double stepHours;
        double expected;
    };
    for (const Case& c : {Case{"hourly", 1.0, 5.0}, Case{"quarter hours", 0.25, 1.25}}) {
        Call charging{{20.0, 20.0}, {0.0, 0.0}, storage(10.0, 0.0)};
        charging.stepHours = c.stepHours;
        const SeriesMap up = charging();
        EXPECT_DOUBLE_EQ(up.at("charge")[0], c.expected) << c.name;
        // Two intervals at full power: 10 kWh in the hourly case, which just fills the storage,
        // and 2.5 kWh in quarter hours.
        EXPECT_DOUBLE_EQ(up.at("soc")[1], 2.0 * c.expected) << c.name;

        Call discharging{{0.0}, {20.0}, storage(10.0, 0.0)};
        discharging.stepHours = c.stepHours;
        // Starts full so that the content cannot limit the discharge.
        discharging.previousSocKwh = 10.0;
        const SeriesMap down = discharging();
        EXPECT_DOUBLE_EQ(down.at("discharge")[0], c.expected) << c.name;
        EXPECT_DOUBLE_EQ(down.at("imp")[0], 20.0 - c.expected) << c.name;
    }
}

TEST(StorageDispatch, CycleEfficiencyIsSplitBetweenChargingAndDischarging) {
    // 0.81 cycle: 0.9 one way. 1 kWh in stores 0.9 kWh, which delivers 0.81 kWh.
    const SeriesMap r = Call{{1.0, 0.0}, {0.0, 5.0}, storage(10.0, 10.0, 0.81)}();
    EXPECT_NEAR(r.at("charge")[0], 1.0, kEps);
    EXPECT_NEAR(r.at("soc")[0], 0.9, kEps);
    EXPECT_NEAR(r.at("storageLoss")[0], 0.1, kEps);
    EXPECT_NEAR(r.at("discharge")[1], 0.81, kEps);
    EXPECT_NEAR(r.at("soc")[1], 0.0, kEps);
    // Loss is booked in the interval where it arises: 0.1 kWh on charging and 0.9 − 0.81 = 0.09
    // kWh on discharging. Together they are the 0.19 kWh missing from a full cycle.
    EXPECT_NEAR(r.at("storageLoss")[1], 0.09, kEps);
    EXPECT_NEAR(r.at("imp")[1], 5.0 - 0.81, kEps);

    // Below 0.5 the efficiency is taken as 0.5.
    const SeriesMap low = Call{{1.0}, {0.0}, storage(10.0, 10.0, 0.2)}();
    // The lower bound applies to the round trip value before the root is taken, so 1 kWh stores
    // about 0.707 kWh and not 0.5.
    EXPECT_NEAR(low.at("soc")[0], std::sqrt(0.5), kEps);
}

// Content that cannot be carried over is booked as loss in the first interval, with a matching
// negative change. That keeps charge − discharge = loss + change: replacement with charging gives
// 2 − 0 = 6 − 4, and ageing from 6 to 5 kWh gives 0 = 1 − 1.
TEST(StorageDispatch, CarriedContentAndCapacityLostAtTheYearStart) {
    struct Case {
        const char* name;
        bool replacementYear;
        double usableKwh;
        double pvFirst;
        double soc;
        double storageChange;
        double storageLoss;
    };
    const Case cases[] = {
        // The old 6 kWh are lost: −6 change plus the interval's own 2 kWh charge.
        {"replacement, idle", true, 10.0, 0.0, 0.0, -6.0, 6.0},
        {"replacement, charging 2 kWh", true, 10.0, 2.0, 2.0, -4.0, 6.0},
        {"aged to 5 kWh", false, 5.0, 0.0, 5.0, -1.0, 1.0},
        {"carried whole", false, 10.0, 0.0, 6.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        Call run{{c.pvFirst}, {0.0}, storage(c.usableKwh, 10.0)};
        run.replacementYear = c.replacementYear;
        run.previousSocKwh = 6.0;
        const SeriesMap r = run();
        EXPECT_DOUBLE_EQ(r.at("soc")[0], c.soc) << c.name;
        EXPECT_DOUBLE_EQ(r.at("storageChange")[0], c.storageChange) << c.name;
        EXPECT_DOUBLE_EQ(r.at("storageLoss")[0], c.storageLoss) << c.name;
    }
}

TEST(StorageDispatch, GridShareOfTheCarriedContent) {
    // 8 kWh carried, 4 of them from the grid, into an aged 6 kWh storage:
    // the grid part keeps its share, 3 kWh.
    Call run{{0.0, 0.0}, {0.0, 2.0}, storage(6.0, 10.0)};
    run.previousSocKwh = 8.0;
    run.previousGridSocKwh = 4.0;
    const SeriesMap r = run();
    EXPECT_DOUBLE_EQ(r.at("soc")[0], 6.0);
    EXPECT_DOUBLE_EQ(r.at("gridSoc")[0], 3.0);
    EXPECT_DOUBLE_EQ(r.at("discharge")[1], 2.0);
    // Discharge takes grid and PV energy in proportion to the content. Half of the 6 kWh is from
    // the grid, so 1 of the 2 kWh delivered is too, and 2 kWh of grid energy remain.
    EXPECT_DOUBLE_EQ(r.at("gridDischarge")[1], 1.0);
    EXPECT_DOUBLE_EQ(r.at("gridSoc")[1], 2.0);

    // A new storage starts empty, so the grid part is dropped along with the rest of the carried
    // content.
    run.replacementYear = true;
    EXPECT_EQ(run().at("gridSoc")[0], 0.0);
}

TEST(StorageDispatch, ReserveAndPeakTarget) {
    struct Case {
        const char* name;
        double peakTargetKw;
        double load;
        double discharge;
    };
    // 5 kWh content, 3 kWh reserve, 0.81 cycle. Without a target 2 kWh × 0.9
    // leave; with a 4 kW target and 6 kWh load the 2 kWh above the target are
    // served from the reserve as well.
    const Case cases[] = {
        {"no target", 0.0, 10.0, 1.8},
        {"target 4 kW, 6 kWh load", 4.0, 6.0, 2.0},
        {"target 4 kW, 5 kWh load: normal part is larger", 4.0, 5.0, 1.8},
    };
    for (const Case& c : cases) {
        DispatchRules rules;
        rules.reserveKwh = 3.0;
        rules.peakTargetKw = c.peakTargetKw;
        rules.dischargeAboveCt = 20.0;
        Call run{{0.0}, {c.load}, storage(10.0, 10.0, 0.81), rules};
        run.previousSocKwh = 5.0;
        const SeriesMap r = run();
        EXPECT_NEAR(r.at("discharge")[0], c.discharge, kEps) << c.name;
        // Content falls by more than what is delivered because of the one-way efficiency. In the
        // second case it ends at 5 − 2 / 0.9 ≈ 2.78 kWh, below the 3 kWh reserve.
        EXPECT_NEAR(r.at("soc")[0], 5.0 - c.discharge / 0.9, kEps) << c.name;
        EXPECT_NEAR(r.at("imp")[0], c.load - c.discharge, kEps) << c.name;
    }
}

TEST(StorageDispatch, PriceThresholdsAreInclusive) {
    struct Case {
        const char* name;
        double priceCt;
        double peakTargetKw;
        double discharge;
        double gridCharge;
    };
    // Discharge from 30 ct up, grid charging up to 10 ct; 4 kWh content of 10,
    // grid target 0.5 (5 kWh), 1 kWh load.
    const Case cases[] = {
        {"at the discharge price", 30.0, 0.0, 1.0, 0.0},
        {"just below it, no target: idle", 29.99, 0.0, 0.0, 0.0},
        {"at the grid charge price", 10.0, 0.0, 0.0, 1.0},
        {"just above it", 10.01, 0.0, 0.0, 0.0},
        {"grid charge held under a 1.5 kW target", 10.0, 1.5, 0.0, 0.5},
        {"no headroom under a 1 kW target", 10.0, 1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        DispatchRules rules;
        rules.dischargeAboveCt = 30.0;
        rules.gridCharging = true;
        rules.gridChargeBelowCt = 10.0;
        rules.gridTargetFraction = 0.5;
        rules.peakTargetKw = c.peakTargetKw;
        Call run{{0.0}, {1.0}, storage(10.0, 10.0), rules};
        run.previousSocKwh = 4.0;
        run.prices = {c.priceCt};
        const SeriesMap r = run();
        EXPECT_DOUBLE_EQ(r.at("discharge")[0], c.discharge) << c.name;
        EXPECT_DOUBLE_EQ(r.at("gridCharge")[0], c.gridCharge) << c.name;
        EXPECT_DOUBLE_EQ(r.at("charge")[0], c.gridCharge) << c.name;
        // Grid charging is bought on top of the load, while discharge reduces the purchase.
        EXPECT_DOUBLE_EQ(r.at("imp")[0], 1.0 - c.discharge + c.gridCharge) << c.name;
        // The 4 kWh carried in contain no grid energy, so the grid content equals what was bought
        // in this interval.
        EXPECT_DOUBLE_EQ(r.at("gridSoc")[0], c.gridCharge) << c.name;
    }
}

TEST(StorageDispatch, GridChargingStopsAtTheTargetContent) {
    DispatchRules rules;
    rules.dischargeAboveCt = 30.0;
    rules.gridCharging = true;
    rules.gridChargeBelowCt = 10.0;
    rules.gridTargetFraction = 0.6;
    Call run{Series(4, 0.0), Series(4, 0.0), storage(10.0, 2.5, 0.81), rules};
    run.prices = Series(4, 5.0);
    const SeriesMap r = run();
    // 2.5 kWh per hour raise the content by 2.25 until 6 kWh are reached.
    EXPECT_NEAR(r.at("soc")[0], 2.25, kEps);
    EXPECT_NEAR(r.at("soc")[1], 4.5, kEps);
    EXPECT_NEAR(r.at("soc")[2], 6.0, kEps);
    // Only 1.5 kWh are missing in the third hour. The purchase is divided by the efficiency, about
    // 1.67 kWh, and stays under the 2.5 kWh the power would allow.
    EXPECT_NEAR(r.at("gridCharge")[2], 1.5 / 0.9, kEps);
    EXPECT_NEAR(r.at("soc")[3], 6.0, kEps);
    EXPECT_NEAR(r.at("gridCharge")[3], 0.0, kEps);
    // With no PV at all, the whole content must count as grid energy.
    EXPECT_NEAR(r.at("gridSoc")[3], 6.0, kEps);
}

// The limit is a power, so it is scaled by the step: 6 kW × 0.25 h = 1.5 kWh. Comparing 3 kWh
// directly with 6 would wrongly let everything through.
TEST(StorageDispatch, ExportLimitPerQuarterHour) {
    Call run{{3.0, 1.0}, {0.0, 0.0}};
    run.exportLimitKw = 6.0;
    run.stepHours = 0.25;
    const SeriesMap r = run();
    EXPECT_DOUBLE_EQ(r.at("feed")[0], 1.5);
    EXPECT_DOUBLE_EQ(r.at("curtail")[0], 1.5);
    EXPECT_DOUBLE_EQ(r.at("feed")[1], 1.0);
    EXPECT_DOUBLE_EQ(r.at("curtail")[1], 0.0);
    // Curtailed energy stays part of the pv series. Energy clipped at the inverter is treated
    // differently and is taken out of it.
    EXPECT_DOUBLE_EQ(r.at("pv")[0], 3.0);
}

TEST(StorageDispatch, DcCoupledStorageTakesWhatTheInverterCannotPass) {
    struct Case {
        const char* name;
        double previousSocKwh;
        double direct, charge, feed, clipped, pv;
    };
    // 8 kW inverter, 10 kWh PV, 1 kWh load, 20 kWh storage with 20 kW.
    const Case cases[] = {
        {"empty storage", 0.0, 1.0, 9.0, 0.0, 0.0, 10.0},
        {"full storage", 20.0, 1.0, 0.0, 7.0, 2.0, 8.0},
    };
    for (const Case& c : cases) {
        Call run{{10.0}, {1.0}, storage(20.0, 20.0)};
        run.acLimitKw = 8.0;
        run.previousSocKwh = c.previousSocKwh;
        const SeriesMap r = run();
        EXPECT_DOUBLE_EQ(r.at("direct")[0], c.direct) << c.name;
        EXPECT_DOUBLE_EQ(r.at("charge")[0], c.charge) << c.name;
        EXPECT_DOUBLE_EQ(r.at("feed")[0], c.feed) << c.name;
        EXPECT_DOUBLE_EQ(r.at("acClipping")[0], c.clipped) << c.name;
        EXPECT_DOUBLE_EQ(r.at("pv")[0], c.pv) << c.name;
    }
}

TEST(StorageDispatch, RefusedInput) {
    struct Case {
        const char* name;
        Call run;
        const char* message;
    };
    const char* grid = "Intervallraster ungültig.";
    const char* content = "Anfangsladung oder Netzstromanteil ungültig.";
    // Being constexpr, it can be read in the lambdas below without a capture.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Call base{{1.0, 2.0}, {1.0, 1.0}, storage(10.0, 5.0)};
    // Works on a fresh copy of the base call each time, so a case differs from it only by its own
    // change.
    auto with = [&](auto change) {
        Call r = base;
        change(r);
        return r;
    };
    // NaN needs cases of its own because comparisons with it are false, so a plain test for a
    // negative or too large value would let it pass. A short price list is refused here with rules
    // set, since the rules are what compare prices with thresholds.
    const Case cases[] = {
        {"unequal series", with([](Call& r) { r.load = {1.0}; }), grid},
        {"empty series", with([](Call& r) { r.pv.clear(), r.load.clear(); }), grid},
        {"step 0.5", with([](Call& r) { r.stepHours = 0.5; }), grid},
        {"short prices under rules", with([](Call& r) { r.rules = DispatchRules{}, r.prices = {30.0}; }), grid},
        {"negative content", with([](Call& r) { r.previousSocKwh = -0.1; }), content},
        {"NaN content", with([](Call& r) { r.previousSocKwh = nan; }), content},
        {"NaN grid share", with([](Call& r) { r.previousSocKwh = 2.0, r.previousGridSocKwh = nan; }), content},
        {"grid share above content", with([](Call& r) { r.previousSocKwh = 2.0, r.previousGridSocKwh = 2.5; }), content},
        {"infinite content", with([](Call& r) { r.previousSocKwh = std::numeric_limits<double>::infinity(); }),
         content},
    };
    for (const Case& c : cases) EXPECT_EQ(formatErrorOf(c.run), c.message) << c.name;
    // The unchanged base must be accepted; otherwise the refusals above could stem from the base
    // itself.
    EXPECT_EQ(formatErrorOf(base), "no error");
}

// Seeded random years over both axes, with and without storage, rules, AC and
// export limits: the three identities hold per interval and the content stays
// inside the capacity.
TEST(StorageDispatch, RandomYearsKeepTheIntervalIdentities) {
    // A fixed seed makes a failing year repeatable. The checks compare relations between series
    // and no stored values, so they hold whatever numbers are drawn.
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int year = 0; year < 24; ++year) {
        const double step = year % 2 == 0 ? 1.0 : 0.25;
        // 365 days of 24 hours, or of 96 quarter hours.
        const std::size_t n = step == 1.0 ? 8760 : 35040;
        Series pv(n), load(n), prices(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The position within the day, from 0 to 1, is mapped to half a sine wave: zero at
            // midnight and highest at noon. max keeps rounding from producing negative PV.
            const double daylight = std::max(0.0, std::sin(3.14159 * ((i * step / 24.0) - std::floor(i * step / 24.0))));
            pv[i] = unit(random) < 0.1 ? 0.0 : 12.0 * step * daylight * unit(random);
            load[i] = step * (0.2 + 4.0 * unit(random) * unit(random));
            // Prices run from −5 to 35 ct, so negative prices and both sides of the thresholds
            // drawn below occur.
            prices[i] = 40.0 * unit(random) - 5.0;
        }
        Storage battery;
        // Every fourth year has no storage. Power is 0 in every third, which brings in the
        // half-capacity rule, and efficiencies start at 0.5, where the lower bound does not alter
        // them.
        if (year % 4 != 3) battery = storage(0.5 + 19.5 * unit(random), year % 3 == 0 ? 0.0 : 8.0 * unit(random),
                                             0.5 + 0.5 * unit(random));
        Rules rules;
        if (year % 3 != 2) {
            DispatchRules r;
            // The remainders of the year number are combined so that rules, target, grid charging,
            // replacement and limits meet in different mixes rather than switching together.
            r.peakTargetKw = year % 2 == 0 ? 2.0 * unit(random) : 0.0;
            r.reserveKwh = 5.0 * unit(random);
            r.dischargeAboveCt = 10.0 + 10.0 * unit(random);
            r.gridCharging = year % 5 != 0;
            r.gridChargeBelowCt = 8.0 * unit(random);
            r.gridTargetFraction = unit(random);
            rules = r;
        }
        const double capacity = battery ? battery->usableKwh : 0.0;
        // Up to 25 kWh are carried in while capacity stays below 20, so some years begin with
        // content that does not fit. The grid part is a fraction of the total because a larger one
        // would be refused as input.
        const double previousSoc = 25.0 * unit(random);
        const double previousGrid = previousSoc * unit(random);
        const double exportLimit = year % 3 == 0 ? 0.0 : 6.0 * unit(random);
        const double acLimit = year % 4 == 1 ? 3.0 + 5.0 * unit(random) : 0.0;
        const SeriesMap r = simulateStorageDispatch(pv, load, battery, rules, year % 7 == 4, exportLimit,
                                                    previousGrid, previousSoc, step, acLimit, prices);
        const Series &outPv = r.at("pv"), &direct = r.at("direct"), &charge = r.at("charge"),
                     &gridCharge = r.at("gridCharge"), &feed = r.at("feed"), &curtail = r.at("curtail"),
                     &discharge = r.at("discharge"), &imp = r.at("imp"), &soc = r.at("soc"),
                     &gridSoc = r.at("gridSoc"), &loss = r.at("storageLoss"), &change = r.at("storageChange");
        int broken = 0;
        for (std::size_t i = 0; i < n && broken < 5; ++i) {
            // The tolerance grows with the energies involved, as rounding does, but never falls
            // below that for 1 kWh, so intervals with almost no energy are not judged too
            // strictly.
            const double scale = std::max(1.0, outPv[i] + load[i] + charge[i] + discharge[i]);
            // charge includes energy bought from the grid. That part is taken out here because PV
            // did not supply it, and is added on the load side, where the import has to cover it.
            const double pvSide = outPv[i] - (direct[i] + (charge[i] - gridCharge[i]) + feed[i] + curtail[i]);
            const double loadSide = load[i] + gridCharge[i] - (direct[i] + discharge[i] + imp[i]);
            const double storageSide = charge[i] - discharge[i] - (loss[i] + change[i]);
            // Only the balances get a tolerance. The bounds on content, grid content, feed-in and
            // import are exact, so even a tiny negative value or an overshoot of the capacity
            // fails.
            const bool ok = std::abs(pvSide) <= 1e-12 * scale && std::abs(loadSide) <= 1e-12 * scale &&
                            std::abs(storageSide) <= 1e-12 * scale && soc[i] >= 0.0 && soc[i] <= capacity &&
                            gridSoc[i] >= 0.0 && gridSoc[i] <= soc[i] && feed[i] >= 0.0 && imp[i] >= 0.0 &&
                            outPv[i] <= pv[i];
            // After five broken intervals the loop ends, so one faulty year does not print
            // thousands of messages.
            if (!ok) ++broken;
            EXPECT_TRUE(ok) << "year " << year << " interval " << i << " pv " << pvSide << " load " << loadSide
                            << " storage " << storageSide << " soc " << soc[i] << " gridSoc " << gridSoc[i];
        }
        EXPECT_NO_THROW(checkIntervalEnergyBalance(r, false)) << "year " << year;
        // The next year starts from what this one carries out.
        EXPECT_NO_THROW(simulateStorageDispatch(pv, load, battery, rules, false, exportLimit, gridSoc.back(),
                                                soc.back(), step, acLimit, prices))
            << "year " << year;

        // Same input, same bits.
        const SeriesMap again = simulateStorageDispatch(pv, load, battery, rules, year % 7 == 4, exportLimit,
                                                        previousGrid, previousSoc, step, acLimit, prices);
        for (std::size_t k = 0; k < r.size(); ++k) {
            const Series& a = r.entries()[k].values;
            const Series& b = again.entries()[k].values;
            // Comparing bytes is stricter than comparing doubles: 0.0 and −0.0 count as different,
            // while identical NaN patterns count as equal.
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0) << r.entries()[k].name;
        }
    }
}

TEST(StorageDispatch, ReadsStorageAndRulesFromTheProjectSections) {
    const DispatchStorage s = readDispatchStorage(parseJson(R"({"usableKwh": 9.5, "powerKw": "5", "roundTripEff": 0.9})"));
    EXPECT_EQ(s.usableKwh, 9.5);
    // A number written as text is not converted but read as 0, which the dispatch then takes as
    // half the capacity per hour.
    EXPECT_EQ(s.powerKw, 0.0);
    EXPECT_EQ(s.roundTripEff, 0.9);
    const DispatchRules r = readDispatchRules(parseJson(
        R"({"peakTargetKw": 4, "reserveKwh": 2.5, "dischargeAboveCt": 25, "gridCharging": "true",
            "gridChargeBelowCt": 12, "gridTargetFraction": 0.8})"));
    EXPECT_EQ(r.peakTargetKw, 4.0);
    EXPECT_EQ(r.reserveKwh, 2.5);
    EXPECT_EQ(r.dischargeAboveCt, 25.0);
    // Only a JSON boolean switches grid charging on; the text "true" leaves it off. The last check
    // shows the boolean working, with the other fields absent.
    EXPECT_FALSE(r.gridCharging);
    EXPECT_EQ(r.gridChargeBelowCt, 12.0);
    EXPECT_EQ(r.gridTargetFraction, 0.8);
    EXPECT_TRUE(readDispatchRules(parseJson(R"({"gridCharging": true})")).gridCharging);
}

}  // namespace
}  // namespace vantero
