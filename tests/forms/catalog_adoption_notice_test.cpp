// The snack bar of "Kosten in Projekt übernehmen": what the adoption
// changed besides the offer positions and the costs they price.
#include "forms/catalog_adoption_notice.hpp"

#include <gtest/gtest.h>

#include "forms/catalog_draft_application.hpp"
#include "forms/forms_fixture.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using forms_test::newProject;

// The article comes in by value, so adding the quantity changes a copy and the shared sample data
// stays as it was for the other cases.
Json adoptionItem(Json article, double quantity) {
    article["quantity"] = quantity;
    return article;
}

// A planned 10,2 kWh storage with its typed prices.
Json plannedStorageProject() {
    // Fields not set here keep the defaults of newProject. The two prices come back in the
    // expected sentences as old values, 7200 as "7.200 €" and 750 as "750 €", so changing one here
    // means changing those texts too.
    Json project = newProject();
    project["battery"]["enabled"] = true;
    project["battery"]["usableKwh"] = 10.2;
    project["economics"]["investBattery"] = 7200;
    project["economics"]["investOther"] = 750;
    return project;
}

// Each row applies an offer to a project and compares the project before with the one after. The
// notice gets just these two states and no items, so whatever it reports must be readable from
// their difference.
TEST(CatalogAdoptionNotice, NamesWhatTheOfferChangedBesidesItsCosts) {
    const Json moduleAndInverter = Json::array({adoptionItem(samples::moduleArticle(), 20),
                                                adoptionItem(samples::inverterArticle(), 1)});
    struct Case {
        const char* name;
        Json project;
        Json items;
        std::string notice;
    };
    // The sentences have a fixed order: two opening ones, then the storage switch, then the
    // capacity or the dropped confirmation, then old and new prices. In the fourth row the storage
    // price changes without being named, because a storage position now prices it.
    const Case cases[] = {
        {"offer without storage position", plannedStorageProject(), moduleAndInverter,
         "Kosten übernommen. Technische Anlagendaten separat prüfen. Batteriespeicher ausgeschaltet: das Angebot hat "
         "keine Speicherposition. Speicherpreis 7.200 € → 0 €. Sonstige Anlagenkosten 750 € → 0 €."},
        {"prices with cents", [] {
             // With storage already off and its price already 0, the other plant costs are the one
             // difference left. 750.5 is written as "750,50 €", while whole amounts carry no
             // decimals.
             Json p = plannedStorageProject();
             p["battery"]["enabled"] = false;
             p["economics"]["investBattery"] = 0;
             p["economics"]["investOther"] = 750.5;
             return p;
         }(),
         moduleAndInverter, "Kosten übernommen. Technische Anlagendaten separat prüfen. Sonstige Anlagenkosten 750,50 € → 0 €."},
        {"storage position switches storage on", [] {
             // The capacity stays stored while storage is off. Switching it on therefore reports
             // two changes, the switch and 10,2 to the article's 9,6 kWh.
             Json p = newProject();
             p["battery"]["enabled"] = false;
             p["battery"]["usableKwh"] = 10.2;
             return p;
         }(),
         Json::array({adoptionItem(samples::moduleArticle(), 20), adoptionItem(samples::batteryArticle(), 1)}),
         "Kosten übernommen. Technische Anlagendaten separat prüfen. Batteriespeicher eingeschaltet: das Angebot hat "
         "eine Speicherposition. Nutzbare Kapazität 10,2 kWh → 9,6 kWh."},
        {"storage priced by its position", plannedStorageProject(),
         Json::array({adoptionItem(samples::moduleArticle(), 20), adoptionItem(samples::batteryArticle(), 1)}),
         "Kosten übernommen. Technische Anlagendaten separat prüfen. Nutzbare Kapazität 10,2 kWh → 9,6 kWh. "
         "Sonstige Anlagenkosten 750 € → 0 €."},
        {"confirmed all-in-one storage dropped", [] {
             Json p = plannedStorageProject();
             // Both prices are 0 before and after, which keeps price sentences out of this row.
             p["economics"]["investBattery"] = 0;
             p["economics"]["investOther"] = 0;
             p["integratedStorage"] = {{"productId", "aio-1"}, {"confirmedUsableKwh", 9}};
             return p;
         }(),
         moduleAndInverter,
         "Kosten übernommen. Technische Anlagendaten separat prüfen. Batteriespeicher ausgeschaltet: das Angebot hat "
         "keine Speicherposition. Bestätigter integrierter Speicher entfernt: das Angebot hat kein All-in-One-Gerät."},
        {"nothing besides the costs", [] {
             // The typed 9000 is replaced by the sum of the positions, which is no side effect, so
             // the two opening sentences stand alone.
             Json p = newProject();
             p["battery"]["enabled"] = false;
             p["economics"]["invest"] = 9000;
             return p;
         }(),
         moduleAndInverter, "Kosten übernommen. Technische Anlagendaten separat prüfen."},
    };
    for (const Case& c : cases) {
        const Json after = applyCatalogDraftToProject(c.project, c.items, "gross");
        EXPECT_EQ(catalogAdoptionNotice(c.project, after), c.notice) << c.name;
    }
}

}  // namespace
}  // namespace vantero
