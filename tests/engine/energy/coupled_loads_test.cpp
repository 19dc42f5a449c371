// Vehicle stays and flexible loads; expected slot energies are worked by
// hand (4 kW = 1 kWh per quarter hour).
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "support/format_failure.hpp"
#include "engine/energy/coupled_loads.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

using Series = std::vector<double>;

// Arrival and departure are quarter-hour indices within a day: 72 is 18:00 and 28 is 07:00, and an
// arrival later than the departure means an overnight stay. With 4 kW and efficiency 1 a full
// quarter hour puts 1 kWh into the battery, so the energy still missing to the 40 kWh target
// equals the number of quarter hours needed.
Json vehicle(const std::string& mode, int arrival, int departure, double initialKwh) {
    Json v = parseJson(R"({"id":"v1","name":"Auto","targetKwh":40,"dailyDriveKwh":10,"powerKw":4,
        "minimumKw":2,"efficiency":1,"capacityKwh":60})");
    v["mode"] = mode;
    v["arrival"] = arrival;
    v["departure"] = departure;
    v["initialKwh"] = initialKwh;
    return v;
}

// A year of 365 · 96 = 35040 quarter hours without house load or PV and with a flat price. Tests
// overwrite single slots before run(); since the base load is zero, anything above zero in the
// resulting load is charging.
struct Quarter {
    Series load = Series(35040, 0.0);
    Series pv = Series(35040, 0.0);
    Series prices = Series(35040, 30.0);
    VehicleChargingRun run(const Json& vehicles, const Json& states = Json::object()) const {
        return simulateVehicleCharging(vehicles, load, pv, prices, states);
    }
};

double number(const Json& record, const char* key) { return record.at(key).get<double>(); }

TEST(VehicleCharging, StaysOvernightAndByDay) {
    struct Case {
        const char* name;
        int arrival, departure;
        double charged, end;
        std::vector<std::size_t> firstCharged;  // quarter hours with 1 kWh on the first day(s)
        std::size_t idle;                       // a quarter hour that stays 0
    };
    // Overnight: the car is already plugged in at slot 0 and fills 20 kWh by slot 19, then 10 kWh
    // on each of 365 evenings, 3670 in all, and ends full at 40. Daytime: 20 kWh on day 0 and 10
    // on each of 364 later days, 3660 in all; the last drive leaves 30.
    const Case cases[] = {
        // Day −1 reaches into the year; the last evening has no departure.
        {"overnight", 72, 28, 20 + 364 * 10 + 10, 40, {0, 19, 72, 81}, 20},
        // Day −1 gives nothing.
        {"daytime", 32, 68, 20 + 364 * 10, 30, {32, 51, 96 + 32, 96 + 41}, 0},
    };
    for (const Case& c : cases) {
        const VehicleChargingRun run = Quarter{}.run(Json::array({vehicle("immediate", c.arrival, c.departure, 20)}));
        const Json& record = run.vehicles.at(0);
        EXPECT_NEAR(number(record, "chargedKwh"), c.charged, 1e-9) << c.name;
        EXPECT_NEAR(number(record, "drivingKwh"), 3650.0, 1e-9) << c.name;
        EXPECT_NEAR(number(record, "endKwh"), c.end, 1e-9) << c.name;
        EXPECT_NEAR(run.states.at("v1").get<double>(), c.end, 1e-9) << c.name;
        EXPECT_EQ(number(record, "unservedDrivingKwh"), 0.0) << c.name;
        for (std::size_t j : c.firstCharged) EXPECT_DOUBLE_EQ(run.load[j], 1.0) << c.name << " " << j;
        EXPECT_EQ(run.load[c.idle], 0.0) << c.name;
    }
}

// At efficiency 0.8 the charged energy is counted on the grid side. Over the year 3660 kWh reach
// the battery, 3660 / 0.8 = 4575 are drawn and 915 are lost. The balance closes: 20 + 4575 − 915 −
// 3650 = 30, leaving no residual beyond rounding.
TEST(VehicleCharging, RecordKeysAndChargingLoss) {
    Json car = vehicle("immediate", 32, 68, 20);
    car["efficiency"] = 0.8;
    const VehicleChargingRun run = Quarter{}.run(Json::array({car}));
    const Json& record = run.vehicles.at(0);
    std::vector<std::string> keys;
    for (const auto& item : record.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "chargedKwh", "drivingKwh", "chargingLossKwh", "startKwh",
                                               "endKwh", "unservedDrivingKwh", "unmetDepartureKwh", "residualKwh"}));
    // 20 kWh into the battery on day 0 need 25 kWh from the grid.
    EXPECT_NEAR(std::accumulate(run.load.begin(), run.load.begin() + 96, 0.0), 25.0, 1e-9);
    EXPECT_NEAR(number(record, "chargingLossKwh"), number(record, "chargedKwh") * 0.2, 1e-9);
    EXPECT_LT(std::abs(number(record, "residualKwh")), 1e-6);
}

TEST(VehicleCharging, TariffFillsTheCheapestQuarterHoursEarlierFirst) {
    Quarter year;
    for (std::size_t j = 40; j < 45; ++j) year.prices[j] = 10.0;
    year.prices[50] = 20.0;
    year.prices[60] = 20.0;
    // 40 − 32 = 8 kWh take eight quarter hours: the five at 10 ct, the two at 20 ct, and one at 30
    // ct. Among the many at 30 ct the earliest of the stay, slot 32, wins.
    const VehicleChargingRun run = year.run(Json::array({vehicle("tariff", 32, 68, 32)}));
    std::vector<std::size_t> charged;
    for (std::size_t j = 0; j < 96; ++j) {
        if (run.load[j] > 0.0) charged.push_back(j);
    }
    EXPECT_EQ(charged, (std::vector<std::size_t>{32, 40, 41, 42, 43, 44, 50, 60}));
}

TEST(VehicleCharging, PvSurplusBelowTheMinimumIsNoPvCharging) {
    struct Case {
        const char* name;
        double cheapAt33;
        double at32, at33;
    };
    // The car needs 1.5 kWh. Slot 34 gives its 0.8 kWh of surplus, and 0.7 remain for the grid.
    // Slot 33 offers 0.4 kWh, less than the 0.5 kWh minimum, so it gets no PV charging, but it can
    // still take the rest when its price is the lowest.
    const Case cases[] = {
        {"time order", 30.0, 0.7, 0.0},
        {"cheap quarter hour still used for the rest", 5.0, 0.0, 0.7},
    };
    for (const Case& c : cases) {
        Quarter year;
        year.pv[33] = 0.4;  // below 2 kW / 4
        year.pv[34] = 0.8;
        year.prices[33] = c.cheapAt33;
        const VehicleChargingRun run = year.run(Json::array({vehicle("pv", 32, 68, 38.5)}));
        EXPECT_NEAR(run.load[34], 0.8, 1e-12) << c.name;
        EXPECT_NEAR(run.load[32], c.at32, 1e-12) << c.name;
        EXPECT_NEAR(run.load[33], c.at33, 1e-12) << c.name;
    }
}

// Vehicles are served in array order against what is left of the surplus. The first takes the full
// 1 kWh of slot 34; the second needs 0.5 kWh and falls back to the earliest slot at the flat
// price. Planned independently, both would have landed on slot 34.
TEST(VehicleCharging, SecondVehicleSeesTheFirstOnesCharging) {
    Quarter year;
    year.pv[34] = 1.0;
    Json second = vehicle("pv", 32, 68, 39.5);
    second["id"] = "v2";
    const VehicleChargingRun run = year.run(Json::array({vehicle("pv", 32, 68, 39), second}));
    EXPECT_NEAR(run.load[34], 1.0, 1e-12);
    EXPECT_NEAR(run.load[32], 0.5, 1e-12);
    EXPECT_EQ(run.vehicles.at(1).at("id"), "v2");
}

TEST(VehicleCharging, CarriedStateAndStartAboveTarget) {
    Json car = vehicle("immediate", 32, 68, 50);
    car["dailyDriveKwh"] = 0;
    // A battery that starts above the 40 kWh target is neither charged nor drained down to it;
    // with no driving it stays at 50.
    const VehicleChargingRun full = Quarter{}.run(Json::array({car}));
    EXPECT_EQ(number(full.vehicles.at(0), "chargedKwh"), 0.0);
    EXPECT_EQ(number(full.vehicles.at(0), "endKwh"), 50.0);
    // The carried state wins over initialKwh; other vehicles' states stay.
    const VehicleChargingRun carried = Quarter{}.run(Json::array({car}), parseJson(R"({"v1":30,"old":7})"));
    EXPECT_EQ(number(carried.vehicles.at(0), "startKwh"), 30.0);
    EXPECT_NEAR(number(carried.vehicles.at(0), "chargedKwh"), 10.0, 1e-12);
    EXPECT_EQ(carried.states.at("old"), 7);
}

TEST(VehicleCharging, EmptyBatteryLeavesDrivingUnserved) {
    Json car = vehicle("immediate", 32, 68, 0);
    // The 36 quarter hours of a stay yield at most 0.36 kWh a day, about 131 kWh a year against
    // 3650 kWh of driving. Each departure also misses the target by at least 39.64 kWh, about
    // 14469 over the year, so both bounds are passed clearly.
    car["powerKw"] = 0.04;  // 0.01 kWh per quarter hour
    const VehicleChargingRun run = Quarter{}.run(Json::array({car}));
    EXPECT_GT(number(run.vehicles.at(0), "unservedDrivingKwh"), 3000.0);
    EXPECT_GT(number(run.vehicles.at(0), "unmetDepartureKwh"), 10000.0);
}

TEST(VehicleCharging, RefusesAnHourlyTimeline) {
    Quarter year;
    // Only the prices are shortened; load and PV keep 35040 values. One series of the wrong length
    // is enough for a refusal.
    year.prices.resize(8760);
    EXPECT_EQ(sentenceOf([&] { year.run(Json::array({vehicle("tariff", 32, 68, 0)})); }),
              "Fahrzeuge benötigen eine vollständige Viertelstundenzeitachse.");
}

// The window is given in hours of the day with the end excluded, so it covers hours 10 to 13, or
// slots 40 to 55 on the quarter-hour axis. energyKwh is the amount moved per day.
Json rulesWith(double energyKwh, double powerKw) {
    Json flex = Json::object();
    flex["name"] = "Spülmaschine";
    flex["energyKwh"] = energyKwh;
    flex["powerKw"] = powerKw;
    flex["start"] = 10;
    flex["end"] = 14;
    Json rules = Json::object();
    rules["flexLoads"] = Json::array({flex});
    return rules;
}

TEST(FlexibleLoads, ShareMovesIntoSurplusThenCheapHours) {
    struct Case {
        const char* name;
        bool surplus;
        Series expected;  // hours 10 … 13
    };
    // The window holds 4 · 1.5 = 6 kWh, of which 3 may move, so each hour keeps 0.75. The 2 kW cap
    // puts 2 kWh into the best hour and 1 into the next. PV of 1.0 lies below the original 1.5 and
    // counts as surplus only once the share has been taken out; it then ranks before the cheap
    // hour 11.
    const Case cases[] = {
        {"surplus hours first", true, {0.75, 0.75, 2.75, 1.75}},
        {"cheapest, then earlier", false, {1.75, 2.75, 0.75, 0.75}},
    };
    for (const Case& c : cases) {
        Series load(8760, 1.5), pv(8760, 0.0), prices(8760, 30.0);
        for (std::size_t day = 0; day < 365; ++day) {
            if (c.surplus) pv[day * 24 + 12] = pv[day * 24 + 13] = 1.0;
            prices[day * 24 + 11] = 10.0;
        }
        const Series shifted = shiftFlexibleLoads(load, pv, prices, rulesWith(3.0, 2.0));
        for (std::size_t day : {0u, 200u, 364u}) {
            for (std::size_t h = 0; h < 4; ++h) {
                EXPECT_NEAR(shifted[day * 24 + 10 + h], c.expected[h], 1e-12) << c.name << " day " << day;
            }
            EXPECT_EQ(shifted[day * 24 + 9], 1.5);
            EXPECT_EQ(shifted[day * 24 + 14], 1.5);
        }
        // The shift works on its own series; the caller's load must stay as it was.
        EXPECT_EQ(load[10], 1.5);
    }
}

TEST(FlexibleLoads, QuarterHourWindowKeepsTheDayEnergy) {
    Series load(35040, 0.25), pv(35040, 0.0), prices(35040, 30.0);
    const Series shifted = shiftFlexibleLoads(load, pv, prices, rulesWith(3.0, 2.0));
    // 16 slots of 0.25 kWh make 4 kWh, and moving 3 of them within the window must not change that
    // sum. Each slot keeps 0.0625, and at 0.5 kWh per slot the share fills the six earliest, since
    // prices are equal.
    EXPECT_NEAR(std::accumulate(shifted.begin() + 40, shifted.begin() + 56, 0.0), 4.0, 1e-12);
    EXPECT_NEAR(shifted[40], 0.0625 + 0.5, 1e-12);  // a quarter of 2 kW at the earliest quarter hour
    EXPECT_EQ(shifted[39], 0.25);
}

TEST(FlexibleLoads, RefusesWindowsThatCannotHoldTheShare) {
    Series load(8760, 1.5), pv(8760, 0.0), prices(8760, 30.0);
    // 0.5 kW over four hours moves 2 kWh at most, less than the 3 kWh asked for.
    EXPECT_EQ(sentenceOf([&] { shiftFlexibleLoads(load, pv, prices, rulesWith(3.0, 0.5)); }),
              "Zeitfenster reicht nicht für den Verbrauchsanteil.");
    // Index 4 is the fifth day, and the message counts from 1. Only hour 10 keeps its 1.5 kWh,
    // which is less than the 3 kWh to be moved.
    load[4 * 24 + 11] = 0.0;
    load[4 * 24 + 12] = 0.0;
    load[4 * 24 + 13] = 0.0;
    EXPECT_EQ(sentenceOf([&] { shiftFlexibleLoads(load, pv, prices, rulesWith(3.0, 2.0)); }), "Spülmaschine: Tag 5 enthält im Zeitfenster weniger Verbrauch als der verschiebbare Anteil.");
    // Without flexLoads the load comes back unchanged, and the emptied day no longer matters.
    EXPECT_EQ(shiftFlexibleLoads(load, pv, prices, Json::object()), load);
}

}  // namespace
}  // namespace vantero
