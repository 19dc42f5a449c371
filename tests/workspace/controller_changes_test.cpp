// What follows every change of the open project, the company profile and
// the roof computation cache.
#include <gtest/gtest.h>

#include "document/schema_version.hpp"
#include "support/format_failure.hpp"
#include "workspace/company_profile.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// The listener counts what a test's own calls raise, because it is attached once start() is done.
class ControllerChanges : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        controller->addListener([this] { ++notifications; });
    }
    int notifications = 0;
};

TEST_F(ControllerChanges, AChangeStampsTheProjectRaisesTheRevisionsAndStartsTheTimer) {
    controller->setCompanyProfile(Json{{"name", "Solar Süd"}, {"city", "Ulm"}});
    // The installer, the version and both results are set to stale values first, so the checks
    // below can only hold if markProjectChanged() renews or drops them.
    controller->project()["installer"] = Json::object();
    controller->project()["schemaVersion"] = 1;
    controller->lastResult = Json{{"project", Json::object()}};
    controller->variantResults = std::make_shared<const Json>(Json::array());
    const auto edit = controller->editRevision();
    const auto calculation = controller->calculationRevision();

    controller->markProjectChanged();
    const Json& project = controller->project();
    EXPECT_EQ(canonicalJson(project["installer"]), canonicalJson(controller->companyProfile()));
    // The larger of the version set above and the one the content requires.
    EXPECT_EQ(project["schemaVersion"], Json(std::max(1, requiredSchemaVersion(project))));
    EXPECT_EQ(controller->editRevision(), edit + 1);
    EXPECT_EQ(controller->calculationRevision(), calculation + 1);
    EXPECT_FALSE(controller->lastResult.has_value());
    EXPECT_EQ(controller->variantResults, nullptr);
    EXPECT_EQ(controller->status(), "Änderungen werden gespeichert …");
    EXPECT_TRUE(controller->saveTimerPending());
    // Exactly one, so setCompanyProfile() at the top did not notify the listeners.
    EXPECT_EQ(notifications, 1);

    // The profile is a copy of its own, never shared with the project.
    controller->project()["installer"]["name"] = "geändert";
    EXPECT_EQ(controller->companyProfile()["name"], Json("Solar Süd"));
}

// The stored value written again is still an edit the screens follow, but
// it leaves the calculation as it is; another value ends the result.
TEST_F(ControllerChanges, TheSameValueAgainKeepsTheResult) {
    // A copy, not a reference, so it keeps the old value when the project is changed below.
    const Json annual = controller->project()["consumption"]["annualKwh"];
    controller->lastResult = Json{{"project", controller->project()}};
    const auto edit = controller->editRevision();
    const auto calculation = controller->calculationRevision();

    // Writing an equal value raises the edit revision and notifies, but the calculation revision
    // and the result stay.
    controller->setProjectField("consumption.annualKwh", annual);
    EXPECT_EQ(controller->editRevision(), edit + 1);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(controller->calculationRevision(), calculation);
    EXPECT_TRUE(controller->lastResult.has_value());
    EXPECT_FALSE(controller->resultOutdated);

    // 100 more than the stored value is a real change. The calculation revision goes up by exactly
    // 1 from the number noted at the start, because the first write did not move it.
    controller->setProjectField("consumption.annualKwh", readNumber(annual) + 100.0);
    EXPECT_EQ(controller->calculationRevision(), calculation + 1);
    EXPECT_FALSE(controller->lastResult.has_value());
    // The flag records that a result existed and was dropped by a change; it was still false after
    // the write of the equal value.
    EXPECT_TRUE(controller->resultOutdated);
}

TEST_F(ControllerChanges, AChangeWithoutRecalculationKeepsTheCalculationRevision) {
    const auto calculation = controller->calculationRevision();
    // The second argument says that this edit needs no recalculation.
    editCustomer("Familie Ohne", false);
    EXPECT_EQ(controller->calculationRevision(), calculation);
    // A freshly started controller counts from 0, so the single edit gives 1.
    EXPECT_EQ(controller->editRevision(), 1);
}

TEST_F(ControllerChanges, WhichFieldPathsNeedANewCalculation) {
    const struct {
        const char* path;
        bool recalculate;
    } cases[] = {
        {"meta.customerName", false},   {"meta.customerStreet", true}, {"meta.customerCity", true},
        {"meta.projectNo", false},      {"analysisWorkspace.tab", false}, {"system.inverterKw", true},
        {"economics.invest", true},     {"metadata", true},
    };
    // Under "meta." the name and the project number need no calculation, but street and city do.
    // "metadata" starts with the same letters without lying under "meta.", so the match has to
    // include the dot.
    for (const auto& c : cases) EXPECT_EQ(fieldEditNeedsRecalculation(c.path), c.recalculate) << c.path;
}

// Needs the price status of the energy engine (arePricesConfirmed).
TEST_F(ControllerChanges, AnEditWithoutRecalculationKeepsTheResultAndBlanksOpenEconomics) {
    // The result is given economic figures by hand, an npv of 1200 and a ggv total of 3, so their
    // disappearance can be seen.
    controller->lastResult = Json{{"project", controller->project()},
                                  {"results", {{"mittel", {{"econ", {{"npv", 1200}}}}}}},
                                  {"ggv", {{"financial", {{"total", 3}}}}}};
    editCustomer("Familie Meta", false);
    ASSERT_TRUE(controller->lastResult.has_value());
    const Json& result = *controller->lastResult;
    // The project copy inside the result follows the edit, so the kept result does not show the
    // old customer name.
    EXPECT_EQ(result["project"]["meta"]["customerName"], Json("Familie Meta"));
    // While prices are not confirmed, the figure becomes null and the basis says why; the
    // financial part of ggv is blanked as a whole.
    EXPECT_EQ(result["results"]["mittel"]["econ"]["npv"], Json(nullptr));
    EXPECT_EQ(result["results"]["mittel"]["econ"]["basis"], Json("Preise offen"));
    EXPECT_TRUE(result["ggv"]["financial"].is_null());
}

// Needs the field edits of the dependent-field rules.
TEST_F(ControllerChanges, SetProjectFieldWritesAndMarksTheChange) {
    controller->setProjectField("meta.customerName", Json("Familie Feld"));
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json("Familie Feld"));
    EXPECT_EQ(controller->editRevision(), 1);
    // Still 0, since meta.customerName is one of the paths that need no calculation.
    EXPECT_EQ(controller->calculationRevision(), 0);
    EXPECT_EQ(controller->status(), kStatusSaving);
}

TEST(CompanyProfile, RulesAndNormalisation) {
    using testing_support::sentenceOf;
    const std::string long300(300, 'w');
    // An empty error text stands for a profile that is accepted. With 300 characters the website
    // passes, with 301 it is refused.
    const struct {
        Json value;
        const char* error;
    } cases[] = {
        {Json::array(), "Firmenprofil fehlt."},
        {Json{{"name", "   "}}, "Firmenname fehlt."},
        {Json{{"name", "Betrieb"}, {"web", long300 + "w"}}, "Website: Text mit höchstens 300 Zeichen erforderlich."},
        {Json{{"name", "Betrieb"}, {"contact", 5}}, "Ansprechpartner: Text erforderlich."},
        {Json{{"name", "Betrieb"}, {"web", long300}}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sentenceOf([&] { validateCompanyProfile(c.value); }), c.error);

    // Null becomes an empty text, the unknown key is dropped, the name is trimmed and missing
    // fields are added. The keys come out in a fixed order, although city was given first here.
    const Json profile = validateCompanyProfile(Json{{"city", nullptr}, {"extra", 1}, {"name", " Solar Nord "}});
    EXPECT_EQ(writeJson(profile),
              R"({"name":"Solar Nord","contact":"","phone":"","email":"","web":"","street":"","city":"","logo":""})");
}

// Every roof gets a result and the ready flag is set, which is what the cache asks of an entry.
// Different tilts give different cache keys.
Json readyPlanner(int roofs, double tilt) {
    Json planner = {{"layoutReady", true}, {"roofs", Json::array()}};
    for (int r = 0; r < roofs; ++r) {
        planner["roofs"].push_back({{"id", test::numbered("r", r)}, {"tilt", tilt}, {"result", {{"modules", 10}}}});
    }
    return planner;
}

TEST_F(ControllerChanges, TheRoofCacheKeepsTheFourNewestReadyPlanners) {
    // Enters tilts 21 to 25. The fifth pushes out the oldest, 21, so four remain and 22 is at the
    // front.
    for (int i = 1; i <= 5; ++i) controller->rememberRoofLayout(readyPlanner(1, 20.0 + i));
    // A reference to the live list, so the later checks see each change without fetching it again.
    auto& layouts = controller->roofCache.layouts;
    ASSERT_EQ(layouts.size(), 4u);
    EXPECT_EQ(layouts.front().first, plannerCacheKey(readyPlanner(1, 22.0)));

    // An existing key entered again becomes the newest.
    controller->rememberRoofLayout(readyPlanner(1, 22.0));
    // The entry for 22 moves to the back without being doubled, so the size stays at four.
    EXPECT_EQ(layouts.back().first, plannerCacheKey(readyPlanner(1, 22.0)));
    EXPECT_EQ(layouts.size(), 4u);

    // Not ready, or a roof without result: nothing is entered.
    Json notReady = readyPlanner(1, 40.0);
    notReady["layoutReady"] = false;
    // Only the second of the two roofs loses its result; one gap is enough to keep the planner
    // out.
    Json missing = readyPlanner(2, 41.0);
    missing["roofs"][1].erase("result");
    controller->rememberRoofLayout(notReady);
    controller->rememberRoofLayout(missing);
    EXPECT_EQ(layouts.size(), 4u);

    // The key ignores results and the ready flag.
    Json other = readyPlanner(1, 22.0);
    // With 99 modules instead of 10 and the flag off, the key stays the same because the tilt is
    // still 22.
    other["roofs"][0]["result"] = {{"modules", 99}};
    other["layoutReady"] = false;
    EXPECT_EQ(plannerCacheKey(other), plannerCacheKey(readyPlanner(1, 22.0)));

    const auto generation = controller->roofCache.generation;
    controller->clearRoofComputationCache();
    EXPECT_TRUE(layouts.empty());
    // Clearing also raises the generation by one, so a holder of the earlier number can tell that
    // the cache was emptied since.
    EXPECT_EQ(controller->roofCache.generation, generation + 1);
}

}  // namespace
}  // namespace vantero
