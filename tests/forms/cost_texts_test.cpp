/*
 * Checks the German cost texts and the sums behind them, from single formatters up to whole
 * sentences about a project. Each test starts from newProject, sets the fields that a text depends
 * on and compares the exact wording or its beginning. Switches such as full feed-in, contract kind
 * and plant kind decide which amounts count and which names are used, so several tests flip one
 * switch and ask again.
 */
#include <gtest/gtest.h>

#include "engine/energy/price_status.hpp"
#include "forms/cost_texts.hpp"
#include "forms/forms_fixture.hpp"

namespace vantero {
namespace {

using forms_test::newProject;

// With full feed-in the 5.000 € storage is left out: 10.000 + 1.000 = 11.000 €, 1 % of it is 110
// €, and with 100 € fixed the year costs 210 €.
TEST(CostTexts, OperatingCostLineOfARooftopProject) {
    Json project = newProject();
    // The reference writes straight into the project, so flipping fullFeedIn further down changes
    // what the next call sees.
    Json& e = project["economics"];
    e["invest"] = 10000;
    e["investBattery"] = 5000;
    e["fullFeedIn"] = true;
    e["investOther"] = 1000;
    e["opexFixed"] = 100;
    e["opexRate"] = 0.01;
    e["opexInflation"] = 0.02;
    project["battery"]["enabled"] = true;
    EXPECT_EQ(describeOperatingCosts(project),
              "Betriebskosten im 1. Jahr (ohne variable Vermarktung und Parkbezugsstrom): 210 € = 100 € fix + 1,0 % "
              "von 11.000 € Gesamtinvestition. Die jährliche Steigerung beträgt 2,0 %.");
    // Without full feed-in the storage counts.
    e["fullFeedIn"] = false;
    // Only the base is compared here: 10.000 + 5.000 + 1.000 = 16.000 €.
    EXPECT_NE(describeOperatingCosts(project).find("von 16.000 € Gesamtinvestition"), std::string::npos);
}

TEST(CostTexts, GroundParkSumsCountLeaseCareMarketingAndMarketStorage) {
    Json park = newProject("ground");
    park["groundPark"] = Json{{"version", 1},
                              {"enabled", true},
                              {"contract", {{"kind", "market"}}},
                              {"costs",
                               {{"leaseAnnual", 3000}, {"careAnnual", 500}, {"marketingAnnual", 200},
                                {"connectionInvest", 40000}}},
                              {"market", {{"storage", {{"enabled", true}, {"invest", 9000}, {"opexAnnual", 300}}}}}};
    // Yearly costs are 3000 + 500 + 200 + 300 = 4000, and the extra investment is 40000 + 9000 =
    // 49000; the last addend of each is the market storage.
    EXPECT_DOUBLE_EQ(sumGroundParkAnnualCosts(park), 4000.0);
    EXPECT_DOUBLE_EQ(sumGroundParkExtraInvestment(park), 49000.0);
    // Under another contract kind the market storage drops out of both sums although it stays
    // enabled in the data, while the marketing costs still count.
    park["groundPark"]["contract"]["kind"] = "ppa";
    EXPECT_DOUBLE_EQ(sumGroundParkAnnualCosts(park), 3700.0);
    EXPECT_DOUBLE_EQ(sumGroundParkExtraInvestment(park), 40000.0);
    // The park's own switch outranks its content: the stored costs remain, yet both sums are 0.
    park["groundPark"]["enabled"] = false;
    EXPECT_DOUBLE_EQ(sumGroundParkAnnualCosts(park), 0.0);
    EXPECT_DOUBLE_EQ(sumGroundParkExtraInvestment(park), 0.0);
}

TEST(CostTexts, Formatters) {
    // Whole euros are rounded, so 1234.5 becomes 1.235.
    EXPECT_EQ(formatEuro(1234.5), "1.235 €");
    // Input that is no number gets a dash here, but a missing percentage reads as zero and a
    // missing energy as "offen". Each formatter has its own rule for gaps.
    EXPECT_EQ(formatEuro(Json("x")), "– €");
    EXPECT_EQ(formatPercentFromFraction(Json(0.025)), "2,5 %");
    EXPECT_EQ(formatPercentFromFraction(Json()), "0,0 %");
    EXPECT_EQ(formatKwhOrOpen(Json(), "Nennenergie"), "Nennenergie offen");
    EXPECT_EQ(formatKwhOrOpen(Json(9.6), "Nennenergie"), "9,60 kWh Nennenergie");
    EXPECT_EQ(describeInvestment(21000, Json("net")), "21.000,00 € netto");
    EXPECT_EQ(describeInvestment(0.5, Json("gross")), "0,50 € brutto");
}

TEST(CostTexts, NamesFollowThePlantKind) {
    const Json roof = newProject();
    const Json ground = newProject("ground");
    EXPECT_EQ(plannerToolName(roof), "Dachplaner");
    EXPECT_EQ(plannerToolName(ground), "Flächenplaner");
    EXPECT_EQ(describeSurfaceKind(roof), "Dachfläche");
    EXPECT_EQ(describeSurfaceKind(ground), "Freifläche");
    // rfind with start position 0 can match just at the beginning, so this is a prefix test; the
    // rest of the text is left open because it depends on the reference data.
    EXPECT_EQ(describeRevenueBasis(ground, forms_test::referenceData()).rfind("Freiflächen: ", 0), 0u);
}

// A new project has no plant prices yet, which is the incomplete state expected here. The message
// is compared by its beginning, so the list of missing prices may change freely.
TEST(CostTexts, PriceStatusDescription) {
    Json project = newProject();
    const Json status = describePriceStatus(project);
    EXPECT_EQ(status["complete"], Json(false));
    EXPECT_EQ(status["label"], Json("Preise offen"));
    EXPECT_TRUE(status["missing"].is_array());
    EXPECT_EQ(status["message"].get<std::string>().rfind("Anlagenpreise unvollständig", 0), 0u);
}

}  // namespace
}  // namespace vantero
