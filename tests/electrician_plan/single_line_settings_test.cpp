/*
 * Checks the rules for the stored single-line settings, for the planned generation inside them and
 * for the text form of module numbers. readSingleLineSettings fills gaps with defaults and does
 * not judge what is stored; the two validators and parseModuleNumbers throw a German sentence for
 * the first rule that is broken. The case tables take a valid record, spoil it in one or more
 * places and compare that sentence, which fixes the wording as well as the order of the checks.
 */
#include <gtest/gtest.h>

#include "electrician_plan/planned_generation_record.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "support/rule_cases.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;
using testing_support::RuleCase;
using testing_support::text;

// Turns the throwing validator into a value that can be compared: the message of the error, or an
// empty string when the record is accepted.
std::string checkRecord(const Json& record) {
    return sentenceOf([&] { validateSingleLineRecord(record); });
}
std::string checkPlanned(const Json& record) {
    return sentenceOf([&] { validatePlannedGenerationRecord(record); });
}
// The parsed numbers are dropped, since only the message matters; an empty one means that the text
// was accepted.
std::string parseFailure(const std::string& modules) {
    return sentenceOf([&] { parseModuleNumbers(modules); });
}

// The roof index counts from 0, device and MPPT from 1. Strings built with the default share
// modules 1-10, which the record rules accept: they look for repeated modules within a string, not
// between strings.
Json plannedString(const std::string& id, int device, const std::string& modules = "1-10") {
    return Json::object({{"id", id}, {"device", device}, {"mppt", 1}, {"roofIndex", 0}, {"modules", modules}});
}

// roofStamp is empty but present, because an empty stamp passes while a missing one is refused.
// The strings use devices 1 and 2, the whole range that two units allow.
Json validPlanned() {
    Json record = Json::object({{"version", 1},
                                {"enabled", true},
                                {"inverterName", "WR 10 kW"},
                                {"roofStamp", ""},
                                {"units", 2},
                                {"strings", Json::array()}});
    record["strings"].push_back(plannedString("S1", 1, "1-10"));
    record["strings"].push_back(plannedString("S2", 2, "11,12,14-20"));
    return record;
}

// The stored record as the settings card writes it: every default, a unit
// meter, a station and a planned generation.
Json validSettings() {
    // Reading an empty project yields every default key, so the cases below can spoil or erase any
    // of them.
    Json project = Json::object();
    Json settings = readSingleLineSettings(project);
    settings["unitMeters"]["unit-1"] = Json::object({{"meterId", "Z1"}, {"protectionType", "fuse"}});
    settings["stationEquipment"]["st1"] = Json::object({{"protectionMode", "relay"}, {"ratio", "20/0,4 kV"}});
    // plannedGeneration has no default and is present only when stored, so it has to be added here
    // for the cases that spoil it.
    settings["plannedGeneration"] = validPlanned();
    return settings;
}

// The order of the keys is part of what is checked, not just their values.
TEST(SingleLineSettings, DefaultsInRecordOrder) {
    const Json defaults = readSingleLineSettings(Json::object());
    // The sum follows the groups in the record: 30 plan texts, 12 modes, 3 metering choices, 5
    // protection symbols and 2 maps, 52 keys in all. A new setting raises the number of its group.
    ASSERT_EQ(defaults.size(), 30u + 12u + 3u + 5u + 2u);
    auto it = defaults.begin();
    // With sorted keys "drawingNo" could not come first, as "batteryAssignment" sorts before it;
    // the record keeps the order in which keys were added.
    EXPECT_EQ(it.key(), "drawingNo");
    EXPECT_EQ(defaults["batteryAssignment"], "");
    EXPECT_EQ(defaults["couplingCount"], "2");
    EXPECT_EQ(defaults["lvMeasurement"], "direct");
    EXPECT_EQ(defaults["mvFeeder"], "radial");
    EXPECT_EQ(defaults["batteryInverter"], "unknown");
    EXPECT_EQ(defaults["meterLocation"], "unknown");
    EXPECT_EQ(defaults["msProtectionType"], "auto");
    std::vector<std::string> tail;
    for (auto i = defaults.begin(); i != defaults.end(); ++i) tail.push_back(i.key());
    const std::vector<std::string> expectedTail = {"meterLocation",     "mainMeterMode",    "pvMeterMode",
                                                   "mainProtectionType", "pvProtectionType", "storageProtectionType",
                                                   "loadProtectionType", "msProtectionType", "unitMeters",
                                                   "stationEquipment"};
    // The last ten keys are the groups of 3, 5 and 2. That leaves places 30 to 41 for the modes,
    // and ownershipAt at 30 is the first of them.
    EXPECT_EQ(std::vector<std::string>(tail.end() - 10, tail.end()), expectedTail);
    EXPECT_EQ(tail[30], "ownershipAt");
    // The defaults have to pass validation themselves, or a project without stored settings would
    // be refused.
    EXPECT_EQ(checkRecord(defaults), "");
}

// Only a missing key gets its default: the stored null for drawingNo stays null. Unknown content
// is passed on too, since {"x":1} comes back although it is no valid planned generation.
TEST(SingleLineSettings, StoredKeysWin) {
    const Json project = Json::parse(
        R"({"electricalDesign":{"singleLine":{"couplingCount":"1","drawingNo":null,"plannedGeneration":{"x":1}}}})");
    const Json read = readSingleLineSettings(project);
    EXPECT_EQ(read["couplingCount"], "1");
    EXPECT_TRUE(read.contains("drawingNo") && read["drawingNo"].is_null());
    EXPECT_EQ(read["plannedGeneration"]["x"], 1);
    EXPECT_EQ(read["naMode"], "unknown");
    // A list in place of the settings object is read as if nothing were stored.
    EXPECT_EQ(readSingleLineSettings(Json::parse(R"({"electricalDesign":{"singleLine":[1]}})")),
              readSingleLineSettings(Json::object()));
}

// Missing entries are not treated alike. meterLocation and unitMeters are required, whereas
// stationEquipment, mainMeterMode and the modes may be absent, and a plan text may be null. The
// cases with two faults fix which check comes first.
TEST(SingleLineSettings, RecordRulesInOrder) {
    EXPECT_EQ(checkRecord(nullptr), "");
    // ASSERT stops the test here, because with a refused base record the cases below would report
    // its fault instead of their own.
    ASSERT_EQ(checkRecord(validSettings()), "");
    const std::vector<RuleCase> cases = {
        {"not an object", [](Json& r) { r = "x"; }, "Schaltplanangaben ungültig."},
        {"planned generation first",
         [](Json& r) {
             // Both entries are wrong, and the expected sentence is the one for the planned
             // generation, so it is checked before the stations.
             r["plannedGeneration"]["version"] = 2;
             r["stationEquipment"] = 1;
         },
         "Geplante Verschaltung im Schaltplan ungültig."},
        {"no station equipment", [](Json& r) { r.erase("stationEquipment"); }, ""},
        {"station equipment null", [](Json& r) { r["stationEquipment"] = nullptr; }, ""},
        {"station equipment list", [](Json& r) { r["stationEquipment"] = Json::array(); },
         "Stationsangaben ungültig."},
        {"41 stations",
         [](Json& r) {
             // The base record already holds st1, and none of the new keys replaces it, so 42
             // entries reach the validator.
             for (int i = 0; i < 41; ++i) r["stationEquipment"][std::to_string(i) + "s"] = Json::object();
         },
         "Stationsangaben ungültig."},
        {"station key", [](Json& r) { r["stationEquipment"][text(181)] = Json::object(); },
         "Stationskennung: Text mit höchstens 180 Zeichen erforderlich."},
        {"station record", [](Json& r) { r["stationEquipment"]["st1"] = "T1"; }, "Stationsangaben fehlen."},
        {"station protection", [](Json& r) { r["stationEquipment"]["st1"]["protectionMode"] = "breaker"; },
         "Trafoschutz ungültig."},
        {"station text", [](Json& r) { r["stationEquipment"]["st1"]["earthing"] = 1; },
         "Station Erdung / Verriegelung: Text erforderlich."},
        {"stations before plan texts",
         [](Json& r) {
             // The station text is too long and the plan text is a number; the station is
             // reported, so stations come before plan texts.
             r["stationEquipment"]["st1"]["uk"] = text(601);
             r["drawingNo"] = 1;
         },
         "Station Kurzschlussspannung uk: Text mit höchstens 600 Zeichen erforderlich."},
        {"plan text null counts as empty", [](Json& r) { r["drawingNo"] = nullptr; }, ""},
        {"plan text", [](Json& r) { r["batteryAssignment"] = text(601); },
         "Schaltplan DC-Speicher · Zuordnungsnachweis: Text mit höchstens 600 Zeichen erforderlich."},
        {"plan texts before meter location",
         [](Json& r) {
             // A missing meterLocation is an error on its own, but the wrong plan text is found
             // first.
             r["ctData"] = 5;
             r.erase("meterLocation");
         },
         "Schaltplan Stromwandler: Text erforderlich."},
        {"meter location missing", [](Json& r) { r.erase("meterLocation"); }, "Messort ungültig."},
        {"main meter mode missing", [](Json& r) { r.erase("mainMeterMode"); }, ""},
        {"main meter mode", [](Json& r) { r["mainMeterMode"] = "on"; }, "Art der Hauptmessung ungültig."},
        {"pv meter mode", [](Json& r) { r["pvMeterMode"] = "physical"; }, "Art der Erzeugungsmessung ungültig."},
        {"protection symbol", [](Json& r) { r["msProtectionType"] = "relay"; }, "Schutzsymbol ungültig."},
        {"symbols before modes",
         [](Json& r) {
             // "x" is valid neither as a symbol nor as a mode; the symbol is reported first.
             r["pvProtectionType"] = "x";
             r["ownershipAt"] = "x";
         },
         "Schutzsymbol ungültig."},
        {"mode with its label", [](Json& r) { r["decouplingMode"] = "hv"; },
         "Schaltplan: Übergeordneter Entkupplungsschutz ungültig."},
        {"coupling count as number", [](Json& r) { r["couplingCount"] = 1; },
         "Schaltplan: Zentrale Kuppelschalter laut Schutzkonzept ungültig."},
        {"battery inverter 5", [](Json& r) { r["batteryInverter"] = "5"; },
         "Schaltplan: Zuordnung des DC-Speichers ungültig."},
        {"modes in table order",
         [](Json& r) {
             // batteryInverter is spoiled first, yet operatingAt is reported: the order comes from
             // the table of modes, not from the record or from the order of the changes.
             r["batteryInverter"] = "5";
             r["operatingAt"] = "x";
         },
         "Schaltplan: Verfügungsgrenze im Plan ungültig."},
        {"mode missing", [](Json& r) { r.erase("paveMode"); }, ""},
        {"unit meters missing", [](Json& r) { r.erase("unitMeters"); }, "Zählerzuordnungen ungültig."},
        {"401 unit meters",
         [](Json& r) {
             // As with the stations, the entry in the base record counts too, which makes 402.
             for (int i = 0; i < 401; ++i) r["unitMeters"][std::to_string(i) + "u"] = Json::object();
         },
         "Zählerzuordnungen ungültig."},
        {"unit key", [](Json& r) { r["unitMeters"][text(101)] = Json::object(); },
         "Einheitenkennung: Text mit höchstens 100 Zeichen erforderlich."},
        {"unit record", [](Json& r) { r["unitMeters"]["unit-1"] = nullptr; }, "Zählerangaben fehlen."},
        {"unit text", [](Json& r) { r["unitMeters"]["unit-1"]["cableId"] = text(601); },
         "Zählerzuordnung cableId: Text mit höchstens 600 Zeichen erforderlich."},
        {"unit symbol", [](Json& r) { r["unitMeters"]["unit-1"]["protectionType"] = "Sicherung"; },
         "Schutzsymbol der Nutzungseinheit ungültig."},
    };
    for (const RuleCase& c : cases) {
        // change writes into the record, so each case needs its own copy of the valid one.
        Json value = validSettings();
        c.change(value);
        EXPECT_EQ(checkRecord(value), c.expected) << c.name;
    }
}

// The strings are checked between the unit count and the inverter name. The upper limit for a
// string's device is the record's own number of units, so device 3 fails with two units although
// up to four are possible.
TEST(PlannedGeneration, RecordRulesInOrder) {
    EXPECT_EQ(checkPlanned(nullptr), "");
    ASSERT_EQ(checkPlanned(validPlanned()), "");
    const std::vector<RuleCase> cases = {
        {"enabled as text", [](Json& r) { r["enabled"] = "true"; }, "Geplante Verschaltung im Schaltplan ungültig."},
        {"inverter name", [](Json& r) { r["inverterName"] = text(181); },
         "Geplanter Wechselrichter: Text mit höchstens 180 Zeichen erforderlich."},
        {"roof stamp", [](Json& r) { r.erase("roofStamp"); },
         "Belegungsstand des Schaltplans: Text mit höchstens 64 Zeichen erforderlich."},
        {"units 5", [](Json& r) { r["units"] = 5; },
         "Geplante Wechselrichteranzahl: gültige Zahl von 1 bis 4 erforderlich."},
        {"strings missing", [](Json& r) { r.erase("strings"); }, "Höchstens 32 geplante Strings."},
        {"33 strings",
         [](Json& r) {
             // Four units are needed so that the devices 1 to 4 assigned below are in range.
             r["units"] = 4;
             r["strings"] = Json::array();
             for (int i = 0; i < 33; ++i) {
                 // i % 4 + 1 gives device 1 nine strings (i = 0, 4, up to 32), one more than an
                 // inverter may have. The total of 33 is still what gets reported, so it is
                 // checked first.
                 r["strings"].push_back(plannedString(std::to_string(i) + "S", i % 4 + 1, std::to_string(i + 1)));
             }
         },
         "Höchstens 32 geplante Strings."},
        {"string not an object", [](Json& r) { r["strings"][1] = 1; }, "Geplanter String fehlt."},
        {"string id too long", [](Json& r) { r["strings"][1]["id"] = text(41); },
         "Stringkennung: Text mit höchstens 40 Zeichen erforderlich."},
        {"blank string id", [](Json& r) { r["strings"][1]["id"] = "  "; }, "Stringkennungen müssen eindeutig sein."},
        {"repeated string id", [](Json& r) { r["strings"][1]["id"] = "S1"; },
         "Stringkennungen müssen eindeutig sein."},
        {"device beyond the units", [](Json& r) { r["strings"][1]["device"] = 3; },
         "Wechselrichter am String: gültige Zahl von 1 bis 2 erforderlich."},
        {"mppt", [](Json& r) { r["strings"][0]["mppt"] = 21; },
         "Geplanter MPPT: gültige Zahl von 1 bis 20 erforderlich."},
        {"roof index", [](Json& r) { r["strings"][0]["roofIndex"] = 0.5; },
         "Dachfläche am String: gültige Zahl von 0 bis 199 erforderlich."},
        {"modules not a text", [](Json& r) { r["strings"][0]["modules"] = 5; },
         "Modulnummern: Text erforderlich."},
        {"modules syntax", [](Json& r) { r["strings"][0]["modules"] = "1-"; },
         "Modulnummern als 1-10 oder 1,2,5-8 eingeben."},
        {"string rules before the name",
         [](Json& r) {
             // Empty modules and a blank name are both refused; the string is reported, so the
             // name comes after the strings.
             r["strings"][0]["modules"] = "";
             r["inverterName"] = " ";
         },
         "Modulnummern als 1-10 oder 1,2,5-8 eingeben."},
        {"nine strings on one inverter",
         [](Json& r) {
             r["strings"] = Json::array();
             // All nine strings go to device 1, one above the limit of eight for an inverter.
             for (int i = 0; i < 9; ++i) r["strings"].push_back(plannedString(std::to_string(i) + "S", 1));
         },
         "Höchstens acht geplante Strings je Wechselrichter."},
        {"eight strings on each of two inverters",
         [](Json& r) {
             r["strings"] = Json::array();
             // i % 2 + 1 alternates between devices 1 and 2, giving each exactly eight strings.
             // The limit applies per inverter, so 16 in total are fine.
             for (int i = 0; i < 16; ++i) r["strings"].push_back(plannedString(std::to_string(i) + "S", i % 2 + 1));
         },
         ""},
        {"blank inverter name", [](Json& r) { r["inverterName"] = "\u00a0"; }, "Geplanten Wechselrichter benennen."},
        {"blank name while off",
         [](Json& r) {
             // The name is required only while the planned generation is enabled; switched off, an
             // empty one passes.
             r["inverterName"] = "";
             r["enabled"] = false;
         },
         ""},
    };
    for (const RuleCase& c : cases) {
        Json value = validPlanned();
        c.change(value);
        EXPECT_EQ(checkPlanned(value), c.expected) << c.name;
    }
}

// The text counts modules from 1, the result from 0: "1 - 5 ,7" gives 0 to 4 and 6. Spaces around
// numbers, dashes and commas are ignored.
TEST(ModuleNumbers, Syntax) {
    EXPECT_EQ(parseModuleNumbers(" 1 - 5 ,7"), (std::vector<int>{0, 1, 2, 3, 4, 6}));
    // The written order is kept and not sorted, so 7 comes out first as 6.
    EXPECT_EQ(parseModuleNumbers("7,3-4"), (std::vector<int>{6, 2, 3}));
    EXPECT_EQ(parseModuleNumbers("10000"), (std::vector<int>{9999}));
    // Leading zeros do not change the value: "0012" is module 12, index 11.
    EXPECT_EQ(parseModuleNumbers("0012"), (std::vector<int>{11}));
    EXPECT_EQ(parseModuleNumbers("1-10000").size(), 10000u);
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::string syntax = "Modulnummern als 1-10 oder 1,2,5-8 eingeben.";
    const std::string range = "Modulnummern müssen zwischen 1 und 10.000 liegen; Bereiche aufsteigend.";
    // Parts are checked from left to right, and the first bad one decides: "1,x,0" fails on the
    // syntax of x, "0,x" on the range of 0. A number too large for an int is still a range error.
    // In "4,2-6" the range runs into the 4 already taken. The length is measured with its spaces:
    // 1999 spaces and a digit make 2000 characters and pass, one more space does not.
    const Case cases[] = {
        {"", syntax},
        {"1,", syntax},
        {"1,,2", syntax},
        {"1-2-3", syntax},
        {"-3", syntax},
        {"1 2", syntax},
        {"a", syntax},
        {"1.5", syntax},
        {"+1", syntax},
        {"5-3", range},
        {"0", range},
        {"10001", range},
        {"99999999999999999999999", range},
        {"1-3,3", "Modul 3 ist im String doppelt zugeordnet."},
        {"4,2-6", "Modul 4 ist im String doppelt zugeordnet."},
        {"1,x,0", syntax},
        {"0,x", range},
        {std::string(1999, ' ') + "1", ""},
        {std::string(2000, ' ') + "1", "Modulnummern: Text mit höchstens 2.000 Zeichen erforderlich."},
    };
    for (const Case& c : cases) EXPECT_EQ(parseFailure(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace vantero
