/*
 * Checks the stamp that ties a metering approval to the state of a project. computeMeteringStamp
 * hashes a selected part of the project, and isMeteringApprovalCurrent accepts an approval when
 * the flag is set, the stored stamp equals a newly computed one and the metering does not conflict
 * with the feed-in. The table tests take projectWithPlan, record an approval with approve, change
 * something and look at the stamp or the approval.
 */
#include <functional>

#include <gtest/gtest.h>

#include "design/electrician_plan_defaults.hpp"
#include "single_line/metering_stamp.hpp"

namespace vantero {
namespace {

// Returns a project without conflicts: surplus metering goes with fullFeedIn false, so an approval
// recorded on it holds until a test changes something.
Json projectWithPlan() {
    Json project = Json::object();
    Json plan = defaultElectricalDesign();
    plan["enabled"] = true;
    plan["voltageLevel"] = "lv";
    plan["metering"] = "surplus";
    plan["gridOperator"] = "Netz AG";
    project["electricalDesign"] = std::move(plan);
    project["system"] = Json::object({{"moduleCount", 20}, {"modulePowerWp", 440}});
    project["battery"] = Json::object({{"enabled", false}, {"coupling", "ac"}});
    project["ggv"] = Json::object({{"enabled", false}});
    project["economics"] = Json::object({{"fullFeedIn", false}});
    return project;
}

// What recording the approval writes.
void approve(Json& project) {
    project["electricalDesign"]["meteringApproved"] = true;
    // The stamp is stored in a section it is computed from, so its own field must stay out of the
    // hashed input; otherwise the next computation would differ from the stored value.
    project["electricalDesign"]["meteringStamp"] = computeMeteringStamp(project);
}

// Reference: Python hashlib.sha256 of the stamp input of a project without
// a plan, written out by hand (the default plan, 51 single-line
// metering keys over their defaults, every project section null) with
// json.dumps(sort_keys=True, separators=(',', ':')).
TEST(MeteringStamp, ProjectWithoutPlanStampsTheDefaultPlan) {
    const Json project = Json::object();
    // The literal pins the defaults and the way the input is written. Changing either alters the
    // stamp of projects whose content stayed the same, and their stored approvals no longer match.
    EXPECT_EQ(computeMeteringStamp(project), "f36521c65890df26d03995c18cfab36cd595f4ce77030fcc9622a132c1393cc1");
    EXPECT_FALSE(isMeteringApprovalCurrent(project));
}

TEST(MeteringStamp, ApprovalHoldsUntilAStampedValueChanges) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool stampChanges;
    };
    // The border runs within sections too: in cabinetAssessment a change to findings alters the
    // stamp, a change to stamp does not. An added member counts like a changed one, as with
    // ggv.units, which the base project lacks.
    const std::vector<Case> cases = {
        {"cable", [](Json& p) { p["electricalDesign"]["cables"].push_back(newCableRecord("K1")); }, false},
        {"network system", [](Json& p) { p["electricalDesign"]["networkSystem"] = "TN-C-S"; }, false},
        {"review note", [](Json& p) { p["electricalDesign"]["reviews"]["x"] = "geprüft"; }, false},
        {"backup concept", [](Json& p) { p["electricalDesign"]["backup"] = Json::object({{"mode", "none"}}); }, false},
        {"other section", [](Json& p) { p["meta"] = Json::object({{"projectNo", "P-1"}}); }, false},
        {"station equipment outside a park",
         [](Json& p) { p["electricalDesign"]["singleLine"]["stationEquipment"]["st1"] = Json::object(); }, false},
        {"full feed-in", [](Json& p) { p["economics"]["fullFeedIn"] = true; }, true},
        {"system member", [](Json& p) { p["system"]["modulePowerWp"] = 450; }, true},
        {"battery", [](Json& p) { p["battery"]["coupling"] = "dc"; }, true},
        {"shared supply", [](Json& p) { p["ggv"]["units"] = 2; }, true},
        {"plan text", [](Json& p) { p["electricalDesign"]["singleLine"]["drawingNo"] = "E-01"; }, true},
        {"protection symbol", [](Json& p) { p["electricalDesign"]["singleLine"]["pvProtectionType"] = "fuse"; }, true},
        {"unit meter", [](Json& p) { p["electricalDesign"]["singleLine"]["unitMeters"]["u1"] = Json::object(); }, true},
        {"metering advisor", [](Json& p) { p["electricalDesign"]["meteringAdvisor"] = Json::object(); }, true},
        {"cabinet assessment", [](Json& p) { p["electricalDesign"]["cabinetAssessment"]["findings"] = "alt"; }, true},
        // Documenting the assessment writes its stamp only; the approval stays.
        {"cabinet assessment documented",
         [](Json& p) { p["electricalDesign"]["cabinetAssessment"]["stamp"] = std::string(64, 'a'); }, false},
        {"ground park on", [](Json& p) { p["groundPark"] = Json::object({{"enabled", true}}); }, true},
    };
    for (const Case& c : cases) {
        Json project = projectWithPlan();
        approve(project);
        ASSERT_TRUE(isMeteringApprovalCurrent(project)) << c.name;
        const std::string before = computeMeteringStamp(project);
        c.change(project);
        EXPECT_EQ(computeMeteringStamp(project) != before, c.stampChanges) << c.name;
    }
}

TEST(MeteringStamp, StationEquipmentCountsInAPark) {
    Json project = projectWithPlan();
    // The park is switched on before the first stamp is taken, because switching it on changes the
    // stamp by itself. That leaves the station entry as the sole difference.
    project["groundPark"] = Json::object({{"enabled", true}});
    const std::string before = computeMeteringStamp(project);
    project["electricalDesign"]["singleLine"]["stationEquipment"]["st1"] = Json::object({{"ratio", "20/0,4"}});
    EXPECT_NE(computeMeteringStamp(project), before);
}

// A case starts from a valid approval and breaks one condition. The flag must be the boolean true,
// so the same word as text is refused.
TEST(MeteringStamp, ApprovalNeedsFlagStampAndNoConflict) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
    };
    const std::vector<Case> cases = {
        {"not approved", [](Json& p) { p["electricalDesign"]["meteringApproved"] = false; }},
        {"approved as text", [](Json& p) { p["electricalDesign"]["meteringApproved"] = "true"; }},
        {"stamp missing", [](Json& p) { p["electricalDesign"].erase("meteringStamp"); }},
        {"stamp of another state", [](Json& p) { p["electricalDesign"]["meteringStamp"] = std::string(64, '0'); }},
        // The stamp still matches, but full-feed-in metering conflicts with self-consumption.
        {"conflict with feed-in",
         [](Json& p) {
             p["electricalDesign"]["metering"] = "full";
             // Computed after metering is changed, so the stamp matches and the conflict alone
             // causes the refusal. In the other order the stale stamp would already explain it.
             p["electricalDesign"]["meteringStamp"] = computeMeteringStamp(p);
         }},
    };
    for (const Case& c : cases) {
        Json project = projectWithPlan();
        approve(project);
        c.change(project);
        EXPECT_FALSE(isMeteringApprovalCurrent(project)) << c.name;
    }
}

}  // namespace
}  // namespace vantero
