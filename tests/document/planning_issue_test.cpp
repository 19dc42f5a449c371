/*
 * Tests how planning findings are made, placed and counted. addPlanningIssue appends one record to
 * a JSON array, and runGuardedCheck appends one when the check it runs throws. Each record carries
 * a step and a target that say where the finding is mended; both can be derived from the German
 * text of a missing input, and the target also from the id. planningCheckReport wraps the array
 * with its counts and a status, and findingOfRefusal searches such a report for the finding behind
 * a refused sentence. The tests share no state: each fills its own arrays, mostly from a table of
 * cases.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "document/format_error.hpp"
#include "document/planning_check.hpp"

using namespace vantero;

namespace {

// The call passes no target, so addPlanningIssue has to derive one. An id with an alias gets that
// alias whatever its step is; result, missing-1 and strings have none and fall back to the page of
// their step, so strings at step 2 gives route.2.
TEST(PlanningIssue, RecordHasItsKeysInOrderWithTheAliasTarget) {
    struct Case {
        const char* id;
        int step;
        const char* target;
    };
    // battery and battery-open lead to different places, so an alias must not be chosen by a
    // shared beginning of the id alone.
    const Case cases[] = {
        {"ac", 3, "system.inverterKw"},
        {"yield", 3, "system.specificYieldOverride"},
        {"customer", 0, "meta.customerName"},
        {"prices-open", 3, "prices-confirmation"},
        {"result", 5, "route.5"},
        {"missing-1", 0, "route.0"},
        {"electrical-design", 10, "electricalDesign.reviews"},
        {"battery", 2, "batterySelection"},
        {"battery-open", 2, "batterySelection.batteryId"},
        {"mounting-review", 8, "mountingExchange.reviewed"},
        {"ggv", 3, "ggv"},
        {"weather", 0, "location.weather"},
        {"strings", 2, "route.2"},
    };
    for (const Case& c : cases) {
        Json issues = Json::array();
        addPlanningIssue(issues, c.id, "warning", "Titel", "Detail", c.step);
        ASSERT_EQ(issues.size(), 1u);
        // Comparing the written text pins the order of the keys as well as their values; looking
        // up single members would not notice a reordered record.
        EXPECT_EQ(writeJson(issues[0]), std::string(R"({"id":")") + c.id +
                                            R"(","severity":"warning","title":"Titel","detail":"Detail","step":)" +
                                            std::to_string(c.step) + R"(,"target":")" + c.target + R"("})")
            << c.id;
    }
}

// A check reports failure by throwing: the exception's message becomes the detail, and id, title
// and step come from the call. A check that returns normally leaves the array as it was.
TEST(PlanningIssue, GuardedCheckFilesTheErrorSentence) {
    Json issues = Json::array();
    runGuardedCheck(issues, "ggv", "GGV-Eingaben prüfen", 3, [] {});
    EXPECT_TRUE(issues.empty());

    runGuardedCheck(issues, "ggv", "GGV-Eingaben prüfen", 3,
                    [] { throw FormatError("Anzahl Wohneinheiten muss zwischen 1 und 500 liegen."); });
    // A plain runtime_error is filed like a FormatError. The id roof-overlap has no alias, so the
    // target below is the page of step 1.
    runGuardedCheck(issues, "roof-overlap", "Dachflächen überlappen", 1,
                    [] { throw std::runtime_error("Geometrie defekt"); });
    // A fatal assertion leaves the test here if a finding is absent, before the lines below index
    // into the array.
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0]["severity"], "error");
    EXPECT_EQ(issues[0]["title"], "GGV-Eingaben prüfen");
    // The sentence alone, without the type marker of a format error.
    EXPECT_EQ(issues[0]["detail"], "Anzahl Wohneinheiten muss zwischen 1 und 500 liegen.");
    EXPECT_EQ(issues[0]["step"], 3);
    EXPECT_EQ(issues[1]["detail"], "Geometrie defekt");
    EXPECT_EQ(issues[1]["step"], 1);
    EXPECT_EQ(issues[1]["target"], "route.1");
}

// For the id input the step passed in is only a default: certain words in the sentence move the
// finding to step 0. The match is case-sensitive and also works inside a longer word, so
// Projektformat moves it while a lower-case standort leaves it at 3.
TEST(PlanningIssue, InputErrorsNamingSiteCustomerProjectOrCompanyGoToTheProjectPage) {
    struct Case {
        const char* sentence;
        int step;
    };
    const Case cases[] = {
        {"Breitengrad muss zwischen -90.0 und 90.0 liegen.", 0},
        {"Längengrad muss zwischen -180.0 und 180.0 liegen.", 0},
        {"Standortdaten ungültig.", 0},
        {"Kundenname darf höchstens 500 Zeichen lang sein.", 0},
        {"Ungültiges Projektformat.", 0},  // inside a longer word
        {"Firmenlogo ungültig.", 0},
        {"Jahresverbrauch muss zwischen 0 und 1000000 liegen.", 3},
        {"standort klein geschrieben zählt nicht.", 3},  // case-sensitive
    };
    for (const Case& c : cases) {
        Json issues = Json::array();
        // Step 3 is passed for each row, so a 0 in the result can only come from the sentence.
        runGuardedCheck(issues, "input", "Eingaben vervollständigen", 3, [&] { throw FormatError(c.sentence); });
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0]["step"], c.step) << c.sentence;
        // The target must be derived after the step has been moved; otherwise a finding at step 0
        // would still point to route.3.
        EXPECT_EQ(issues[0]["target"], "route." + std::to_string(c.step)) << c.sentence;
        EXPECT_EQ(issues[0]["detail"], c.sentence);
    }
    // The word rule belongs to "input" alone.
    Json issues = Json::array();
    runGuardedCheck(issues, "weather", "Standortwetter prüfen", 0, [] { throw FormatError("Kunde"); });
    // Under the id input, this word would move the finding from step 3 to 0. Under ggv it has to
    // stay at 3.
    runGuardedCheck(issues, "ggv", "GGV-Eingaben prüfen", 3, [] { throw FormatError("Projekt"); });
    EXPECT_EQ(issues[0]["step"], 0);
    EXPECT_EQ(issues[1]["step"], 3);
}

// logic_error does not derive from runtime_error, so a handler for runtime_error alone would let
// this exception escape and end the whole check instead of adding a finding.
TEST(PlanningIssue, AProgrammingFaultIsAFindingLikeEveryOtherError) {
    Json issues = Json::array();
    runGuardedCheck(issues, "electrical", "Verschaltung und Nachweise prüfen", 2,
                    [] { throw std::logic_error("Index außerhalb"); });
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0]["detail"], "Index außerhalb");
}

// The step follows from how the text begins, and 3 is the answer when no known beginning fits.
// That includes the empty text and one with a leading space, since nothing is trimmed before the
// comparison.
TEST(PlanningIssue, StepForMissingInputByPrefix) {
    struct Case {
        const char* text;
        int step;
    };
    // Similar beginnings must stay apart: "Freifläche:" gives 0, "Freifläche am" gives 1 and
    // "Freiflächen-" falls through to 3. Shortening a prefix to the common word would merge them.
    const Case cases[] = {
        {"Standort festlegen", 0},
        {"Freifläche: Flurstücke erfassen", 0},
        {"Dachbelegung zuerst übernehmen", 1},
        {"Dachbelegung am tatsächlichen Gebäude übernehmen", 1},
        {"Gebäude prüfen", 1},
        {"Richtiges Gebäude bestätigen", 1},
        {"Gaubenhöhen bestätigen", 1},
        {"Quellen der Dachdaten angeben", 1},
        {"Flächenbelegung übernehmen oder Anlagenleistung eingeben", 1},
        {"Freifläche am Gelände ausrichten", 1},
        {"Geländedaten benötigen aktivierte 3D-Verschattung", 1},
        {"Tatsächliche Dachflächen erfassen", 1},
        {"Luftbild deckt nicht alle Dachflächen und Hindernisse ab", 1},
        {"Inbetriebnahmemonat eintragen", 3},
        {"Freiflächen-Einspeiseerlös manuell festlegen", 3},  // neither "Freifläche:" nor "Freifläche am"
        {"Elektrische Infrastruktur: Stationen zuordnen", 3},
        {"", 3},
        {" Standort festlegen", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(stepForMissingInput(c.text), c.step) << c.text;
}

// Some texts lead to one particular field, others have no target and yield an empty string. The
// last row differs from a known text only by a trailing space and already finds nothing, so a
// reworded or padded message loses its field.
TEST(PlanningIssue, AMissingInputLeadsToTheFieldThatMendsIt) {
    struct Case {
        const char* text;
        const char* target;  // the issue's target; "" for none of its own
    };
    const Case cases[] = {
        {"Tatsächliche Dachflächen erfassen", "planner.drawingTools"},
        {"Dachquelle und Quellenstand dokumentieren", "browserWorkflow.source"},
        {"Richtiges Gebäude und Zugehörigkeit der Flächen prüfen", "browserWorkflow.buildingChecked"},
        {"Gauben, Dachfenster und Hindernisse prüfen", "browserWorkflow.obstaclesChecked"},
        {"Gebäudeprüfung für den aktuellen Dachstand bestätigen", "browserWorkflow.stamp"},
        {"Freiflächen-Einspeiseerlös manuell festlegen", "economics.manualTariffEnabled"},
        {"Inbetriebnahmemonat eintragen", "system.commissioningDate"},
        {"Freifläche: Quellen, Grenzen und Ausschlussflächen prüfen", "groundSite"},
        {"Freifläche: Eigentums-/Nutzungszuordnung nachweisen", "groundSite"},
        {"Standort festlegen", ""},
        {"Dachquelle und Quellenstand dokumentieren ", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(targetForMissingInput(c.text), c.target) << c.text;
        // An issue without a target of its own names its step's page.
        Json issues = Json::array();
        // Passes the derived target on even when it is empty, which addPlanningIssue must treat
        // like an omitted one. "Standort festlegen" has step 0 and no target, so its issue ends up
        // with route.0.
        addPlanningIssue(issues, "missing-0", "error", c.text, "Detail", stepForMissingInput(c.text),
                         targetForMissingInput(c.text));
        const std::string page = "route." + std::to_string(stepForMissingInput(c.text));
        EXPECT_EQ(issues[0]["target"], *c.target ? std::string(c.target) : page) << c.text;
    }
}

// The roof check asks for the customer's address: its first missing part,
// typed on the project page.
TEST(PlanningIssue, AMissingBuildingAddressLeadsToItsFirstEmptyPartOnTheProjectPage) {
    struct Case {
        const char* street;
        const char* city;
        const char* target;
    };
    // Street comes before city, so with both empty the street is named. A street of two spaces
    // counts as empty too, although the city is filled in.
    const Case cases[] = {
        {"", "", "meta.customerStreet"},
        {"  ", "Kassel", "meta.customerStreet"},
        {"Hauptstraße 1", "", "meta.customerCity"},
    };
    for (const Case& c : cases) {
        // This overload also takes the project, because the text is the same in each row and only
        // the stored address tells which part is absent.
        const Json project = Json{{"meta", Json{{"customerStreet", c.street}, {"customerCity", c.city}}}};
        EXPECT_EQ(targetForMissingInput(project, "Gebäudeadresse ergänzen"), c.target) << c.street << "|" << c.city;
    }
    EXPECT_EQ(stepForMissingInput("Gebäudeadresse ergänzen"), 0);
}

// A refused calculation says only its sentence; the finding that gives
// that sentence says where it is mended. Notes and the missing inputs'
// shared detail lead nowhere.
TEST(PlanningIssue, ARefusalIsFoundByTheErrorFindingThatGivesItsSentence) {
    Json issues = Json::array();
    addPlanningIssue(issues, "missing-0", "error", "Inbetriebnahmemonat eintragen",
                     "Pflichtangabe für eine vollständige Planung ergänzen.", 3, "system.commissioningDate");
    addPlanningIssue(issues, "battery-open", "warning", "Speicher nur als Annahme",
                     "Speichermodell noch nicht gewählt.", 2);
    // Filed through the guard, so the thrown sentence becomes the detail that the search below has
    // to recognise, and the id battery supplies the target batterySelection.
    runGuardedCheck(issues, "battery", "Speicherzuordnung prüfen", 2,
                    [] { throw FormatError("Speicher und Wechselrichter sind nicht als kompatibel freigegeben."); });
    // An empty text is contained in any other, so a plain containment search would return this
    // finding for a refusal nobody gave. The last case expects null and therefore needs it to be
    // passed over.
    addPlanningIssue(issues, "empty", "error", "Ohne Satz", "", 4);
    addPlanningIssue(issues, "weather", "info", "Hinterlegte Monatswerte", "Monatswerte aus der Referenz.", 0);
    const Json report = planningCheckReport(issues);
    struct Case {
        const char* name;
        const char* refusal;
        const char* id;  // "" for no finding
        const char* target;
    };
    // The finding's detail is looked for inside the refusal, so a prefix such as "Speicherprüfung:
    // " does no harm. Warnings are found as well as errors, but the info finding is not, even
    // though its sentence matches exactly.
    const Case cases[] = {
        {"the sentence itself", "Speicher und Wechselrichter sind nicht als kompatibel freigegeben.", "battery",
         "batterySelection"},
        {"the sentence inside a longer refusal",
         "Speicherprüfung: Speicher und Wechselrichter sind nicht als kompatibel freigegeben.", "battery",
         "batterySelection"},
        {"a warning's sentence", "Speicherprüfung: Speichermodell noch nicht gewählt.", "battery-open",
         "batterySelection.batteryId"},
        {"a note's sentence", "Monatswerte aus der Referenz.", "", ""},
        {"a sentence no finding gives", "Temperaturmodell benötigt Stundenwetter mit Temperatur und Wind.", "", ""},
    };
    for (const Case& c : cases) {
        const Json finding = findingOfRefusal(report, c.refusal);
        if (*c.id == '\0') {
            // The finding is written into the failure message, so a wrong match shows which record
            // was picked.
            EXPECT_TRUE(finding.is_null()) << c.name << ": " << writeJson(finding);
            continue;
        }
        ASSERT_FALSE(finding.is_null()) << c.name;
        EXPECT_EQ(finding["id"], c.id) << c.name;
        EXPECT_EQ(finding["target"], c.target) << c.name;
        // Both findings that the table expects were filed at step 2, so the step needs no column
        // of its own.
        EXPECT_EQ(finding["step"], 2) << c.name;
    }
}

// One error is enough for blocked, however many warnings there are; without errors a warning gives
// open, and otherwise the status is checked. The last row has 2 errors and 3 warnings and is
// blocked.
TEST(PlanningIssue, ReportCountsErrorsAndWarningsButNotInfo) {
    struct Case {
        std::vector<const char*> severities;
        int errors;
        int warnings;
        const char* status;
    };
    const Case cases[] = {
        {{}, 0, 0, "checked"},
        {{"info"}, 0, 0, "checked"},
        {{"warning", "info"}, 0, 1, "open"},
        {{"warning", "error", "warning", "error", "warning"}, 2, 3, "blocked"},
    };
    for (const Case& c : cases) {
        Json issues = Json::array();
        // The issues of a row share one id, and each still counts: findings are not merged by id.
        for (const char* severity : c.severities) addPlanningIssue(issues, "x", severity, "T", "D", 0);
        const Json report = planningCheckReport(issues);
        EXPECT_EQ(report["issues"], issues);
        EXPECT_EQ(report["errors"], c.errors);
        EXPECT_EQ(report["warnings"], c.warnings);
        EXPECT_EQ(report["status"], c.status);
        std::vector<std::string> keys;
        for (const auto& [key, value] : report.items()) keys.push_back(key);
        // Pins the order of the report's keys, which the lookups by name above cannot show.
        EXPECT_EQ(keys, (std::vector<std::string>{"issues", "errors", "warnings", "status"}));
    }
}

}  // namespace
