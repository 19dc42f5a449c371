// The decisions of the electrician plan page without widgets: offered
// fields, metering approval, cable summary, review notes and the tap test.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "design/electrician_plan_defaults.hpp"
#include "document/format_error.hpp"
#include "electrician_plan/plan_workspace_rules.hpp"
#include "single_line/metering_stamp.hpp"

namespace vantero {
namespace {

// Common starting point: plan enabled, battery off, no full feed-in. The tests change a copy or a
// single value, so a difference in the offered fields can be traced to that change.
Json viewWith(const std::string& level, const std::string& metering) {
    Json view = Json::object();
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    plan["voltageLevel"] = level;
    plan["metering"] = metering;
    view["electricalDesign"] = plan;
    view["battery"] = Json::object({{"enabled", false}});
    view["economics"] = Json::object({{"fullFeedIn", false}});
    return view;
}

bool contains(const std::vector<std::string>& keys, const std::string& key) {
    for (const std::string& k : keys)
        if (k == key) return true;
    return false;
}

// A field is offered only where it has a use: the medium-voltage entries need level mv,
// storageProtection a battery, secondMeterId cascade metering. Fields, modes and protection
// symbols are asked through separate functions, so each kind is checked through its own.
TEST(PlanWorkspaceRules, OfferedFieldsFollowLevelMeteringAndBattery) {
    const Json lv = viewWith("lv", "surplus");
    const std::vector<std::string> lvKeys = visiblePlanFields(lv);
    for (const char* key : {"msProtection", "vtData", "mvRelay", "decouplingRelay", "ctData", "storageProtection",
                            "batteryAssignment", "secondMeterId"})
        EXPECT_FALSE(contains(lvKeys, key)) << key;
    for (const char* key : {"mvFeeder", "mvProtectionMode", "decouplingMode", "flowMode", "batteryInverter"})
        EXPECT_FALSE(isPlanModeShown(lv, key)) << key;
    EXPECT_FALSE(isProtectionSymbolShown(lv, "msProtection"));
    EXPECT_TRUE(isProtectionSymbolShown(lv, "mainProtection"));

    Json ct = lv;
    // Measurement through transformers brings ctData into a low-voltage plan, where it is
    // otherwise hidden; at medium voltage it is shown without this setting.
    ct["electricalDesign"]["singleLine"] = Json::object({{"lvMeasurement", "ct"}});
    EXPECT_TRUE(isPlanFieldShown(ct, "ctData"));

    const Json mv = viewWith("mv", "surplus");
    for (const char* key : {"msProtection", "vtData", "mvRelay", "decouplingRelay", "ctData"})
        EXPECT_TRUE(isPlanFieldShown(mv, key)) << key;
    for (const char* key : {"mvFeeder", "mvProtectionMode", "decouplingMode"}) EXPECT_TRUE(isPlanModeShown(mv, key));

    // Cascade metering adds three fields between msProtection and couplingRating.
    const std::vector<std::string> cascade = visiblePlanFields(viewWith("lv", "cascade"));
    // The expected list is the low-voltage list plus three insertions. Comparing whole vectors
    // also proves that the order holds and no other field changes.
    std::vector<std::string> expected = lvKeys;
    const auto at = std::find(expected.begin(), expected.end(), "couplingRating");
    expected.insert(at, {"secondMeterId", "specialLoad", "specialProtection"});
    EXPECT_EQ(cascade, expected);

    // The two couplings are counterparts: AC offers storageProtection and flowMode but hides
    // batteryInverter and batteryAssignment, while DC offers the latter two.
    Json ac = lv;
    ac["battery"] = Json::object({{"enabled", true}, {"coupling", "ac"}});
    EXPECT_TRUE(isPlanFieldShown(ac, "storageProtection"));
    EXPECT_TRUE(isPlanModeShown(ac, "flowMode"));
    EXPECT_FALSE(isPlanModeShown(ac, "batteryInverter"));
    EXPECT_FALSE(isPlanFieldShown(ac, "batteryAssignment"));
    Json dc = lv;
    dc["battery"] = Json::object({{"enabled", true}, {"coupling", "dc"}});
    EXPECT_TRUE(isPlanModeShown(dc, "batteryInverter"));
    EXPECT_TRUE(isPlanFieldShown(dc, "batteryAssignment"));
}

// A refusal starts with an internal key, sometimes after the word Schaltplan; both give way to the
// label the user sees. The key has to match the whole field name: Kw is only the end of exportKw,
// so that sentence stays untouched.
TEST(PlanWorkspaceRules, RefusalsNameTheFieldByItsLabel) {
    EXPECT_EQ(labelRefusal("connectionKw: gültige Zahl von 0 bis 1.000.000 erforderlich.", "connectionKw", "Bezug"),
              "Bezug: gültige Zahl von 0 bis 1.000.000 erforderlich.");
    EXPECT_EQ(labelRefusal("Schaltplan drawingNo: Text mit höchstens 600 Zeichen erforderlich.", "drawingNo", "Plannummer"),
              "Plannummer: Text mit höchstens 600 Zeichen erforderlich.");
    // Another field's sentence, or one without a field, stays as it is.
    EXPECT_EQ(labelRefusal("exportKw: x.", "Kw", "L"), "exportKw: x.");
    EXPECT_EQ(labelRefusal("Leitungskennungen müssen eindeutig sein.", "cables", "L"),
              "Leitungskennungen müssen eindeutig sein.");
}

TEST(PlanWorkspaceRules, DistinctTextsKeepFirstAppearance) {
    EXPECT_EQ(distinctTexts({"b", "a", "b", "c", "a"}), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_TRUE(distinctTexts({}).empty());
}

TEST(PlanWorkspaceRules, MeteringApproval) {
    // Operator and reference are filled in, which leaves the unknown concept as the reason for the
    // refusal.
    Json view = viewWith("lv", "unknown");
    view["electricalDesign"]["gridOperator"] = "Netze Süd";
    view["electricalDesign"]["meteringReference"] = "MK-7";
    const Json& plan = view["electricalDesign"];
    // The sentence itself is compared, hence a catch block instead of EXPECT_THROW; FAIL covers
    // the case that nothing is thrown.
    try {
        meteringApprovalRecord(view, plan, true);
        FAIL() << "approved an open concept";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Zuerst Netzbetreiber, Messkonzept und Freigabenachweis ergänzen.");
    }
    Json blanks = viewWith("lv", "surplus");
    // An operator made of spaces counts as missing.
    blanks["electricalDesign"]["gridOperator"] = "  ";
    blanks["electricalDesign"]["meteringReference"] = "MK-7";
    EXPECT_THROW(meteringApprovalRecord(blanks, blanks["electricalDesign"], true), FormatError);

    Json full = viewWith("lv", "surplus");
    // Full feed-in leaves no room for a concept with a consumption branch, so surplus metering is
    // refused with a sentence of its own.
    full["economics"]["fullFeedIn"] = true;
    full["electricalDesign"]["gridOperator"] = "";
    try {
        meteringApprovalRecord(full, full["electricalDesign"], true);
        FAIL() << "approved a conflicting concept";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Messkonzept mit Verbrauchszweig passt nicht zur eingestellten Volleinspeisung.");
    }

    Json ready = viewWith("lv", "surplus");
    ready["electricalDesign"]["gridOperator"] = "Netze Süd";
    ready["electricalDesign"]["meteringReference"] = "MK-7";
    const Json approved = meteringApprovalRecord(ready, ready["electricalDesign"], true);
    EXPECT_EQ(approved["meteringApproved"], true);
    // The stamp is computed again with the approved record in place. Storing the approval and its
    // stamp must not alter the value, or an approval would be outdated as soon as it is saved.
    Json stamped = ready;
    stamped["electricalDesign"] = approved;
    EXPECT_EQ(approved["meteringStamp"], computeMeteringStamp(stamped));
    EXPECT_TRUE(isMeteringApprovalCurrent(stamped));
    // Withdrawing always works and empties the stamp.
    const Json withdrawn = meteringApprovalRecord(full, approved, false);
    // The view passed here is the conflicting one refused above, so those checks apply to
    // approving only.
    EXPECT_EQ(withdrawn["meteringApproved"], false);
    EXPECT_EQ(withdrawn["meteringStamp"], "");
}

TEST(PlanWorkspaceRules, CableSummary) {
    Json cable = newCableRecord("c1");
    // The values meet the usual conductor checks: 16 ≤ 20 ≤ 41 A, 29 ≤ 1.45 · 41 = 59.45 A, and
    // 1000² · 0.1 = 100,000 A²s ≤ (115 · 6)² = 476,100 A²s. Changing one of them can turn the
    // verdict in the second line of the summary.
    cable["length"] = 20.0;
    cable["current"] = 16.0;
    cable["iz"] = 41.0;
    cable["in"] = 20.0;
    cable["i2"] = 29.0;
    cable["faultKa"] = 1.0;
    cable["tripSeconds"] = 0.1;
    cable["k"] = 115.0;
    cable["installation"] = "B2";
    cable["source"] = "Tabelle";
    cable["r20OhmKm"] = 3.08;
    // By hand: R70 = 3.08 · (1 + 0.00393 · 50) Ω/km · 0.02 km = 0.0737 Ω;
    // loss 3 · 16² · R = 56.6 W; drop √3 · 16 · R / 400 = 0.51 %.
    EXPECT_EQ(describeCableResult(cable),
              "Kupfer 6 mm² · 20 m · 0,51 % · 56,6 W\nRechnerische Teilprüfungen erfüllt; Ausführungsprüfung ergänzen.");
    // Incomplete: material, section and length only, then what is missing.
    const std::string open = describeCableResult(newCableRecord("c2"));
    EXPECT_EQ(open.substr(0, open.find('\n')), "Kupfer 6 mm² · 0 m");
    // A laying segment that cannot be evaluated.
    Json segmented = cable;
    // One segment without data replaces the whole summary, although the other cable values are
    // still complete.
    segmented["segments"] = Json::array({Json::object()});
    EXPECT_EQ(describeCableResult(segmented), "Eingaben ergänzen.");
}

TEST(PlanWorkspaceRules, ReviewNoteHasExactlyItsThreeKeys) {
    // The old entry is replaced as a whole. Comparing the written text checks keys, values and key
    // order together.
    Json plan = defaultElectricalDesign();
    plan["reviews"] = Json::object({{"tab", Json::object({{"source", "alt"}, {"date", "2020-01-01"}, {"stamp", "x"}})}});
    const Json record = reviewNoteRecord(plan, "tab", "Prüfer A", "2026-12-17", "s1");
    EXPECT_EQ(writeJson(record["reviews"]["tab"]), R"({"source":"Prüfer A","date":"2026-12-17","stamp":"s1"})");
    EXPECT_EQ(plan["reviews"]["tab"]["source"], "alt");  // the given plan stays
}

TEST(PlanWorkspaceRules, TapHitsStrictlyInsideTheRadius) {
    struct Case {
        const char* name;
        // The six numbers are tap position, displayed size and sheet size. The tap is scaled to
        // the sheet before distances are measured: 100 · 1000 / 500 = 200 and 50 · 500 / 250 =
        // 100.
        DiagramHitInput tap;
        std::vector<std::pair<double, double>> anchors;
        std::optional<std::size_t> expected;
    };
    // The limit applies in sheet units: 38 misses, 37.9 hits. A later anchor wins only when
    // strictly nearer: distances 10 and 10 keep index 0, 10 and 5 yield index 1. A displayed size
    // of zero allows no scaling and gives no hit.
    const std::vector<Case> cases = {
        // Displayed at half width: (100, 50) on screen is (200, 100) on the sheet.
        {"half width", {100, 50, 500, 250, 1000, 500}, {{400, 400}, {200, 100}}, 1},
        {"exactly 38", {0, 0, 1000, 500, 1000, 500}, {{38, 0}}, std::nullopt},
        {"37.9", {0, 0, 1000, 500, 1000, 500}, {{37.9, 0}}, 0},
        {"tie keeps the first", {100, 100, 1000, 500, 1000, 500}, {{110, 100}, {90, 100}}, 0},
        {"nearer later wins", {100, 100, 1000, 500, 1000, 500}, {{110, 100}, {95, 100}}, 1},
        {"nothing near", {500, 250, 1000, 500, 1000, 500}, {{0, 0}}, std::nullopt},
        {"no size", {1, 1, 0, 0, 1000, 500}, {{1, 1}}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(hitDiagramAnchor(c.tap, c.anchors), c.expected) << c.name;
}

// Q-0 is matched as a whole designation, so Q-01 gets no fields, whereas F-PV2, Q-INT1 and Q-K2
// show that numbered devices are covered by their group. Case matters, as z0 shows, and a device
// without fields yields an empty list.
TEST(PlanWorkspaceRules, DeviceFieldsByDesignation) {
    struct Case {
        const char* id;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {"Z0", {"meterType", "meterRatio"}},
        {"Z-PV", {"pvMeterId"}},
        {"Q-0", {"mainProtection"}},
        {"F-0", {"mainProtection"}},
        {"Q-01", {}},
        {"F-UV", {"loadProtection"}},
        {"F-PV2", {"pvProtection"}},
        {"Q-BAT", {"storageProtection"}},
        {"Q-INT1", {"couplingRating"}},
        {"Q-K2", {"couplingRating"}},
        {"B-NA", {"naDevice", "naSettings"}},
        {"B-UMZ", {"mvRelay"}},
        {"B-EKS", {"decouplingRelay"}},
        {"A-FWT", {"controllerData"}},
        {"A-EZA", {"controllerData"}},
        {"X-NAP", {}},
        {"z0", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(deviceFieldKeys(c.id), c.keys) << c.id;
    EXPECT_TRUE(isBackupDevice("Q-EPS1"));
    EXPECT_FALSE(isBackupDevice("Q-eps"));
    // The PV ending alone is not enough: U-PV and G-PV devices open the string design, Q-PV does
    // not.
    for (const char* id : {"U-PV", "U-PV2", "G-PV1"}) EXPECT_TRUE(opensStringDesign(id)) << id;
    EXPECT_FALSE(opensStringDesign("Q-PV"));
}

}  // namespace
}  // namespace vantero
