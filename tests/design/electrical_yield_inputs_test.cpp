// The settings record of the electrical annual yield, the device profile
// file, the park equipment writes with the park string assignment, and the
// optimizer planning lines: everything the editors do without a screen.
#include <gtest/gtest.h>

#include <string>

#include "design/design_options.hpp"
#include "design/device_profile_edits.hpp"
#include "design/device_profile_file.hpp"
#include "design/electrical_yield_settings.hpp"
#include "design/optimizer_planning.hpp"
#include "design/park_equipment.hpp"
#include "design/product_checks.hpp"
#include "document/format_error.hpp"
#include "engine/electrical/cell_network_fixture.hpp"
#include "support/park_fixtures.hpp"

namespace vantero {
namespace {

using namespace park_fixtures;

// Runs the callable and turns a FormatError into its message, so a test can compare the exact
// sentence. Exceptions of other types pass through and fail the test.
template <typename F>
std::string failureOf(F&& f) {
    try {
        f();
    } catch (const FormatError& error) {
        return error.what();
    }
    // Empty text means nothing was thrown, so a refusal that fails to happen shows up as a
    // mismatch with the expected sentence.
    return "";
}

// Starts from the defaults and fills in both device profiles with their ids. The remaining values,
// such as confirmed = false, stay at their defaults.
Json profileSettings() {
    Json s = defaultElectricalYieldSettings();
    s["module"] = testing_support::cellNetwork();
    s["inverter"] = curve();
    s["moduleId"] = "mod-1";
    s["inverterId"] = "wr-1";
    return s;
}

// Pins the default values and shows that the defaults pass their own check. The park options and
// the optimizer record are absent by default rather than stored as null.
TEST(ElectricalYieldSettings, DefaultsAndCurrentRecord) {
    const Json d = defaultElectricalYieldSettings();
    EXPECT_EQ(d["version"], 1);
    EXPECT_EQ(d["enabled"], false);
    EXPECT_EQ(d["confirmed"], false);
    EXPECT_DOUBLE_EQ(readNumber(d["u0"]), 25.0);
    EXPECT_DOUBLE_EQ(readNumber(d["u1"]), 6.84);
    EXPECT_DOUBLE_EQ(readNumber(d["deltaT"]), 3.0);
    EXPECT_DOUBLE_EQ(readNumber(d["residualLoss"]), 0.0);
    EXPECT_FALSE(d.contains("parkOptions"));
    EXPECT_FALSE(d.contains("optimizer"));
    EXPECT_NO_THROW(checkElectricalYieldSettings(d));

    // A project without a system block reads as the defaults.
    EXPECT_EQ(currentElectricalYieldSettings(Json::object()), d);
    // Text in place of the settings record is treated like a missing record: the reader falls back
    // to the defaults instead of throwing.
    Json project = Json{{"system", {{"electricalYield", "kaputt"}}}};
    EXPECT_EQ(currentElectricalYieldSettings(project), d);
    project["system"]["electricalYield"] = profileSettings();
    EXPECT_EQ(currentElectricalYieldSettings(project), profileSettings());

    // The check accepts u0 from 1 to 100, so 0.5 falls just below the range, and the message names
    // both limits.
    Json bad = d;
    bad["u0"] = 0.5;
    EXPECT_EQ(failureOf([&] { checkElectricalYieldSettings(bad); }), "Faiman u0: gültige Zahl von 1 bis 100 erforderlich.");
}

// Round trip: the settings are exported, written as text, read back and merged into fresh
// settings. The profiles and ids must come out equal to those that went in.
TEST(DeviceProfileFile, ExportThenImportGivesBackProfilesAndIds) {
    const Json settings = profileSettings();
    const Json file = buildDeviceProfileFile(settings);
    EXPECT_EQ(file["format"], "vantero-electrical-profiles");
    EXPECT_EQ(file["version"], 1);
    const Json imported = readDeviceProfileFile(writeJsonIndented(file));
    Json before = defaultElectricalYieldSettings();
    // Set to true beforehand because the default is already false; otherwise the reset by the
    // import could not be seen below.
    before["confirmed"] = true;
    const Json next = withImportedDeviceProfiles(before, imported);
    for (const char* key : {"module", "inverter", "moduleId", "inverterId"}) {
        EXPECT_EQ(next[key], settings[key]) << key;
    }
    // New device data withdraws an earlier confirmation.
    EXPECT_EQ(next["confirmed"], false);
}

TEST(DeviceProfileFile, Refusals) {
    // A valid file serves as the base, so the single change made by a case is what causes the
    // refusal.
    const Json good = buildDeviceProfileFile(profileSettings());
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"version 2", [](Json& f) { f["version"] = 2; }, "Unbekanntes Geräteprofilformat."},
        {"other format", [](Json& f) { f["format"] = "vantero-project"; }, "Unbekanntes Geräteprofilformat."},
        {"no module", [](Json& f) { f.erase("module"); }, "Modulprofil fehlt in der Geräteprofildatei."},
        {"inverter a list", [](Json& f) { f["inverter"] = Json::array(); },
         "Wechselrichterkennlinie fehlt in der Geräteprofildatei."},
        {"broken curve", [](Json& f) { f["inverter"]["curves"] = Json::array(); },
         "Mindestens eine belegte Wirkungsgradkennlinie erforderlich."},
        {"module id missing", [](Json& f) { f.erase("moduleId"); },
         "Modul: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"inverter id too long", [](Json& f) { f["inverterId"] = std::string(2001, 'x'); },
         "Wechselrichter: Text mit höchstens 2.000 Zeichen erforderlich."},
    };
    for (const Case& c : cases) {
        Json file = good;
        c.change(file);
        // The changed file goes through its text form, because the reader takes text and has to
        // parse it before it can judge the content.
        EXPECT_EQ(failureOf([&] { readDeviceProfileFile(writeJson(file)); }), c.error) << c.name;
    }
    // A list is readable JSON but not a profile file, so it gets the format message. Text that
    // cannot be parsed gets a message of its own.
    EXPECT_EQ(failureOf([] { readDeviceProfileFile("[1, 2]"); }), "Unbekanntes Geräteprofilformat.");
    EXPECT_EQ(failureOf([] { readDeviceProfileFile("{kein json"); }), "Geräteprofildatei ist keine lesbare JSON-Datei.");
    // A __proto__ key inside the module is refused as well. The test asks for some message and
    // leaves its wording open.
    EXPECT_FALSE(failureOf([&] {
                     Json file = good;
                     file["module"]["__proto__"] = 1;
                     readDeviceProfileFile(writeJson(file));
                 }).empty());
}

// Unknown keys are dropped without an error, in the module, its reference, a curve entry and the
// inverter alike. This differs from the __proto__ key above, which makes the reader refuse the
// file.
TEST(DeviceProfileFile, OnlyTheProfileKeysAreTaken) {
    Json file = buildDeviceProfileFile(profileSettings());
    file["module"]["extra"] = "x";
    file["module"]["reference"]["note"] = "y";
    file["inverter"]["curves"][0]["label"] = "z";
    file["inverter"]["owner"] = "w";
    const Json imported = readDeviceProfileFile(writeJson(file));
    EXPECT_FALSE(imported["module"].contains("extra"));
    EXPECT_FALSE(imported["module"]["reference"].contains("note"));
    EXPECT_FALSE(imported["inverter"]["curves"][0].contains("label"));
    EXPECT_FALSE(imported["inverter"].contains("owner"));
    // Equality with the original module shows that filtering removes the additions and leaves the
    // wanted values untouched.
    EXPECT_EQ(imported["module"], profileSettings()["module"]);
}

// Covers how the profile editors get their starting values and where an edited profile is stored,
// both for the single device and for a park group.
TEST(DeviceProfileEdits, InitialProfilesFromTheDeviceImport) {
    Json project = Json::object();
    Json module = parkModule();
    module["id"] = "pan-1";
    module["manufacturerSpec"]["deviceImport"] = parseJson(R"({"source": "PAN-Datei",
        "moduleReference": {"model": "pvsyst", "il": 9.1, "gamma": 1.1}})");
    project["electrical"] = Json{{"module", module}};
    // The import's source text and its moduleReference become the profile's source and reference.
    // What the import does not supply stays open: rows is null and stages is an empty list.
    const Json profile = initialModuleProfile(project, defaultElectricalYieldSettings());
    EXPECT_EQ(profile["source"], "PAN-Datei");
    EXPECT_TRUE(profile["rows"].is_null());
    EXPECT_EQ(profile["reference"]["model"], "pvsyst");
    EXPECT_EQ(profile["stages"], Json::array());
    // Without a project module the editor still receives a reference record with its 7 keys, so it
    // has fields to show.
    EXPECT_EQ(initialModuleProfile(Json::object(), defaultElectricalYieldSettings())["reference"].size(), 7u);

    Json settings = defaultElectricalYieldSettings();
    settings["confirmed"] = true;
    // The module id is taken from the project's module, not from the profile passed in, and
    // storing the profile resets the confirmation.
    const Json stored = withModuleProfile(project, settings, testing_support::cellNetwork());
    EXPECT_EQ(stored["moduleId"], "pan-1");
    EXPECT_EQ(stored["confirmed"], false);

    // A park group's curve goes into every entry of that id and nowhere else.
    settings["parkEquipment"] = Json::array({equipment("g1", parkInverter("a", 1, 1)), equipment("g2", parkInverter("a", 1, 1))});
    // A different source text tells the new curve apart from the one both groups start with.
    Json other = curve();
    other["source"] = "Messung";
    const Json park = withInverterCurve(project, settings, other, std::string("g2"));
    EXPECT_EQ(park["parkEquipment"][0]["curve"]["source"], "Datenblatt");
    EXPECT_EQ(park["parkEquipment"][1]["curve"]["source"], "Messung");
    EXPECT_EQ(park["parkEquipment"].size(), 2u);
    // Naming a group keeps the curve out of the single inverter slot, which stays null.
    EXPECT_TRUE(park["inverter"].is_null());
    EXPECT_EQ(initialInverterCurve(project, park, std::string("g2"))["source"], "Messung");
    // An id without an entry yields a record with an empty curve list instead of an error.
    EXPECT_EQ(initialInverterCurve(project, park, std::string("g9"))["curves"], Json::array());
}

// One group of two units on a face of 40 modules.
Json parkProject() {
    Json project = design_fixtures::designProject({40});
    project["schemaVersion"] = 23;
    project["groundPark"] = Json{{"enabled", true},
                                 {"blocks", Json::array({block("g1", 2, Json::array({allocation(0, 4, 10)}))})}};
    return project;
}

TEST(ParkEquipment, WorkingListFollowsTheParkGroups) {
    Json project = parkProject();
    Json settings = defaultElectricalYieldSettings();
    // The stored entry belongs to a group the project does not have. The working list is built
    // from the project's groups, so it holds g1 with open fields and not this entry.
    settings["parkEquipment"] = Json::array({equipment("gone", parkInverter("a", 1, 1))});
    const Json list = workingParkEquipment(project, settings);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (Json{{"id", "g1"}, {"inverter", nullptr}, {"curve", nullptr}}));
    // Settings without parkOptions fall back to the default design options.
    EXPECT_EQ(workingParkOptions(settings), defaultDesignOptions());

    // An inverter without an imported curve leaves the curve open; the
    // entry of a removed group is dropped by the write.
    const Json next = withParkInverter(project, settings, "g1", parkInverter("a", 4, 2));
    ASSERT_EQ(next["parkEquipment"].size(), 1u);
    EXPECT_EQ(next["parkEquipment"][0]["inverter"]["id"], "a");
    EXPECT_TRUE(next["parkEquipment"][0]["curve"].is_null());
    EXPECT_EQ(next["confirmed"], false);
}

// Follows the assignment from its refusal without a park module to the finished record, in which
// the electrical block and the yield settings must agree with each other.
TEST(ParkEquipment, AssignmentStoresFingerprintsAndTheNewStringsOnly) {
    Json project = parkProject();
    Json settings = defaultElectricalYieldSettings();
    EXPECT_EQ(failureOf([&] {
                  project["system"]["electricalYield"] = settings;
                  assignParkStringsInto(project);
              }),
              "Parkmodul auswählen.");

    settings["parkModule"] = parkModule();
    settings["parkEquipment"] = Json::array({equipment("g1", parkInverter("wr", 4, 2))});
    // One resistance belongs to a string that the assignment will create, the other to an id it
    // will not. The first must survive and the second must vanish.
    settings["stringResistance"] = Json{{"g1-WR1-M1-S1", 0.4}, {"alt", 0.9}};
    settings["confirmed"] = true;
    project["system"]["electricalYield"] = settings;
    const Json assigned = assignParkStringsInto(project);
    const Json& y = assigned["system"]["electricalYield"];
    const Json& electrical = assigned["electrical"];
    EXPECT_EQ(y["confirmed"], false);
    // Both fingerprints are recomputed from the products stored in the electrical block, so
    // settings and selection refer to the same devices.
    EXPECT_EQ(y["moduleFingerprint"], fingerprintProduct(electrical["module"]));
    EXPECT_EQ(y["inverterFingerprint"], fingerprintProduct(electrical["selected"]["inverter"]));
    EXPECT_EQ(y["moduleId"], electrical["module"]["id"]);
    // The settings passed in had no single inverter curve and no park options; the assignment
    // fills in both.
    EXPECT_EQ(y["inverter"], curve());
    EXPECT_EQ(y["parkOptions"], defaultDesignOptions());
    const Json& strings = electrical["selected"]["strings"];
    // Equal sizes, together with the lookup per string id, rule out leftovers from an earlier
    // assignment.
    ASSERT_EQ(y["stringResistance"].size(), strings.size());
    for (const Json& string : strings) {
        const std::string id = string["id"];
        // A known string keeps its 0.4; a new string gets null, meaning its resistance is still
        // open.
        EXPECT_EQ(y["stringResistance"][id], id == "g1-WR1-M1-S1" ? Json(0.4) : Json()) << id;
    }
    EXPECT_FALSE(y["stringResistance"].contains("alt"));
    // The project given in is left as it was.
    EXPECT_FALSE(project.contains("electrical"));
}

TEST(OptimizerPlanning, AssignmentLineAndCosts) {
    Json project = Json::object();
    Json s = defaultOptimizerSettings();
    // With no strings and no prices the line counts 0 of 0 and calls the investment open rather
    // than showing a cost of zero.
    EXPECT_EQ(optimizerAssignmentLine(project, s), "Zugeordnet: 0 von 0 Modulen · Zusatzinvestition offen");
    EXPECT_EQ(withAllOptimizerModules(project, s)["moduleKeys"], Json::array());

    project["electrical"]["selected"]["strings"] = parseJson(R"([{"id": "S1", "roofIndex": 0,
        "moduleIndices": [0,1,2,3,4]}, {"id": "S2", "roofIndex": 1, "moduleIndices": [0,1,2,3,4]}])");
    s["unitCost"] = 150;
    s["accessoryCost"] = 300;
    s = withAllOptimizerModules(project, s);
    EXPECT_EQ(s["moduleKeys"].size(), 10u);
    // Keys have the form roofIndex:moduleIndex and follow the order of the strings. S1 supplies
    // positions 0 to 4, so position 5 is the first module of S2 on roof 1.
    EXPECT_EQ(s["moduleKeys"][5], "1:0");
    // 10 modules at 150 plus 300 for accessories give 1,800.
    EXPECT_EQ(optimizerAssignmentLine(project, s), "Zugeordnet: 10 von 10 Modulen · Zusatzinvestition 1.800 €");
    // A missing accessory cost leaves the whole investment open; it is not counted as zero.
    s.erase("accessoryCost");
    EXPECT_EQ(optimizerAssignmentLine(project, s), "Zugeordnet: 10 von 10 Modulen · Zusatzinvestition offen");

    // Keys are kept in the order they were added, not sorted. Adding 1:3 a second time changes
    // nothing, and passing false removes it.
    Json keys = withOptimizerModuleKey(withoutOptimizerModules(s), "1:3", true);
    keys = withOptimizerModuleKey(keys, "0:2", true);
    keys = withOptimizerModuleKey(keys, "1:3", true);
    EXPECT_EQ(keys["moduleKeys"], parseJson(R"(["1:3", "0:2"])"));
    keys = withOptimizerModuleKey(keys, "1:3", false);
    EXPECT_EQ(keys["moduleKeys"], parseJson(R"(["0:2"])"));
    EXPECT_EQ(keys["confirmed"], false);
}

TEST(OptimizerPlanning, ComparisonLines) {
    // Energy is shown with one decimal and a comma, so 123.45 becomes 123,5, while money is
    // rounded to whole euros. A null deltaNpv gives a request to confirm prices instead of an
    // amount.
    EXPECT_EQ(describeOptimizerComparison(parseJson(R"({"extraKwh": 123.45, "extraInvest": 1800, "deltaNpv": null})")),
              "Mehrertrag im ersten Jahr: 123,5 kWh · zusätzliche Investition: 1.800 €\n"
              "Kapitalwertänderung: Preise noch bestätigen");
    EXPECT_EQ(describeOptimizerComparison(parseJson(R"({"extraKwh": 10, "extraInvest": 50, "deltaNpv": 250.4})")),
              "Mehrertrag im ersten Jahr: 10,0 kWh · zusätzliche Investition: 50 €\nKapitalwertänderung: 250 €");
    const Json d = defaultOptimizerSettings();
    EXPECT_EQ(d["mode"], "buck");
    // The size pins the number of keys, so adding or dropping a default setting has to be
    // reflected here.
    EXPECT_EQ(d.size(), 28u);
    Json record = defaultElectricalYieldSettings();
    record["optimizer"] = d;
    // The optimizer defaults must pass the settings check unchanged when stored inside the yield
    // record.
    EXPECT_NO_THROW(checkElectricalYieldSettings(record));
}

}  // namespace
}  // namespace vantero
