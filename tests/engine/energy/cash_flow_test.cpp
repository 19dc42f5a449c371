/*
 * Works through the cash flow of a plant with figures that can be followed by hand. Energy years
 * and an economics record go into computeCashFlow, which returns one row per year and a summary
 * drawn from them. The tests start from a plain rooftop case and change a few fields at a time:
 * loan, price rise, end of the remuneration, replacements, and park contracts. The last test feeds
 * internalRateOfReturn directly with series that have a rate and series that have none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/energy/cash_flow.hpp"
#include "engine/energy/economics_summary.hpp"

namespace vantero {
namespace {

// n equal years of a rooftop plant (kWh).
Json rooftopYears(int n, double pv = 5000, double selfUse = 2000, double feed = 3000, double imp = 2000,
                  double load = 4000) {
    // The default figures balance: 2000 used + 3000 fed in = 5000 produced, and 2000 used + 2000
    // imported = 4000 load. A test that overrides one of them need not keep that balance.
    Json years = Json::array();
    for (int j = 0; j < n; ++j) {
        years.push_back({{"pv", pv}, {"selfUse", selfUse}, {"feed", feed}, {"imp", imp}, {"load", load}});
    }
    return years;
}

// The neutral base case: no loan, price rise, inflation or discounting, so a year's result is the
// same in every row until a test changes a field. Electricity price and feed-in tariff are in
// cents, so 30 counts as 0.30 € per kWh; shares and rates are fractions.
Json rooftopEconomics() {
    return parseJson(R"({"invest":10000,"investBattery":0,"investOther":0,"loanShare":0,"loanRate":0,
        "loanYears":10,"electricityPrice":30,"priceIncrease":0,"feedInTariff":8,"postEegValue":0,"eegYears":20,
        "negPriceShare":0,"opexRate":0,"opexFixed":100,"opexInflation":0,"inverterYear":0,"inverterCost":0,
        "batteryReplaceYear":0,"batteryReplaceCost":0,"discountRate":0,"co2Factor":0.4})");
}

// Returns the keys in the order in which the object yields them. The expected lists are not
// alphabetical, so comparing with them pins the order of the fields as well as their presence.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

TEST(CashFlow, UnconfirmedPricesGiveTheEmptySummary) {
    const Json econ = computeCashFlow(rooftopYears(20), rooftopEconomics(), false);
    // Without confirmed prices no figure of the years may show through: the whole result equals
    // the empty summary, although 20 full years were passed in.
    EXPECT_EQ(writeJson(econ), writeJson(emptyEconomicsSummary()));
    EXPECT_EQ(econ["basis"], "Preise offen");
}

TEST(CashFlow, RooftopPlantWithoutLoan) {
    // By hand: savings 2000 kWh × 0.30 € = 600, feed 3000 × 0.08 = 240, opex
    // 100: 740 € a year against 10,000 €.
    const Json econ = computeCashFlow(rooftopYears(20), rooftopEconomics(), true);
    EXPECT_EQ(keysOf(econ), (std::vector<std::string>{
                                "available", "rows", "investTotal", "equity", "loan", "annuity", "paybackYear",
                                "paybackYearProject", "npv", "npvProject", "irr", "irrProject", "irrEquity", "basis",
                                "lcoe", "totalBenefit", "totalCost", "netBenefit", "netBenefitProject", "remainingDebt",
                                "costWithout", "costWith", "costSaving", "avgAnnualBenefit", "co2Total",
                                "annualReturn"}));
    EXPECT_EQ(econ["available"], true);
    EXPECT_EQ(econ["basis"], "Projekt ohne Finanzierung");
    EXPECT_EQ(econ["rows"].size(), 20u);
    EXPECT_EQ(econ["equity"], 10000.0);
    EXPECT_EQ(econ["loan"], 0.0);
    // 13 years bring 13 × 740 = 9620 €, which leaves 380 €; the year is then split in proportion,
    // 380 / 740 = 0.51, giving about 13.51 years.
    EXPECT_NEAR(econ["paybackYearProject"].get<double>(), 13.0 + 380.0 / 740.0, 1e-12);
    EXPECT_NEAR(econ["paybackYear"].get<double>(), 13.0 + 380.0 / 740.0, 1e-12);
    // With a discount rate of 0 the present value is the plain sum, 20 × 740 − 10000.
    EXPECT_NEAR(econ["npvProject"].get<double>(), 4800.0, 1e-9);
    EXPECT_EQ(econ["npv"], econ["npvProject"]);
    // Rate of −10000, 20 × 740 by 50-digit decimal bisection in Python.
    EXPECT_NEAR(econ["irrProject"].get<double>(), 0.040640990397354930, 1e-12);
    EXPECT_EQ(econ["irr"], econ["irrProject"]);
    // Without a loan there is no separate equity rate, and irr takes the project's rate instead.
    EXPECT_TRUE(econ["irrEquity"].is_null());
    EXPECT_NEAR(econ["lcoe"].get<double>(), 12.0, 1e-12);  // (10000 + 20 × 100) / 100,000 kWh
    // 20 × (600 + 240); running costs are not deducted here but appear in the total cost, 10000 +
    // 20 × 100.
    EXPECT_NEAR(econ["totalBenefit"].get<double>(), 16800.0, 1e-9);
    EXPECT_NEAR(econ["totalCost"].get<double>(), 12000.0, 1e-9);
    EXPECT_NEAR(econ["netBenefit"].get<double>(), 4800.0, 1e-9);
    EXPECT_NEAR(econ["netBenefitProject"].get<double>(), 4800.0, 1e-9);
    // What the load would cost from the grid alone: 4000 kWh × 0.30 € × 20 years.
    EXPECT_NEAR(econ["costWithout"].get<double>(), 24000.0, 1e-9);
    EXPECT_NEAR(econ["costWith"].get<double>(), 19200.0, 1e-9);  // 10000 + 20 × (600 − 240 + 100)
    EXPECT_NEAR(econ["costSaving"].get<double>(), 4800.0, 1e-9);
    EXPECT_NEAR(econ["avgAnnualBenefit"].get<double>(), 840.0, 1e-9);
    // All 5000 kWh produced count, not just the own use: 5000 × 0.4 × 20.
    EXPECT_NEAR(econ["co2Total"].get<double>(), 40000.0, 1e-9);
    // The net benefit over the total cost, per year: 4800 / 12000 / 20.
    EXPECT_NEAR(econ["annualReturn"].get<double>(), 0.02, 1e-15);

    const Json& row = econ["rows"][0];
    EXPECT_EQ(keysOf(row), (std::vector<std::string>{"year", "price", "pv", "selfUse", "feed", "imp", "savings",
                                                     "feedRevenue", "opex", "replacement", "debt", "terminalDebt",
                                                     "cf", "cum", "cumTotal", "notes"}));
    // Compared as text, because the year has to be written as an integer, "1" and not "1.0".
    EXPECT_EQ(writeJson(row["year"]), "1");
    EXPECT_NEAR(row["cf"].get<double>(), 740.0, 1e-9);
    EXPECT_NEAR(row["cum"].get<double>(), -9260.0, 1e-9);
    for (const Json& r : econ["rows"]) {
        EXPECT_EQ(r["debt"], 0.0);
        EXPECT_EQ(r["terminalDebt"], 0.0);
        EXPECT_EQ(r["notes"], Json::array());
    }
}

TEST(CashFlow, LoanWithoutInterestOverTenYears) {
    Json e = rooftopEconomics();
    e["loanShare"] = 1;
    // A rate of 0 is a case of its own, since the usual annuity formula would divide by zero. The
    // loan is repaid in equal parts, 10000 / 10 = 1000 a year.
    e["loanRate"] = 0;
    e["loanYears"] = 10;
    const Json econ = computeCashFlow(rooftopYears(20), e, true);
    EXPECT_EQ(econ["basis"], "Eigenkapital nach Finanzierung");
    EXPECT_EQ(econ["equity"], 0.0);
    EXPECT_EQ(econ["annuity"], 1000.0);
    for (int j = 0; j < 20; ++j) EXPECT_EQ(econ["rows"][j]["debt"], j < 10 ? 1000.0 : 0.0) << "year " << j + 1;
    EXPECT_EQ(econ["remainingDebt"], 0.0);
    // With no equity put in there is nothing to pay back, so the payback stays null even though
    // the net present value is positive.
    EXPECT_TRUE(econ["paybackYear"].is_null());
    EXPECT_TRUE(econ["irrEquity"].is_null());  // the first equity flow is 0
    EXPECT_TRUE(econ["irr"].is_null());
    // Equity value: 10 × (740 − 1000) + 10 × 740 at a discount rate of 0.
    EXPECT_NEAR(econ["npv"].get<double>(), 4800.0, 1e-9);
    EXPECT_NEAR(econ["npvProject"].get<double>(), 4800.0, 1e-9);
}

TEST(CashFlow, LoanLongerThanTheHorizonEndsInTerminalDebt) {
    Json e = rooftopEconomics();
    e["loanShare"] = 0.5;
    e["loanRate"] = 0.05;
    e["loanYears"] = 30;
    const Json econ = computeCashFlow(rooftopYears(20), e, true);
    // 5,000 € at 5 % over 30 years, after 20 payments (50-digit decimals in
    // Python): annuity 325.25717540138, remaining 2511.5496922648.
    EXPECT_NEAR(econ["annuity"].get<double>(), 325.25717540138293, 1e-9);
    const Json& last = econ["rows"][19];
    EXPECT_NEAR(last["terminalDebt"].get<double>(), 2511.5496922648498, 1e-7);
    EXPECT_EQ(last["notes"], Json::array({"Restschuld am Ende des Betrachtungszeitraums"}));
    // The summary repeats the debt left in the last row; earlier rows show 0 although the loan is
    // still running.
    EXPECT_EQ(econ["remainingDebt"], last["terminalDebt"]);
    EXPECT_EQ(econ["rows"][18]["terminalDebt"], 0.0);
    // The paid-off debt turns the last equity flow negative: two sign
    // changes, so the equity has no rate of return.
    EXPECT_LT(econ["rows"][19]["cf"].get<double>(), 0.0);
    // The last equity flow is about 740 − 325.26 − 2511.55 = −2096.81 €, after 414.74 € in each
    // year before. With a loan irr follows the equity and is null too, while the project's rate
    // ignores the financing and remains.
    EXPECT_TRUE(econ["irrEquity"].is_null());
    EXPECT_TRUE(econ["irr"].is_null());
    EXPECT_FALSE(econ["irrProject"].is_null());
}

TEST(CashFlow, TimeVariableTariffSavingsRiseWithThePrice) {
    Json years = rooftopYears(20);
    // A given yearly saving replaces own use × price; otherwise the first row would show 600
    // instead of 500. It still rises with the price, to 510 in year 2.
    for (Json& y : years) y["tariffSavingsEuro"] = 500;
    Json e = rooftopEconomics();
    e["priceIncrease"] = 0.02;
    const Json econ = computeCashFlow(years, e, true);
    for (int j = 1; j <= 20; ++j) {
        EXPECT_NEAR(econ["rows"][j - 1]["savings"].get<double>(), 500.0 * std::pow(1.02, j - 1), 1e-9) << j;
    }
    const Json flat = computeCashFlow(rooftopYears(20), e, true);
    // Row 3 is year 4, so three increases have been applied; the first year is at the unchanged
    // price.
    EXPECT_NEAR(flat["rows"][3]["savings"].get<double>(), 2000 * 0.30 * std::pow(1.02, 3), 1e-9);
    EXPECT_NEAR(flat["rows"][3]["price"].get<double>(), 30 * std::pow(1.02, 3), 1e-12);
}

TEST(CashFlow, FeedInAfterTheRemunerationPeriod) {
    Json e = rooftopEconomics();
    e["negPriceShare"] = 0.1;
    e["postEegValue"] = 5;
    const Json econ = computeCashFlow(rooftopYears(25), e, true);
    // Row 19 is year 20, the last with the tariff, cut by the share of negative prices: 240 × 0.9
    // = 216 €. From year 21 the later value of 5 ct applies without that cut, 3000 × 0.05 = 150 €.
    EXPECT_NEAR(econ["rows"][19]["feedRevenue"].get<double>(), 3000 * 0.08 * 0.9, 1e-9);
    EXPECT_NEAR(econ["rows"][20]["feedRevenue"].get<double>(), 3000 * 0.05, 1e-9);
}

TEST(CashFlow, ReplacementsAndTheTwoPaybacks) {
    // 1,000 € a year on 7,500 €: black in year 8 (7.5); a 14,000 € storage
    // replacement in year 20 sends it back below 0 until year 22 (21.5).
    Json e = rooftopEconomics();
    e["invest"] = 7500;
    e["feedInTariff"] = 0;
    e["opexFixed"] = 0;
    e["inverterYear"] = 12;
    e["inverterCost"] = 0;
    e["batteryReplaceYear"] = 20;
    e["batteryReplaceCost"] = 14000;
    // 3333.33 kWh × 0.30 € make the 1,000 € a year; feed-in and running costs are 0.
    const Json econ = computeCashFlow(rooftopYears(25, 5000, 3333.3333333333335, 0), e, true);
    EXPECT_NEAR(econ["paybackYearProject"].get<double>(), 7.5, 1e-9);
    // The two paybacks differ once the balance falls below 0 again. After year 20 it is −7500 +
    // 20000 − 14000 = −1500 €, so the lasting payback comes 1.5 years later, while the project
    // payback keeps the first crossing.
    EXPECT_NEAR(econ["paybackYear"].get<double>(), 21.5, 1e-9);
    EXPECT_EQ(econ["rows"][11]["notes"], Json::array());  // inverter cost 0: no event
    EXPECT_EQ(econ["rows"][19]["notes"], Json::array({"Speichertausch"}));
    EXPECT_EQ(econ["rows"][19]["replacement"], 14000.0);

    Json free = rooftopEconomics();
    free["invest"] = 0;
    free["opexFixed"] = 0;
    const Json gift = computeCashFlow(rooftopYears(20), free, true);
    // An investment of 0 gives no payback and no rate, as null and not as year 0.
    EXPECT_TRUE(gift["paybackYearProject"].is_null());
    EXPECT_TRUE(gift["paybackYear"].is_null());
    EXPECT_TRUE(gift["irrProject"].is_null());
    EXPECT_EQ(gift["lcoe"], 0.0);
}

// Adds a park to the rooftop record. Lease, care and marketing make 600 € of fixed costs a year,
// with opexFixed set to 0 so nothing else joins them. The storage block is filled in although the
// fixed contract must leave it out.
Json parkEconomics() {
    Json e = rooftopEconomics();
    e["feedInTariff"] = 7;
    e["opexFixed"] = 0;
    e["park"] = parseJson(R"({"enabled":true,
        "contract":{"kind":"fixed","years":10,"priceCt":7,"afterCt":3,"escalation":0.02,"feeCt":0.5},
        "costs":{"connectionInvest":2000,"leaseAnnual":300,"careAnnual":200,"marketingAnnual":100,
                 "decommissioning":1000,"importPriceCt":25},
        "market":{"storage":{"enabled":true,"invest":5000,"opexAnnual":50,"replacementYear":12,"replacementCost":0}}})");
    return e;
}

Json parkYears(int n) {
    Json years = Json::array();
    for (int j = 0; j < n; ++j) {
        years.push_back({{"pv", 100000}, {"selfUse", 0}, {"feed", 95000}, {"imp", 400}, {"load", 400},
                         {"parkAuxImport", 400}, {"marketRevenue", 6000}});
    }
    return years;
}

TEST(CashFlow, ParkContractPrices) {
    const Json econ = computeCashFlow(parkYears(25), parkEconomics(), true);
    EXPECT_EQ(econ["investTotal"], 12000.0);  // no storage outside a market contract
    const Json& y1 = econ["rows"][0];
    EXPECT_EQ(keysOf(y1), (std::vector<std::string>{"year", "price", "pv", "selfUse", "feed", "imp", "savings",
                                                    "feedRevenue", "contractTariffCt", "marketingFee",
                                                    "parkImportCost", "parkFixedOpex", "decommissioning", "opex",
                                                    "replacement", "debt", "terminalDebt", "cf", "cum", "cumTotal",
                                                    "notes"}));
    EXPECT_NEAR(y1["feedRevenue"].get<double>(), 95000 * 0.07, 1e-9);
    // Row 9 is year 10, the last of the contract, with nine escalations: 7 × 1.02^9 = 8.37 ct.
    // Year 11 drops to afterCt, which is not escalated.
    EXPECT_NEAR(econ["rows"][9]["contractTariffCt"].get<double>(), 7 * std::pow(1.02, 9), 1e-12);
    EXPECT_NEAR(econ["rows"][10]["contractTariffCt"].get<double>(), 3.0, 1e-12);
    // The fee is due on the energy fed in, 95000 × 0.005 €; the park's own draw is bought
    // separately, 400 × 0.25 €. Both join the 600 € in opex.
    EXPECT_NEAR(y1["marketingFee"].get<double>(), 475.0, 1e-9);
    EXPECT_NEAR(y1["parkImportCost"].get<double>(), 100.0, 1e-9);
    EXPECT_NEAR(y1["opex"].get<double>(), 600 + 475 + 100, 1e-9);
    EXPECT_NEAR(y1["savings"].get<double>(), 0.0, 1e-12);
    const Json& last = econ["rows"][24];
    EXPECT_EQ(last["decommissioning"], 1000.0);
    EXPECT_EQ(last["notes"], Json::array({"Rückbau am Betrachtungsende"}));
    // Parks value their produced energy by the feed-in: co2 of feed − own draw.
    EXPECT_NEAR(econ["co2Total"].get<double>(), 25 * (95000 - 400) * 0.4, 1e-6);
    // Dismantling counts among the costs and the energy fed in is the divisor: 42375 € / 2375000
    // kWh, about 1.78 ct.
    EXPECT_NEAR(econ["lcoe"].get<double>(), (12000 + 25 * 1175 + 1000) / (25 * 95000.0) * 100, 1e-9);

    // Without contract years the escalated contract price runs to the end.
    Json open = parkEconomics();
    open["park"]["contract"].erase("years");
    const Json openEcon = computeCashFlow(parkYears(25), open, true);
    EXPECT_NEAR(openEcon["rows"][24]["contractTariffCt"].get<double>(), 7 * std::pow(1.02, 24), 1e-12);
    EXPECT_NEAR(openEcon["rows"][0]["feedRevenue"].get<double>(), 95000 * 0.07, 1e-9);

    Json unpaid = parkEconomics();
    unpaid["park"]["contract"]["kind"] = "unpaid";
    EXPECT_EQ(computeCashFlow(parkYears(25), unpaid, true)["rows"][3]["feedRevenue"], 0.0);
}

TEST(CashFlow, ParkMarketContractWithStorage) {
    Json e = parkEconomics();
    e["park"]["contract"]["kind"] = "market";
    const Json econ = computeCashFlow(parkYears(25), e, true);
    // Under a market contract the storage investment joins in: 10000 + 2000 + 5000.
    EXPECT_EQ(econ["investTotal"], 17000.0);
    const Json& y1 = econ["rows"][0];
    EXPECT_EQ(y1["feedRevenue"], 6000.0);
    // Here the tariff is a result, not an input: the revenue spread over the energy fed in, about
    // 6.32 ct; the contract's 7 ct plays no part.
    EXPECT_NEAR(y1["contractTariffCt"].get<double>(), 6000.0 / 95000 * 100, 1e-12);
    EXPECT_EQ(y1["parkStorageOpex"], 50.0);
    EXPECT_EQ(keysOf(y1)[9], "parkStorageOpex");
    EXPECT_EQ(econ["rows"][11]["notes"], Json::array({"Parkspeichertausch"}));  // even at a cost of 0
    EXPECT_EQ(econ["rows"][11]["replacement"], 0.0);
}

TEST(InternalRateOfReturn, SignChangesAndBrackets) {
    struct Case {
        const char* name;
        std::vector<double> flows;
        std::optional<double> expected;
    };
    // Expected rates by 50-digit decimal bisection in Python.
    const Case cases[] = {
        {"zero inside the flows", {-1000, 0, 600, 600}, 0.075941883800822653},
        {"two sign changes", {-1000, 1500, -600}, std::nullopt},
        {"leading zero", {0, -1000, 1500}, std::nullopt},
        {"positive start", {1000, -500}, std::nullopt},
        {"never positive", {-1000, -10}, std::nullopt},
        {"no flows", {}, std::nullopt},
        {"rate zero", {-1000, 500, 500}, 0.0},
        {"rate one", {-1000, 2000}, 1.0},
    };
    for (const Case& c : cases) {
        const std::optional<double> rate = internalRateOfReturn(c.flows);
        // Must stop the test on a mismatch, because the comparison below reads the expected value
        // whenever a rate came back.
        ASSERT_EQ(rate.has_value(), c.expected.has_value()) << c.name;
        if (rate) {
            EXPECT_NEAR(*rate, *c.expected, 1e-12) << c.name;
        }
    }
    // The bracket widens to 1024 at most: beyond it there is no rate.
    EXPECT_FALSE(internalRateOfReturn(std::vector<double>{-1, 5000}).has_value());
    // −1 + 1000 / (1 + 999) = 0, so 999 still lies inside the bracket; the flows before it would
    // need 4999.
    EXPECT_NEAR(*internalRateOfReturn(std::vector<double>{-1, 1000}), 999.0, 1e-9);
}

}  // namespace
}  // namespace vantero
