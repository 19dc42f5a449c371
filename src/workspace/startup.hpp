#pragma once
// Start-up: the asset files and the support folder become a ready
// controller with its open store and current project.
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "workspace/main_thread_dispatcher.hpp"
#include "workspace/scheduler.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

inline constexpr const char* kStartupFailed = "Vantero konnte nicht gestartet werden.\n";
inline constexpr const char* kStoreOfOtherCompany = "Datenbank gehört zu einem anderen Kundenbetrieb.";
inline constexpr const char* kStoreFileName = "vantero.sqlite";

// Reads the assets, builds the controller and opens the active company's
// store; fails with the first error of any step.
std::unique_ptr<WorkspaceController> startWorkspace(const std::filesystem::path& assetsFolder,
                                                    const std::filesystem::path& supportFolder,
                                                    Scheduler& scheduler,
                                                    std::shared_ptr<MainThreadDispatcher> dispatcher);

// Opens the store of the active company and its current project into the
// controller. The store is closed before an error leaves.
void openCompanyStore(WorkspaceController& controller, const std::filesystem::path& assetsFolder);

// The text of the error page: the heading line followed by the error.
std::string startupErrorText(const std::exception& error);

}  // namespace vantero
