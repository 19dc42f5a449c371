#pragma once
// The action "CSV-Lastgang importieren": file, confirmation, then the whole
// project replaced in one step. The workspace and the screen are reached
// through LoadProfileImportHost, so the flow runs without a toolkit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

class LoadProfileImportHost {
public:
    virtual ~LoadProfileImportHost() = default;
    // The controller's edit revision, raised by every change of the project.
    virtual std::uint64_t editRevision() const = 0;
    virtual const Json& currentProject() const = 0;
    virtual std::string currentProjectId() const = 0;
    // Stores the project at once as the current one; throws on failure and
    // leaves the current project unchanged.
    virtual void replaceCurrentProject(const Json& project, const std::string& id) = 0;
    // The chosen file's text, nothing when cancelled; throws when the file is
    // too large or no valid UTF-8.
    virtual std::optional<std::string> pickTextFile(const std::string& typeLabel,
                                                    const std::vector<std::string>& extensions) = 0;
    // The confirmation dialog: the text of its source field when the user
    // applies, nothing on cancel.
    virtual std::optional<std::string> confirmLoadProfile(const Json& record, const std::string& source) = 0;
    // Whether the screen that started the action is still shown.
    virtual bool screenShown() const = 0;
    virtual void showErrorSnackBar(const std::string& sentence) = 0;
};

// Runs the import; reports its failures through the host and never throws.
void importAnnualLoadProfile(LoadProfileImportHost& host);

}  // namespace vantero
