/*
 * Applies offer items to a project through applyCatalogDraftToProject and checks the project that
 * comes back: storage switched on or off, costs split, stale selections removed. The helpers build
 * items from the sample articles by changing copies, so the tests share no state. Drafts that must
 * not be adopted end in a FormatError, which refusal() turns into its text for plain comparison.
 * An all-in-one device passes just when the project already holds a confirmation for it, so the
 * tests set integratedStorage before the call.
 */
#include <gtest/gtest.h>

#include "forms/catalog_draft_application.hpp"
#include "forms/forms_fixture.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using forms_test::newProject;

Json item(Json article, double quantity) {
    article["quantity"] = quantity;
    return article;
}

// Overwrites capacity and coupling in a copy of the sample battery, so a test can tell values
// taken from the article from those the project had before.
Json batteryItem(double usableKwh, const char* coupling, double quantity = 1) {
    Json article = samples::batteryArticle();
    article["batterySpec"]["usableKwh"] = usableKwh;
    article["batterySpec"]["coupling"] = coupling;
    return item(article, quantity);
}

// Turns the sample inverter into a device with built-in storage by adding integratedBattery. Its
// id "aio-1" is what productId in a project's confirmation has to match. Nominal 10 and usable 9
// kWh differ on purpose of the check: the confirmation is about the usable figure.
Json allInOneItem(double quantity = 1) {
    Json article = samples::inverterArticle();
    article["id"] = "aio-1";
    article["manufacturerSpec"] = {{"integratedBattery",
                                    {{"nominalKwh", 10.0}, {"usableKwh", 9.0}, {"maxChargeKw", 5.0},
                                     {"maxDischargeKw", 6.0}}}};
    return item(article, quantity);
}

// An empty result means the draft was accepted. Exceptions of other types are not caught and fail
// the calling test.
std::string refusal(const Json& project, const Json& items, const std::string& basis = "gross") {
    try {
        applyCatalogDraftToProject(project, items, basis);
    } catch (const FormatError& error) {
        return error.what();
    }
    return "";
}

TEST(CatalogDraftApplication, OneBatteryArticleSetsStorageAndCoupling) {
    Json project = newProject();
    // Starting from "ac" makes the later "dc" proof that the coupling came from the article.
    project["battery"]["coupling"] = "ac";
    // These three keys are planted so that their removal can be seen; empty objects are enough, as
    // the test asks just for the key.
    project["batterySelection"] = Json::object();
    project["compatibilityStatus"] = Json::object();
    project["catalogDraft"] = Json::object();
    const Json items = Json::array({item(samples::moduleArticle(), 20), batteryItem(10, "dc")});
    const Json result = applyCatalogDraftToProject(project, items, "net");
    EXPECT_EQ(result["battery"]["enabled"], Json(true));
    EXPECT_TRUE(jsonEquals(result["battery"]["usableKwh"], Json(10)));
    EXPECT_EQ(result["battery"]["coupling"], Json("dc"));
    EXPECT_FALSE(result.contains("batterySelection"));
    EXPECT_FALSE(result.contains("compatibilityStatus"));
    EXPECT_FALSE(result.contains("catalogDraft"));
    // The battery's price goes to investBattery and is left out of invest, so the same position is
    // not counted twice.
    EXPECT_TRUE(jsonEquals(result["economics"]["invest"], Json(2410.0)));
    EXPECT_TRUE(jsonEquals(result["economics"]["investBattery"], Json(5200.0)));
    EXPECT_EQ(result["economics"]["priceBasis"], Json("net"));
    EXPECT_EQ(result["offerItems"], items);
    // The open project is untouched.
    EXPECT_TRUE(project.contains("catalogDraft"));
    EXPECT_EQ(project["battery"]["coupling"], Json("ac"));
}

TEST(CatalogDraftApplication, NoBatteryArticleSwitchesStorageOff) {
    Json project = newProject();
    project["battery"]["enabled"] = true;
    // The confirmed product "x" is not in the offer, so its confirmation has to go together with
    // the storage switch.
    project["integratedStorage"] = {{"productId", "x"}, {"confirmedUsableKwh", 5}};
    const Json result = applyCatalogDraftToProject(project, Json::array({item(samples::moduleArticle(), 10)}), "gross");
    EXPECT_EQ(result["battery"]["enabled"], Json(false));
    EXPECT_FALSE(result.contains("integratedStorage"));
}

TEST(CatalogDraftApplication, RefusedDrafts) {
    const Json project = newProject();
    // One sentence covers three ways to exceed a single integrated storage: two positions, one
    // position with quantity 2, and a device next to a separate battery.
    const std::string twice = "Integrierte Speicher nicht doppelt oder als ungeprüfte Kaskade übernehmen.";
    EXPECT_EQ(refusal(project, Json::array({allInOneItem(), allInOneItem()})), twice);
    EXPECT_EQ(refusal(project, Json::array({allInOneItem(2)})), twice);
    EXPECT_EQ(refusal(project, Json::array({allInOneItem(), batteryItem(9.6, "dc")})), twice);
    // A single device passes the count rule and is then stopped because newProject carries no
    // confirmation.
    EXPECT_EQ(refusal(project, Json::array({allInOneItem()})),
              "Nutzkapazität des integrierten Speichers zuerst bestätigen.");
    // The empty item list shows that the price basis is checked even when there is nothing to
    // price.
    EXPECT_EQ(refusal(project, Json::array(), "brutto"), "Preisbasis ungültig.");
}

TEST(CatalogDraftApplication, ConfirmedAllInOneDeviceTakesItsPowerAndPhases) {
    Json project = newProject();
    // Product id and 9 kWh both agree with allInOneItem, which lets the same device through that
    // RefusedDrafts sees refused.
    project["integratedStorage"] = {{"productId", "aio-1"}, {"confirmedUsableKwh", 9}};
    project["electrical"] = Json::object();
    project["batterySelection"] = Json::object();
    const Json result = applyCatalogDraftToProject(project, Json::array({allInOneItem()}), "gross");
    EXPECT_EQ(result["battery"]["enabled"], Json(true));
    // The electrical block reads as null afterwards, whereas batterySelection is gone as a key.
    EXPECT_TRUE(result["electrical"].is_null());
    EXPECT_FALSE(result.contains("batterySelection"));
    // allInOneItem sets no rated power or phases, so 10 kW and 3 phases come from the sample
    // inverter beneath it and not from the 5 kW charge or 6 kW discharge limits.
    EXPECT_TRUE(jsonEquals(result["system"]["inverterKw"], Json(10.0)));
    EXPECT_TRUE(jsonEquals(result["system"]["phases"], Json(3)));
}

TEST(CatalogDraftApplication, EnabledStorageWithoutCapacityGetsEight) {
    Json project = newProject();
    // Neither side offers a capacity: the project has 0 and the article loses its batterySpec. The
    // fallback of 8 kWh applies to the whole storage, so quantity 2 does not make it 16.
    project["battery"]["usableKwh"] = 0;
    Json battery = samples::batteryArticle();
    battery.erase("batterySpec");
    const Json result = applyCatalogDraftToProject(project, Json::array({item(battery, 2)}), "gross");
    EXPECT_EQ(result["battery"]["enabled"], Json(true));
    EXPECT_TRUE(jsonEquals(result["battery"]["usableKwh"], Json(8)));
}

}  // namespace
}  // namespace vantero
