/*
 * Checks how a yield uncertainty budget turns into spreads and exceedance values for a single year
 * and for the mean of several years. The helpers build a valid, confirmed budget and a small
 * result holding only the yearly PV energy. The tests compare computeYieldUncertainty with values
 * worked out by hand. They also separate two outcomes: a disabled or absent budget gives no
 * record, while an enabled budget that cannot be used is refused with a sentence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/energy/uncertainty_figures.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// An annual component varies from year to year and shrinks in the mean of several years; a
// persistent one keeps its full size however many years are averaged. The spread is given in
// percent, so 5.0 means 5 %.
Json component(const std::string& id, const std::string& kind, double sigmaPercent) {
    Json c = Json::object();
    c["id"] = id;
    c["name"] = "Komponente " + id;
    c["source"] = "Gutachten";
    c["kind"] = kind;
    c["sigmaPercent"] = sigmaPercent;
    return c;
}

// Ties two components by their ids. Pairs without such a record are combined as independent.
Json correlation(const std::string& a, const std::string& b, double rho) {
    Json c = Json::object();
    c["a"] = a;
    c["b"] = b;
    c["rho"] = rho;
    c["source"] = "Annahme";
    return c;
}

// A confirmed, documented budget on a long-term basis.
Json project(Json components, Json correlations = Json::array(), int years = 10, double annualCorrelation = 0.0) {
    // The defaults describe a budget that passes the checks, so a refusal in a test comes from the
    // one field it changes.
    Json p = Json::object();
    p["schemaVersion"] = 26;
    Json u = Json::object();
    u["version"] = 1;
    u["enabled"] = true;
    u["confirmed"] = true;
    u["basis"] = "longTerm";
    u["source"] = "Langjährige Satellitendaten";
    u["correlationSource"] = "Fachliteratur";
    u["normalizationFactor"] = 1.0;
    u["years"] = years;
    u["annualCorrelation"] = annualCorrelation;
    u["components"] = std::move(components);
    u["correlations"] = std::move(correlations);
    p["yieldUncertainty"] = std::move(u);
    return p;
}

Json resultWithPv(double pvKwh) {
    Json r = Json::object();
    // The nested objects come into being on this access; nothing but the PV total is set.
    r["year1"]["totals"]["pv"] = pvKwh;
    return r;
}

double sigmaOf(const Json& record, const char* block) { return record[block]["sigmaPercent"].get<double>(); }

TEST(YieldUncertainty, CombinesComponentsAndYears) {
    struct Case {
        const char* name;
        Json project;
        double singlePercent;
        double meanPercent;
    };
    // Independent spreads add as squares: √(3² + 4²) = 5. Full correlation adds the cross term,
    // √(9 + 16 + 2·3·4) = 7, the plain sum. In the AR(1) case the mean of two years is 4 · √0.75 ≈
    // 3.46, more than the 2.83 of two independent years.
    const Case cases[] = {
        // Mean of 10 independent years: 5 % / √10.
        {"annual 5 % over 10 years", project(Json::array({component("w", "annual", 5.0)})), 5.0,
         5.0 / std::sqrt(10.0)},
        {"persistent 5 % ignores the years", project(Json::array({component("m", "persistent", 5.0)}), Json::array(), 30), 5.0,
         5.0},
        // S = 2 + 2·1·0.5 = 3, Vm = 3/4 · Va.
        {"AR(1) 0.5 over 2 years", project(Json::array({component("w", "annual", 4.0)}), Json::array(), 2, 0.5), 4.0,
         4.0 * std::sqrt(0.75)},
        {"3 % and 4 % independent", project(Json::array({component("a", "annual", 3.0), component("b", "annual", 4.0)})),
         5.0, 5.0 / std::sqrt(10.0)},
        {"3 % and 4 % fully correlated",
         project(Json::array({component("a", "annual", 3.0), component("b", "annual", 4.0)}),
                 Json::array({correlation("a", "b", 1.0)})),
         7.0, 7.0 / std::sqrt(10.0)},
    };
    for (const Case& c : cases) {
        const std::optional<Json> record = computeYieldUncertainty(c.project, resultWithPv(9000.0));
        // Stops here if there is no record, because the lines below read the optional's content.
        ASSERT_TRUE(record.has_value()) << c.name;
        EXPECT_NEAR(sigmaOf(*record, "singleYear"), c.singlePercent, 1e-12) << c.name;
        EXPECT_NEAR(sigmaOf(*record, "meanYears"), c.meanPercent, 1e-12) << c.name;
    }
}

TEST(YieldUncertainty, ExceedanceValuesAndRecord) {
    Json p = project(Json::array({component("m", "persistent", 3.0), component("w", "annual", 4.0)}));
    p["yieldUncertainty"]["basis"] = "normalizedYear";
    p["yieldUncertainty"]["normalizationFactor"] = 0.98;
    const Json record = *computeYieldUncertainty(p, resultWithPv(9000.0));
    const double p50 = 9000.0 * 0.98;
    // The persistent 3 % and the annual 4 % combine to √(9 + 16) = 5 % for a single year.
    const double sigma = 0.05;
    EXPECT_DOUBLE_EQ(record["singleYear"]["p50Kwh"].get<double>(), p50);
    // P90 and P99 lie 1.28 and 2.33 spreads below P50. With P50 = 9000 · 0.98 = 8820 kWh that
    // gives about 8254.8 and 7794.1 kWh.
    EXPECT_NEAR(record["singleYear"]["p90Kwh"].get<double>(), (1.0 - 1.2815515655446004 * sigma) * p50, 1e-9);
    EXPECT_NEAR(record["singleYear"]["p99Kwh"].get<double>(), (1.0 - 2.3263478740408408 * sigma) * p50, 1e-9);
    EXPECT_NEAR(record["persistentSigmaPercent"].get<double>(), 3.0, 1e-12);
    EXPECT_NEAR(record["annualSigmaPercent"].get<double>(), 4.0, 1e-12);
    EXPECT_EQ(record["years"], 10);
    EXPECT_EQ(record["basis"], "normalizedYear");
    EXPECT_EQ(record["energyBasis"], "PV-Energie am Bilanzpunkt, vor Hausspeicherverlusten");
    std::string keys;
    for (const auto& [key, value] : record.items()) keys += key + ",";
    // Fixes the order of the record's fields as well as their names.
    EXPECT_EQ(keys,
              "method,basis,source,normalizationFactor,components,correlations,correlationSource,annualCorrelation,"
              "years,energyBasis,singleYear,meanYears,persistentSigmaPercent,annualSigmaPercent,limits,");
}

TEST(YieldUncertainty, GroundParkUsesParkAcBeforeMarketing) {
    Json p = project(Json::array({component("w", "annual", 5.0)}));
    p["groundPark"]["enabled"] = true;
    Json result = Json::object();
    // The pv total of 1.0 is a decoy: were it used for the park, P50 would be 1. Expected is the
    // park input less the five losses, 10000 - 100 - 50 - 80 - 60 - 10 = 9700 kWh.
    result["year1"]["totals"] = parseJson(R"({"pv":1.0,"parkInput":10000.0,"parkDcLoss":100.0,"acClipping":50.0,
        "parkCableLoss":80.0,"parkTransformerLoss":60.0,"parkStationClipping":10.0})");
    const Json record = *computeYieldUncertainty(p, result);
    EXPECT_DOUBLE_EQ(record["singleYear"]["p50Kwh"].get<double>(), 9700.0);
    EXPECT_EQ(record["energyBasis"], "Park-AC nach Leitungs-/Trafoverlusten, vor Vermarktungsspeicher/Netzlimit");
}

TEST(YieldUncertainty, RefusalsAndTheDisabledBudget) {
    // 30, 30 and 15 % independent: 45 % spread, so P99 would fall below zero.
    const Json wide = project(Json::array(
        {component("a", "annual", 30.0), component("b", "annual", 30.0), component("c", "annual", 15.0)}));
    EXPECT_EQ(sentenceOf([&] { computeYieldUncertainty(wide, resultWithPv(9000.0)); }), kUncertaintyNotNormal);
    const Json narrow = project(Json::array({component("a", "annual", 5.0)}));
    // A yield of 0 is refused with the same sentence, even though the spread of 5 % is small.
    EXPECT_EQ(sentenceOf([&] { computeYieldUncertainty(narrow, resultWithPv(0.0)); }), kUncertaintyNotNormal);

    Json unconfirmed = narrow;
    unconfirmed["yieldUncertainty"]["confirmed"] = false;
    EXPECT_EQ(sentenceOf([&] { computeYieldUncertainty(unconfirmed, resultWithPv(9000.0)); }),
              "Wetterbasis, Normierung, Korrelationsannahmen und Unsicherheitsbudget belegen und bestätigen.");

    Json off = narrow;
    // Switched off means no record and no refusal, unlike the unconfirmed budget above. A project
    // without the block at all is treated the same way.
    off["yieldUncertainty"]["enabled"] = false;
    EXPECT_FALSE(computeYieldUncertainty(off, resultWithPv(9000.0)).has_value());
    EXPECT_FALSE(computeYieldUncertainty(Json::object(), resultWithPv(9000.0)).has_value());
}

}  // namespace
}  // namespace vantero
