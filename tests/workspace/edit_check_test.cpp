// The edit check over every rule of the save's validation that reads one
// section's value in another section's rule: each row makes the edit of the
// editor that could break it through the controller's door that editor
// uses, and the edit is refused with the rule's sentence while the open and
// the stored project keep the last valid state. Edits that only need a
// newer format version, or that mend a document already broken, are kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "consumption/ggv_section.hpp"
#include "consumption/load_profile_csv.hpp"
#include "document/planning_workflow.hpp"
#include "document/schema_version.hpp"
#include "document/weather_fixture.hpp"
#include "layout/planner_fixture.hpp"
#include "parks/ground_park.hpp"
#include "parks/ground_site.hpp"
#include "support/format_failure.hpp"
#include "support/ggv_fixture.hpp"
#include "workspace/edit_check.hpp"
#include "workspace/workspace_fixture.hpp"
#include "support/load_profile_fixture.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

constexpr const char* kMeasuredRule =
    "Ein gemessener Gesamtlastgang enthält alle Verbraucher; zusätzliche Wärmepumpen-, E-Auto- und "
    "GGV-Profile deaktivieren.";

// One year of hourly values of 0,5 kWh, read as the import reads it.
Json measuredProfile() {
    static const Json record = parseLoadProfileCsv(test::hourlyLoadProfileCsv());
    return record;
}

void useMeasuredProfile(Json& p) {
    p["consumption"]["measured"] = measuredProfile();
    p["consumption"]["profile"] = "measured";
}

Json enabledGgv(const Json& p) {
    Json ggv = defaultGgvSection(p);
    ggv["enabled"] = true;
    return ggv;
}

Json plannerWith(const std::string& mounting, bool shading) {
    Json planner = test::basePlanner(3, "portrait");
    planner["roofs"].push_back(test::southRoof("roof-1", 10, 6, mounting));
    planner["shadingModel"] = "scene3d";
    planner["shadingEnabled"] = shading;
    return planner;
}

class EditCheck : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
    }

    // Makes project the open one and stores it as its last valid state.
    void storeValid(Json project) {
        raiseSchemaVersion(project);
        controller->project() = std::move(project);
        controller->saveProjectNow();
    }

    std::string stored() { return canonicalJson(storedProject(controller->projectId()).value()); }
};

struct Case {
    const char* name;
    // Puts the open project into a valid state in which the rule applies.
    std::function<void(Json&)> setUp;
    // The editor's edit through its door of the controller.
    std::function<void(WorkspaceController&)> edit;
    const char* sentence;
};

TEST_F(EditCheck, EveryCrossSectionRuleRefusesTheEditThatWouldBreakIt) {
    const Case cases[] = {
        {"GGV tick on a measured total profile", useMeasuredProfile,
         [](WorkspaceController& c) { c.setProjectField("ggv", enabledGgv(c.project())); }, kMeasuredRule},
        {"heat pump tick on a measured total profile", useMeasuredProfile,
         [](WorkspaceController& c) { c.setProjectField("consumption.heatPump.enabled", true); }, kMeasuredRule},
        {"vehicle tick on a measured total profile", useMeasuredProfile,
         [](WorkspaceController& c) { c.setProjectField("consumption.ev.enabled", true); }, kMeasuredRule},
        {"measured profile chosen while GGV is planned",
         [](Json& p) {
             p["consumption"]["measured"] = measuredProfile();
             p["ggv"] = enabledGgv(p);
         },
         [](WorkspaceController& c) { c.setProjectField("consumption.profile", "measured"); }, kMeasuredRule},
        {"manual specific yield over weather years",
         [](Json& p) {
             p["location"]["lat"] = 51.0;
             p["location"]["lon"] = 10.0;
             p["location"]["weatherYears"] = testing::makeWeatherYears(2018, 2);
         },
         [](WorkspaceController& c) { c.setProjectField("system.specificYieldOverride", 950); },
         "Manuelle Ertragsvorgabe entfernen: sie würde die Wetterstreuung überschreiben."},
        {"planner's 3D shading switched off under bifacial modules",
         [](Json& p) {
             p["planner"] = plannerWith("pitched", true);
             p["system"]["surfaces"][0]["bifacial"] = Json{{"enabled", true}, {"factor", 0.7},   {"albedo", 0.2},
                                                          {"rearLoss", 0.05}, {"source", ""},   {"confirmed", false}};
         },
         [](WorkspaceController& c) { c.storePlannerState(plannerWith("pitched", false)); },
         "Bifaziale Module benötigen die aktivierte 3D-Verschattung."},
        {"roof plant chosen for a park's electrical infrastructure",
         [](Json& p) {
             p["system"]["installationType"] = "ground";
             p["groundSite"] = defaultGroundSiteEvidence();
             p["groundPark"] = defaultGroundPark();
         },
         [](WorkspaceController& c) { c.setProjectField("system.installationType", "rooftop"); },
         "Elektrische Infrastruktur benötigt eine Freifläche im Projektformat 16."},
        {"pitched roof area drawn in a ground plant",
         [](Json& p) {
             p["system"]["installationType"] = "ground";
             p["groundSite"] = defaultGroundSiteEvidence();
         },
         [](WorkspaceController& c) { c.storePlannerState(plannerWith("pitched", true)); },
         "Freiflächen benötigen Bodenaufständerung. Bestehende Dachflächen nicht als Grundstück umdeuten."},
        {"investment changed by a section editor under offer positions",
         [](Json& p) {
             p["economics"]["invest"] = 12000;
             p["economics"]["investBattery"] = 0;
             p["economics"]["investOther"] = 0;
             Json item = parseJson(R"({"id":"p1","sku":"S1","name":"Position","unit":"Stück","notes":"",
                                       "manufacturer":"Sonnwerk","price":12000,"quantity":1,"category":"module"})");
             p["offerItems"] = Json::array({item});
         },
         [](WorkspaceController& c) { c.commitProjectEdit([](Json& p) { p["economics"]["invest"] = 13000; }); },
         "Positionssummen passen nicht zur Investition."},
    };
    for (const Case& c : cases) {
        Json project = controller->documents().createProjectDocument();
        c.setUp(project);
        storeValid(std::move(project));
        const std::string before = canonicalJson(controller->project());
        const auto revision = controller->editRevision();
        EXPECT_EQ(sentenceOf([&] { c.edit(*controller); }), c.sentence) << c.name;
        EXPECT_EQ(canonicalJson(controller->project()), before) << c.name;
        EXPECT_EQ(controller->editRevision(), revision) << c.name;
        EXPECT_FALSE(controller->saveTimerPending()) << c.name;
        EXPECT_EQ(stored(), before) << c.name;
    }
}

TEST_F(EditCheck, AnEditThatNeedsANewerFormatIsKeptWithIt) {
    Json project = controller->documents().createProjectDocument();
    Json ggv = enabledGgv(project);
    ggv["inputMode"] = "units";
    ggv["units"] = Json::array({testing_support::ggvUnit("a", 3000)});
    project["ggv"] = ggv;
    storeValid(std::move(project));
    ASSERT_LT(readNumber(controller->project()["schemaVersion"]), 24.0);
    // A meter profile for one unit needs format 24; the check sees the raised version.
    controller->setProjectField("ggv.units.0.measured", measuredProfile());
    EXPECT_GE(readNumber(controller->project()["schemaVersion"]), 24.0);
    passAutosaveDelay();
    waitForSave();
    EXPECT_EQ(controller->status(), kStatusSaved);
    EXPECT_EQ(stored(), canonicalJson(controller->project()));
}

TEST_F(EditCheck, ABrokenDocumentCanStillBeMendedAndEditedElsewhere) {
    // Broken without the check, as an older editor could leave it.
    Json& project = controller->project();
    useMeasuredProfile(project);
    project["ggv"] = enabledGgv(project);
    const std::string keyBefore = canonicalJson(project);
    // An edit that leaves the broken rule as it was is kept, in place and on a copy.
    controller->setProjectField("meta.customerName", "Familie Kern");
    controller->setProjectField("economics.electricityPrice", 41);
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json("Familie Kern"));
    // An edit that breaks an earlier rule is refused with that rule, and the
    // value written in place is taken back.
    EXPECT_EQ(sentenceOf([&] { controller->setProjectField("meta.customerName", std::string(501, 'x')); }),
              "Kunde: Text mit höchstens 500 Zeichen erforderlich.");
    EXPECT_EQ(controller->project()["meta"]["customerName"], Json("Familie Kern"));
    // The mending edit.
    controller->setProjectField("ggv.enabled", false);
    EXPECT_EQ(sentenceOf([&] { controller->documents().validateProjectDocument(controller->project()); }), "");
    EXPECT_NE(canonicalJson(controller->project()), keyBefore);
}

TEST(PathWrite, PutsBackTheValueOrTheMissingKeyAndWritesAgain) {
    Json root = Json::parse(R"({"a":{"b":1,"c":[10,20]}})");
    const std::string original = writeJson(root);
    struct Row {
        const char* path;
        Json value;
        const char* written;
    };
    const Row rows[] = {
        {"a.b", Json(2), R"({"a":{"b":2,"c":[10,20]}})"},
        {"a.c.1", Json(30), R"({"a":{"b":1,"c":[10,30]}})"},
        {"a.d", Json("neu"), R"({"a":{"b":1,"c":[10,20],"d":"neu"}})"},
        {"e", Json(true), R"({"a":{"b":1,"c":[10,20]},"e":true})"},
    };
    for (const Row& row : rows) {
        PathWrite write(root, row.path, row.value);
        EXPECT_EQ(writeJson(root), row.written) << row.path;
        write.undo();
        EXPECT_EQ(writeJson(root), original) << row.path;
        write.redo();
        EXPECT_EQ(writeJson(root), row.written) << row.path;
        write.undo();
    }
    EXPECT_THROW(PathWrite(root, "x.y", Json(1)), PathError);
    EXPECT_THROW(PathWrite(root, "a.c.2", Json(1)), PathError);
    EXPECT_EQ(writeJson(root), original);
}

}  // namespace
}  // namespace vantero
