/*
 * Tests the edit of a single project field together with the rules that adjust other fields after
 * it. The rule rows start from one filled example project, build the expected document by hand and
 * compare whole texts, so an unlisted side effect fails too. The failure rows compare the text
 * before and after a refused edit, which must leave no trace. The remaining tests cover the
 * irradiation of a new site, edits without rules, the paths that call for a new calculation, and
 * the storing of planner data.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/clock.hpp"
#include "document/project_document.hpp"
#include "geodata/reference_irradiation.hpp"
#include "parks/ground_site.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

// Built once and shared by the tests, since the reference data is loaded from the assets
// directory. The tests get only const access, and each changes its own copy of a project.
const ProjectDocumentService& service() {
    static const ProjectDocumentService s(
        loadReferenceData(assetsDirectory()),
        parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"","web":"","street":"","city":"","logo":""})"));
    return s;
}

const Json& referenceData() { return service().referenceData(); }

// The example project as the program opens it, with the records the rules
// drop or reset filled in so that every rule has something to change.
Json typicalProject() {
    // The values set below differ from what the rules write. Offer positions that were already
    // empty, or a heat pump that was already off, would let a row pass without its rule having
    // run.
    Json p = service().openProjectDocument(referenceData()["exampleProject"]);
    p["offerItems"] = Json::array({Json::object({{"id", "pos-1"}, {"label", "Montage"}, {"total", 900}})});
    p["batterySelection"] = Json::object({{"batteryId", "bat-9"}, {"conditionsConfirmed", false}});
    p["compatibilityStatus"] = Json::object({{"status", "unknown"}});
    p["electrical"] = Json::object({{"fingerprint", "{}"}});
    p["roof"] = Json::object({{"stamp", "r1"}});
    // The planner is present but has no roofs. It can thus be seen to turn null, and the
    // installation type may still be changed, which drawn roofs would prevent.
    p["planner"] = Json::object({{"roofs", Json::array()}});
    p["location"]["weather"] = Json::object({{"kind", "vantero.site-weather"}});
    p["location"]["weatherYears"] = Json::object({{"kind", "vantero.weather-years"}});
    p["consumption"]["heatPump"]["enabled"] = true;
    p["consumption"]["ev"]["enabled"] = true;
    return p;
}

const Json& emptyCatalog() {
    static const Json catalog = Json::object({{"products", Json::array()}});
    return catalog;
}

// Both arguments refer to static objects, so they stay valid for as long as a context is in use.
FieldEditContext context() { return FieldEditContext{referenceData(), emptyCatalog()}; }

// Removes the last key of a dotted path (list steps by index).
void removeAtPath(Json& project, const std::string& path) {
    // Turns the dotted path into a JSON pointer: "system.surfaces.0.modules" becomes
    // "/system/surfaces/0/modules", whose parent is the surface record and whose last key is
    // modules.
    std::string pointer = "/" + path;
    for (char& c : pointer)
        if (c == '.') c = '/';
    const Json::json_pointer key(pointer);
    Json& parent = project.at(key.parent_pointer());
    // A row that lists the removal of a key that was never there would prove nothing, so it fails
    // here. The assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(parent.is_object() && parent.contains(key.back())) << path;
    parent.erase(key.back());
}

// One expected side effect of an edit. The changes of a row are applied in the order listed, each
// on top of those before it.
struct Change {
    std::string path;
    Json value;  // discarded for removals
    bool remove = false;
};
Change set(std::string path, Json value) { return Change{std::move(path), std::move(value), false}; }
Change removed(std::string path) { return Change{std::move(path), Json(), true}; }

// An empty list of expected changes is a statement too: the edit may write its own value and
// nothing else.
struct RuleCase {
    const char* name;
    std::function<void(Json&)> prepare;  // may be empty
    std::string path;
    Json value;
    std::vector<Change> expected;  // besides the value written at path
};

// The whole document after the edit equals the prepared one with exactly the
// listed changes: nothing else moves, key order included.
void expectEdit(const RuleCase& c) {
    Json project = typicalProject();
    if (c.prepare) c.prepare(project);
    // Copied after the preparation and before the edit, so both documents start out equal. The
    // edited value is written first and the listed changes follow, which lets a row override even
    // the value at its own path.
    Json expected = project;
    setValueAtPath(expected, c.path, c.value);
    for (const Change& change : c.expected) {
        if (change.remove)
            removeAtPath(expected, change.path);
        else
            setValueAtPath(expected, change.path, change.value);
    }
    // The rules run on project only; expected is built with plain path writes and never passes
    // through them.
    applyProjectFieldEdit(project, c.path, c.value, context());
    EXPECT_EQ(writeJsonIndented(project), writeJsonIndented(expected)) << c.name;
}

// The cleared state of ghiMonthly is a list of twelve zeros, one for each month, and not a missing
// key or null.
Json twelveZeros() { return Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }

void twoSurfaces(Json& p) {
    p["system"]["surfaces"] = parseJson(R"([
      {"name": "Ost", "kwp": 4.0, "tilt": 15, "azimuth": -90, "modules": 10, "moduleWp": 400},
      {"name": "West", "kwp": 3.0, "tilt": 15, "azimuth": 90}])");
}

// Many rules come in pairs, with one row that sets them off and one that does not. The pairs are
// not always symmetric: ending full feed-in still empties the offer positions, while switching
// unpaid export off has no side effect.
TEST(FieldEdits, DependentFieldRules) {
    // Surface power is modules times module power divided by 1000. The single surface of the
    // example has 24 modules of 400 W, so 30 modules give 12.0 kWp, 450 W give 10.8 and 410 W give
    // 9.84. With two surfaces, 10 modules at 450 W give 4.5, and the text "450" is stored as it
    // stands but counts as 0 in the product.
    const std::vector<RuleCase> cases = {
        {"measured consumption switches heat pump and car off", {}, "consumption.profile", "measured",
         {set("consumption.heatPump.enabled", false), set("consumption.ev.enabled", false)}},
        {"a standard profile keeps them", {}, "consumption.profile", "g0", {}},
        {"unpaid export ends full feed-in",
         [](Json& p) { p["economics"]["fullFeedIn"] = true; }, "economics.unpaidExport", true,
         {set("economics.fullFeedIn", false)}},
        {"unpaid export off changes nothing else",
         [](Json& p) { p["economics"]["fullFeedIn"] = true; }, "economics.unpaidExport", false, {}},
        {"full feed-in ends unpaid export and the offer positions",
         [](Json& p) { p["economics"]["unpaidExport"] = true; }, "economics.fullFeedIn", true,
         {set("economics.unpaidExport", false), set("offerItems", Json::array())}},
        {"full feed-in off still empties the offer positions",
         [](Json& p) { p["economics"]["unpaidExport"] = true; }, "economics.fullFeedIn", false,
         {set("offerItems", Json::array())}},
        {"battery coupling drops the battery selection and its check", {}, "battery.coupling", "dc",
         {removed("batterySelection"), removed("compatibilityStatus")}},
        {"balcony resets plant, feed-in and design", {}, "system.installationType", "balcony",
         {set("system.phases", 1), set("system.inverterKw", 0.8), set("system.feedInLimit", false),
          set("economics.unpaidExport", true), set("economics.fullFeedIn", false), set("electrical", nullptr),
          removed("batterySelection")}},
        {"balcony again resets once more",
         [](Json& p) {
             // The plant is a balcony already, with other phases and another inverter power.
             // Choosing balcony again must still bring back 1 phase and 0.8 kW, so the rule may
             // not be skipped for an unchanged value.
             p["system"]["installationType"] = "balcony";
             p["system"]["phases"] = 3;
             p["system"]["inverterKw"] = 2.0;
             // Drawn roofs refuse a change of the installation type, but the same type chosen
             // again passes.
             p["planner"]["roofs"] = Json::array({Json::object({{"id", "r1"}})});
         },
         "system.installationType", "balcony",
         {set("system.phases", 1), set("system.inverterKw", 0.8), set("system.feedInLimit", false),
          set("economics.unpaidExport", true), set("economics.fullFeedIn", false), set("electrical", nullptr),
          removed("batterySelection")}},
        {"rooftop again with roofs passes unchecked",
         [](Json& p) { p["planner"]["roofs"] = Json::array({Json::object({{"id", "r1"}})}); },
         "system.installationType", "rooftop", {}},
        {"ground adds the ground-site record", {}, "system.installationType", "ground",
         {set("groundSite", defaultGroundSiteEvidence())}},
        {"ground without a planner adds the record too", [](Json& p) { p["planner"] = nullptr; },
         "system.installationType", "ground", {set("groundSite", defaultGroundSiteEvidence())}},
        {"ground keeps an existing ground-site record",
         [](Json& p) { p["groundSite"] = Json::object({{"origin", "survey"}}); }, "system.installationType",
         "ground", {}},
        {"phase comparison takes inverter power and invest",
         [](Json& p) {
             // Two clearly different figures, so that a mix-up of power and investment would show.
             // Each is copied to the single-phase and to the three-phase side.
             p["system"]["inverterKw"] = 9.9;
             p["economics"]["invest"] = 15500.5;
         },
         "phaseComparison.enabled", true,
         {set("phaseComparison.singlePhaseKw", 9.9), set("phaseComparison.threePhaseKw", 9.9),
          set("phaseComparison.singlePhaseInvest", 15500.5), set("phaseComparison.threePhaseInvest", 15500.5)}},
        {"phase comparison off keeps its figures", {}, "phaseComparison.enabled", false, {}},
        {"phases drop the design and the battery selection", {}, "system.phases", 1,
         {set("electrical", nullptr), removed("batterySelection")}},
        {"commissioning date sets the year", {}, "system.commissioningDate", "2031-04-01",
         {set("system.commissioningYear", 2031)}},
        {"three characters leave the year", {}, "system.commissioningDate", "203", {}},
        {"a date that is no text leaves the year", {}, "system.commissioningDate", 2031, {}},
        {"four letters give this year (fixed clock: 2027)", {}, "system.commissioningDate", "abcd",
         {set("system.commissioningYear", 2027)}},
        {"a latitude outside Germany clears the site data only", {}, "location.lat", 46.9,
         {removed("location.weather"), removed("location.weatherYears"), set("location.ghiMonthly", twelveZeros()),
          set("location.source", ""), set("roof", nullptr), set("planner", nullptr)}},
        {"a longitude as text is no site",
         {}, "location.lon", "13,4",
         {removed("location.weather"), removed("location.weatherYears"), set("location.ghiMonthly", twelveZeros()),
          set("location.source", ""), set("roof", nullptr), set("planner", nullptr)}},
        {"no city text, no reference irradiation", [](Json& p) { p["location"]["city"] = nullptr; }, "location.lat",
         48.14,
         {removed("location.weather"), removed("location.weatherYears"), set("location.ghiMonthly", twelveZeros()),
          set("location.source", ""), set("roof", nullptr), set("planner", nullptr)}},
        {"surface power drops its module figures", {}, "system.surfaces.0.kwp", 10.0,
         {removed("system.surfaces.0.modules"), removed("system.surfaces.0.moduleWp"), set("system.moduleCount", 0),
          set("roof", nullptr), set("planner", nullptr)}},
        {"surface name drops roof and planner", {}, "system.surfaces.0.name", "Hauptdach",
         {set("roof", nullptr), set("planner", nullptr)}},
        {"module count with one surface fills it", {}, "system.moduleCount", 30,
         {set("system.surfaces.0.modules", 30), set("system.surfaces.0.moduleWp", 400),
          set("system.surfaces.0.kwp", 12.0), set("roof", nullptr), set("planner", nullptr)}},
        {"module count 0 with two surfaces stays 0", twoSurfaces, "system.moduleCount", 0,
         {set("system.moduleCount", 0), set("roof", nullptr), set("planner", nullptr)}},
        {"module count 0 with one surface stays 0", {}, "system.moduleCount", 0,
         {set("roof", nullptr), set("planner", nullptr)}},
        {"module count null changes no count", {}, "system.moduleCount", nullptr,
         {set("roof", nullptr), set("planner", nullptr)}},
        {"module power with one surface fills it", {}, "system.modulePowerWp", 450,
         {set("system.surfaces.0.moduleWp", 450), set("system.surfaces.0.kwp", 10.8), set("roof", nullptr),
          set("planner", nullptr)}},
        {"module power reaches every surface with modules", twoSurfaces, "system.modulePowerWp", 450,
         {set("system.surfaces.0.moduleWp", 450), set("system.surfaces.0.kwp", 4.5), set("roof", nullptr),
          set("planner", nullptr)}},
        {"module power as text counts 0 for the power", twoSurfaces, "system.modulePowerWp", "450",
         {set("system.surfaces.0.moduleWp", "450"), set("system.surfaces.0.kwp", 0.0), set("roof", nullptr),
          set("planner", nullptr)}},
        {"module power without a count goes to every surface with modules",
         [](Json& p) { p["system"]["moduleCount"] = 0; }, "system.modulePowerWp", 410,
         {set("system.surfaces.0.moduleWp", 410), set("system.surfaces.0.kwp", 9.84), set("roof", nullptr),
          set("planner", nullptr)}},
        {"battery invest empties the offer", {}, "economics.investBattery", 8000, {set("offerItems", Json::array())}},
        {"invest empties the offer", {}, "economics.invest", 15000, {set("offerItems", Json::array())}},
        {"price basis empties the offer", {}, "economics.priceBasis", "brutto", {set("offerItems", Json::array())}},
        {"battery switch empties the offer", {}, "battery.enabled", false, {set("offerItems", Json::array())}},
        {"electricity price keeps the offer", {}, "economics.electricityPrice", 38.5, {}},
        {"customer name changes nothing else", {}, "meta.customerName", "Familie Neu", {}},
    };
    // Noon on 20 May 2027 in microseconds: days times 86,400 s, plus 43,200 s, times 1,000,000.
    // The row with the date "abcd" takes its year 2027 from this clock and would otherwise depend
    // on the day of the test run.
    const FixedClock clock(((daysFromCivil(2027, 5, 20) * 86400) + 12 * 3600) * 1000000LL);
    // Must stay in scope until the loop has ended, as the rules read the time during each edit.
    const ScopedClock scoped(clock);
    for (const RuleCase& c : cases) expectEdit(c);
}

TEST(FieldEdits, NewSiteInGermanyTakesTheReferenceIrradiation) {
    Json project = typicalProject();
    // Written directly and not as an edit. The city has to be a text, because a site without one
    // gets no reference irradiation, as a row above shows.
    project["location"]["city"] = "München";
    // A new site arrives as two edits. After the first, the new latitude is still paired with the
    // old longitude, so the expected figures must be those of the second edit, when both
    // coordinates are in place.
    applyProjectFieldEdit(project, "location.lat", 48.14, context());
    applyProjectFieldEdit(project, "location.lon", 11.58, context());

    // Looked up for the same pair of coordinates, so the test holds no irradiation figures of its
    // own and stays right when the reference data changes.
    const Json reference = lookupReferenceIrradiation(referenceData(), 48.14, 11.58);
    const Json& location = project["location"];
    EXPECT_EQ(location["ghiMonthly"], reference["ghiMonthly"]);
    EXPECT_EQ(location["source"], reference["source"]);
    EXPECT_EQ(location["mode"], "custom");
    EXPECT_EQ(location["city"], "München");
    EXPECT_EQ(location["lat"], 48.14);
    EXPECT_EQ(location["lon"], 11.58);
    EXPECT_FALSE(location.contains("weather"));
    EXPECT_FALSE(location.contains("weatherYears"));
    EXPECT_TRUE(project["roof"].is_null());
    EXPECT_TRUE(project["planner"].is_null());
    // Guards the comparison above: had the lookup itself given twelve zeros, a merely cleared site
    // would have passed as well.
    EXPECT_NE(location["ghiMonthly"], twelveZeros());
}

// An edit can fail in two ways: with a FormatError whose sentence is compared word by word, or
// with a PathError, where only the type is checked.
struct FailureCase {
    const char* name;
    std::function<void(Json&)> prepare;
    std::string path;
    Json value;
    std::string sentence;  // empty: a path error without a sentence
};

TEST(FieldEdits, AFailedEditLeavesTheProjectByteIdentical) {
    // The rows fail at different moments: before anything is written, at the path itself, or in a
    // rule that runs after the value is in place. A module count of 20 on two surfaces is refused,
    // whereas 0 was accepted above, since 0 is what the rules would store anyway.
    const std::vector<FailureCase> cases = {
        {"unknown installation type", {}, "system.installationType", "flachdach", "Anlagenart ungültig."},
        {"installation type no text", {}, "system.installationType", 1, "Anlagenart ungültig."},
        {"installation type after roofs were drawn",
         [](Json& p) { p["planner"]["roofs"] = Json::array({Json::object({{"id", "r1"}})}); },
         "system.installationType", "ground",
         "Anlagenart vor dem Erfassen der Flächen wählen. Für einen anderen Anlagentyp ein neues Projekt anlegen."},
        // A count the rules would set back to 0 is refused: the field would show what is not stored.
        {"module count with two surfaces",
         twoSurfaces, "system.moduleCount", 20,
         "Die Modulanzahl gilt nur bei genau einer Fläche. Bei mehreren Flächen die Leistung je Fläche eintragen."},
        {"negative module count", {}, "system.moduleCount", -10,
         "Modulanzahl: gültige Zahl von 0 bis 5.000 erforderlich."},
        {"path into a missing section", {}, "nowhere.field", 1, ""},
        {"list index past the end", {}, "system.surfaces.3.kwp", 5.0, ""},
        // Outside the rules' sections the value is written in place.
        {"unit past the end", [](Json& p) { p["ggv"] = Json::object({{"units", Json::array({Json::object()})}}); },
         "ggv.units.1.name", "B", ""},
        {"list step that is no index", [](Json& p) { p["ggv"] = Json::object({{"units", Json::array()}}); },
         "ggv.units.first.name", "B", ""},
        {"step into a plain value", [](Json& p) { p["ggv"] = Json::object({{"units", 3}}); }, "ggv.units.0", "B",
         ""},
        // The rules below fail after the value was written: nothing of the
        // write or of the rules already applied may remain.
        {"measured profile without a car record", [](Json& p) { p["consumption"].erase("ev"); },
         "consumption.profile", "measured", ""},
        {"balcony without economics", [](Json& p) { p.erase("economics"); }, "system.installationType", "balcony",
         ""},
        {"module count whose single surface is no record",
         [](Json& p) { p["system"]["surfaces"] = Json::array({"Süd"}); }, "system.moduleCount", 12, ""},
    };
    for (const FailureCase& c : cases) {
        Json project = typicalProject();
        if (c.prepare) c.prepare(project);
        // Taken after the preparation, because that step already changes the example project.
        const std::string before = writeJson(project);
        if (c.sentence.empty()) {
            EXPECT_THROW(applyProjectFieldEdit(project, c.path, c.value, context()), PathError) << c.name;
        } else {
            try {
                applyProjectFieldEdit(project, c.path, c.value, context());
                // Reached only if the edit went through; without this line a missing refusal could
                // pass unnoticed up to the text comparison.
                ADD_FAILURE() << c.name << ": no error";
            } catch (const FormatError& error) {
                EXPECT_EQ(std::string(error.what()), c.sentence) << c.name;
            }
        }
        // Holds for both kinds of error. The text comparison also catches a changed key order, for
        // instance from a key that was removed and then put back at the end.
        EXPECT_EQ(writeJson(project), before) << c.name;
    }
}

// The name exists already and the weight does not: a missing last key of a record is created. A
// list gets no such treatment, as the row with the unit past the end shows.
TEST(FieldEdits, AnEditOutsideTheRulesChangesOnlyItsValue) {
    Json project = typicalProject();
    project["ggv"] = Json::object({{"units", Json::array({Json::object({{"id", "a"}, {"name", "A"}})})}});
    Json expected = project;
    expected["ggv"]["units"][0]["name"] = "B";
    expected["ggv"]["units"][0]["weight"] = 2;
    applyProjectFieldEdit(project, "ggv.units.0.name", "B", context());
    applyProjectFieldEdit(project, "ggv.units.0.weight", 2, context());
    EXPECT_EQ(writeJson(project), writeJson(expected));
}

TEST(FieldEdits, WhichEditsNeedANewCalculation) {
    // The paths are chosen at the borders of the rule. Inside meta only the exact names
    // customerStreet and customerCity count, so customerStreetNo does not. The path metadata.x
    // does need a calculation, which shows that the meta exception ends at the dot, while
    // analysisWorkspace is matched without one and also covers analysisWorkspaceX.
    const struct {
        const char* path;
        bool recalculate;
    } cases[] = {
        {"meta.customerStreet", true},  {"meta.customerCity", true},     {"meta.customerName", false},
        {"meta.title", false},          {"meta.customerStreetNo", false}, {"analysisWorkspace.notes", false},
        {"analysisWorkspaceX", false},  {"metadata.x", true},            {"system.phases", true},
        {"economics.invest", true},     {"location.lat", true},
    };
    for (const auto& c : cases) EXPECT_EQ(fieldEditNeedsRecalculation(c.path), c.recalculate) << c.path;
}

TEST(FieldEdits, StoredPlannerLosesItsResultsAndTheRoofSnapshot) {
    Json project = typicalProject();
    // The result inside the roof has to go, while id, name and layoutReady stay in their order.
    // The example project starts with a roof record, so the null checked at the end comes from
    // this call.
    const Json planner = parseJson(R"({"roofs": [{"id": "r1", "name": "Süd", "result": {"modules": 20}}], "layoutReady": true})");
    storePlannerInProject(project, planner);
    EXPECT_EQ(writeJson(project["planner"]), R"({"roofs":[{"id":"r1","name":"Süd"}],"layoutReady":true})");
    EXPECT_TRUE(project["roof"].is_null());
}

}  // namespace
}  // namespace vantero
