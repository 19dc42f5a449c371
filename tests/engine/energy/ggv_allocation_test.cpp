// The shared building supply: the prepared building project, the split of
// one interval and the allocation of a year.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/format_failure.hpp"
#include "support/ggv_fixture.hpp"
#include "engine/energy/ggv_calculation.hpp"
#include "engine/energy/series_map.hpp"

namespace vantero {
namespace {

using testing_support::ggvUnit;
using testing_support::sentenceOf;

using Series = std::vector<double>;

// Unit b is left out of the supply, so the participating units use 2500 + 700 = 3200 kWh. The 9999
// kWh of the building profile differs from that sum, which lets a test see which of the two
// figures was used.
Json ggvProject(const std::string& allocation) {
    Json p = parseJson(R"({"system":{"installationType":"roof"},"economics":{"fullFeedIn":false},
        "consumption":{"profile":"h0","annualKwh":9999,"heatPump":{"enabled":true,"annualKwh":3000}},
        "ggv":{"enabled":true,"inputMode":"units","unitCount":3,"participantCount":2,"annualBuildingKwh":0,
        "dataQuality":"estimate","localPriceCt":null,"meterCostYear":null,"setupCost":0,"units":[],
        "checks":{"sameBuilding":true,"meters":false,"contracts":false,"allocation":false,"residualSupply":false}}})");
    p["ggv"]["allocation"] = allocation;
    p["ggv"]["units"] = Json::array({ggvUnit("a", 2500), ggvUnit("b", 1800, false), ggvUnit("c", 700)});
    return p;
}

TEST(GgvSplit, StaticAndDynamicKeys) {
    struct Case {
        const char* name;
        const char* key;
        Series demands, weights;
        double available;
        Series shares;
    };
    // Static key: 4 kWh at weights 1:1 gives 2 each. The first unit takes only the 1 it needs, and
    // its spare 1 is not passed on to the second, although that one wants 5. Dynamic key: 2 kWh
    // over demands 1 and 3 gives 2 × 1/4 = 0.5 and 2 × 3/4 = 1.5, and the weights 9:1 play no
    // part. Demands or weights that sum to zero give zero shares, not a division error.
    const Case cases[] = {
        {"static caps the share at the demand", "static", {1, 5}, {1, 1}, 4, {1, 2}},
        {"dynamic in proportion to the demand", "dynamic", {1, 3}, {9, 1}, 2, {0.5, 1.5}},
        {"dynamic with more than the demand", "dynamic", {1, 3}, {1, 1}, 6, {1, 3}},
        {"static without demand", "static", {0, 0}, {1, 1}, 3, {0, 0}},
        {"dynamic without demand", "dynamic", {0, 0}, {1, 1}, 3, {0, 0}},
        {"static without weights", "static", {2, 2}, {0, 0}, 3, {0, 0}},
    };
    for (const Case& c : cases) {
        // The vectors are compared bit for bit, which works because the expected shares are exact
        // binary fractions. A new case with thirds or tenths would need a tolerance.
        EXPECT_EQ(splitGgvIntervalEnergy(c.demands, c.weights, c.key, c.available), c.shares) << c.name;
    }
    struct Bad {
        const char* name;
        Series demands, weights;
        const char* key;
        double available;
        const char* message;
    };
    // Bad numbers and an unknown key have separate messages. The infinite weight is refused under
    // the dynamic key too, although that key does not use weights for its split.
    const Bad bad[] = {
        {"lengths differ", {1, 2}, {1}, "static", 1, "GGV-Zuteilung ungültig."},
        {"no unit", {}, {}, "static", 1, "GGV-Zuteilung ungültig."},
        {"negative demand", {-1, 2}, {1, 1}, "static", 1, "GGV-Zuteilung ungültig."},
        {"negative available", {1, 2}, {1, 1}, "static", -0.5, "GGV-Zuteilung ungültig."},
        {"infinite weight", {1, 2}, {1, 1.0 / 0.0}, "dynamic", 1, "GGV-Zuteilung ungültig."},
        {"unknown key", {1, 2}, {1, 1}, "equal", 1, "GGV-Aufteilung ungültig."},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(sentenceOf([&] { splitGgvIntervalEnergy(b.demands, b.weights, b.key, b.available); }), b.message);
    }
}

// A dispatch of a single interval in which pv equals direct plus feed, so the energy adds up. It
// has no gridDischarge series; a test that needs one adds it.
SeriesMap hourDispatch(double direct, double feed) {
    SeriesMap d;
    d.set("pv", Series{direct + feed});
    d.set("direct", Series{direct});
    d.set("discharge", Series{0.0});
    d.set("feed", Series{feed});
    return d;
}

TEST(GgvAllocation, SurplusIsExtraFeedWithinTheCapElseCurtailed) {
    struct Case {
        const char* name;
        double capKw, feed;
        double extraFeed, extraCurtail;
    };
    // The 4 kWh of direct use split into 2 and 2. The first unit needs only 1, so 3 are allocated
    // and 1 is left over in each case. A cap of 0 means no limit. With a cap of 10 and 9.5 already
    // fed in, 0.5 of the surplus still fits and the other 0.5 is curtailed.
    const Case cases[] = {
        {"no cap: all fed", 0.0, 10.0, 1.0, 0.0},
        {"cap reached: all curtailed", 10.0, 10.0, 0.0, 1.0},
        {"cap with headroom", 10.0, 9.5, 0.5, 0.5},
    };
    // One series for each participating unit, so a and c have one and b has none.
    const std::vector<Series> units = {{1.0}, {5.0}};
    for (const Case& c : cases) {
        const Json record = allocateGgvEnergy(ggvProject("static"), hourDispatch(4.0, c.feed), units, c.capKw, 1.0);
        EXPECT_EQ(record["allocated"], Json::array({1.0, 2.0})) << c.name;
        // The record keeps the full demand of 5 for the second unit, not the 2 it was given.
        EXPECT_EQ(record["demand"], Json::array({1.0, 5.0})) << c.name;
        EXPECT_DOUBLE_EQ(record["extraFeed"].get<double>(), c.extraFeed) << c.name;
        EXPECT_DOUBLE_EQ(record["extraCurtail"].get<double>(), c.extraCurtail) << c.name;
        EXPECT_EQ(record["intervals"], 1) << c.name;
        EXPECT_EQ(record["maxAllocationResidualKwh"], 0.0) << c.name;
    }
}

TEST(GgvAllocation, GridChargedStorageEnergyIsNotShared) {
    SeriesMap d = hourDispatch(1.0, 0.0);
    // Of the 3 kWh discharged, 2 came from the grid, which leaves 1 + 3 - 2 = 2 kWh to share.
    // Demands 1 and 3 then receive 0.5 and 1.5. If the grid part were counted, 4 kWh would be
    // available and both demands would be met in full.
    d.at("discharge") = Series{3.0};
    d.set("gridDischarge", Series{2.0});
    const Json record = allocateGgvEnergy(ggvProject("dynamic"), d, {{1.0}, {3.0}}, 0.0, 0.25);
    EXPECT_EQ(record["allocated"], Json::array({0.5, 1.5}));
    EXPECT_EQ(record["extraFeed"], 0.0);
}

TEST(GgvPreparation, BuildingProjectFromTheParticipatingUnits) {
    const Json project = ggvProject("static");
    // Taken before the call, so that a change made to the input during preparation would show in
    // the next comparison.
    const Json before = deepCopyJson(project);
    const Json prepared = prepareGgvCalculation(project);
    EXPECT_EQ(project, before);
    EXPECT_EQ(prepared["consumption"]["annualKwh"], 3200.0);
    EXPECT_EQ(prepared["consumption"]["profile"], "h0");
    // The heat pump is only switched off; its 3000 kWh stay in the record.
    EXPECT_EQ(prepared["consumption"]["heatPump"], parseJson(R"({"enabled":false,"annualKwh":3000})"));
    // Missing sub-records come out switched off.
    EXPECT_EQ(prepared["consumption"]["ev"], parseJson(R"({"enabled":false})"));
    EXPECT_EQ(prepared["phaseComparison"], parseJson(R"({"enabled":false})"));

    Json disabled = project;
    // With the shared supply disabled, or without any ggv record at all, the project comes back
    // unchanged.
    disabled["ggv"]["enabled"] = false;
    EXPECT_EQ(prepareGgvCalculation(disabled), disabled);
    EXPECT_EQ(prepareGgvCalculation(Json::object()), Json::object());
}

TEST(GgvPreparation, RefusesProjectsWithoutOwnUse) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"one measured building profile", [](Json& p) { p["consumption"]["profile"] = "measured"; },
         "GGV benötigt Einzelprofile. Den Gesamtlastgang vor Aktivierung der GGV abwählen."},
        {"balcony", [](Json& p) { p["system"]["installationType"] = "balcony"; },
         "GGV benötigt eine Gebäudeanlage mit Eigenverbrauch."},
        {"full feed-in", [](Json& p) { p["economics"]["fullFeedIn"] = true; },
         "GGV benötigt eine Gebäudeanlage mit Eigenverbrauch."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one case's change cannot cause the refusal expected in the
        // next.
        Json project = ggvProject("static");
        c.change(project);
        EXPECT_EQ(sentenceOf([&] { prepareGgvCalculation(project); }), c.message);
    }
}

}  // namespace
}  // namespace vantero
