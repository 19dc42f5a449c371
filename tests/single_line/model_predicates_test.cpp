/*
 * Checks the questions asked of a single-line model, such as connection level, metering path and
 * battery inverter, and the JSON forms of devices and connections. modelOf turns a project into a
 * model with its settings and, where needed, a generation record, and the predicates read that
 * model. Much of the tables is about stored values that are missing, null or of the wrong type.
 * Station equipment is read straight from the project, without a model.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "electrician_plan/single_line_settings.hpp"
#include "single_line/model_json.hpp"
#include "single_line/model_predicates.hpp"
#include "single_line/station_equipment.hpp"
#include "support/single_line_fixtures.hpp"

namespace vantero {
namespace {

using namespace single_line_fixtures;

// A model over the project with its settings and an optional generation
// record, as the builder prepares it before a derivation.
SingleLineModel modelOf(const Json& project, std::optional<Json> generation = std::nullopt) {
    // The predicates rely on settings and generation, so both are filled in before one is called.
    // Without a generation record the unit count is 1.
    SingleLineModel model = newSingleLineModel(project);
    model.settings = readSingleLineSettings(project);
    model.generation = std::move(generation);
    return model;
}

TEST(SingleLinePredicates, ConnectionAndMeteringConditions) {
    // A row may leave singleLine and plan as {} and ggv as nullptr; the loop turns these nulls
    // into empty objects and an absent ggv section. The flags stand in the order of the checks at
    // the end of the loop.
    struct Case {
        const char* name;
        Json singleLine;
        Json plan;
        Json ggv;
        bool mv, meterOnMv, lvCt, full, cascade, shared, separate, gridSheet, inverterProtection;
    };
    const Json on = Json::object({{"enabled", true}});
    // Paired rows show which setting wins. With meterLocation mv and lvMeasurement ct, an lv
    // connection ignores the location and uses the ct, while an mv connection does the reverse. An
    // enabled ggv turns off cascade metering and the separate feed-in path, but full feed-in
    // itself stays true. decouplingMode lv needs the grid protection sheet on an mv connection,
    // not on lv. ggv.enabled must be a boolean, so the text form counts as off.
    const Case cases[] = {
        {"defaults", {}, {}, nullptr, false, false, false, false, false, false, false, false, false},
        {"decoupling lv on lv", Json::object({{"decouplingMode", "lv"}}), {}, nullptr,
         false, false, false, false, false, false, false, false, false},
        {"decoupling lv on mv", Json::object({{"decouplingMode", "lv"}}), Json::object({{"voltageLevel", "mv"}}),
         nullptr, true, false, false, false, false, false, false, true, false},
        {"mv meter on lv connection with ct", Json::object({{"meterLocation", "mv"}, {"lvMeasurement", "ct"}}), {},
         nullptr, false, false, true, false, false, false, false, false, false},
        {"mv meter on mv with ct", Json::object({{"meterLocation", "mv"}, {"lvMeasurement", "ct"}}),
         Json::object({{"voltageLevel", "mv"}}), nullptr, true, true, false, false, false, false, false, false, false},
        {"full feed-in", {}, Json::object({{"metering", "full"}}), nullptr,
         false, false, false, true, false, false, true, false, false},
        {"full feed-in with ggv", {}, Json::object({{"metering", "full"}}), on,
         false, false, false, true, false, true, false, false, false},
        {"cascade", {}, Json::object({{"metering", "cascade"}}), nullptr,
         false, false, false, false, true, false, false, false, false},
        {"cascade with ggv", {}, Json::object({{"metering", "cascade"}}), on,
         false, false, false, false, false, true, false, false, false},
        {"custom without pv", {}, parseJson(R"({"metering": "custom",
           "meteringAdvisor": {"separateConsumer": "without_pv"}})"), nullptr,
         false, false, false, false, false, false, true, false, false},
        {"custom with pv", {}, parseJson(R"({"metering": "custom",
           "meteringAdvisor": {"separateConsumer": "with_pv"}})"), nullptr,
         false, false, false, false, false, false, false, false, false},
        {"central", Json::object({{"naMode", "central"}}), {}, nullptr,
         false, false, false, false, false, false, false, true, false},
        {"pave", Json::object({{"paveMode", "on"}}), {}, nullptr,
         false, false, false, false, false, false, false, true, false},
        {"integrated", Json::object({{"naMode", "integrated"}}), {}, nullptr,
         false, false, false, false, false, false, false, false, true},
        {"remote", Json::object({{"naMode", "remote"}}), {}, nullptr,
         false, false, false, false, false, false, false, false, true},
        {"ggv enabled as text", {}, {}, Json::object({{"enabled", "true"}}),
         false, false, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        Json project = planProject(c.singleLine.is_null() ? Json::object() : c.singleLine,
                                   c.plan.is_null() ? Json::object() : c.plan);
        if (!c.ggv.is_null()) project["ggv"] = c.ggv;
        const SingleLineModel model = modelOf(project);
        EXPECT_EQ(isMediumVoltageConnection(model), c.mv) << c.name;
        EXPECT_EQ(isMeterOnMediumVoltage(model), c.meterOnMv) << c.name;
        EXPECT_EQ(isLvTransformerMetering(model), c.lvCt) << c.name;
        EXPECT_EQ(isFullFeedInMetering(model), c.full) << c.name;
        EXPECT_EQ(isCascadeMetering(model), c.cascade) << c.name;
        EXPECT_EQ(isSharedSupplyEnabled(model), c.shared) << c.name;
        EXPECT_EQ(hasSeparateFeedInPath(model), c.separate) << c.name;
        EXPECT_EQ(needsGridProtectionSheet(model), c.gridSheet) << c.name;
        EXPECT_EQ(hasInverterGridProtection(model), c.inverterProtection) << c.name;
    }
}

// A number in the setting decides by itself: it must lie between 1 and the unit count, or there is
// no index. Text that is not a number counts as unknown; then a lone unit is taken as 1, while
// several leave the answer open.
TEST(SingleLinePredicates, BatteryInverterIndex) {
    struct Case {
        Json setting;
        Json units;  // null: no generation record
        std::optional<int> index;
    };
    // With one unit, 2a is no number and falls back to 1, but 0, -1 and the very long value are
    // numbers out of range and give nothing. With two units the leading blank makes 2 unreadable,
    // so the index stays open, as it does for the JSON number 2, which is not text.
    const Case cases[] = {
        {"unknown", 1, 1},
        {"unknown", 2, std::nullopt},
        {"2", 2, 2},
        {"3", 2, std::nullopt},
        {"1", nullptr, 1},
        {"2", nullptr, std::nullopt},
        {"", 1, 1},
        {nullptr, 1, 1},
        {2, 2, std::nullopt},
        // Unit numbers start at 1.
        {"0", 1, std::nullopt},
        {"-1", 1, std::nullopt},
        {"+2", 3, 2},
        {"2a", 1, 1},
        {" 2", 2, std::nullopt},
        {"99999999999999999999", 1, std::nullopt},
        {"4", 4.9, 4},
    };
    for (const Case& c : cases) {
        Json singleLine = Json::object();
        // A null in the table means the key is absent, not stored as null.
        if (!c.setting.is_null()) singleLine["batteryInverter"] = c.setting;
        const Json project = planProject(singleLine);
        std::optional<Json> generation;
        if (!c.units.is_null()) generation = Json::object({{"units", c.units}});
        const SingleLineModel model = modelOf(project, generation);
        EXPECT_EQ(batteryInverterIndex(model), c.index) << writeJson(c.setting) << " " << writeJson(c.units);
    }
    EXPECT_EQ(inverterUnitCount(modelOf(planProject())), 1);
    // A count stored as text is not converted and reads as one unit, whereas 3.0 below is accepted
    // as 3.
    EXPECT_EQ(inverterUnitCount(modelOf(planProject(), Json::object({{"units", "3"}}))), 1);
    EXPECT_EQ(inverterUnitCount(modelOf(planProject(), Json::object({{"units", 3.0}}))), 3);
}

TEST(SingleLinePredicates, BatteryFlagsAndDesignations) {
    Json project = planProject();
    project["battery"] = Json::object({{"enabled", true}, {"coupling", "dc"}});
    EXPECT_TRUE(isBatteryEnabled(modelOf(project)));
    EXPECT_TRUE(isDcCoupledBattery(modelOf(project)));
    // The number 1 does not count as true, and coupling is compared with its case, so DC is not
    // dc.
    project["battery"] = Json::object({{"enabled", 1}, {"coupling", "DC"}});
    EXPECT_FALSE(isBatteryEnabled(modelOf(project)));
    EXPECT_FALSE(isDcCoupledBattery(modelOf(project)));
    EXPECT_EQ(inverterDeviceId(1), "U-PV");
    EXPECT_EQ(inverterDeviceId(2), "U-PV2");
    EXPECT_EQ(inverterDeviceId(12), "U-PV12");
}

TEST(SingleLinePredicates, TrimmedTextOrOpen) {
    EXPECT_EQ(trimmedTextOrOpen("  NH00 63 A  "), "NH00 63 A");
    // A no-break space is trimmed like a blank or tab, so a text made of such characters counts as
    // empty.
    EXPECT_EQ(trimmedTextOrOpen("\u00a0\t "), "offen");
    EXPECT_EQ(trimmedTextOrOpen(""), "offen");
    EXPECT_EQ(trimmedTextOrOpen(nullptr), "offen");
    EXPECT_EQ(trimmedTextOrOpen(63), "offen");
}

TEST(StationEquipment, DefaultsWithTheStoredRecordOver) {
    EXPECT_EQ(writeJson(readStationEquipment(Json::object(), "s1")),
              R"({"protectionMode":"unknown","ratio":"","vectorGroup":"","uk":"","protection":"","relay":"",)"
              R"("lvProtection":"","earthing":""})");
    const Json project = planProject(parseJson(R"({"stationEquipment": {
      "s1": {"note": "Zufahrt", "uk": "  6 %  ", "protectionMode": "fuse"}, "s2": "kaputt"}})"));
    // Stored values lie over the defaults without moving their keys, and an extra member such as
    // note follows behind. Values are taken over untrimmed, as the blanks around 6 % show.
    EXPECT_EQ(writeJson(readStationEquipment(project, "s1")),
              R"({"protectionMode":"fuse","ratio":"","vectorGroup":"","uk":"  6 %  ","protection":"","relay":"",)"
              R"("lvProtection":"","earthing":"","note":"Zufahrt"})");
    // s2 holds a text instead of an object and s3 has no entry; both read as the defaults.
    EXPECT_EQ(readStationEquipment(project, "s2")["protectionMode"], "unknown");
    EXPECT_EQ(readStationEquipment(project, "s3")["ratio"], "");
}

TEST(SingleLineJson, DeviceAndConnectionForms) {
    SingleLineDevice device;
    device.id = "X-AC";
    device.kind = "bus";
    device.label = "Hauptverteilung";
    device.sheet = "H1";
    device.ports = {{"in", "ac"}, {"out", "ac"}, {"sense", "measurement"}};
    // detail, status and data were not set above, so this also pins their initial values: empty,
    // planned and an empty object.
    EXPECT_EQ(writeJson(deviceToJson(device)),
              R"({"id":"X-AC","kind":"bus","label":"Hauptverteilung","detail":"","sheet":"H1","status":"planned",)"
              R"("ports":{"in":"ac","out":"ac","sense":"measurement"},"data":{}})");
    SingleLineConnection connection{"W3", "Z0", "out", "X-AC", "in", "ac"};
    EXPECT_EQ(writeJson(connectionToJson(connection)),
              R"({"id":"W3","from":{"device":"Z0","port":"out"},"to":{"device":"X-AC","port":"in"},"type":"ac"})");
}

TEST(SingleLinePredicates, StoredNullReadsAsTheDefault) {
    const Json project = single_line_fixtures::planProject(
        parseJson(R"({"couplingCount": null, "naMode": null, "lvMeasurement": null, "meterLocation": null})"));
    SingleLineModel model = newSingleLineModel(project);
    model.settings = readSingleLineSettings(project);
    // setting() and settingIs() put the default in place of a stored null, while an unknown key
    // stays null. Code that reads model.settings directly sees the stored null, so it has to
    // handle that itself.
    EXPECT_TRUE(model.setting("naMode") == "unknown");
    EXPECT_TRUE(model.setting("couplingCount") == "2");
    EXPECT_TRUE(model.settingIs("lvMeasurement", "direct"));
    EXPECT_TRUE(model.settingIs("meterLocation", "unknown"));
    EXPECT_TRUE(model.setting("noSuchKey").is_null());
    // The settings themselves stay as read.
    EXPECT_TRUE(model.settings["naMode"].is_null());
}

}  // namespace
}  // namespace vantero
