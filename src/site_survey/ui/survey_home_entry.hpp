#pragma once
// The planning workspace's entry into the survey module.
#include <functional>

namespace vantero {

class WorkspaceController;
class WorkspaceScreen;

// Opens "Vantero Vor-Ort" as a full-screen page over the workspace with the
// company's store key, the save dialog, the adoption into the open project
// and the panel of the project's surveys; closed runs once the page is gone.
void openSurveyHomeScreen(WorkspaceScreen& screen, WorkspaceController& controller,
                          std::function<void()> closed = {});

}  // namespace vantero
