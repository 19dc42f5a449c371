// What keeps the operator economics of a shared supply open is named as it
// is, in the results card's text and in the variant comparison's refusal.
#include <gtest/gtest.h>

#include <functional>

#include "consumption/ggv_section.hpp"
#include "engine/energy/ggv_open_items.hpp"
#include "engine/energy/price_status.hpp"
#include "engine/energy/study_fixture.hpp"
#include "engine/energy/variant_summary.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

// The example with a shared supply whose economics are complete.
Json pricedSharedSupply() {
    // The price review is confirmed last, once all prices are set. Metering costs of 0 count as
    // given; it is null that marks them as missing.
    Json p = test::exampleStudyProject();
    p["variant"] = Json{{"groupId", "g"}, {"name", "Mit Speicher"}};
    p["ggv"] = defaultGgvSection(p);
    p["ggv"]["localPriceCt"] = 27;
    p["ggv"]["meterCostYear"] = 0;
    confirmPriceReview(p);
    return p;
}

TEST(GgvOpenItems, NameWhatIsActuallyMissing) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* card;
        const char* comparison;
    };
    // The two texts name the same open items but differ in their frame: the comparison adds the
    // variant's name, and the card adds the zero-euro note when metering costs are named. A plant
    // price of 0 asks for that price instead of the confirmation. Clearing the building price does
    // not reopen the plant price review. With no open item found, both fall back to a general
    // sentence.
    const Case cases[] = {
        {"only the price tick", [](Json& p) { p["economics"]["priceReview"] = ""; },
         "Noch offen: Anlagenpreise bestätigen („Anlagenpreise vollständig erfasst und geprüft“).",
         "Für den GGV-Variantenvergleich in „Mit Speicher“: Anlagenpreise bestätigen („Anlagenpreise vollständig "
         "erfasst und geprüft“)."},
        {"a plant price", [](Json& p) { p["economics"]["invest"] = 0; },
         "Noch offen: Anlagenpreise ergänzen (PV-Gesamtpreis).",
         "Für den GGV-Variantenvergleich in „Mit Speicher“: Anlagenpreise ergänzen (PV-Gesamtpreis)."},
        {"only the building price", [](Json& p) { p["ggv"]["localPriceCt"] = nullptr; },
         "Noch offen: Gebäudestrompreis ergänzen.",
         "Für den GGV-Variantenvergleich in „Mit Speicher“: Gebäudestrompreis ergänzen."},
        {"price and metering costs",
         [](Json& p) {
             // Both building items are null here, so they appear in one sentence, joined by a
             // semicolon with the price first.
             p["ggv"]["localPriceCt"] = nullptr;
             p["ggv"]["meterCostYear"] = nullptr;
         },
         "Noch offen: Gebäudestrompreis ergänzen; jährliche Mess-/Verwaltungskosten ergänzen. Null Euro bei "
         "zusätzlichen Betriebskosten ist als bewusste Eingabe möglich.",
         "Für den GGV-Variantenvergleich in „Mit Speicher“: Gebäudestrompreis ergänzen; jährliche "
         "Mess-/Verwaltungskosten ergänzen."},
        {"nothing known to be open", [](Json&) {},
         "Noch offen: Vollständige Anlagenpreise bestätigen sowie Gebäudestrompreis und jährliche "
         "Mess-/Verwaltungskosten ergänzen. Null Euro bei zusätzlichen Betriebskosten ist als bewusste Eingabe "
         "möglich.",
         kGgvComparisonPricesMissing},
    };
    for (const Case& c : cases) {
        // Each case starts from the complete project, so the texts can name only what its own
        // change left open.
        Json p = pricedSharedSupply();
        c.change(p);
        EXPECT_EQ(ggvEconomicsOpenText(p), c.card) << c.name;
        EXPECT_EQ(ggvComparisonRefusal(p), c.comparison) << c.name;
    }
}

TEST(GgvOpenItems, TheComparisonRowIsRefusedWithTheVariantsOwnCause) {
    Json result = Json::object();
    // The refusal takes the variant name from this project record, not from the key "3" passed to
    // the summary.
    result["project"] = pricedSharedSupply();
    result["project"]["economics"]["priceReview"] = "";
    // Energy was allocated but there is no financial result. In this state the row is refused with
    // the cause found in the project, here the missing price confirmation.
    result["ggv"] = Json{{"allocated", 3000.0}, {"financial", nullptr}};
    EXPECT_EQ(testing_support::sentenceOf([&] { summarizeVariantForComparison("3", result); }),
              "Für den GGV-Variantenvergleich in „Mit Speicher“: Anlagenpreise bestätigen („Anlagenpreise "
              "vollständig erfasst und geprüft“).");
}

}  // namespace
}  // namespace vantero
