/*
 * Tests how a stored electrical design is judged against the present project and catalog. The
 * fingerprint tests compare the stored text with the design inputs of the project, and the
 * selection test compares the chosen module and inverter with their catalog articles. The last
 * group runs applyCatalogToProject, which returns a project whose design is either kept unchanged
 * or set to null. A park assignment follows its own path there and depends on its products.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/catalog_samples.hpp"
#include "design/electrical_inputs.hpp"
#include "design/park_equipment.hpp"
#include "support/park_fixtures.hpp"
#include "workspace/field_edits.hpp"

namespace vantero {
namespace {

// Holds more than the design inputs: inverterKw and the battery are missing from the fingerprint
// texts below, which still match. Only moduleCount, modulePowerWp, roof and surfaces appear in
// them.
Json plantProject() {
    return parseJson(R"({
      "system": {"surfaces": [{"name": "Süd", "kwp": 9.6, "modules": 24, "moduleWp": 400}],
        "moduleCount": 24, "modulePowerWp": 400, "inverterKw": 8.0},
      "roof": null, "battery": {"enabled": true}})");
}

// The stored value has to be a text, and it is compared by content. Key order, white space and
// 24.0 for 24 make no difference, but the same inputs stored as an object do not match. A text
// that cannot be read, such as the one cut off after 24, gives false and must not throw.
TEST(MatchesFingerprint, StoredTextMatchesByItsCanonicalForm) {
    const Json project = plantProject();
    const std::string current = serializeElectricalInputs(project);
    const struct {
        const char* name;
        Json stored;
        bool matches;
    } cases[] = {
        {"the text as written", current, true},
        {"other key order and white space",
         R"({ "surfaces": [{"moduleWp": 400, "modules": 24, "kwp": 9.6, "name": "Süd"}],
              "roof": null, "modulePowerWp": 400, "moduleCount": 24 })",
         true},
        {"whole reals for integers",
         R"({"moduleCount":24.0,"modulePowerWp":400.0,"roof":null,"surfaces":[{"kwp":9.6,"moduleWp":400,"modules":24,"name":"Süd"}]})",
         true},
        {"another module count",
         R"({"moduleCount":25,"modulePowerWp":400,"roof":null,"surfaces":[{"kwp":9.6,"moduleWp":400,"modules":24,"name":"Süd"}]})",
         false},
        {"text that is no JSON", "{\"moduleCount\":24", false},
        {"empty text", "", false},
        {"a forbidden key", R"({"__proto__": {}})", false},
        {"nested too deep", std::string(40, '[') + std::string(40, ']'), false},
        {"the same inputs as an object, not a text", parseJson(current), false},
        {"a number", 24, false},
        {"null", nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(matchesFingerprint(c.stored, project), c.matches) << c.name;
}

TEST(MatchesFingerprint, AChangedLayoutNoLongerMatches) {
    Json project = plantProject();
    const Json stored = serializeElectricalInputs(project);
    // 24 modules become 22 and the match is lost; back at 24 it returns, although the inverter
    // power has changed in between.
    project["system"]["surfaces"][0]["modules"] = 22;
    EXPECT_FALSE(matchesFingerprint(stored, project));
    project["system"]["inverterKw"] = 10.0;  // not an input of the design
    project["system"]["surfaces"][0]["modules"] = 24;
    EXPECT_TRUE(matchesFingerprint(stored, project));
}

// The battery article stands first, so the check cannot rely on the module being at the head of
// the list.
Json catalogOf(const Json& module, const Json& inverter) {
    return Json::object({{"products", Json::array({samples::batteryArticle(), module, inverter})}});
}

// The selection check against the catalog in memory, module before inverter.
TEST(CheckSelectedProducts, ComparesDataFingerprintAndRelease) {
    const Json module = samples::released(samples::moduleArticle());
    Json inverter = samples::inverterArticle();
    // The register record is added before the release, so the released inverter already carries it
    // and a row can change a single field in it.
    inverter["registry"] = samples::registryRecord("HX-10");
    inverter = samples::released(inverter);

    // The data sentence covers a product that is gone, a changed electrical value and any of the
    // changed register fields. The release sentence covers status, revision and a new name. Price
    // and notes raise neither.
    const std::string dataChanged = "Produktdaten wurden geändert. Vorschläge neu berechnen.";
    const std::string releaseChanged = "Produktfreigabe wurde geändert. Vorschläge erneut prüfen.";
    const struct {
        const char* name;
        void (*changeCatalogModule)(Json&);
        void (*changeCatalogInverter)(Json&);
        std::string sentence;
    } cases[] = {
        {"unchanged", nullptr, nullptr, ""},
        {"new price and notes only", [](Json& a) { a["price"] = 99.0; a["notes"] = "Aktion"; }, nullptr, ""},
        {"module left the catalog", [](Json& a) { a["id"] = "mod-410"; }, nullptr, dataChanged},
        {"inverter left the catalog", nullptr, [](Json& a) { a["id"] = "inv-12"; }, dataChanged},
        {"module data-sheet value", [](Json& a) { a["electrical"]["voc"] = 48.5; }, nullptr, dataChanged},
        {"inverter register record", nullptr, [](Json& a) { a["registry"]["status"] = "Expired"; }, dataChanged},
        {"register detail outside the fingerprint", nullptr, [](Json& a) { a["registry"]["fetchedAt"] = "2026-03-12T08:00:00Z"; },
         dataChanged},
        {"release withdrawn, data unchanged", [](Json& a) { a["release"]["status"] = "draft"; }, nullptr,
         releaseChanged},
        {"inverter release revision", nullptr, [](Json& a) { a["release"]["revision"] = 2; }, releaseChanged},
        {"renamed module", [](Json& a) { a["name"] = "Sonnwerk 400 Black"; }, nullptr, releaseChanged},
        {"both changed: the module speaks first", [](Json& a) { a["release"]["revision"] = 2; },
         [](Json& a) { a["electrical"]["acKw"] = 12.0; }, releaseChanged},
    };
    // In the last row the module has only a new release revision and the inverter a new acKw. The
    // release sentence therefore shows that the module is checked completely, release included,
    // before the data of the inverter is looked at.
    for (const auto& c : cases) {
        // Only these copies are altered. The originals go into the check as the selected products,
        // and a null function leaves its article equal to the selection.
        Json catalogModule = module;
        Json catalogInverter = inverter;
        if (c.changeCatalogModule) c.changeCatalogModule(catalogModule);
        if (c.changeCatalogInverter) c.changeCatalogInverter(catalogInverter);
        const Json catalog = catalogOf(catalogModule, catalogInverter);
        const FieldEditContext context{Json::object(), catalog};
        EXPECT_EQ(samples::sentenceOf([&] { checkSelectedProducts(context, module, inverter); }), c.sentence)
            << c.name;
    }
}

// A missing key stays missing and a null stays null: the text comparison would show an added
// electrical key.
TEST(ApplyCatalogToProject, AProjectWithoutDesignStaysAsItIs) {
    Json withoutKey = plantProject();
    EXPECT_EQ(writeJson(applyCatalogToProject(withoutKey, Json::object())), writeJson(withoutKey));
    Json withNull = plantProject();
    withNull["electrical"] = nullptr;
    EXPECT_EQ(writeJson(applyCatalogToProject(withNull, Json::object())), writeJson(withNull));
}

TEST(ApplyCatalogToProject, AStaleSelectionIsDropped) {
    Json project = plantProject();
    // Two things speak against this record: "{}" is not the fingerprint of these inputs, and the
    // catalog has no products at all.
    project["electrical"] = Json::object({{"fingerprint", "{}"}, {"selected", Json::object({{"acKw", 8.0}})}});
    const Json result = applyCatalogToProject(project, Json::object({{"products", Json::array()}}));
    EXPECT_TRUE(result["electrical"].is_null());
    EXPECT_EQ(project["electrical"]["fingerprint"], "{}");  // the input stays untouched
}

// A park whose strings were assigned to its devices: the record is the
// park's own and no roof proposal, so it stays as long as its products
// match the catalog.
TEST(ApplyCatalogToProject, AParkAssignmentStaysWhileItsDevicesMatchTheCatalog) {
    using namespace park_fixtures;
    Json project = design_fixtures::designProject({20});
    project["system"]["installationType"] = "ground";
    project["system"]["inverterKw"] = 20.0;
    project["groundPark"] = Json{{"enabled", true},
                                 {"blocks", Json::array({block("g", 2, Json::array({allocation(0, 2, 10)}))})}};
    const Json inverter = parkInverter("wr", 2, 2);
    project["system"]["electricalYield"] =
        Json{{"parkModule", parkModule()}, {"parkEquipment", Json::array({equipment("g", inverter)})}};
    const Json assigned = assignParkStringsInto(project);
    // Stops the test if the assignment did not yield its two devices, since the rows below would
    // otherwise judge an incomplete record.
    ASSERT_EQ(assigned["electrical"]["selected"]["devices"].size(), 2u);

    // Keeps its id and differs only in maxPvKw, so the device is still found in the catalog but no
    // longer equals the one that was assigned.
    Json changedInverter = inverter;
    changedInverter["electrical"]["maxPvKw"] = 999.0;
    struct Case {
        const char* name;
        Json products;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"module and devices in the catalog", Json::array({parkModule(), inverter}), true},
        {"device left the catalog", Json::array({parkModule()}), false},
        {"device changed since", Json::array({parkModule(), changedInverter}), false},
    };
    for (const Case& c : cases) {
        const Json result = applyCatalogToProject(assigned, Json{{"products", c.products}});
        EXPECT_EQ(result["electrical"].is_object(), c.kept) << c.name;
        // A kept assignment has to come back with the whole project unchanged, not just with some
        // electrical record in place.
        if (c.kept) {
            EXPECT_EQ(writeJson(result), writeJson(assigned)) << c.name;
        }
    }
}

}  // namespace
}  // namespace vantero
