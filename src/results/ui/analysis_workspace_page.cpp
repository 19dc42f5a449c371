#include "results/ui/analysis_workspace_page.hpp"

namespace vantero {

AnalysisWorkspacePage::AnalysisWorkspacePage(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    buildPendingPageContent(this, QStringLiteral("Analyse & Projektakte"));
}

}  // namespace vantero
