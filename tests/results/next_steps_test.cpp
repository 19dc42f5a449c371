// The recommended next steps: rule order, the strict thresholds and the
// fixed-point evidence texts.
#include <gtest/gtest.h>

#include <memory>

#include "document/project_document.hpp"
#include "engine/energy/price_status.hpp"
#include "results/next_steps.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

// Loaded on the first call and then shared by the tests in this program. It is handed out as a
// const reference, so a test that wants to change something works on a copy.
const Json& referenceData() {
    static const Json data = loadReferenceData(assetsDirectory());
    return data;
}

// The service is built once, while each call returns a new document by value. Tests can therefore
// edit what they get without affecting one another.
Json freshProject() {
    static const ProjectDocumentService service(
        referenceData(), Json{{"name", "Test GmbH"}, {"contact", ""}, {"phone", ""}, {"email", ""}, {"web", ""},
                              {"street", ""}, {"city", ""}, {"logo", ""}});
    return service.createProjectDocument("rooftop");
}

// A project that passes rules 1 to 3 (adopted roof, a design, confirmed
// prices), without storage.
Json settledProject() {
    // This copies the example out of the shared reference data, so the edits below stay in the
    // returned project.
    Json project = referenceData().at("exampleProject");
    project["battery"]["enabled"] = false;
    // Empty objects are enough here: the rules for roof and design look satisfied with them, as
    // the empty list in the first test shows.
    project["roof"] = Json::object();
    project["electrical"] = Json::object();
    // Confirmed last, after the edits above. BatteryCyclesAndVehicles confirms again once it has
    // changed the battery.
    confirmPriceReview(project);
    return project;
}

// Adds a passed balance unless the totals bring their own, so that rule 5 stays silent in tests
// about other rules. An empty balance object counts as their own and is kept.
Json resultWith(const Json& totals) {
    Json t = totals;
    if (!t.contains("balance")) t["balance"] = Json::object({{"passed", true}});
    return Json::object({{"year1", Json::object({{"totals", t}})}});
}

// Keeps the order of the records, so comparing with a list of numbers checks the rule order as
// well as the selection.
std::vector<int> stepsOf(const Json& records) {
    std::vector<int> steps;
    for (const Json& r : records) steps.push_back(r["step"].get<int>());
    return steps;
}

// A null result means nothing has been calculated yet. The rules that need yearly totals then stay
// silent, and a new project gets steps 1, 2 and 4.
TEST(NextSteps, FreshProjectWithoutResult) {
    const Json steps = recommendNextSteps(freshProject(), nullptr);
    EXPECT_EQ(stepsOf(steps), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(steps[0]["title"], "Tatsächliche Fläche noch nicht übernommen");
    EXPECT_EQ(steps[0]["action"], "Gebäudezuordnung, Quellen, Hindernisse und Maße prüfen; anschließend Belegung "
                                  "übernehmen.");
    // A ground project has no building to assign.
    Json ground = freshProject();
    ground["system"]["installationType"] = "ground";
    EXPECT_EQ(recommendNextSteps(ground, nullptr)[0]["action"],
              "Flächenzuordnung, Quellen, Hindernisse und Maße prüfen; anschließend Belegung übernehmen.");
    EXPECT_EQ(steps[1]["evidence"], "Keine aktuelle Stringzuordnung vorhanden.");
    EXPECT_EQ(steps[2]["action"], "Preisbasis, Montage, Netzanschluss und Ersatzkosten prüfen.");
    EXPECT_TRUE(recommendNextSteps(settledProject(), nullptr).empty());

    // An enabled ground park does without the roof design, so the missing electrical object must
    // not bring up step 2. Other steps may appear, and an empty list passes too.
    Json park = settledProject();
    park.erase("electrical");
    park["groundPark"] = Json::object({{"enabled", true}});
    for (const int step : stepsOf(recommendNextSteps(park, nullptr))) EXPECT_NE(step, 2);
}

TEST(NextSteps, ResultRulesAndTheirThresholds) {
    struct Case {
        const char* name;
        Json totals;
        const char* evidence;  // nullptr: no record
        int step;
    };
    // Clipping is measured against the energy before the limit: 200 / (9500 + 200) is 2.06 %,
    // shown as 2,1 %, while 200 / (9800 + 200) is exactly 2 % and gives no record. Unserved heat
    // of 0.01 kWh likewise sits on its threshold. 3.25 is a tie and must round up to 3,3. Step 0
    // is a filler for cases without a record.
    const Case cases[] = {
        {"clipping 2.06 %", {{"pv", 9500}, {"acClipping", 200}}, "2,1 % der Energie vor AC-Begrenzung werden begrenzt.", 6},
        {"clipping exactly 2 %", {{"pv", 9800}, {"acClipping", 200}}, nullptr, 0},
        {"heat 0.01", {{"coupledLoads", {{"thermal", {{"unservedHeatKwh", 0.01}}}}}}, nullptr, 0},
        {"heat 3.25", {{"coupledLoads", {{"thermal", {{"unservedHeatKwh", 3.25}}}}}}, "3,3 kWh ungedeckter Jahresbedarf.", 3},
        {"curtail", {{"curtail", 41.04}}, "41,0 kWh im ersten Jahr.", 3},
        {"curtail 0", {{"curtail", 0}}, nullptr, 0},
        {"no balance", {{"balance", Json::object()}}, "Kein bestandener Intervallnachweis vorhanden.", 5},
    };
    for (const Case& c : cases) {
        // The settled project contributes no steps of its own, so a single record can be put down
        // to the totals of the case.
        const Json steps = recommendNextSteps(settledProject(), resultWith(c.totals));
        if (!c.evidence) {
            EXPECT_TRUE(steps.empty()) << c.name << steps.dump();
            continue;
        }
        ASSERT_EQ(steps.size(), 1u) << c.name << steps.dump();
        EXPECT_EQ(steps[0]["evidence"], c.evidence) << c.name;
        EXPECT_EQ(steps[0]["step"], c.step) << c.name;
    }
    // Built by hand because resultWith would add a passed balance. A missing balance must act like
    // an empty one.
    Json noBalance = Json::object({{"year1", Json::object({{"totals", Json::object()}})}});
    EXPECT_EQ(stepsOf(recommendNextSteps(settledProject(), noBalance)), (std::vector<int>{5}));
}

TEST(NextSteps, BatteryCyclesAndVehicles) {
    Json project = settledProject();
    project["battery"]["enabled"] = true;
    project["battery"]["usableKwh"] = 10;
    confirmPriceReview(project);
    // 995 kWh over 10 kWh usable is 99.5 cycles. That is below the limit of 100, though the text
    // rounds it to 100. Exactly 1000 kWh gives 100 cycles and no record.
    const Json low = recommendNextSteps(project, resultWith({{"discharge", 995}}));
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0]["evidence"], "100 Entladevollzyklen im ersten Jahr.");
    EXPECT_TRUE(recommendNextSteps(project, resultWith({{"discharge", 1000}})).empty());
    // With no usable capacity there is no cycle count to judge, so the low-use hint must stay
    // away. Other steps are allowed.
    project["battery"]["usableKwh"] = 0;
    for (const Json& step : recommendNextSteps(project, resultWith({{"discharge", 5}}))) {
        EXPECT_NE(step["title"], "Geringe rechnerische Speichernutzung");
    }

    // Only the first vehicle may produce a step: 0.005 kWh is too little, and the amount given as
    // the text "7" does not count as a number.
    const Json vehicles = parseJson(R"([{"name":"E-Auto","unmetDepartureKwh":12.345},
        {"name":"Zweitwagen","unmetDepartureKwh":0.005},{"name":"Roller","unmetDepartureKwh":"7"}])");
    const Json steps = recommendNextSteps(settledProject(), resultWith({{"coupledLoads", {{"vehicles", vehicles}}}}));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]["title"], "Abfahrtsziel für E-Auto wird verfehlt");
    EXPECT_EQ(steps[0]["evidence"], "12,3 kWh fehlende Zielmengen über das Jahr.");
}

TEST(NextSteps, DossierMeasurementsThatDoNotPass) {
    Json project = settledProject();
    // Both heights are off by 0.2 m. Traufe exceeds its tolerance of 0.1 and is reported. First
    // passes, since 12.6 - 12.4 comes out just below 0.2 in doubles. No calculated result is
    // needed for this rule.
    project["analysisWorkspace"]["journal"]["measurements"] = parseJson(
        R"([{"object":"Traufe","planned":12.4,"measured":12.6,"tolerance":0.1},
            {"object":"First","planned":12.4,"measured":12.6,"tolerance":0.2}])");
    const Json steps = recommendNextSteps(project, nullptr);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]["title"], "Maßabweichung: Traufe");
    EXPECT_EQ(steps[0]["evidence"], "Plan 12,4 m; vermessen 12,6 m; Toleranz 0,1 m.");
    EXPECT_EQ(steps[0]["step"], 1);
}

TEST(NextSteps, PlanningPurpose) {
    Json project = freshProject();
    EXPECT_EQ(describePlanningPurpose(project), "Kundenplanung am tatsächlichen Standort");
    // The same project changes its description as soon as this workflow replaces the one it was
    // created with.
    project["planningWorkflow"] = defaultPlanningWorkflow(true);
    EXPECT_EQ(describePlanningPurpose(project), "Hypothetische Sensitivität · keine Kundenempfehlung");
}

}  // namespace
}  // namespace vantero
