// Edits of the yield uncertainty budget: every change withdraws the
// confirmation and passes the basic rules first; the confirmation checks.
#include <gtest/gtest.h>

#include <functional>

#include "document/clock.hpp"
#include "results/yield_uncertainty_edits.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Checks the functions that take a project and an uncertainty record and return a changed copy. An
// edit that breaks a basic rule throws, and sentenceOf turns that failure into the sentence the
// tests compare. Confirming is a separate step with stricter checks, some of which apply only
// while the budget is switched on. budget() gives the tests a confirmed record to start from. The
// project holds no uncertainty record of its own, so reading from it must yield the default.
const Json kProject = Json::parse(R"({"schemaVersion": 25, "meta": {"projectNo": "P-1"}})");

Json component(const std::string& id, const char* kind = "persistent") {
    return Json::object(
        {{"id", id}, {"name", "Einfluss " + id}, {"kind", kind}, {"sigmaPercent", 3.0}, {"source", "Gutachten"}});
}

Json budget() {
    Json record = defaultYieldUncertainty();
    // The correlations form a chain, u-1 with u-2 and u-2 with u-3. Removing the middle component
    // therefore affects both entries, and removing an end affects one.
    record["components"] = Json::array({component("u-1"), component("u-2"), component("u-3")});
    record["correlations"] = Json::array({Json::object({{"a", "u-1"}, {"b", "u-2"}, {"rho", 0.5}, {"source", "x"}}),
                                          Json::object({{"a", "u-2"}, {"b", "u-3"}, {"rho", 0.2}, {"source", "y"}})});
    record["confirmed"] = true;
    return record;
}

TEST(YieldUncertaintyEdits, EveryEditWithdrawsTheConfirmation) {
    const Json record = budget();
    Json values = record;
    values["years"] = 10;
    // The incoming values still say confirmed, so the function must reset the flag itself and
    // cannot rely on the caller.
    EXPECT_EQ(yieldUncertaintyWithValues(kProject, values)["confirmed"], false);
    EXPECT_EQ(yieldUncertaintyWithEnabled(kProject, record, true)["confirmed"], false);
    EXPECT_EQ(yieldUncertaintyWithCorrelations(kProject, record, Json::array())["confirmed"], false);
    const Json removed = yieldUncertaintyWithComponents(
        kProject, record, Json::array({record["components"][0], record["components"][2]}));
    EXPECT_EQ(removed["confirmed"], false);
    EXPECT_EQ(removed["correlations"].size(), 0u);  // both named u-2
    // Without u-3 only the pair u-2/u-3 loses a partner; the pair u-1/u-2 must survive.
    const Json kept = yieldUncertaintyWithComponents(
        kProject, record, Json::array({record["components"][0], record["components"][1]}));
    ASSERT_EQ(kept["correlations"].size(), 1u);
    EXPECT_EQ(kept["correlations"][0]["b"], "u-2");
    EXPECT_EQ(record["confirmed"], true);  // the shown record stays as it was
}

TEST(YieldUncertaintyEdits, EditsTheValidationRefusesAreNotReturned) {
    const Json record = budget();
    Json sigma = record["components"];
    sigma[0]["sigmaPercent"] = 40.0;
    Json years = record;
    years["years"] = 0;
    Json mixed = record["components"];
    // Only u-3 becomes annual while u-2 stays persistent, so their existing correlation now
    // crosses two groups. Changing a component's kind can thus be refused because of an entry in
    // another list.
    mixed[2]["kind"] = "annual";
    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* message;
    };
    const Case cases[] = {
        {"sigma 40", [&] { yieldUncertaintyWithComponents(kProject, record, sigma); },
         "Relative Standardabweichung (%): gültige Zahl von 0 bis 30 erforderlich."},
        {"years 0", [&] { yieldUncertaintyWithValues(kProject, years); },
         "Mittelungsdauer Jahre: gültige Zahl von 1 bis 50 erforderlich."},
        {"cross-kind correlation", [&] { yieldUncertaintyWithComponents(kProject, record, mixed); },
         "Korrelationen nur innerhalb derselben zeitlichen Gruppe; gemeinsame Ursachen in einer Komponente "
         "bündeln."},
    };
    for (const Case& c : cases) EXPECT_EQ(sentenceOf(c.edit), c.message) << c.name;
}

TEST(YieldUncertaintyEdits, Confirmation) {
    Json contradictory = budget();
    // Full correlation of u-1 with u-2 and of u-2 with u-3 forces u-1 and u-3 to be fully
    // correlated too, yet no entry says so. Each value is valid by itself; only the set
    // contradicts itself, and this is found even though the budget was not switched on.
    contradictory["correlations"][0]["rho"] = 1.0;
    contradictory["correlations"][1]["rho"] = 1.0;
    EXPECT_EQ(sentenceOf([&] { yieldUncertaintyConfirmed(kProject, contradictory, true); }),
              "Widersprüchliche vollständige Korrelationen.");

    // The components and correlations are the same valid ones as before. Switching the budget on
    // is what makes the missing evidence count.
    Json enabled = budget();
    enabled["enabled"] = true;
    EXPECT_EQ(sentenceOf([&] { yieldUncertaintyConfirmed(kProject, enabled, true); }),
              "Wetterbasis, Normierung, Korrelationsannahmen und Unsicherheitsbudget belegen und bestätigen.");

    Json switchedOff = defaultYieldUncertainty();
    // The same kind of gap is accepted while the budget is off, so an unfinished component does
    // not block the confirmation.
    switchedOff["components"].push_back(newUncertaintyComponent());  // no sigmaPercent yet
    EXPECT_EQ(yieldUncertaintyConfirmed(kProject, switchedOff, true)["confirmed"], true);
}

TEST(YieldUncertaintyEdits, NewEntries) {
    // The id is built from the clock reading, so the clock must be fixed before the component is
    // created. ScopedClock limits the replacement to this test.
    FixedClock clock(1734430000123456);
    ScopedClock scoped(clock);
    // sigmaPercent is absent rather than 0, which keeps "not entered yet" apart from a real value
    // of zero.
    EXPECT_EQ(writeJson(newUncertaintyComponent()),
              R"({"id":"u-1734430000123456","name":"","kind":"persistent","source":""})");
    // A new correlation takes the first two components of the record as its pair and starts at rho
    // 0.
    EXPECT_EQ(writeJson(newUncertaintyCorrelation(budget())), R"({"a":"u-1","b":"u-2","rho":0.0,"source":""})");
    EXPECT_EQ(canonicalJson(readYieldUncertainty(kProject)), canonicalJson(defaultYieldUncertainty()));
}

}  // namespace
}  // namespace vantero
