// The plan scope switch offscreen: what it shows, what it stores, and that
// a plan the section rules refuse is never written.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "design/electrician_plan_defaults.hpp"
#include "design/ui/electrician_plan_scope_toggle.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "shell/form_host.hpp"
#include "ui_application.hpp"

namespace vantero {
namespace {

// A host over one project document; writes and shown errors are recorded.
class ProjectHost final : public FormHost {
public:
    // Public so that tests can place a plan here directly. Such a change bypasses setProjectField
    // and therefore does not appear in writes.
    Json document = Json::object();
    std::vector<std::string> writes;
    std::vector<std::string> errors;

    const Json& project() override { return document; }
    std::string projectId() const override { return "p1"; }
    const Json& referenceData() const override { return empty_; }
    const Json& catalog() const override { return empty_; }
    const std::vector<FormFieldDefinition>& fieldDefinitions() const override { return definitions_; }
    Json currentCompanyProfile() const override { return Json::object(); }
    // Derived from the recorded writes, so it rises by one with each setProjectField and stays put
    // when a test alters the document itself.
    std::int64_t editRevision() const override { return static_cast<std::int64_t>(writes.size()); }
    // The path is used as one top-level key and is not split at dots, which is enough for
    // "electricalDesign".
    void setProjectField(const std::string& path, const Json& value) override {
        writes.push_back(path);
        document[path] = value;
    }
    Json& editableProject() override { return document; }
    void markProjectChanged(bool) override {}
    void replaceCurrentProject(const Json& project, const std::string&) override { document = project; }
    void showError(QWidget*, const QString& sentence) override { errors.push_back(sentence.toStdString()); }
    // Listeners are not kept and never called, so a toggle on this host learns of outside changes
    // through refresh().
    std::uint64_t addListener(std::function<void()>) override { return 1; }
    void removeListener(std::uint64_t) override {}

private:
    Json empty_ = Json::object();
    std::vector<FormFieldDefinition> definitions_;
};

// Builds the older form from the current defaults: no enabled flag, version 1, plus an operator
// and a cable W1 as data that a conversion could lose.
Json versionOnePlan() {
    Json plan = defaultElectricalDesign();
    plan.erase("enabled");
    plan["version"] = 1;
    plan["gridOperator"] = "Netz AG";
    plan["cables"].push_back(newCableRecord("W1"));
    return plan;
}

class ScopeToggleTest : public ::testing::Test {
protected:
    void SetUp() override { test::designUiApplication(); }
    // A member of the fixture, so it outlives the toggle that each test creates locally with a
    // reference to it.
    ProjectHost host;
};

TEST_F(ScopeToggleTest, SwitchingOnStoresTheDefaultPlan) {
    ElectricianPlanScopeToggle toggle(host);
    EXPECT_EQ(toggle.objectName(), "electrical-planning-scope");
    EXPECT_EQ(toggle.switchBox()->text(), "Elektrikerplan einbeziehen · optional");
    EXPECT_TRUE(toggle.subtitle()->text().startsWith("Zusätzlicher Planungsposten für Anschluss, Messkonzept"));
    EXPECT_FALSE(toggle.switchBox()->isChecked());

    toggle.switchBox()->click();
    // Comparing the whole list proves that one click makes exactly one write, and to this path.
    EXPECT_EQ(host.writes, std::vector<std::string>{"electricalDesign"});
    Json expected = defaultElectricalDesign();
    expected["enabled"] = true;
    EXPECT_EQ(writeJson(host.document["electricalDesign"]), writeJson(expected));
    EXPECT_TRUE(toggle.switchBox()->isChecked());

    // Off again: the plan's data stay, only the scope changes.
    host.document["electricalDesign"]["gridOperator"] = "Netz AG";
    // The operator was put into the document after the toggle had stored its plan. It survives
    // only if the click starts from the host's current plan and not from an earlier copy.
    toggle.switchBox()->click();
    EXPECT_EQ(host.document["electricalDesign"]["enabled"], false);
    EXPECT_EQ(host.document["electricalDesign"]["gridOperator"], "Netz AG");
    EXPECT_FALSE(toggle.switchBox()->isChecked());
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ScopeToggleTest, VersionOnePlanShowsOnAndTurnsIntoVersionTwo) {
    host.document["electricalDesign"] = versionOnePlan();
    ElectricianPlanScopeToggle toggle(host);
    // A version 1 plan has no enabled flag and counts as switched on, so the click that follows
    // turns it off.
    EXPECT_TRUE(toggle.switchBox()->isChecked());
    toggle.switchBox()->click();
    const Json& stored = host.document["electricalDesign"];
    // Storing the new scope also raises the plan to version 2, where the flag exists. The cables
    // have to come through unchanged, and the result must pass the plan's own validation.
    EXPECT_EQ(stored["version"], 2);
    EXPECT_EQ(stored["enabled"], false);
    EXPECT_EQ(stored["cables"], versionOnePlan()["cables"]);
    EXPECT_NO_THROW(validateElectricalDesign(stored));
    EXPECT_FALSE(toggle.switchBox()->isChecked());
}

TEST_F(ScopeToggleTest, RefusedPlanIsNotWritten) {
    // Not a plan any stored document holds; the switch must not make it one.
    host.document["electricalDesign"] = Json::object({{"version", 1}, {"gridOperator", "Netz AG"}});
    // A full copy, so the comparison below would also notice a change made to the document without
    // a recorded write.
    const Json before = host.document;
    ElectricianPlanScopeToggle toggle(host);
    toggle.switchBox()->click();
    EXPECT_TRUE(host.writes.empty());
    EXPECT_EQ(host.document, before);
    // The refusal reaches the user through the host as a single sentence, here because this plan
    // names no valid connection level.
    EXPECT_EQ(host.errors, std::vector<std::string>{"Anschlussebene unbekannt."});
    EXPECT_TRUE(toggle.switchBox()->isChecked());  // still shows the stored state

    // A refresh after a change elsewhere shows the new state.
    host.document["electricalDesign"] = Json::array();
    toggle.refresh();
    // An array is not a plan, so the switch shows off, although nobody clicked it.
    EXPECT_FALSE(toggle.switchBox()->isChecked());
}

}  // namespace
}  // namespace vantero
