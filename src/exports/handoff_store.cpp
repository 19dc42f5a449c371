/*
 * Passes a changed hand-off section through validation into the host's current project.
 */
#include "exports/handoff_store.hpp"

#include "exports/handoff_section.hpp"

namespace vantero {

void saveHandoffSection(HandoffSectionHost& host, Json section) {
    // A non-object is left for the validation to reject.
    if (section.is_object()) section.erase("datasheets");
    const Json project = withHandoffSection(host.currentProject(), section);
    host.replaceCurrentProject(project, host.currentProjectId());
}

}  // namespace vantero
