#pragma once
// Storing a changed hand-off section into the open project. The workspace
// controller is reached through HandoffSectionHost.
#include <string>

#include "document/json.hpp"

namespace vantero {

class HandoffSectionHost {
public:
    virtual ~HandoffSectionHost() = default;
    virtual const Json& currentProject() const = 0;
    virtual std::string currentProjectId() const = 0;
    // Opens, validates and stores the project at once under id; throws and
    // leaves the current project unchanged on failure.
    virtual void replaceCurrentProject(const Json& project, const std::string& id) = 0;
};

// Drops the data sheet status (it is collected again), validates the
// section and replaces the current project with it under the same id.
void saveHandoffSection(HandoffSectionHost& host, Json section);

}  // namespace vantero
