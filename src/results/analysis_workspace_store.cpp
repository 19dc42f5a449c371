/*
 * Reads and updates the open project's analysis section by passing the host's current project to
 * the functions for plain project data.
 */
#include "results/analysis_workspace_store.hpp"

#include "results/analysis_workspace.hpp"

namespace vantero {

const Json& readAnalysisWorkspace(const AnalysisWorkspaceHost& host) {
    return readAnalysisWorkspace(host.currentProject());
}

void writeAnalysisWorkspaceSection(AnalysisWorkspaceHost& host, std::string_view key, Json record) {
    host.setProjectField("analysisWorkspace", analysisWorkspaceWithRecord(host.currentProject(), key, std::move(record)));
}

}  // namespace vantero
