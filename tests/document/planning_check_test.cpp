/*
 * Tests the report that buildPlanningCheck makes from a project, a catalog and the flag whether a
 * result is available. The report holds a list of issues, each with id, severity, title, detail,
 * step and target, next to the counts of errors and warnings and an overall status. The tests copy
 * a shared example or create a new project, change it and look issues up by id. Where functions
 * such as missingPlanningInputs or checkBackupConcept supply texts, the expected values come from
 * the same functions, so the tests fix how findings are arranged and not that wording.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/catalog_samples.hpp"
#include "consumption/ggv_section.hpp"
#include "design/backup_power_requirements.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/battery_selection_status.hpp"
#include "electrician_plan/backup_concept.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "document/mounting_status.hpp"
#include "document/planning_check.hpp"
#include "document/planning_workflow.hpp"
#include "document/project_document.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/price_status.hpp"
#include "weather_fixture.hpp"
#include "workspace/reference_data.hpp"

using namespace vantero;

namespace {

// Loads the reference data once, on first use, and shares the service between the tests. It is
// const, so a test cannot replace it for the others.
const ProjectDocumentService& service() {
    static const ProjectDocumentService s(loadReferenceData(assetsDirectory()),
                                          parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"",
                                                       "web":"","street":"","city":"","logo":""})"));
    return s;
}

// The shipped example, opened: a valid project with a planned storage.
const Json& example() {
    static const Json p = service().openProjectDocument(service().referenceData()["exampleProject"]);
    return p;
}

// Without products the catalog cannot confirm a chosen storage pair, which then stays at
// battery-open.
const Json& emptyCatalog() {
    static const Json c = Json{{"products", Json::array()}};
    return c;
}

// No result is the default, so a report contains the result warning unless a test passes true.
Json check(const Json& project, bool resultAvailable = false) {
    return buildPlanningCheck(project, service(), emptyCatalog(), resultAvailable);
}

// Keeps the order of the report, which several tests compare, and copies the strings, so the list
// may outlive the report.
std::vector<std::string> ids(const Json& report) {
    std::vector<std::string> out;
    for (const Json& issue : report["issues"]) out.push_back(issue["id"].get<std::string>());
    return out;
}

// Returns the first issue with this id, or null if there is none. The pointer leads into the
// report, so keep the report in a variable as long as the pointer is used, or use both within one
// expression.
const Json* findIssue(const Json& report, const std::string& id) {
    for (const Json& issue : report["issues"]) {
        if (issue["id"] == id) return &issue;
    }
    return nullptr;
}

// Counter-clockwise rectangle whose first edge runs west to east.
Json rectangle(double lat = 52.52, double lon = 13.405) {
    // At this latitude 0.0002° of longitude is about 13.5 m and 0.0001° of latitude about 11 m.
    // The corners go south-west, south-east, north-east, north-west.
    return Json::array({Json::array({lat, lon}), Json::array({lat, lon + 0.0002}),
                        Json::array({lat + 0.0001, lon + 0.0002}), Json::array({lat + 0.0001, lon})});
}

// A roof whose azimuth and tilt are marked as entered by hand, so that it gives no assumption
// issue until a test weakens these marks. The lon parameter moves it along the parallel to keep
// two roofs apart.
Json plannerRoof(const char* id, const char* name, double lon = 13.405) {
    return Json{{"id", id},           {"name", name},          {"polygon", rectangle(52.52, lon)},
                {"tilt", 35},         {"azimuth", 0},          {"mounting", "pitched"},
                {"azimuthSource", "manual"}, {"tiltSource", "manual"}, {"tiltConfirmed", true},
                {"dataSource", "Aufmaß vor Ort"}};
}

// The ids are those of the sample inverter and battery. The conditions are unconfirmed, so even a
// pair listed in the catalog ends as conditional.
Json selection() {
    return Json{{"inverterId", "inv-10"},    {"batteryId", "bat-9"},      {"inverterFirmware", ""},
                {"batteryFirmware", ""},     {"verificationNote", ""},    {"conditionsConfirmed", false}};
}

// Fixes the complete list for a new rooftop project: first the missing inputs as errors, then the
// other findings in their order.
TEST(PlanningCheck, NewRooftopProject) {
    const Json project = service().createProjectDocument("rooftop");
    const Json report = check(project);
    const std::vector<std::string> missing = missingPlanningInputs(project);
    // With nothing missing, the loop below would pass without testing anything.
    ASSERT_FALSE(missing.empty());
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        const Json& issue = report["issues"][i];
        EXPECT_EQ(issue["id"], "missing-" + std::to_string(i));
        EXPECT_EQ(issue["severity"], "error");
        EXPECT_EQ(issue["title"], missing[i]);
        EXPECT_EQ(issue["detail"], "Pflichtangabe für eine vollständige Planung ergänzen.");
        EXPECT_EQ(issue["step"], stepForMissingInput(missing[i]));
        // A missing input leads to its own field if it has one, otherwise to the page of its step,
        // such as route.1 for step 1.
        const std::string own = targetForMissingInput(project, missing[i]);
        EXPECT_EQ(issue["target"], own.empty() ? "route." + std::to_string(stepForMissingInput(missing[i])) : own);
        expected.push_back("missing-" + std::to_string(i));
    }
    // Eight more issues follow in a fixed order. Weather has the severity info, so they add 7
    // warnings and not 8.
    for (const char* id : {"roof", "strings", "weather", "ac", "cost", "prices-open", "result", "customer"}) {
        expected.emplace_back(id);
    }
    EXPECT_EQ(ids(report), expected);
    EXPECT_EQ(report["errors"], missing.size());
    EXPECT_EQ(report["warnings"], 7);
    EXPECT_EQ(report["status"], "blocked");

    const Json& roof = *findIssue(report, "roof");
    // Comparing the written text checks the complete record at once, so an added or renamed key
    // shows up as well.
    EXPECT_EQ(writeJson(roof),
              R"({"id":"roof","severity":"warning","title":"Dachbelegung fehlt","detail":"Leistung ist gegebenenfalls )"
              R"(nur manuell eingegeben. Für Montageunterlagen eine Dachfläche belegen und übernehmen.","step":1,)"
              R"("target":"route.1"})");
    EXPECT_EQ(findIssue(report, "customer")->at("target"), "meta.customerName");
    EXPECT_EQ(findIssue(report, "ac")->at("target"), "system.inverterKw");
    EXPECT_EQ(findIssue(report, "prices-open")->at("target"), "prices-confirmation");
    EXPECT_EQ(findIssue(report, "weather")->at("severity"), "info");
    // The check only reads.
    EXPECT_EQ(project, service().createProjectDocument("rooftop"));
}

// An empty object fails the input check and also lacks inputs. The number in an id counts the
// issues before it: input takes position 0, so the list goes on with missing-1, while the new
// rooftop project, which has no input issue, starts with missing-0.
TEST(PlanningCheck, FailedInputCheckAndTwoMissingInputs) {
    const Json report = check(Json::object());
    const std::vector<std::string> all = ids(report);
    const std::vector<std::string> first(all.begin(), all.begin() + 3);
    EXPECT_EQ(first, (std::vector<std::string>{"input", "missing-1", "missing-2"}));
    const Json& input = report["issues"][0];
    EXPECT_EQ(input["severity"], "error");
    EXPECT_EQ(input["title"], "Eingaben vervollständigen");
    EXPECT_EQ(input["detail"], "Projektversion ungültig.");
    EXPECT_EQ(input["step"], 0);  // the sentence names the project
    EXPECT_EQ(report["issues"][1]["title"], "Standort festlegen");
    EXPECT_EQ(report["issues"][1]["step"], 0);
    EXPECT_EQ(report["issues"][2]["step"], 1);
}

// The same id as for the invalid project version above, but another step: a negative consumption
// leads to step 3 instead of step 0.
TEST(PlanningCheck, InputErrorWithoutProjectWordsGoesToPlantAndConsumption) {
    Json project = example();
    project["consumption"]["annualKwh"] = -5;
    const Json report = check(project);
    // Stops if input is not the first issue, because the next line reads the record at position 0.
    ASSERT_EQ(ids(report).front(), "input");
    const Json& input = report["issues"][0];
    EXPECT_EQ(input["step"], 3) << input["detail"];
}

// One change to the example, with the ids that must appear and those that must not. Ids in neither
// list are left unchecked, so a row has to name just what its change is about.
struct RowCase {
    const char* name;
    std::function<void(Json&)> change;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// A customer name made of a blank and a no-break space counts as empty. An investment of 0 gives
// cost in addition to prices-open. Storing the fingerprint of the current costs as priceReview
// clears prices-open, so it has to be computed from the project as it is then checked. Weather
// made for 52.52, 13.405 counts as weather of the example's site, while data for 48.0, 11.0 does
// not.
TEST(PlanningCheck, RowsByCondition) {
    const RowCase cases[] = {
        {"example as opened", [](Json&) {},
         {"roof", "strings", "battery-open", "weather", "prices-open", "result"},
         {"input", "ac", "cost", "customer", "yield", "battery", "ggv", "mounting-review"}},
        {"customer name of blanks", [](Json& p) { p["meta"]["customerName"] = "  \u00a0"; }, {"customer"}, {"input"}},
        {"no AC limit", [](Json& p) { p["system"]["inverterKw"] = 0; }, {"ac"}, {}},
        {"yield override", [](Json& p) { p["system"]["specificYieldOverride"] = 950; }, {"yield"}, {"input"}},
        {"no invest", [](Json& p) { p["economics"]["invest"] = 0; }, {"cost", "prices-open"}, {"input"}},
        {"prices confirmed",
         [](Json& p) { p["economics"]["priceReview"] = computeCostFingerprint(p); },
         {},
         {"prices-open", "input"}},
        {"storage disabled", [](Json& p) { p["battery"]["enabled"] = false; }, {}, {"battery-open", "battery"}},
        {"storage pair unknown to the catalog",
         [](Json& p) { p["batterySelection"] = selection(); },
         {"battery-open"},
         {"battery", "input"}},
        {"weather of another site",
         [](Json& p) { p["location"]["weather"] = vantero::testing::makeWeatherDataset(1, 2020, 48.0, 11.0); },
         {"weather"},
         {}},
        {"weather of this site",
         [](Json& p) { p["location"]["weather"] = vantero::testing::makeWeatherDataset(1, 2020, 52.52, 13.405); },
         {},
         {"weather"}},
    };
    for (const RowCase& c : cases) {
        // Works on a copy, because example() is shared by the tests and each row must start from
        // the same state.
        Json project = example();
        c.change(project);
        const Json report = check(project);
        const std::vector<std::string> got = ids(report);
        for (const std::string& id : c.present) {
            EXPECT_NE(findIssue(report, id), nullptr) << c.name << ": " << id;
        }
        for (const std::string& id : c.absent) {
            // An unexpected issue prints the whole report, since its id alone would not tell which
            // finding caused it.
            EXPECT_EQ(findIssue(report, id), nullptr) << c.name << ": " << id << " " << writeJson(report);
        }
    }
}

// The same project with both values of the flag. The warning has no field of its own, so its
// target is the page of step 5.
TEST(PlanningCheck, ResultAvailableDropsTheResultWarning) {
    const Json withResult = check(example(), true);
    EXPECT_EQ(findIssue(withResult, "result"), nullptr);
    const Json without = check(example(), false);
    const Json& result = *findIssue(without, "result");
    EXPECT_EQ(result["step"], 5);
    EXPECT_EQ(result["target"], "route.5");
}

// Follows a storage pair from the catalog into the report. A listed pair with open conditions
// gives battery as an error, and the plain example gives battery-open as a warning; in the first
// report the one id takes the place of the other.
TEST(PlanningCheck, StorageCombinationRecords) {
    // The clock objects come first, so that the samples are released and checked while the same
    // fixed time applies.
    const FixedClock fixed(samples::kNow, 3600);
    const ScopedClock clock(fixed);
    const Json inverter = samples::released(samples::inverterArticle());
    const Json battery = samples::released(samples::batteryArticle());
    // Joins inv-10 and bat-9, the two ids used in selection(). The stamps are added afterwards,
    // because they depend on the product records.
    Json rule = parseJson(R"({"id": "r1", "inverterId": "inv-10", "batteryId": "bat-9", "status": "released",
      "revision": 1, "source": "Kompatibilitätsliste", "documentVersion": "2026-01",
      "inverterFirmware": "1.2; 1.3", "batteryFirmware": "B-4", "accessories": "Zähler",
      "reviewer": "P. Prüfer", "reviewedAt": "2026-03-01", "reason": "",
      "minModules": 2, "maxModules": 6, "maxChargeKw": 5.0, "maxDischargeKw": 5.0})");
    // The stamps tie the rule to these exact products. They are taken after the release, and the
    // products must stay unchanged from here on, otherwise stamp and product no longer match.
    rule["inverterStamp"] = fingerprintProduct(inverter);
    rule["batteryStamp"] = fingerprintProduct(battery);
    const Json catalog = {{"products", Json::array({inverter, battery})}, {"compatibilityRules", Json::array({rule})}};

    // A listed pair whose conditions were not confirmed on site.
    Json project = example();
    project["batterySelection"] = selection();
    const Json status = batterySelectionStatus(project, catalog);
    // Stops here if the pair is not conditional, because the expectations below presume that state
    // and use its reason as the detail.
    ASSERT_EQ(status["status"], "conditional");
    const Json report = buildPlanningCheck(project, service(), catalog, false);
    EXPECT_EQ(findIssue(report, "input"), nullptr);
    EXPECT_EQ(findIssue(report, "battery-open"), nullptr);
    const Json& conditional = *findIssue(report, "battery");
    EXPECT_EQ(conditional["severity"], "error");
    EXPECT_EQ(conditional["title"], "Speicherzuordnung prüfen");
    EXPECT_EQ(conditional["detail"], status["reason"]);
    EXPECT_EQ(conditional["step"], 2);

    // The example without the selection set above, checked against the empty catalog.
    const Json plain = check(example());
    const Json open = *findIssue(plain, "battery-open");
    EXPECT_EQ(writeJson(open), R"({"id":"battery-open","severity":"warning","title":"Speicher nur als Annahme",)"
                               R"("detail":"Speicher als allgemeine Annahme; keine Gerätekombination geprüft.",)"
                               R"("step":2,"target":"batterySelection.batteryId"})");
}

// Data of another site and a broken record share the id weather and the severity error, so the
// detail is what tells them apart.
TEST(PlanningCheck, WeatherRecords) {
    Json project = example();
    project["location"]["weather"] = vantero::testing::makeWeatherDataset(1, 2020, 48.0, 11.0);
    const Json foreignReport = check(project);
    const Json& foreign = *findIssue(foreignReport, "weather");
    EXPECT_EQ(foreign["severity"], "error");
    EXPECT_EQ(foreign["title"], "Standortwetter prüfen");
    EXPECT_EQ(foreign["detail"], "Wetterdaten gehören zu einem anderen Standort.");
    EXPECT_EQ(foreign["step"], 0);
    // The data still belongs to the other site, but its ghi series is now empty. The detail must
    // change, which shows that a broken record is reported ahead of a wrong site.
    project["location"]["weather"]["series"]["ghi"] = Json::array();
    const Json brokenReport = check(project);
    const Json& broken = *findIssue(brokenReport, "weather");
    EXPECT_EQ(broken["severity"], "error");
    EXPECT_NE(broken["detail"], "Wetterdaten gehören zu einem anderen Standort.");
}

// Two modules of 400 W make the 0.8 kWp entered, and both inverter values are 0.8 as well, so the
// figures agree. With the storage off and a result available, two connection issues still remain,
// and the status must not become checked.
TEST(PlanningCheck, BalconyPlantIsNeverChecked) {
    Json project = example();
    project["system"]["installationType"] = "balcony";
    project["system"]["surfaces"] = parseJson(R"([{"name": "Balkon", "kwp": 0.8, "tilt": 90, "azimuth": 0,
                                                   "modules": 2, "moduleWp": 400}])");
    project["system"]["inverterKw"] = 0.8;
    project["system"]["maxInverterKva"] = 0.8;
    project["battery"]["enabled"] = false;
    const Json report = check(project, true);
    std::vector<std::string> connections;
    for (const std::string& id : ids(report)) {
        // rfind with position 0 can match at the start of the string and nowhere else, so this
        // tests for a prefix. The tests below use it the same way.
        if (id.rfind("connection-", 0) == 0) connections.push_back(id);
    }
    // Must stop on a mismatch, because the next line takes the first element.
    ASSERT_EQ(connections.size(), 2u);
    const Json& first = *findIssue(report, connections[0]);
    EXPECT_EQ(first["title"], "Steckersolar-Anschluss prüfen");
    EXPECT_EQ(first["step"], 3);
    EXPECT_EQ(first["target"], "system.balconyConnection");
    EXPECT_NE(report["status"], "checked");
}

// Takes one ggv section through several states: open checks, one price given, both prices given
// without a consumption, and finally disabled.
TEST(PlanningCheck, SharedBuildingSupplyRecords) {
    Json project = example();
    project["ggv"] = defaultGgvSection(project);
    // Called after the section is in place, and the input check below must then find nothing
    // wrong.
    raiseSchemaVersion(project);
    // The meters check is ticked and therefore absent from the expected list, which holds the four
    // open checks and then the prices.
    project["ggv"]["checks"]["meters"] = true;
    const Json report = check(project);
    std::vector<std::string> ggv;
    for (const std::string& id : ids(report)) {
        if (id.rfind("ggv", 0) == 0) ggv.push_back(id);
    }
    EXPECT_EQ(findIssue(report, "input"), nullptr);
    const std::vector<std::string> expected = {"ggv-sameBuilding", "ggv-contracts", "ggv-allocation",
                                               "ggv-residualSupply", "ggv-prices"};
    EXPECT_EQ(ggv, expected);
    const Json& contracts = *findIssue(report, "ggv-contracts");
    EXPECT_EQ(contracts["title"], "GGV: Gebäudestromnutzungsverträge / WEG-Beschluss vorgesehen");
    EXPECT_EQ(contracts["detail"],
              "Unter Anlage & Verbrauch abstimmen und bestätigen. Vorplanung ersetzt kein Mess- oder Vertragskonzept.");
    EXPECT_EQ(contracts["step"], 3);
    EXPECT_EQ(contracts["target"], "ggv.checks.contracts");
    EXPECT_EQ(findIssue(report, "ggv-prices")->at("title"), "GGV-Betreiberwirtschaftlichkeit offen");
    // The price still missing is the field the finding leads to.
    EXPECT_EQ(findIssue(report, "ggv-prices")->at("target"), "ggv.localPriceCt");
    // Changes a copy, so the project below still has no price. With the local price set, the
    // target moves on to the next open field, the meter cost.
    Json priced = project;
    priced["ggv"]["localPriceCt"] = 28;
    EXPECT_EQ(findIssue(check(priced), "ggv-prices")->at("target"), "ggv.meterCostYear");

    // The strict rules run too; both prices set clear the price record.
    project["ggv"]["annualBuildingKwh"] = 0;
    project["ggv"]["localPriceCt"] = 28;
    project["ggv"]["meterCostYear"] = 300;
    const Json strict = check(project);
    // The consumption of 0 has to appear as a missing input and not a second time as an input
    // error.
    EXPECT_EQ(findIssue(strict, "input"), nullptr);
    EXPECT_EQ(findIssue(strict, "ggv-prices"), nullptr);
    // Listed once, among the inputs the calculation misses, leading to the card.
    const Json* invalid = nullptr;
    // Counts instead of stopping at the first match, so that a second entry with the same title
    // would be noticed.
    int listed = 0;
    for (const Json& issue : strict["issues"]) {
        if (issue["title"] != "Gebäudeverbrauch ergänzen oder schätzen") continue;
        invalid = &issue;
        ++listed;
    }
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(invalid->at("severity"), "error");
    EXPECT_EQ(invalid->at("target"), "ggv");
    EXPECT_EQ(invalid->at("step"), 3);
    // A disabled section is not looked at.
    project["ggv"]["enabled"] = false;
    // The temporary report is gone while the loop runs; this works because ids() returned copies
    // of the strings.
    for (const std::string& id : ids(check(project))) EXPECT_NE(id.rfind("ggv", 0), 0u) << id;
}

// Takes a mounting return through three states: not reviewed, reviewed, and reviewed but no longer
// matching the plan.
TEST(PlanningCheck, MountingReturnRecord) {
    Json project = example();
    project["schemaVersion"] = kLatestSchemaVersion;
    // Both fingerprints are computed from the current project, so the record matches the plan and
    // the open review is what raises the issue.
    project["mountingExchange"] = Json{{"version", 1},
                                       {"provider", "Gestellbau"},
                                       {"source", "Rückgabe.json"},
                                       {"receivedAt", "2026-03-01T10:00:00Z"},
                                       {"baseFingerprint", mountingFingerprint(project)},
                                       {"appliedFingerprint", mountingFingerprint(project)},
                                       {"responseSha256", std::string(64, 'c')},
                                       {"reviewed", false},
                                       {"documents", Json::array()}};
    Json report = check(project);
    const Json& open = *findIssue(report, "mounting-review");
    EXPECT_EQ(open["title"], "Montagerückgabe prüfen");
    EXPECT_EQ(open["detail"], "Montagebelegung, Stückliste und erforderliche Nachweise noch ungeprüft");
    EXPECT_EQ(open["step"], 8);
    EXPECT_EQ(open["target"], "mountingExchange.reviewed");
    project["mountingExchange"]["reviewed"] = true;
    EXPECT_EQ(findIssue(check(project), "mounting-review"), nullptr);
    // A review holds for the matching state. With another applied fingerprint the issue returns,
    // with a different detail, although reviewed is still true.
    project["mountingExchange"]["appliedFingerprint"] = std::string(64, 'd');
    EXPECT_EQ(findIssue(check(project), "mounting-review")->at("detail"),
              "Planstand oder Nachweise geändert: erneut zuordnen und prüfen");
}

// Changes one project step by step: first two separate roofs with obstacles, then a path alone,
// then two overlapping roofs, and at last the same planner as a ground project. The order matters,
// because each step keeps the changes before it.
TEST(PlanningCheck, PlannerRowsWithRoofsNotAdopted) {
    Json project = example();
    Json planner = defaultPlannerSection();
    Json open = plannerRoof("r1", "Süddach");
    // An unconfirmed tilt together with an azimuth from osm; the detail expected below names both
    // values.
    open["tiltConfirmed"] = false;
    open["azimuthSource"] = "osm";
    open["dormerKind"] = nullptr;
    planner["roofs"].push_back(open);
    // Lies 0.001° further east, about 68 m, while a roof is about 13.5 m wide, so the two do not
    // overlap.
    planner["roofs"].push_back(plannerRoof("r2", "Garage", 13.4060));
    Json chimney = Json{{"id", "o1"}, {"kind", "chimney"}, {"heightM", 0}, {"polygon", rectangle(52.52002, 13.40605)}};
    // Replaces the rectangle by a small triangle inside the outline of the second roof.
    chimney["polygon"] = Json::array({Json::array({52.52002, 13.40605}), Json::array({52.52002, 13.40607}),
                                      Json::array({52.52004, 13.40607})});
    // Copied with its height of 0. That the heights issue below counts 1 obstacle and not 2
    // therefore comes from the groundRole.
    Json path = chimney;
    path["id"] = "o2";
    path["groundRole"] = "path";
    planner["obstacles"] = Json::array({chimney, path});
    project["planner"] = planner;
    const Json report = check(project);
    EXPECT_EQ(findIssue(report, "input"), nullptr) << writeJson(report["issues"][0]);
    // With roofs drawn but not adopted this is an error; for a planner without roofs the next test
    // expects a warning under the same id.
    const Json& roof = *findIssue(report, "roof");
    EXPECT_EQ(roof["severity"], "error");
    EXPECT_EQ(roof["title"], "Dachbelegung noch nicht übernommen");
    EXPECT_EQ(roof["detail"], "Module platzieren und die aktuelle Belegung übernehmen.");

    const std::vector<std::string> got = ids(report);
    // The number in the id depends on the other issues, so the id is found by its prefix first.
    std::string assumption;
    for (const std::string& id : got) {
        if (id.rfind("roof-assumption-", 0) == 0) assumption = id;
    }
    ASSERT_FALSE(assumption.empty()) << writeJson(report);
    const Json& item = *findIssue(report, assumption);
    EXPECT_EQ(item["title"], "Süddach: Dachwerte prüfen");
    EXPECT_EQ(item["detail"], "Ausrichtung und Neigung noch nicht bestätigt. Herkunft und Richtung im Dachplaner prüfen.");
    EXPECT_EQ(item["severity"], "warning");
    // Its number is the count of the issues before it.
    std::size_t position = 0;
    while (got[position] != assumption) ++position;
    EXPECT_EQ(assumption, "roof-assumption-" + std::to_string(position));
    EXPECT_EQ(findIssue(report, "roof-overlap"), nullptr);

    // One obstacle without height casts nothing; the path has no shadow role.
    EXPECT_EQ(findIssue(report, "heights")->at("detail"),
              "1 Hindernisse ohne positive Höhe. Diese werfen im Modell keinen Schatten.");
    EXPECT_EQ(findIssue(report, "shading")->at("title"), "Hindernisse ohne Schattenwirkung");
    // With shading enabled and the path as the sole obstacle, neither shading nor heights may
    // appear.
    project["planner"]["shadingEnabled"] = true;
    project["planner"]["obstacles"] = Json::array({path});
    const Json pathOnly = check(project);
    EXPECT_EQ(findIssue(pathOnly, "shading"), nullptr);
    EXPECT_EQ(findIssue(pathOnly, "heights"), nullptr);

    // Two roofs on the same outline overlap.
    project["planner"]["roofs"][1]["polygon"] = project["planner"]["roofs"][0]["polygon"];
    const Json overlapping = check(project);
    const Json* overlap = findIssue(overlapping, "roof-overlap");
    ASSERT_NE(overlap, nullptr);
    EXPECT_EQ(overlap->at("severity"), "error");
    EXPECT_EQ(overlap->at("title"), "Dachflächen überlappen");
    EXPECT_EQ(overlap->at("step"), 1);
    // A ground project's areas are no roofs, and its planner is the Flächenplaner.
    project["system"]["installationType"] = "ground";
    const Json groundReport = check(project);
    const Json* groundOverlap = findIssue(groundReport, "roof-overlap");
    ASSERT_NE(groundOverlap, nullptr);
    EXPECT_EQ(groundOverlap->at("title"), "Flächen überlappen");
    // Counted so that the loop cannot pass without having met an assumption issue.
    std::size_t assumptions = 0;
    for (const Json& issue : groundReport["issues"]) {
        if (issue["id"].get<std::string>().rfind("roof-assumption-", 0) != 0) continue;
        ++assumptions;
        EXPECT_EQ(issue["detail"],
                  "Ausrichtung und Neigung noch nicht bestätigt. Herkunft und Richtung im Flächenplaner prüfen.");
    }
    EXPECT_GT(assumptions, 0u);
}

// The default planner has no roofs, so the roof issue stays a warning and the planner's other rows
// stay out. A new ground project uses the wording for areas and adds the open grid inquiry.
TEST(PlanningCheck, PlannerWithoutRoofsAndGroundProjects) {
    Json project = example();
    project["planner"] = defaultPlannerSection();
    const Json report = check(project);
    EXPECT_EQ(findIssue(report, "roof")->at("severity"), "warning");
    for (const char* id : {"roof-overlap", "shading", "heights"}) EXPECT_EQ(findIssue(report, id), nullptr) << id;

    const Json ground = service().createProjectDocument("ground");
    const Json groundReport = check(ground);
    EXPECT_EQ(findIssue(groundReport, "roof")->at("title"), "Flächenbelegung fehlt");
    EXPECT_EQ(findIssue(groundReport, "roof")->at("detail"),
              "Leistung ist gegebenenfalls nur manuell eingegeben. Für Montageunterlagen eine Fläche belegen und "
              "übernehmen.");
    const Json* grid = findIssue(groundReport, "ground-grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(writeJson(*grid),
              R"({"id":"ground-grid","severity":"warning","title":"Anschlussauskunft offen","detail":"Netzbetreiber, )"
              R"(Referenz und Stand getrennt von den Grundstücksnachweisen unter Projekt dokumentieren.","step":0,)"
              R"("target":"groundSite.gridReference"})");
}

// The report must repeat the points of checkBackupConcept one for one and in the same order, as
// warnings of step 10.
TEST(PlanningCheck, BackupConceptPointsAreWarningsOfTheElectricianPlan) {
    Json project = example();
    project["inverterRequirements"] = defaultBackupPowerRequirements();
    // Switches the default requirements to backup; the points expected below are computed from the
    // project in this mode.
    project["inverterRequirements"]["mode"] = "backup";
    raiseSchemaVersion(project);
    const Json report = check(project);
    EXPECT_EQ(findIssue(report, "input"), nullptr) << writeJson(report["issues"][0]);
    const std::vector<std::string> points = checkBackupConcept(project);
    ASSERT_FALSE(points.empty());
    std::vector<const Json*> backup;
    for (const Json& issue : report["issues"]) {
        if (issue["id"].get<std::string>().rfind("backup-", 0) == 0) backup.push_back(&issue);
    }
    // Both lists must have the same length before they are read with one index.
    ASSERT_EQ(backup.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(backup[i]->at("title"), "Ersatzstromkonzept offen");
        EXPECT_EQ(backup[i]->at("detail"), points[i]);
        EXPECT_EQ(backup[i]->at("step"), 10);
        EXPECT_EQ(backup[i]->at("severity"), "warning");
        // A point without a field of its own leads to the page of step 10.
        const std::string field = backupConceptPointTarget(points[i]);
        EXPECT_EQ(backup[i]->at("target"), field.empty() ? "route.10" : field);
    }
    // Numbered by the issues before them.
    const std::vector<std::string> all = ids(report);
    std::size_t first = 0;
    while (all[first].rfind("backup-", 0) != 0) ++first;
    // With k issues ahead, the first two points are backup-k and backup-(k+1), so no other issue
    // stands between them.
    EXPECT_EQ(all[first], "backup-" + std::to_string(first));
    EXPECT_EQ(all[first + 1], "backup-" + std::to_string(first + 1));
}

// The checklist is summed up in one issue whose title carries the number of open items.
TEST(PlanningCheck, OpenElectricianPlanItemsAreCounted) {
    Json project = example();
    project["electricalDesign"] = defaultElectricalDesign();
    project["electricalDesign"]["enabled"] = true;
    raiseSchemaVersion(project);
    const Json report = check(project);
    const Json* plan = findIssue(report, "electrical-design");
    ASSERT_NE(plan, nullptr);
    int open = 0;
    // An item is done if checked is the boolean true; other values count as open.
    for (const Json& item : buildConnectionChecklist(project)) open += item["checked"] == Json(true) ? 0 : 1;
    EXPECT_EQ(plan->at("title"), "Optionaler Elektrikerplan: " + std::to_string(open) + " Nachweise offen");
    EXPECT_EQ(plan->at("step"), 10);
    EXPECT_EQ(plan->at("target"), "electricalDesign.reviews");
    EXPECT_EQ(plan->at("detail"),
              "Der zusätzliche Planungsposten ist ausgewählt. Anschluss, Messkonzept und fachliche Nachweise unter "
              "Elektrische Planung prüfen.");
    // Shows that the count in the title was compared with something open and not with 0.
    EXPECT_GT(open, 0);
    // Outside the planning scope the plan adds nothing.
    project["electricalDesign"]["enabled"] = false;
    EXPECT_EQ(findIssue(check(project), "electrical-design"), nullptr);
}

// An adopted design clears the strings issue, but its content is still looked at: an incomplete
// product and a stored warning each become an issue.
TEST(PlanningCheck, AdoptedDesignWithIncompleteProductsAndNotes) {
    Json project = example();
    Json module = samples::moduleArticle();
    // One missing electrical value is enough for the device issue. The inverter keeps its data and
    // must give none.
    module["electrical"].erase("voc");
    const Json inverter = samples::inverterArticle();
    project["electrical"] = Json{{"module", module},
                                 {"selected", {{"inverter", inverter}, {"units", 1}, {"warnings", {"Kabel prüfen"}}}}};
    // Holds the same shortened module as the project, so the missing value cannot be found in the
    // catalog either.
    const Json catalog = {{"products", Json::array({module, inverter})}};
    const Json report = buildPlanningCheck(project, service(), catalog, true);
    EXPECT_EQ(findIssue(report, "strings"), nullptr);
    // The id is device- followed by the product's id, here mod-400.
    const Json* device = findIssue(report, "device-mod-400");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->at("title"), "Herstellerangaben fehlen: Sonnwerk 400");
    EXPECT_EQ(device->at("step"), 4);
    EXPECT_EQ(findIssue(report, "device-inv-10"), nullptr);
    bool note = false;
    for (const Json& issue : report["issues"]) {
        // The note is found by its title, and its detail must be the warning stored with the
        // design.
        if (issue["title"] == "Hinweis zur Verschaltung") note = issue["detail"] == "Kabel prüfen";
    }
    EXPECT_TRUE(note);
}

}  // namespace
