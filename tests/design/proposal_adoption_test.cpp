/*
 * Checks how a proposal from designStringsAndInverters is adopted into a project and how long the
 * stored selection counts as current. applyStringDesignProposal searches again from the proposal's
 * inverter and returns a copy of the project with the electrical record, inverter power and phases
 * filled in, or refuses with a sentence. isElectricalSelectionCurrent then judges such a copy. The
 * search has to come first, because its result carries the fingerprint and the options that the
 * adoption relies on.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_options.hpp"
#include "design/electrical_selection.hpp"
#include "design/string_design.hpp"
#include "support/design_fixtures.hpp"

namespace vantero {
namespace {

using design_fixtures::designProject;
using design_fixtures::inverterVariant;
using samples::sentenceOf;

// Members are constructed in declaration order, so the time is fixed before the released articles
// are built. scoped is built from clock and therefore has to follow it.
class AdoptionTest : public ::testing::Test {
protected:
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
    Json module = design_fixtures::releasedModule();
    Json inverter = inverterVariant("a");
    Json project = designProject({20});

    // Offers one inverter only, so the tests can take its proposal from index 0.
    Json search(const Json& p, const Json& device) const {
        return designStringsAndInverters(p, module, Json::array({device}), defaultDesignOptions(), Json());
    }
};

TEST_F(AdoptionTest, WritesTheRecordPowerAndPhases) {
    const Json result = search(project, inverter);
    const Json before = project;
    const Json adopted = applyStringDesignProposal(project, result, result["matches"][0]);
    // Adoption works on a copy and leaves the caller's project untouched.
    EXPECT_EQ(project, before);

    const Json& electrical = adopted["electrical"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : electrical.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "fingerprint", "module", "options", "groups", "kwp",
                                              "matches", "conditionalMatches", "rejected", "loadLimitAccepted",
                                              "selected"}));
    // The proposal lists keep their keys but hold null: the record stores the chosen proposal, not
    // the alternatives.
    EXPECT_TRUE(electrical["matches"].is_null() && electrical["conditionalMatches"].is_null() &&
                electrical["rejected"].is_null());
    EXPECT_EQ(electrical["loadLimitAccepted"], false);
    EXPECT_EQ(electrical["selected"], result["matches"][0]);
    EXPECT_EQ(adopted["system"]["inverterKw"], 10.0);
    EXPECT_EQ(adopted["system"]["phases"], 3);
    EXPECT_TRUE(isElectricalSelectionCurrent(adopted));

    // The stored record serves as design result again and changes nothing.
    const Json again = applyStringDesignProposal(adopted, electrical, electrical["selected"]);
    EXPECT_EQ(writeJson(again), writeJson(adopted));
}

TEST_F(AdoptionTest, TheProposalOnlyNamesTheInverter) {
    // A proposal edited by hand is searched again from its inverter.
    const Json result = search(project, inverter);
    Json edited = result["matches"][0];
    // If the proposal were copied as it is, three units without strings would be stored. The
    // result matches the untouched proposal instead.
    edited["units"] = 3;
    edited["strings"] = Json::array();
    const Json adopted = applyStringDesignProposal(project, result, edited);
    EXPECT_EQ(adopted["electrical"]["selected"], result["matches"][0]);
}

TEST_F(AdoptionTest, CurrencyFollowsTheInverterPower) {
    const Json result = search(project, inverter);
    const Json adopted = applyStringDesignProposal(project, result, result["matches"][0]);
    // The stored power may differ from the selection by about 1e-6 kW: 10.0000009 is off by 9e-7
    // and passes, 10.0000011 is off by 1.1e-6 and fails. An exact comparison would reject sums
    // with rounding noise. A missing power is not current.
    const struct {
        const char* name;
        Json inverterKw;
        bool current;
    } cases[] = {
        {"as adopted", 10.0, true},
        {"whole number", 10, true},
        {"sum with rounding noise", 10.000000000000002, true},
        {"within a micro kW", 10.0000009, true},
        {"changed by hand", 10.5, false},
        {"just beyond the tolerance", 10.0000011, false},
        {"missing", nullptr, false},
    };
    for (const auto& c : cases) {
        Json p = adopted;
        p["system"]["inverterKw"] = c.inverterKw;
        EXPECT_EQ(isElectricalSelectionCurrent(p), c.current) << c.name;
    }
    // The park example: groups summing to 105.19999999999999 kW against 105.2.
    Json park = adopted;
    // These two differ by about 1.4e-14 kW, far inside the tolerance.
    park["electrical"]["selected"]["acKw"] = 105.19999999999999;
    park["system"]["inverterKw"] = 105.2;
    EXPECT_TRUE(isElectricalSelectionCurrent(park));
}

TEST_F(AdoptionTest, LoadLimitingNeedsAcceptance) {
    // A backup wish of 12 kW against 10 kW of island power.
    project["inverterRequirements"] = {{"version", 1}, {"mode", "backup"}, {"phases", 3}, {"loadKw", 12.0}};
    const Json device =
        inverterVariant("b", [](Json& a) { a["electrical"]["backup"] = design_fixtures::backupData(10.0); });
    const Json result = search(project, device);
    ASSERT_EQ(result["conditionalMatches"].size(), 1u) << writeJson(result["rejected"]);
    const Json& proposal = result["conditionalMatches"][0];
    // A conditional match is refused unless the caller accepts the limitation explicitly.
    EXPECT_EQ(sentenceOf([&] { applyStringDesignProposal(project, result, proposal); }),
              "Verschaltung ist nicht mehr gültig.");
    // The final argument is that acceptance. It is stored in the record, and taking it back later
    // makes the selection outdated although nothing else has changed.
    const Json adopted = applyStringDesignProposal(project, result, proposal, Json(), true);
    EXPECT_EQ(adopted["electrical"]["loadLimitAccepted"], true);
    EXPECT_TRUE(isElectricalSelectionCurrent(adopted));
    Json withdrawn = adopted;
    withdrawn["electrical"]["loadLimitAccepted"] = false;
    EXPECT_FALSE(isElectricalSelectionCurrent(withdrawn));

    // Accepting a limitation that is not needed stores false.
    project["inverterRequirements"]["loadKw"] = 4.0;
    // 4 kW lie within the 10 kW of island power, so the same device is now a full match.
    const Json fitting = search(project, device);
    ASSERT_EQ(fitting["matches"].size(), 1u);
    const Json plain = applyStringDesignProposal(project, fitting, fitting["matches"][0], Json(), true);
    EXPECT_EQ(plain["electrical"]["loadLimitAccepted"], false);
}

TEST_F(AdoptionTest, Refusals) {
    const Json result = search(project, inverter);
    const Json& proposal = result["matches"][0];
    // Each row changes fresh copies of project, result and proposal, so no change reaches the next
    // row.
    const struct {
        const char* name;
        std::function<void(Json& project, Json& result, Json& proposal)> change;
        std::string expected;
    } cases[] = {
        {"park project", [](Json& p, Json&, Json&) { p["groundPark"] = {{"enabled", true}}; },
         kParkStringsElsewhere},
        {"surface changed since the search", [](Json& p, Json&, Json&) { p["system"]["surfaces"][0]["tilt"] = 35; },
         "Belegung oder Anforderungen wurden geändert. Vorschläge neu berechnen."},
        {"fingerprint not JSON", [](Json&, Json& r, Json&) { r["fingerprint"] = "{"; },
         "Belegung oder Anforderungen wurden geändert. Vorschläge neu berechnen."},
        {"inverter no longer fits",
         [](Json&, Json&, Json& q) { q["inverter"]["electrical"]["phases"] = 1; },
         "Verschaltung ist nicht mehr gültig."},
        {"no inverter", [](Json&, Json&, Json& q) { q.erase("inverter"); }, "Verschaltung ist nicht mehr gültig."},
        {"failed pre-check keeps its sentence", [](Json&, Json& r, Json&) { r["options"]["maxInverters"] = 9; },
         "Maximale Geräteanzahl: gültige Zahl von 1 bis 4 erforderlich."},
    };
    // An unreadable fingerprint is treated like an outdated one, and a proposal without an
    // inverter like one that no longer fits. The row with nine inverters changes the options
    // inside the result, which shows that they are read from there and checked again.
    for (const auto& c : cases) {
        Json p = project;
        Json r = result;
        Json q = proposal;
        c.change(p, r, q);
        EXPECT_EQ(sentenceOf([&] { applyStringDesignProposal(p, r, q); }), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vantero
