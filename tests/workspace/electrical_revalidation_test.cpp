/*
 * Holds an adopted string design against later changes of its project or of the product catalog.
 * The fixture computes a real proposal and writes it into the project, so the stored design is
 * valid before a row alters something. The first test sets project and catalog on the controller
 * and compares the sentence the re-check raises. The second calls applyCatalogToProject directly,
 * where an outdated design is dropped instead of reported.
 */
#include "workspace/electrical_revalidation.hpp"

#include "workspace/field_edits.hpp"

#include <functional>
#include <string>

#include "design/design_options.hpp"
#include "design/electrical_selection.hpp"
#include "design/string_design.hpp"
#include "support/design_fixtures.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using design_fixtures::designProject;
using samples::sentenceOf;

class ElectricalRevalidation : public test::WorkspaceFixture {
protected:
    // The design and the catalog are built from these same two records, so an unaltered row has no
    // product difference to report.
    Json module = design_fixtures::releasedModule();
    Json inverter = design_fixtures::inverterVariant("a");

    // Needs the fixtures to yield at least one match, because the first one is applied without a
    // look at the length of the list.
    Json adoptedProject() const {
        const Json project = designProject({20});
        const Json result =
            designStringsAndInverters(project, module, Json::array({inverter}), defaultDesignOptions(), Json());
        return applyStringDesignProposal(project, result, result["matches"][0]);
    }
    // The order matters: the tests reach the inverter as products[1].
    Json catalog() const { return {{"products", Json::array({module, inverter})}}; }
};

TEST_F(ElectricalRevalidation, ChecksTheAdoptedDesignAgainstCatalogAndInputs) {
    start();
    const struct {
        const char* name;
        std::function<void(Json& project, Json& catalog)> change;
        std::string expected;
    } cases[] = {
        {"still valid", [](Json&, Json&) {}, ""},
        {"no design", [](Json& p, Json&) { p.erase("electrical"); }, ""},
        {"inverter data changed in the catalog",
         [](Json&, Json& c) { c["products"][1]["electrical"]["maxPvKw"] = 14.0; },
         "Produktdaten wurden geändert. Vorschläge neu berechnen."},
        {"layout changed", [](Json& p, Json&) { p["system"]["surfaces"][0]["tilt"] = 35; },
         "Belegung oder Anforderungen wurden geändert. Vorschläge neu berechnen."},
        {"park without the cell-level model", [](Json& p, Json&) { p["groundPark"] = {{"enabled", true}}; },
         kParkStringsElsewhere},
        {"storage selection not in the catalog",
         [](Json& p, Json&) {
             // The string design stays as adopted, so the sentence can only come from the storage
             // selection: bat-9 is not among the two catalog products.
             p["battery"] = {{"enabled", true}};
             p["batterySelection"] = {{"inverterId", "a"}, {"batteryId", "bat-9"}};
         },
         "Speicherprüfung: Gewählter Speicher nicht im Katalog."},
    };
    for (const auto& c : cases) {
        Json project = adoptedProject();
        Json cat = catalog();
        c.change(project, cat);
        controller->setProject(project);
        controller->setCatalog(cat);
        EXPECT_EQ(sentenceOf([&] { revalidateElectricalSelection(*controller); }), c.expected) << c.name;
        EXPECT_EQ(controller->project(), project) << c.name;  // the re-check changes nothing
    }
}

// Opening a project applies the catalog: a design that still holds is
// adopted again unchanged, one whose inverter changed in the catalog is
// dropped.
TEST_F(ElectricalRevalidation, OpeningAppliesTheCatalogToTheAdoptedDesign) {
    const Json project = adoptedProject();
    EXPECT_EQ(writeJson(applyCatalogToProject(project, catalog())), writeJson(project));
    Json changed = catalog();
    // The same change makes the re-check above raise a sentence; here the record turns null and
    // nothing is thrown.
    changed["products"][1]["electrical"]["maxPvKw"] = 14.0;
    EXPECT_TRUE(applyCatalogToProject(project, changed)["electrical"].is_null());
}

}  // namespace
}  // namespace vantero
