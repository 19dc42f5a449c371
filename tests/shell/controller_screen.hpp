#pragma once
// The real workspace screen over a started controller with one saved
// project in a temporary store, for screen tests that need pages which
// edit through the controller.
#include <QSize>
#include <memory>

#include "fake_workspace.hpp"
#include "shell/app_root.hpp"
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
};

}  // namespace vantero::test
