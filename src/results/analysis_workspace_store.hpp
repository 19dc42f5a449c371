#pragma once
// Reading and writing the analysis workspace of the open project. The
// workspace controller is reached through AnalysisWorkspaceHost, so these
// run without the controller in tests.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

class AnalysisWorkspaceHost {
public:
    virtual ~AnalysisWorkspaceHost() = default;
    virtual const Json& currentProject() const = 0;
    // The controller's field edit; a write under "analysisWorkspace" asks for
    // no new calculation. Throws on failure.
    virtual void setProjectField(const std::string& path, Json value) = 0;
};

// The current project's section, or the default when it has none.
const Json& readAnalysisWorkspace(const AnalysisWorkspaceHost& host);
// Sets key of a shallow copy of the section to record and writes the copy
// at "analysisWorkspace"; failures of the edit pass to the caller.
void writeAnalysisWorkspaceSection(AnalysisWorkspaceHost& host, std::string_view key, Json record);

}  // namespace vantero
