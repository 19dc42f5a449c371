// The storage-size comparison: variants per size, priced and unpriced rows,
// the reference deltas, the best sizes, and every refusal before the first
// calculation; the shared comparison row of a calculated variant.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/format_error.hpp"
#include "engine/energy/battery_size_comparison.hpp"
#include "engine/energy/battery_size_variant.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/study_fixture.hpp"
#include "engine/energy/variant_summary.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// A null cost or replacement cost leaves its key out, so option(0, 0) is an option without costs
// while option(0, 0, 0, 0) carries two costs of zero. The tests rely on this difference to choose
// between priced and unpriced rows. Arguments are Json, so a case can also pass text or a real
// such as 5.0.
Json option(Json capacity, Json power, Json cost = nullptr, Json replacementCost = nullptr) {
    Json o = Json::object();
    o["capacity"] = std::move(capacity);
    o["power"] = std::move(power);
    if (!cost.is_null()) o["cost"] = std::move(cost);
    if (!replacementCost.is_null()) o["replacementCost"] = std::move(replacementCost);
    return o;
}

// Builds the complete input of compareBatterySizes: reference data, project and option list. The
// project is copied into the input, so a caller can go on using its own.
Json studyInput(const Json& project, Json options) {
    Json input = Json::object();
    input["data"] = *test::studyReferenceData();
    input["project"] = project;
    input["options"] = std::move(options);
    return input;
}

// Returns the keys in the order in which the object is iterated. Comparing the list therefore
// checks the order of the fields as well as their presence, and a field added to a row breaks the
// test until the expected list follows.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Shares one priced result among tests that only read it. It is handed out as a const reference,
// so a test that needs other options has to run its own comparison.
class BatterySizeComparison : public ::testing::Test {
protected:
    // Options 10, 0 and 5 kWh with costs on the confirmed example, computed
    // once for the tests that read it.
    static const Json& pricedTriple() {
        // A function-local static runs the calculation at the first call and keeps the result, so
        // a test gets it whether it runs alone or after others.
        static const Json result = [] {
            // The sizes are deliberately out of order: an id is the position in this list, while
            // the rows are sorted by size. With a sorted list the two could be confused without a
            // test noticing.
            const Json options = Json::array({option(10, 5, 7000, 0), option(0, 0, 0, 0), option(5, 3, 4500, 0)});
            return compareBatterySizes(studyInput(test::exampleStudyProject(), options), nullptr);
        }();
        return result;
    }
};

// Follows one comparison from the sorted rows through the differences to the storage-free row, up
// to the choice of the best sizes. Row 0 is the reference for the differences.
TEST_F(BatterySizeComparison, PricedRowsSortedBySizeWithReferenceDeltas) {
    const Json& result = pricedTriple();
    EXPECT_EQ(keysOf(result), (std::vector<std::string>{"rows", "hasCosts", "bestValue", "bestAutarky"}));
    EXPECT_EQ(result["hasCosts"], true);
    const Json& rows = result["rows"];
    ASSERT_EQ(rows.size(), 3u);
    // The options were given as 10, 0, 5 kWh, so sorting puts position 1 (0 kWh) first, then
    // position 2 (5 kWh), then position 0 (10 kWh).
    EXPECT_EQ(rows[0]["id"], "1");
    EXPECT_EQ(rows[1]["id"], "2");
    EXPECT_EQ(rows[2]["id"], "0");
    EXPECT_EQ(rows[0]["name"], "Ohne Speicher");
    EXPECT_EQ(rows[1]["name"], "Speicher 5 kWh");
    EXPECT_EQ(rows[2]["name"], "Speicher 10 kWh");
    EXPECT_EQ(rows[0]["batteryKwh"], 0);
    EXPECT_EQ(rows[2]["batteryKwh"], 10);
    // A priced row is the shared comparison row, the 20 fields up to "shading", followed by the
    // six fields of the size comparison from "option" on.
    EXPECT_EQ(keysOf(rows[1]),
              (std::vector<std::string>{"id", "pricesComplete", "name", "project", "kwp", "batteryKwh", "inverterKw",
                                        "invest", "pv", "autarky", "selfConsumption", "gridImport", "feed", "npv",
                                        "payback", "horizon", "priceBasis", "monthlyPv", "source", "shading",
                                        "option", "energyValue", "deltaNpv", "deltaImport", "deltaEnergyValue",
                                        "deltaCost"}));
    // The reference is compared with itself, so these differences must be exactly zero and need no
    // tolerance.
    for (const char* key : {"deltaNpv", "deltaImport", "deltaEnergyValue"}) EXPECT_EQ(rows[0][key], 0.0) << key;
    EXPECT_EQ(rows[0]["deltaCost"], 0);
    for (const Json& row : rows) EXPECT_TRUE(row["pricesComplete"].get<bool>()) << row["name"];

    const Json& five = rows[1];
    EXPECT_EQ(five["option"], option(5, 3, 4500, 0));
    // The storage costs 4500 and the reference 0, which leaves 4500 as the additional cost.
    EXPECT_EQ(five["deltaCost"], 4500);
    EXPECT_DOUBLE_EQ(five["deltaNpv"].get<double>(), five["npv"].get<double>() - rows[0]["npv"].get<double>());
    // The sign is turned round against deltaNpv: the import of the row is subtracted from that of
    // the reference, so a positive value means less energy bought from the grid.
    EXPECT_DOUBLE_EQ(five["deltaImport"].get<double>(),
                     rows[0]["gridImport"].get<double>() - five["gridImport"].get<double>());
    EXPECT_GT(five["deltaImport"].get<double>(), 0.0);
    // The larger storage reaches the higher autarky here, which makes the 10 kWh option with id
    // "0" the best one although it stands last in the rows.
    EXPECT_GT(rows[2]["autarky"].get<double>(), five["autarky"].get<double>());
    EXPECT_EQ(result["bestAutarky"], "0");
    // The invest of a storage row holds the PV system and the storage.
    EXPECT_DOUBLE_EQ(five["invest"].get<double>() - rows[0]["invest"].get<double>(), 4500.0);

    // Energy value: the avoided import against the remunerated feed-in.
    const Json& mittel = five["project"]["scenarios"][1];
    // Scenarios are addressed by position, so the key is checked first; a reordered scenario list
    // should stop the test here.
    ASSERT_EQ(mittel["key"], "mittel");
    // A positive electricity price is the precondition for the last check of this block: at a
    // price of zero, avoided import would have no value and the storage could not raise the energy
    // value.
    const double tariff = five["project"]["economics"]["electricityPrice"].get<double>();
    EXPECT_GT(tariff, 0.0);
    EXPECT_DOUBLE_EQ(five["deltaEnergyValue"].get<double>(),
                     five["energyValue"].get<double>() - rows[0]["energyValue"].get<double>());
    EXPECT_GT(five["deltaEnergyValue"].get<double>(), 0.0);

    // Finds the expected winner independently of the code under test. The strict comparison keeps
    // the first of several equal values, which is the smaller size because the rows ascend. The
    // start value of -1e300 lets a negative net present value win as well.
    std::string best;
    double bestNpv = -1e300;
    for (const Json& row : rows) {
        if (row["npv"].get<double>() > bestNpv) {
            bestNpv = row["npv"].get<double>();
            best = row["id"].get<std::string>();
        }
    }
    EXPECT_EQ(result["bestValue"], best);
}

// Prices can be missing on either side: the options carry no costs, or the project's prices are
// not confirmed. Both must give the same reduced rows instead of a refusal, with the energy
// figures still filled.
TEST_F(BatterySizeComparison, UnpricedRowsKeepEnergyFiguresOnly) {
    struct Case {
        const char* name;
        Json project;
        Json options;
    };
    Json unconfirmed = test::exampleStudyProject();
    // An empty price review withdraws the confirmation. The options of this case do carry costs,
    // which shows that option costs alone are not enough for a priced comparison.
    unconfirmed["economics"]["priceReview"] = "";
    const Case cases[] = {
        {"options without cost", test::exampleStudyProject(), Json::array({option(0, 0), option(5, 3)})},
        {"unconfirmed project", unconfirmed, Json::array({option(0, 0, 0, 0), option(5, 3, 4500, 0)})},
    };
    for (const Case& c : cases) {
        // Collects the progress records, so that their order and content can be compared and not
        // just their number.
        std::vector<Json> steps;
        const Json result = compareBatterySizes(studyInput(c.project, c.options), [&](const Json& s) { steps.push_back(s); });
        EXPECT_EQ(result["hasCosts"], false) << c.name;
        EXPECT_TRUE(result["bestValue"].is_null()) << c.name;
        // Autarky needs no prices, so a best size is still named: position 1, the 5 kWh storage.
        EXPECT_EQ(result["bestAutarky"], "1") << c.name;
        // One record per size, counted from 1 with a constant total; two options give 1 of 2 and
        // then 2 of 2.
        EXPECT_EQ(steps, (std::vector<Json>{Json{{"tested", 1}, {"total", 2}}, Json{{"tested", 2}, {"total", 2}}}))
            << c.name;
        const Json& row = result["rows"][1];
        // The unpriced row has its own, shorter shape: it drops fields such as "project" and
        // "pricesComplete" but keeps the money fields, so a reader finds the key in either case.
        EXPECT_EQ(keysOf(row), (std::vector<std::string>{"id", "name", "batteryKwh", "autarky", "gridImport", "feed",
                                                         "pv", "invest", "npv", "payback", "option", "energyValue",
                                                         "deltaNpv", "deltaImport", "deltaEnergyValue", "deltaCost"}))
            << c.name;
        // Unknown money figures are null and not 0, since a zero could be taken for a real result.
        for (const char* key : {"invest", "npv", "payback", "deltaNpv"}) EXPECT_TRUE(row[key].is_null()) << key;
        EXPECT_GT(row["deltaImport"].get<double>(), 0.0) << c.name;
        EXPECT_GT(row["deltaEnergyValue"].get<double>(), 0.0) << c.name;
        EXPECT_EQ(row["name"], "Speicher 5 kWh");
        EXPECT_EQ(row["batteryKwh"], 5);
    }
}

// With a tie, the winner must depend on the size and not on the position in the input. The 6 kWh
// storage is given first and the 5 kWh storage last, so a choice by input order would return "0"
// instead of "2".
TEST_F(BatterySizeComparison, EqualValueGoesToTheSmallerSize) {
    // Both storages are limited to 0.01 kW, so neither ever fills: the same
    // flows and, at the same cost, the same net present value.
    const Json options = Json::array({option(6, 0.01, 100, 0), option(0, 0, 0, 0), option(5, 0.01, 100, 0)});
    const Json result = compareBatterySizes(studyInput(test::exampleStudyProject(), options), nullptr);
    const Json& rows = result["rows"];
    // These three conditions set up the tie. The values must be exactly equal, and both storages
    // must beat the reference, or else the expected winner would say nothing about how a tie is
    // resolved.
    ASSERT_EQ(rows[1]["id"], "2");
    ASSERT_EQ(rows[1]["npv"], rows[2]["npv"]);
    ASSERT_GT(rows[1]["npv"].get<double>(), rows[0]["npv"].get<double>());
    EXPECT_EQ(result["bestValue"], "2");
    // The autarky is tied as well and is resolved by the same rule.
    EXPECT_EQ(result["bestAutarky"], "2");
}

// Goes through the refusals one by one. Each case checks the exact sentence and that no progress
// was reported, so an invalid later option must be found before the first size is calculated.
TEST_F(BatterySizeComparison, RefusalsBeforeAnyCalculation) {
    // A case spoils either the project, through change, or the option list, and leaves the other
    // part valid, so that the expected sentence has a single cause.
    struct Case {
        const char* name;
        std::function<void(Json& project)> change;
        Json options;
        std::string sentence;
    };
    // A valid list for the cases in which the project itself is the reason for the refusal.
    const Json two = Json::array({option(0, 0, 0, 0), option(5, 3, 4500, 0)});
    // One reference and the sizes 1 to 8 kWh, nine options in all. Each is valid by itself and no
    // size occurs twice, so only the number of options is left to be refused.
    Json nine = Json::array({option(0, 0, 0, 0)});
    for (int i = 1; i < 9; ++i) nine.push_back(option(i, 3, 1000 * i, 0));
    const auto none = [](Json&) {};
    const Case cases[] = {
        {"one size", none, Json::array({option(0, 0, 0, 0)}), kStorageSizeCount},
        {"nine sizes", none, nine, kStorageSizeCount},
        {"no list", none, Json::object(), kStorageSizeCount},
        {"two references", none, Json::array({option(0, 0, 0, 0), option(0.0, 0, 0, 0)}), kOneStorageFreeReference},
        {"no reference", none, Json::array({option(4, 2, 1, 0), option(5, 3, 1, 0)}), kOneStorageFreeReference},
        {"5 and 5.0", none, Json::array({option(0, 0, 0, 0), option(5, 3, 1, 0), option(5.0, 2, 1, 0)}),
         kStorageSizeTwice},
        {"0.05 kWh", none, Json::array({option(0, 0, 0, 0), option(0.05, 3, 1, 0)}), kStorageSizeTooSmall},
        {"reference with 3 kW", none, Json::array({option(0, 3, 0, 0), option(5, 3, 1, 0)}),
         kReferenceWithStorageValues},
        {"reference with costs", none, Json::array({option(0, 0, 100, 0), option(5, 3, 1, 0)}),
         kReferenceWithStorageValues},
        {"capacity text", none, Json::array({option(0, 0, 0, 0), option("5", 3, 1, 0)}),
         "Nutzbare Kapazität: gültige Zahl von 0 bis 10.000 erforderlich."},
        {"power too low", none, Json::array({option(0, 0, 0, 0), option(5, 0.001, 1, 0)}),
         "Lade-/Entladeleistung: gültige Zahl von 0,01 bis 10.000 erforderlich."},
        {"negative cost", none, Json::array({option(0, 0, 0, 0), option(5, 3, -1, 0)}),
         "Speicherinvestition: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"replacement too high", none, Json::array({option(0, 0, 0, 0), option(5, 3, 1, 2e7)}),
         "Austauschkosten: gültige Zahl von 0 bis 10.000.000 erforderlich."},
        {"package price", [](Json& p) { p["economics"]["batteryIncludedInPvPrice"] = true; }, two,
         kStoragePackageNotSeparable},
        {"integrated storage", [](Json& p) { p["integratedStorage"] = Json{{"usableKwh", 5}}; }, two,
         kStoragePackageNotSeparable},
        {"full feed-in", [](Json& p) { p["economics"]["fullFeedIn"] = true; }, two, kStorageComparisonFullFeedIn},
        {"shared supply unpriced",
         [](Json& p) {
             // Shared supply is stricter than the ordinary comparison. Without it, an unconfirmed
             // project still gets rows with energy figures; with it, both confirmed prices and
             // option costs are required.
             p["ggv"] = Json{{"enabled", true}};
             p["economics"]["priceReview"] = "";
         },
         two, kGgvStorageComparisonPrices},
        {"shared supply without option costs", [](Json& p) { p["ggv"] = Json{{"enabled", true}}; },
         Json::array({option(0, 0), option(5, 3)}), kGgvStorageComparisonPrices},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh example, so a change cannot reach the next one.
        Json project = test::exampleStudyProject();
        c.change(project);
        int steps = 0;
        EXPECT_EQ(sentenceOf([&] { compareBatterySizes(studyInput(project, c.options), [&](const Json&) { ++steps; }); }),
                  c.sentence)
            << c.name;
        EXPECT_EQ(steps, 0) << c.name;
    }
}

// A project that holds a planned roof but no adopted layout must be refused with a request to
// adopt it, even though its options are valid.
TEST_F(BatterySizeComparison, RoofsNeedTheAdoptedLayoutFirst) {
    Json project = test::exampleStudyProject();
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::southRoof("a", 10, 6, "pitched", 0));
    project["planner"] = recomputePlannerLayout(planner);
    // Without this entry the planner's layout is the only roof information left in the project.
    project.erase("roof");
    const Json options = Json::array({option(0, 0, 0, 0), option(5, 3, 4500, 0)});
    int steps = 0;
    // The strict validation names the missing adoption already; either way
    // nothing is calculated.
    const std::string sentence =
        sentenceOf([&] { compareBatterySizes(studyInput(project, options), [&](const Json&) { ++steps; }); });
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the sentence free.
    EXPECT_EQ(sentence.rfind("Dachbelegung zuerst übernehmen", 0), 0u) << sentence;
    EXPECT_EQ(steps, 0);
}

// The cancel check is a callback that ends the comparison by throwing. Its exception must reach
// the caller unchanged, without a partial result.
TEST_F(BatterySizeComparison, CancelStopsBetweenSizes) {
    const Json options = Json::array({option(0, 0), option(5, 3), option(7.5, 3)});
    int checks = 0;
    int steps = 0;
    EXPECT_EQ(sentenceOf([&] {
                  compareBatterySizes(
                      studyInput(test::exampleStudyProject(), options), [&](const Json&) { ++steps; },
                      [&] {
                          // The first check passes and one size is reported; the second check
                          // throws, so the count stays at 1 of 3 sizes.
                          if (++checks == 2) throw FormatError("abgebrochen");
                      });
              }),
              "abgebrochen");
    EXPECT_EQ(steps, 1);
}

// Covers how one option turns into a project variant: which storage and cost fields are replaced,
// which entries are dropped and which values are kept from the project.
TEST(BatterySizeVariant, SetsTheStorageAndItsCosts) {
    Json project = test::exampleStudyProject();
    // These entries describe the storage chosen so far. They must not survive in a variant with
    // another size, where they would contradict the new values.
    project["batterySelection"] = Json{{"id", "b1"}};
    project["compatibilityStatus"] = Json{{"ok", true}};
    project["catalogDraft"] = Json{{"items", Json::array()}};
    // A replacement year other than 0 is needed for the option's replacement cost of 3100 to
    // count.
    project["economics"]["batteryReplaceYear"] = 12;
    project["offerItems"] = Json::array({Json{{"category", "pv"}, {"quantity", 1}}});
    // The builder works on a copy. This snapshot proves that the caller's project stays as it was,
    // which matters when several variants are built from one project.
    const Json before = project;

    const Json variant = buildBatterySizeVariant(project, option(7.5, 4, 5200, 3100));
    EXPECT_EQ(project, before);
    // This project brings no group of its own, so the variant gets the common sizing group.
    EXPECT_EQ(variant["variant"]["groupId"], kBatterySizingGroup);
    // Names use the decimal comma: 7.5 becomes "7,5", while a whole real such as 10.0 is written
    // "10", as checked further down.
    EXPECT_EQ(variant["variant"]["name"], "Speicher 7,5 kWh");
    for (const char* key : {"batterySelection", "compatibilityStatus", "catalogDraft"}) {
        EXPECT_FALSE(variant.contains(key)) << key;
    }
    EXPECT_EQ(variant["battery"]["enabled"], true);
    EXPECT_EQ(variant["battery"]["usableKwh"], 7.5);
    EXPECT_EQ(variant["battery"]["powerKw"], 4);
    // An option has no efficiency, so the project's value stays in force.
    EXPECT_EQ(variant["battery"]["roundTripEff"], project["battery"]["roundTripEff"]);
    EXPECT_EQ(variant["economics"]["investBattery"], 5200);
    EXPECT_EQ(variant["economics"]["batteryReplaceCost"], 3100);
    EXPECT_EQ(variant["offerItems"], Json::array());

    // Without a replacement year the replacement costs nothing.
    project["economics"]["batteryReplaceYear"] = 0;
    EXPECT_EQ(buildBatterySizeVariant(project, option(10, 5, 7000, 3100))["economics"]["batteryReplaceCost"], 0);
    EXPECT_EQ(buildBatterySizeVariant(project, option(10.0, 5, 7000, 3100))["variant"]["name"], "Speicher 10 kWh");

    // Built from the snapshot, in which the replacement year is still 12. The replacement cost of
    // 0 thus belongs to the reference and does not come from a missing year.
    const Json reference = buildBatterySizeVariant(before, option(0, 0, 0, 0));
    EXPECT_EQ(reference["variant"]["name"], "Ohne Speicher");
    EXPECT_EQ(reference["battery"]["enabled"], false);
    EXPECT_EQ(reference["battery"]["usableKwh"], 0);
    EXPECT_EQ(reference["economics"]["batteryReplaceCost"], 0);

    Json grouped = test::exampleStudyProject();
    // A project that already belongs to a group keeps its id, so the variant joins the variants it
    // has.
    grouped["variant"] = Json{{"groupId", "g-7"}, {"name", "Ausgangsplanung"}};
    EXPECT_EQ(buildBatterySizeVariant(grouped, option(5, 3, 1, 0))["variant"]["groupId"], "g-7");
}

// The optional third argument selects the energy-only mode. Without it the costs are required and
// a confirmed project stays confirmed; with it missing costs are accepted and the confirmation is
// withdrawn.
TEST(BatterySizeVariant, PriceReviewFollowsTheCostMode) {
    const Json project = test::exampleStudyProject();
    ASSERT_TRUE(arePricesConfirmed(project));
    EXPECT_TRUE(arePricesConfirmed(buildBatterySizeVariant(project, option(5, 3, 4500, 0))));
    // The storage gets an investment of 0 in this mode. Clearing the review keeps that placeholder
    // from passing as a confirmed price.
    const Json energyOnly = buildBatterySizeVariant(project, option(5, 3), true);
    EXPECT_EQ(energyOnly["economics"]["priceReview"], "");
    EXPECT_EQ(energyOnly["economics"]["investBattery"], 0);
    // Costs are wanted but missing.
    EXPECT_EQ(sentenceOf([&] { buildBatterySizeVariant(project, option(5, 3)); }),
              "Speicherinvestition: gültige Zahl von 0 bis 10.000.000 erforderlich.");
    // A reference without power, read as 0.
    EXPECT_EQ(sentenceOf([&] { buildBatterySizeVariant(project, Json{{"capacity", 0}}, true); }),
              "Lade-/Entladeleistung: gültige Zahl von 0 bis 10.000 erforderlich.");
}

// Feeds the summary with a small handmade result, so no calculation is needed. The shared supply
// part is removed step by step to show which source the figures come from and when the summary
// refuses.
TEST(VariantSummary, SharedSupplyFiguresAndMissingEconomics) {
    Json result = Json::object();
    result["project"] = test::exampleStudyProject();
    result["project"]["variant"] = Json{{"groupId", "g"}, {"name", "Mit Speicher"}};
    result["kwp"] = 9.8;
    result["horizon"] = 20;
    // These totals differ from the shared supply figures on purpose: a row that read autarky,
    // import or feed-in from here would fail the checks below.
    result["year1"] = Json{{"totals", {{"pv", 9000.0}, {"autarky", 0.4}, {"imp", 2800.0}, {"feed", 5000.0}}},
                           {"monthly", {{"pv", Json::array({1, 2})}}}};
    result["ggv"] = Json{{"allocated", 3000.0},
                         {"participantDemand", 12000.0},
                         {"feed", 4100.0},
                         {"financial", {{"available", true}, {"investTotal", 21000}, {"npv", 5300.5}}}};
    const Json row = summarizeVariantForComparison("3", result);
    EXPECT_EQ(row.size(), 20u);
    EXPECT_EQ(row["id"], "3");
    EXPECT_EQ(row["name"], "Mit Speicher");
    EXPECT_EQ(row["pricesComplete"], true);
    EXPECT_EQ(row["batteryKwh"], 10.0);
    // Shared supply measures against the participants' demand: 3000 of 12000 kWh is 0.25, not the
    // 0.4 of the yearly totals. The import is the remainder, 12000 - 3000 = 9000.
    EXPECT_DOUBLE_EQ(row["autarky"].get<double>(), 0.25);
    EXPECT_DOUBLE_EQ(row["selfConsumption"].get<double>(), 3000.0 / 9000.0);
    EXPECT_DOUBLE_EQ(row["gridImport"].get<double>(), 9000.0);
    EXPECT_EQ(row["feed"], 4100.0);
    EXPECT_EQ(row["invest"], 21000);
    EXPECT_EQ(row["npv"], 5300.5);
    // The financial part has no payback, and the summary must pass that on as null instead of
    // failing.
    EXPECT_TRUE(row["payback"].is_null());
    EXPECT_TRUE(row["shading"].is_null());
    EXPECT_EQ(row["source"], result["project"]["location"]["source"]);

    // Shared supply without financial figures is refused, and the sentence names the variant and
    // the entries to be completed.
    result["ggv"].erase("financial");
    EXPECT_EQ(sentenceOf([&] { summarizeVariantForComparison("3", result); }),
              "Für den GGV-Variantenvergleich in „Mit Speicher“: Gebäudestrompreis ergänzen; jährliche "
              "Mess-/Verwaltungskosten ergänzen.");
    result.erase("ggv");
    EXPECT_EQ(sentenceOf([&] { summarizeVariantForComparison("3", result); }), kGgvComparisonPricesMissing);
    // An economics record marked as unavailable is accepted, unlike a missing one. The row is then
    // flagged as incomplete and takes its energy figures from the yearly totals again.
    result["results"] = Json{{"mittel", {{"econ", {{"available", false}, {"npv", nullptr}}}}}};
    const Json open = summarizeVariantForComparison("4", result);
    EXPECT_EQ(open["pricesComplete"], false);
    EXPECT_EQ(open["autarky"], 0.4);
    EXPECT_EQ(open["gridImport"], 2800.0);
    EXPECT_EQ(open["name"], "Mit Speicher");
}

}  // namespace
}  // namespace vantero
