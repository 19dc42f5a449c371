/*
 * Builds the text for a weather source, reads a chosen text file, takes over the result of a park
 * planning dialog and carries out two controller actions on stored projects. The free functions
 * keep no state; project changes go through the controller. Taking over a park plan and restoring
 * a history version both make their checks before the open project is replaced.
 */
#include "workspace/workspace_actions.hpp"

#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "engine/energy/price_status.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/files.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/stored_result.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

std::string describeWeatherSource(const Json& weather) {
    const std::string fetchedAt = valueText(jsonAt(weather, "fetchedAt"));
    std::string text = valueText(jsonAt(weather, "provider"));
    text += " · ";
    text += valueText(jsonAt(weather, "radiationDatabase"));
    text += " · ";
    // Years as years: a stored 2005.0 reads "2005".
    const auto year = [&](const char* key) {
        const Json& value = jsonAt(weather, key);
        return value.is_number() ? figureText(value, Figure::Year) : valueText(value);
    };
    text += year("yearMin") + "–" + year("yearMax");
    text += " · ";
    text += textIs(jsonAt(weather, "acquisition"), "file-import") ? "Dateiimport" : "Abruf";
    text += " ";
    text += germanDateText(fetchedAt);
    return text;
}

std::optional<std::string> pickTextFile(TextFileDialog& dialog, const std::vector<std::string>& extensions,
                                        std::uintmax_t sizeLimit, const std::string& typeLabel) {
    const auto file = dialog.chooseFile(typeLabel, extensions);
    if (!file) return std::nullopt;
    // The size is checked before the content is read into memory. The limit itself still passes:
    // with the default, 8388608 bytes are read and 8388609 are refused.
    requireCondition(std::filesystem::file_size(*file) <= sizeLimit, kFileTooLarge);
    return readTextFile(*file);
}

void applyParkPlanningResult(WorkspaceController& controller, std::int64_t editRevision,
                             const std::string& projectId, const Json& document) {
    // Both values must match. A dialog opened at revision 7 is refused once the controller stands
    // at 8, even for the same project.
    requireCondition(controller.editRevision() == editRevision && controller.projectId() == projectId,
                     kParkPlanningOutdated);
    // Runs before setProject, so a document refused here by an exception leaves the open project
    // untouched.
    controller.documents().validateProjectDocument(document, false);
    // The park planning edits the park and its electrical plan.
    const EditTargetScope target({"groundPark", "electricalDesign"});
    controller.setProject(document);
    controller.markProjectChanged(true);
}

// ---- stored projects --------------------------------------------------------

void WorkspaceController::restoreHistoryAsNewProject(std::int64_t versionId) {
    const auto content = loadHistoryContent(store(), versionId);
    // Checked before the save and the replacement, so a version that is gone changes nothing.
    requireCondition(content.has_value(), "Projektstand nicht mehr vorhanden.");
    saveProjectNow();
    replaceCurrentProject(*content);
    status_ = "Früherer Projektstand als neues Projekt wiederhergestellt.";
    notifyListeners();
}

void WorkspaceController::deleteSavedProject(const std::string& id) {
    // The open project is replaced by a fresh document, with its id handed to
    // replaceCurrentProject. This branch returns before the store deletion, the dropped variant
    // comparison and the notification below.
    if (id == projectId_) {
        replaceCurrentProject(documents().createProjectDocument(), std::nullopt, id);
        forgetStoredResult(*this, id);
        return;
    }
    deleteStoredProject(store(), id);
    forgetStoredResult(*this, id);
    dropVariantComparison();
    notifyListeners();
}

}  // namespace vantero
