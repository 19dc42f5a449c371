/*
 * Edits and confirms the building check record of a project. Changing a field empties the record's
 * stamp, and confirmBuildingCheck puts a new one in after the checks pass. Both write through the
 * controller's setProjectField, and the status line is derived from the project on request.
 */
#include "planner/building_check_actions.hpp"

#include "document/building_check.hpp"
#include "document/format_error.hpp"
#include "document/planning_workflow.hpp"
#include "results/next_steps.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : " · ") + item;
    return text;
}

}  // namespace

Json readBrowserWorkflow(const Json& project) {
    const Json& record = jsonAt(project, "browserWorkflow");
    return record.is_object() ? record : defaultBuildingCheck();
}

void setBuildingCheckField(WorkspaceController& controller, const std::string& field, const Json& value) {
    Json record = readBrowserWorkflow(controller.project());
    // The same value again keeps the confirmed review.
    if (jsonEquals(jsonAt(record, field), value)) return;
    record[field] = value;
    record["stamp"] = "";
    controller.setProjectField("browserWorkflow", std::move(record));
}

// Works on a copy because the stamp has to be in the record before the open items are asked for.
// On success only the record goes back to the project; a FormatError from any step returns before
// that write.
std::optional<std::string> confirmBuildingCheck(WorkspaceController& controller) {
    Json copy = deepCopyJson(controller.project());
    copy["browserWorkflow"] = readBrowserWorkflow(controller.project());
    try {
        validateBuildingCheckSections(copy);
        copy["browserWorkflow"]["stamp"] = buildingCheckStamp(copy);
        const std::vector<std::string> open = buildingCheckOpenItems(copy);
        if (!open.empty()) throw FormatError(joined(open));
        if (!isPresent(copy, "roof")) throw FormatError(kAdoptLayoutFirst);
    } catch (const FormatError& error) {
        return std::string(error.what());
    }
    controller.setProjectField("browserWorkflow", copy["browserWorkflow"]);
    return std::nullopt;
}

// A hypothetical planning shows its purpose and skips the open items altogether.
std::string buildingCheckStatusLine(const Json& project) {
    if (isHypotheticalPlanning(project)) return describePlanningPurpose(project);
    const std::vector<std::string> open = roofWorkflowOpenItems(project);
    if (!open.empty()) return "Noch offen: " + joined(open);
    return "Gebäudeprüfung für die aktuelle Belegung bestätigt.";
}

}  // namespace vantero
