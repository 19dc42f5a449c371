/*
 * Checks how a planned string layout is confirmed, stored and read back.
 * applyPlannedGenerationEdit tests an enabled record against the roof and returns it with a stamp
 * of that roof, and the confirm helper writes the result into the project. Reading depends on that
 * stamp: while it is current, resolvePlannedGeneration yields a record and checkPlannedStrings
 * lists what is still to plan; otherwise an enabled plan counts as stale and a single sentence
 * asks to adopt it again. Bad input is therefore refused with a precise sentence on confirming,
 * but reads as stale once it is stored.
 */
#include <gtest/gtest.h>

#include "electrician_plan/planned_generation.hpp"
#include "support/rule_cases.hpp"

namespace vantero {
namespace {

using testing_support::RuleCase;
using testing_support::sentenceOf;

// Opens the status of an enabled, current plan, even when no module is left to assign.
const char* const kFixedNote =
    "Gerät und Strings sind als geplante Verschaltung übernommen. Elektrische Auslegung, Heißspannung, "
    "Stromgrenzen und Herstellerfreigaben bleiben separat zu prüfen.";
// Stands alone in the status: counts of free modules would refer to a layout that no longer
// matches the strings.
const char* const kStale =
    "Geplante Verschaltung im Schaltplan passt nicht mehr zur Belegung. Zuordnung prüfen und erneut übernehmen.";

Json surface(const std::string& name, int modules) {
    Json list = Json::array();
    // Steps of 1.1 give each module its own position. The number of modules sets the highest
    // number a string may name on this surface.
    for (int k = 0; k < modules; ++k) list.push_back(Json::array({k * 1.1, 0.0}));
    return Json::object({{"name", name}, {"modules", std::move(list)}});
}

// An adopted layout of two surfaces, 30 and 12 modules, 30 counted in the
// plant (the planner may lay out more than the system counts).
Json layoutProject() {
    Json project = Json::object();
    project["planner"] = Json::object({{"moduleId", "mod-a"}});
    project["system"] = Json::object({{"moduleCount", 30}, {"modulePowerWp", 440}});
    project["roof"] = Json::object({{"spec", Json::object({{"v", 1}})},
                                    {"margin", 0.3},
                                    {"gap", 0.02},
                                    {"surfaces", Json::array({surface("Süd", 30), surface("Nord", 12)})}});
    return project;
}

// Device, tracker and the numbers in the module text count from one, whereas roofIndex counts from
// zero: index 1 is the surface Nord of layoutProject.
Json plannedString(const std::string& id, int device, int roofIndex, const std::string& modules) {
    return Json::object({{"id", id}, {"device", device}, {"mppt", 1}, {"roofIndex", roofIndex}, {"modules", modules}});
}

// Sets no stamp; a record receives it by passing through applyPlannedGenerationEdit.
Json enabledRecord(int units, Json strings) {
    Json record = defaultPlannedGeneration();
    record["enabled"] = true;
    record["inverterName"] = "WR 10 kW";
    record["units"] = units;
    record["strings"] = std::move(strings);
    return record;
}

// Stores the record as the dialog's confirmation would: checked and stamped.
void confirm(Json& project, const Json& record) {
    // layoutProject has no electricalDesign, so the assignment creates the path. The right side is
    // evaluated first, so the check still sees the project without it.
    project["electricalDesign"]["singleLine"]["plannedGeneration"] = applyPlannedGenerationEdit(project, record);
}

TEST(PlannedGeneration, ProjectWithoutPlanReadsDefaults) {
    const Json project = layoutProject();
    EXPECT_EQ(writeJson(readPlannedGeneration(project)),
              R"({"version":1,"enabled":false,"inverterName":"","units":1,"strings":[],"roofStamp":""})");
    EXPECT_FALSE(isPlannedGenerationEnabled(project));
    EXPECT_FALSE(isRoofStampCurrent(project));
    EXPECT_FALSE(resolvePlannedGeneration(project).has_value());
    // Having no plan is a normal state and not a stale one, so no sentence appears.
    EXPECT_TRUE(checkPlannedStrings(project).empty());
}

TEST(PlannedGeneration, StoredKeysWinOverDefaults) {
    Json project = layoutProject();
    project["electricalDesign"]["singleLine"]["plannedGeneration"] =
        Json::object({{"enabled", true}, {"note", "x"}, {"units", 2}});
    // Reading lays the stored keys over the defaults: units is overridden, the missing version is
    // filled in, and the extra key note survives.
    const Json read = readPlannedGeneration(project);
    EXPECT_EQ(read["units"], 2);
    EXPECT_EQ(read["note"], "x");
    EXPECT_EQ(read["version"], 1);
    EXPECT_TRUE(isPlannedGenerationEnabled(project));
    // Switched on but never stamped: stale, not an error.
    EXPECT_EQ(checkPlannedStrings(project), std::vector<std::string>{kStale});
}

// Reference values: Python hashlib.sha256 over the canonical JSON text
// written out by hand ({"moduleCount":null,...} with keys sorted).
TEST(PlannedGeneration, RoofLayoutStampHashesTheFiveKeys) {
    // A project without any of the five values still has a stamp, since missing values enter the
    // text as null.
    EXPECT_EQ(computeRoofLayoutStamp(Json::object()),
              "1065dd933d624a3e4b35c6f8b06be55d596acb730e499fabbbc1426614c4ed2e");
    Json project = Json::object();
    // The stamp covers module type, count and power, roof spec and roof surfaces. The keys rows,
    // inverterKw and margin are present to show that other values stay out of it.
    project["planner"] = Json::object({{"moduleId", "mod-a"}, {"rows", 3}});
    project["system"] = Json::object({{"moduleCount", 30}, {"modulePowerWp", 440}, {"inverterKw", 10}});
    project["roof"] = Json::object({{"spec", Json::object({{"v", 1}})},
                                    {"margin", 0.3},
                                    {"surfaces", Json::array({Json::object({{"name", "Ost"},
                                                                            {"modules", Json::array({Json::array(
                                                                                            {0, 0})})}})})}});
    EXPECT_EQ(computeRoofLayoutStamp(project), "9a2a7b1586fb8c840307a5bae6c7225c6d2e7b56d2371516cf75d0a8a793f965");
}

TEST(PlannedGeneration, StampFollowsOnlyTheLayout) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool stale;
    };
    // The first five changes touch values outside the stamp; system.surfaces, for instance, is not
    // roof.surfaces. The other six each alter hashed data, down to one coordinate of a single
    // module, or remove the roof altogether. A value newly added to the stamp needs a row here,
    // because it makes stored plans stale when it changes.
    const std::vector<Case> cases = {
        {"margin", [](Json& p) { p["roof"]["margin"] = 0.5; }, false},
        {"gap", [](Json& p) { p["roof"]["gap"] = 0.1; }, false},
        {"location", [](Json& p) { p["location"] = Json::object({{"lat", 50.0}}); }, false},
        {"system surfaces", [](Json& p) { p["system"]["surfaces"] = Json::array(); }, false},
        {"electrical design", [](Json& p) { p["electrical"] = Json::object({{"units", 3}}); }, false},
        {"module type", [](Json& p) { p["planner"]["moduleId"] = "mod-b"; }, true},
        {"module count", [](Json& p) { p["system"]["moduleCount"] = 31; }, true},
        {"module power", [](Json& p) { p["system"]["modulePowerWp"] = 450; }, true},
        {"roof spec", [](Json& p) { p["roof"]["spec"]["v"] = 2; }, true},
        {"module moved", [](Json& p) { p["roof"]["surfaces"][0]["modules"][0][0] = 9.0; }, true},
        {"roof snapshot removed", [](Json& p) { p.erase("roof"); }, true},
    };
    for (const Case& c : cases) {
        Json project = layoutProject();
        confirm(project, enabledRecord(1, Json::array({plannedString("S1", 1, 0, "1-10")})));
        // Proves that the plan was current beforehand, so staleness found below comes from the
        // change.
        ASSERT_TRUE(isRoofStampCurrent(project)) << c.name;
        c.change(project);
        EXPECT_EQ(isRoofStampCurrent(project), !c.stale) << c.name;
        EXPECT_EQ(resolvePlannedGeneration(project).has_value(), !c.stale) << c.name;
        if (c.stale) {
            EXPECT_EQ(checkPlannedStrings(project), std::vector<std::string>{kStale}) << c.name;
        }
    }
}

TEST(PlannedGeneration, ResolvedRecordCountsFromZero) {
    Json project = layoutProject();
    // The text 5-7,1 becomes 4, 5, 6, 0: numbers shift down by one and keep the entered order,
    // which is not sorted. Device 2 and tracker 3 of the second string become 1 and 2, while
    // roofIndex is passed on unchanged.
    Json strings = Json::array({plannedString("S1", 1, 0, "5-7,1"), plannedString("S2", 2, 1, "12")});
    strings[1]["mppt"] = 3;
    confirm(project, enabledRecord(2, strings));
    const std::optional<Json> resolved = resolvePlannedGeneration(project);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(writeJson(*resolved),
              R"({"sldPlanned":true,"units":2,"inverter":{"name":"WR 10 kW"},"strings":[)"
              R"({"id":"S1","device":0,"tracker":0,"roofIndex":0,"surface":"Süd","moduleIndices":[4,5,6,0],"length":4},)"
              R"({"id":"S2","device":1,"tracker":2,"roofIndex":1,"surface":"Nord","moduleIndices":[11],"length":1}]})");
}

TEST(PlannedGeneration, StatusSentences) {
    struct Case {
        const char* name;
        int units;
        Json strings;
        std::vector<std::string> expected;
    };
    // Free modules are the counted 30 minus those assigned: 30 - 24 = 6, and 30 - 29 = 1 switches
    // to the singular. With 30 + 4 = 34 assigned the sentence is dropped and no negative number
    // appears. Inverters without strings follow in the order of their numbers, after the module
    // sentence.
    const std::vector<Case> cases = {
        {"24 of 30 assigned",
         1,
         Json::array({plannedString("S1", 1, 0, "1-12"), plannedString("S2", 1, 0, "13-24")}),
         {kFixedNote, "6 Module sind noch keinem geplanten String zugeordnet."}},
        {"29 of 30 assigned", 1, Json::array({plannedString("S1", 1, 0, "1-29")}),
         {kFixedNote, "1 Modul ist noch keinem geplanten String zugeordnet."}},
        {"all 30 assigned", 1, Json::array({plannedString("S1", 1, 0, "1-30")}), {kFixedNote}},
        {"more than counted", 1, Json::array({plannedString("S1", 1, 0, "1-30"), plannedString("S2", 1, 1, "1-4")}),
         {kFixedNote}},
        {"second inverter without strings",
         2,
         Json::array({plannedString("S1", 1, 0, "1-15"), plannedString("S2", 1, 0, "16-30")}),
         {kFixedNote, "Wechselrichter 2: Strings noch zu planen."}},
        {"no strings at all",
         2,
         Json::array(),
         {kFixedNote, "30 Module sind noch keinem geplanten String zugeordnet.", "Wechselrichter 1: Strings noch zu planen.",
          "Wechselrichter 2: Strings noch zu planen."}},
    };
    for (const Case& c : cases) {
        Json project = layoutProject();
        confirm(project, enabledRecord(c.units, c.strings));
        EXPECT_EQ(checkPlannedStrings(project), c.expected) << c.name;
    }
}

TEST(PlannedGeneration, ConfirmingChecksStringsAgainstTheLayout) {
    // Duplicates are judged per surface: module 5 may occur on both surfaces, but twice on the
    // first gives 1.5, surface and module each counted from one. Within a single string the
    // message names the module alone. The range 29-31 fails at 31 because Süd has 30 modules, and
    // with one unit the device range shrinks to 1 to 1.
    const std::vector<RuleCase> cases = {
        {"valid", [](Json&) {}, ""},
        {"module in two strings",
         [](Json& r) { r["strings"] = Json::array({plannedString("S1", 1, 0, "3-5"), plannedString("S2", 1, 0, "5")}); },
         "Modul 1.5 ist mehreren Strings zugeordnet."},
        {"same number on another surface",
         [](Json& r) { r["strings"] = Json::array({plannedString("S1", 1, 0, "3-5"), plannedString("S2", 1, 1, "5")}); },
         ""},
        {"twice on the second surface",
         [](Json& r) { r["strings"] = Json::array({plannedString("S1", 1, 1, "1-2"), plannedString("S2", 1, 1, "2")}); },
         "Modul 2.2 ist mehreren Strings zugeordnet."},
        {"twice within one string", [](Json& r) { r["strings"][0]["modules"] = "1-3,2"; },
         "Modul 2 ist im String doppelt zugeordnet."},
        {"beyond the surface", [](Json& r) { r["strings"][0]["modules"] = "29-31"; }, "Modul 31 fehlt auf Süd."},
        {"surface missing", [](Json& r) { r["strings"][0]["roofIndex"] = 2; }, "Dachfläche des geplanten Strings fehlt."},
        {"empty module text", [](Json& r) { r["strings"][0]["modules"] = ""; },
         "Modulnummern als 1-10 oder 1,2,5-8 eingeben."},
        {"module numbers no text", [](Json& r) { r["strings"][0]["modules"] = 5; },
         "Modulnummern: Text erforderlich."},
        {"blank inverter", [](Json& r) { r["inverterName"] = "  "; }, "Geplanten Wechselrichter benennen."},
        {"device above units", [](Json& r) { r["strings"][0]["device"] = 2; },
         "Wechselrichter am String: gültige Zahl von 1 bis 1 erforderlich."},
    };
    for (const RuleCase& c : cases) {
        // A fresh valid record for each case, so the refusal can only come from the one change
        // applied to it.
        Json record = enabledRecord(1, Json::array({plannedString("S1", 1, 0, "1-10")}));
        c.change(record);
        EXPECT_EQ(sentenceOf([&] { applyPlannedGenerationEdit(layoutProject(), record); }), c.expected) << c.name;
    }
}

TEST(PlannedGeneration, GroundParkRefusesAndCountsAsStale) {
    Json project = layoutProject();
    confirm(project, enabledRecord(1, Json::array({plannedString("S1", 1, 0, "1-10")})));
    // The park is switched on after confirming, so a plan that was valid meets a project type it
    // is not meant for. Direct validation refuses it with a sentence, while the reading functions
    // merely report it as stale.
    project["groundPark"] = Json::object({{"enabled", true}});
    EXPECT_EQ(sentenceOf([&] { validatePlannedStrings(project, readPlannedGeneration(project)); }),
              "Geplante Einzelstrings sind für Dachanlagen vorgesehen. Den Freiflächenpark im Parkplaner verschalten.");
    EXPECT_FALSE(isRoofStampCurrent(project));
    EXPECT_EQ(checkPlannedStrings(project), std::vector<std::string>{kStale});
}

TEST(PlannedGeneration, SwitchedOffRecordKeepsItsStampUnchecked) {
    // Surface 5 and modules up to 99 do not exist in the layout and would be refused if the record
    // were enabled. Switched off, it is returned unchanged with its earlier stamp, so unfinished
    // entries can be kept.
    Json record = enabledRecord(1, Json::array({plannedString("S1", 1, 5, "1-99")}));
    record["enabled"] = false;
    record["roofStamp"] = "earlier";
    const Json stored = applyPlannedGenerationEdit(layoutProject(), record);
    EXPECT_EQ(stored, record);
    Json project = layoutProject();
    project["electricalDesign"]["singleLine"]["plannedGeneration"] = stored;
    EXPECT_TRUE(checkPlannedStrings(project).empty());
    EXPECT_FALSE(resolvePlannedGeneration(project).has_value());
}

TEST(PlannedGeneration, ConfirmingStampsACopy) {
    const Json project = layoutProject();
    const Json record = enabledRecord(1, Json::array({plannedString("S1", 1, 0, "1-10")}));
    // The stamp is set in the returned record only. A caller has to store that result, because the
    // record passed in stays unstamped.
    const Json stored = applyPlannedGenerationEdit(project, record);
    EXPECT_EQ(stored["roofStamp"], computeRoofLayoutStamp(project));
    EXPECT_EQ(record["roofStamp"], "");
}

TEST(PlannedGeneration, BrokenStoredRecordReadsAsStale) {
    // These faults cover a value out of range, two wrong types inside the strings and a stamp that
    // is not text. The entries have no names, so a failure reports the index.
    const std::vector<std::function<void(Json&)>> breaks = {
        [](Json& r) { r["units"] = 9; },
        [](Json& r) { r["strings"] = "S1"; },
        [](Json& r) { r["strings"][0]["modules"] = Json::array({1}); },
        [](Json& r) { r["roofStamp"] = 7; },
    };
    for (std::size_t k = 0; k < breaks.size(); ++k) {
        Json project = layoutProject();
        confirm(project, enabledRecord(1, Json::array({plannedString("S1", 1, 0, "1-10")})));
        // Alters the stored record directly, past the checks made on confirming. The reading
        // functions must turn such data into the stale sentence and not let an exception out.
        breaks[k](project["electricalDesign"]["singleLine"]["plannedGeneration"]);
        EXPECT_FALSE(isRoofStampCurrent(project)) << k;
        EXPECT_EQ(checkPlannedStrings(project), std::vector<std::string>{kStale}) << k;
    }
}

}  // namespace
}  // namespace vantero
