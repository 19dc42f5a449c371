/*
 * Checks how a laid-out roof planner is taken over into a project by prepareAdoptedProject. The
 * tests open the example project, add data that the adoption must keep, replace or drop, and pass
 * it on with a planner, the adoption options and an edit context. The result comes back as a
 * separate document, and the input is compared as written text to show that it stays untouched.
 * Refusals arrive as FormatError, whose sentence is compared. Reference data and catalog are
 * shared, while project and planner are made anew for each call.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/project_document.hpp"
#include "geodata/reference_irradiation.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/planner_layout.hpp"
#include "workspace/planner_adoption.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

const Json& referenceData() {
    static const Json data = loadReferenceData(assetsDirectory());
    return data;
}

Json openedExample() {
    static const ProjectDocumentService service(
        referenceData(),
        parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"","web":"","street":"","city":"","logo":""})"));
    // Returned by value, so a test can change its project without affecting the others that use
    // the same static service.
    return service.openProjectDocument(referenceData()["exampleProject"]);
}

// One south roof near 51° N, 7° E, laid out and ready.
Json readyPlanner() {
    Json planner = test::basePlanner(2, "portrait");
    planner["roofs"].push_back(test::southRoof("a", 10, 6));
    // The layout step is what makes the planner ready. Without it the adoption is refused, as
    // RefusalsChangeNothing shows with the same roof.
    return recomputePlannerLayout(std::move(planner));
}

// With no products in it, this catalog makes any design that names a product id out of date.
const Json& emptyCatalog() {
    static const Json catalog = Json::object({{"products", Json::array()}});
    return catalog;
}

// Returns an empty string if nothing was thrown. Exceptions other than FormatError pass through
// and fail the test.
std::string sentenceOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

TEST(PlannerAdoption, LayoutBecomesThePlantWithReferenceIrradiationOfTheNewSite) {
    Json project = openedExample();
    project["location"]["weather"] = Json::object({{"lat", 52.52}, {"lon", 13.405}});  // Berlin, far away
    project["location"]["weatherYears"] = Json::object({{"years", Json::array({Json::object({{"lat", 52.52}, {"lon", 13.405}})})}});
    project["electrical"] = Json::object({{"fingerprint", "{}"}});
    project["offerItems"] = Json::array({Json::object({{"id", "pos-1"}})});
    const std::string before = writeJson(project);

    const Json adopted = prepareAdoptedProject(project, readyPlanner(), PlannerAdoption{},
                                               FieldEditContext{referenceData(), emptyCatalog()});
    // The project is passed in and must read exactly as before; the changes belong to the returned
    // document alone.
    EXPECT_EQ(writeJson(project), before);
    EXPECT_EQ(adopted["system"]["moduleCount"], 24);
    EXPECT_EQ(adopted["system"]["surfaces"].size(), 1u);
    EXPECT_TRUE(adopted["roof"].is_object());

    const Json& location = adopted["location"];
    // The expected values are looked up at the adopted coordinates, and the check near 51.0 proves
    // that these come from the planner's roof and not from the old site.
    const Json reference = lookupReferenceIrradiation(referenceData(), location["lat"].get<double>(),
                                                      location["lon"].get<double>());
    EXPECT_NEAR(location["lat"].get<double>(), 51.0, 0.001);
    EXPECT_EQ(location["ghiMonthly"], reference["ghiMonthly"]);
    EXPECT_EQ(location["source"], reference["source"]);
    EXPECT_EQ(location["nrw"], reference["nrw"]);
    // The stored weather was for Berlin, at 52.52, and would describe the wrong place, so both
    // entries must go.
    EXPECT_FALSE(location.contains("weather"));
    EXPECT_FALSE(location.contains("weatherYears"));
    // Without resetElectrical design and offer stay for the controller's
    // fingerprint check.
    EXPECT_EQ(adopted["electrical"]["fingerprint"], "{}");
    EXPECT_EQ(adopted["offerItems"].size(), 1u);
}

TEST(PlannerAdoption, GivenValuesAndTheElectricalReset) {
    Json project = openedExample();
    // These three entries depend on the old electrical design. With resetElectrical the first two
    // keys disappear, while offerItems stays as an empty array.
    project["electrical"] = Json::object({{"fingerprint", "{}"}});
    project["compatibilityStatus"] = Json::object({{"status", "unknown"}});
    project["offerItems"] = Json::array({Json::object({{"id", "pos-1"}})});
    PlannerAdoption adoption;
    adoption.invest = 16250.5;
    adoption.inverterKw = 10;
    adoption.resetElectrical = true;

    const Json adopted =
        prepareAdoptedProject(project, readyPlanner(), adoption, FieldEditContext{referenceData(), emptyCatalog()});
    EXPECT_FALSE(adopted.contains("electrical"));
    EXPECT_FALSE(adopted.contains("compatibilityStatus"));
    EXPECT_EQ(adopted["offerItems"], Json::array());
    // Comparing the written text also fixes the number format: 10 must appear as "10", not as
    // "10.0".
    EXPECT_EQ(writeJson(adopted["economics"]["invest"]), "16250.5");
    EXPECT_EQ(writeJson(adopted["system"]["inverterKw"]), "10");
}

TEST(PlannerAdoption, RefusalsChangeNothing) {
    // The roof is there, but recomputePlannerLayout was not run, so there are no modules to adopt.
    Json notLaidOut = test::basePlanner(2, "portrait");
    notLaidOut["roofs"].push_back(test::southRoof("a", 10, 6));
    const Json project = openedExample();
    const std::string before = writeJson(project);
    EXPECT_EQ(sentenceOf([&] {
                  prepareAdoptedProject(project, notLaidOut, PlannerAdoption{},
                                        FieldEditContext{referenceData(), emptyCatalog()});
              }),
              "Zuerst Module platzieren.");

    // A string design whose products left the catalog.
    PlannerAdoption adoption;
    // Neither "mod-400" nor "inv-10" can be found in the empty catalog, so the proposal counts as
    // outdated even though the layout is ready.
    adoption.electricalProposal = Json::object({{"module", Json::object({{"id", "mod-400"}})}});
    adoption.electricalSelection = Json::object({{"inverter", Json::object({{"id", "inv-10"}})}});
    EXPECT_EQ(sentenceOf([&] {
                  prepareAdoptedProject(project, readyPlanner(), adoption,
                                        FieldEditContext{referenceData(), emptyCatalog()});
              }),
              "Produktdaten wurden geändert. Vorschläge neu berechnen.");
    EXPECT_EQ(writeJson(project), before);
}

// Needs describeWeatherSource of the shared controller actions.
TEST(PlannerAdoption, StoredWeatherOfTheSiteGivesTheMonthlySums) {
    Json project = openedExample();
    // The first adoption only serves to learn the coordinates of the roof. The weather below is
    // stored for exactly that place, so the second adoption uses it, unlike the Berlin weather in
    // the first test.
    const Json adoptedOnce = prepareAdoptedProject(project, readyPlanner(), PlannerAdoption{},
                                                   FieldEditContext{referenceData(), emptyCatalog()});
    Json weather = Json::object({{"lat", adoptedOnce["location"]["lat"]}, {"lon", adoptedOnce["location"]["lon"]},
                                 {"provider", "PVGIS"}, {"radiationDatabase", "PVGIS-SARAH3"}, {"yearMin", 2005},
                                 {"yearMax", 2023}, {"acquisition", "service"}, {"fetchedAt", "2026-03-01T10:00:00Z"}});
    project["location"]["weather"] = weather;
    const Json adopted = prepareAdoptedProject(project, readyPlanner(), PlannerAdoption{},
                                               FieldEditContext{referenceData(), emptyCatalog()});
    // The source line is put together from provider, database, first and last year and the fetch
    // date, with 2026-03-01 written as 01.03.2026.
    EXPECT_EQ(adopted["location"]["source"], "PVGIS · PVGIS-SARAH3 · 2005–2023 · Abruf 01.03.2026");
}

}  // namespace
}  // namespace vantero
