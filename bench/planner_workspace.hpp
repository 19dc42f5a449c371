#pragma once
// A workspace controller over a fresh file store with the example project,
// and a planner view that only keeps the last error, for the planner
// benchmarks.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "planner/planner_screen_state.hpp"
#include "workspace/project_store.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero::bench {

class SilentView final : public PlannerView {
public:
    void redraw() override {}
    void showError(const std::string& sentence) override { lastError = sentence; }
    bool stillShown() const override { return true; }
    std::string lastError;
};

// A controller over a fresh file store with the example project.
class PlannerWorkspace {
public:
    PlannerWorkspace() : controller_(scheduler_, dispatcher_) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantero-planner-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        controller_.initialize(loadReferenceData(assetsDirectory()), Json::array(), Json::array(), folder_);
        controller_.setCompany(ActiveCompany{"bench", "Bench Solar", Json::object()});
        controller_.setCompanyProfile(Json{{"name", "Bench Solar"}});
        ProjectStore store = openProjectStore((folder_ / "vantero.sqlite").string());
        writeSetting(store, kCompanyIdSetting, "bench");
        controller_.setStore(std::move(store));
        controller_.setProject(
            controller_.documents().openProjectDocument(jsonAt(controller_.referenceData(), "exampleProject")));
        controller_.setProjectId("bench-project");
    }
    ~PlannerWorkspace() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    WorkspaceController& controller() { return controller_; }
    ManualDispatcher& dispatcher() { return *dispatcher_; }

private:
    std::filesystem::path folder_;
    ManualScheduler scheduler_;
    std::shared_ptr<ManualDispatcher> dispatcher_ = std::make_shared<ManualDispatcher>();
    WorkspaceController controller_;
};

// A south-facing pitched roof record of the bench planners.
inline Json benchRoof(int number, Json polygon) {
    return Json{{"id", "roof-" + std::to_string(number)},
                {"name", "Dach " + std::to_string(number)},
                {"polygon", std::move(polygon)},
                {"tilt", 30},
                {"azimuth", 0},
                {"mounting", "pitched"}};
}

}  // namespace vantero::bench
