#pragma once
// A started workspace with a planner screen driven headless: the view
// records redraws and error sentences, layout answers arrive only when the
// test runs the manual dispatcher.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layout/planner_fixture.hpp"
#include "planner/planner_layout_jobs.hpp"
#include "planner/planner_screen_state.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero::test {

class RecordingView final : public PlannerView {
public:
    void redraw() override { ++redraws; }
    void showError(const std::string& sentence) override { errors.push_back(sentence); }
    bool stillShown() const override { return shown; }
    void areasReplaced(const std::string& sentence, int steps) override { replaced.emplace_back(sentence, steps); }

    int redraws = 0;
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, int>> replaced;
    bool shown = true;
};

class PlannerScreenFixture : public WorkspaceFixture {
protected:
    RecordingView view;
    std::unique_ptr<PlannerScreenState> screen;
    int adoptions = 0;

    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
    }

    void TearDown() override {
        // Let running layouts end before the controller goes.
        if (screen) dispatcher->runUntil([this] { return !screen->layoutBusy; });
        screen.reset();
        WorkspaceFixture::TearDown();
    }

    // One south roof of 10 × 6 m near 51° N, 7° E, not laid out.
    static Json onePlanner(int layoutVersion = 2) {
        Json planner = basePlanner(layoutVersion, "portrait");
        planner["roofs"].push_back(southRoof("roof-1", 10, 6));
        return planner;
    }

    void openWith(const Json& planner) {
        controller->project()["planner"] = planner;
        controller->markProjectChanged();
        open();
    }

    void open() {
        screen = std::make_unique<PlannerScreenState>(*controller, view, [this] { ++adoptions; });
    }

    // Runs worker answers until the screen's layout job ended.
    void finishLayout() {
        ASSERT_TRUE(dispatcher->runUntil([this] { return !screen->layoutBusy; }));
    }

    // "Module jetzt platzieren" until the layout is shown.
    void placeModules() {
        relayoutPlanner(*screen);
        finishLayout();
        ASSERT_EQ(screen->planner["layoutReady"], Json(true));
    }

    const Json& storedPlanner() { return controller->project()["planner"]; }
    std::size_t undoEntries() const { return screen->undoHistory->entries.size(); }
};

}  // namespace vantero::test
