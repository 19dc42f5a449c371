#pragma once
// The real workspace screen over a started controller with one saved
// project in a temporary store, for screen tests that need pages which
// edit through the controller.
#include <QSize>
#include <memory>

#include "consumption/ggv_section.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/project_document.hpp"
#include "fake_workspace.hpp"
#include "layout/planner_fixture.hpp"
#include "shell/app_root.hpp"
#include "support/park_fixtures.hpp"
#include "shell/controller_model.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero::test {

class ControllerScreenFixture : public WorkspaceFixture {
protected:
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<AppRoot> root;
    WorkspaceScreen* screen = nullptr;

    // shippedFields: the shipped form fields, so the input form holds its fields.
    void showScreen(QSize size, bool shippedFields = false) {
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        if (shippedFields) useShippedFormFields();
        start();
        controller->saveProjectNow();
        model = std::make_unique<ControllerModel>(std::move(controller));
        root = std::make_unique<AppRoot>(*model);
        screen = root->screen();
        screen->resize(size);
        root->show();
        vantero::testing::settleEvents();
    }
    void TearDown() override {
        root.reset();
        model.reset();
        WorkspaceFixture::TearDown();
    }
    WorkspaceController& c() { return *model->workspaceController(); }

    // The autosave's delay passed and its save done.
    void saveNow() {
        passAutosaveDelay();
        dispatcher->runUntil([this] { return !c().saveRunning(); });
        vantero::testing::settleEvents();
    }
    // project opened on section, saved.
    void openSaved(const Json& project, int section) {
        c().replaceCurrentProject(project);
        screen->selectWorkspaceSection(section);
        vantero::testing::settleEvents();
        saveNow();
    }

    // The fixtures keep the sections their tests read; a new document of
    // their kind gives the rest.
    Json fullDocument(const Json& partial) {
        ProjectDocumentService service(c().referenceData(), c().currentCompanyProfile());
        // jsonAt: a fixture without the key has nothing to read (the const
        // operator[] on a missing key is undefined).
        const Json& type = jsonAt(jsonAt(partial, "system"), "installationType");
        Json project = service.createProjectDocument(type.is_string() ? type.get<std::string>() : "rooftop");
        if (partial.contains("ggv")) project["ggv"] = defaultGgvSection(project);
        project.merge_patch(partial);
        return project;
    }
};

// The example house as a shared building supply of six participating units.
inline Json ggvRoadProject(const Json& example) {
    Json p = example;
    Json ggv = defaultGgvSection(p);
    ggv["enabled"] = true;
    ggv["unitCount"] = 6.0;
    ggv["participantCount"] = 6;
    ggv["dataQuality"] = "bill";
    p["ggv"] = std::move(ggv);
    return p;
}

// A calculable ground park with its field adopted and its inputs reviewed.
inline Json parkRoadProject(const Json& example) {
    return park_fixtures::reviewedGroundPark(park_fixtures::calculableGroundPark(example),
                                             park_fixtures::adoptedGroundField(example));
}

// The example house with its electrical plan taken into scope, so that
// "Elektrische Planung" shows its cards and export buttons.
inline Json electricalPlanRoadProject(const Json& example) {
    Json p = example;
    p["electricalDesign"] = setElectricalPlanScope(p, true);
    return p;
}

// The example house with its faces drawn in the planner: a pitched south
// face and a flat garage roof.
inline Json plannedHouseProject(const Json& example) {
    Json house = example;
    house["location"]["lat"] = kOrigin.lat;
    house["location"]["lon"] = kOrigin.lng;
    house["planner"] = basePlanner();
    Json south = southRoof("roof-1", 10, 6);
    south["name"] = "Süddach Hauptgebäude";
    house["planner"]["roofs"].push_back(south);
    Json garage = southRoof("roof-2", 6, 5, "flat", 0, 14, 0);
    garage["name"] = "Flachdach Garage Nord";
    house["planner"]["roofs"].push_back(garage);
    return house;
}

}  // namespace vantero::test
