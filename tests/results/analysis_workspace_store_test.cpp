/*
 * Writes and reads single records of the analysis section through a host that applies each write
 * to its own project and logs the path. One record must arrive as a single write of the whole
 * section with its neighbours kept.
 */
#include <gtest/gtest.h>

#include "results/analysis_workspace.hpp"
#include "results/analysis_workspace_store.hpp"

namespace vantero {
namespace {

struct Host final : AnalysisWorkspaceHost {
    Json project = parseJson(R"({"analysisWorkspace":{"version":1,"routing":{"version":1}}})");
    std::vector<std::string> paths;
    const Json& currentProject() const override { return project; }
    void setProjectField(const std::string& path, Json value) override {
        paths.push_back(path);
        setValueAtPath(project, path, std::move(value));
    }
};

TEST(AnalysisWorkspaceStore, WritesTheWholeSectionAtOnePath) {
    Host host;
    writeAnalysisWorkspaceSection(host, "diode", defaultDiodeStudy());
    ASSERT_EQ(host.paths, std::vector<std::string>{"analysisWorkspace"});
    EXPECT_EQ(host.project["analysisWorkspace"]["routing"], parseJson(R"({"version":1})"));
    EXPECT_EQ(host.project["analysisWorkspace"]["diode"], defaultDiodeStudy());
    // Equal addresses show that the reader hands out the stored section itself and not a copy.
    EXPECT_EQ(&readAnalysisWorkspace(host), &host.project["analysisWorkspace"]);

    // Without a stored section the reader yields the default, and the first write creates one
    // including its version.
    Host empty;
    empty.project = Json::object();
    EXPECT_EQ(readAnalysisWorkspace(empty), defaultAnalysisWorkspace());
    writeAnalysisWorkspaceSection(empty, "optimization", defaultOptimizationJob());
    EXPECT_EQ(writeJson(empty.project["analysisWorkspace"]["version"]), "1");
}

}  // namespace
}  // namespace vantero
