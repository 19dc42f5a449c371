#pragma once
// The dialog actions of the hand-over screen: extra material rows, the site
// sheet and the attachment assignment. Each shows its dialog over the
// screen, stores through the host only while the screen is still shown and
// puts a failure into the screen's snack bar.
#include <optional>

#include "document/json.hpp"
#include "exports/handoff_store.hpp"

class QWidget;

namespace vantero {

class WorkspaceModel;

// The open project of the workspace as the hand-off operations see it.
class WorkspaceHandoffHost final : public HandoffSectionHost {
public:
    explicit WorkspaceHandoffHost(WorkspaceModel& model) : model_(model) {}
    const Json& currentProject() const override;
    std::string currentProjectId() const override;
    void replaceCurrentProject(const Json& project, const std::string& id) override;

private:
    WorkspaceModel& model_;
};

// "Materialposition ergänzen" without a row, "Position bearbeiten" with one.
void openMaterialExtraDialog(QWidget* screen, HandoffSectionHost& host, const std::optional<Json>& row);
// The first stored row of the position's id, or a new row when none has it.
void editMaterialExtra(QWidget* screen, HandoffSectionHost& host, const Json& position);
// "Position entfernen".
void removeMaterialExtraAction(QWidget* screen, HandoffSectionHost& host, const Json& position);

// "Baustellenblatt bearbeiten": the site record in the site sheet dialog.
void openSiteSheetEditor(QWidget* screen, HandoffSectionHost& host);

// "Zuordnung bearbeiten" and "Zuordnung entfernen" of a listed attachment.
void reassignAttachment(QWidget* screen, HandoffSectionHost& host, const Json& catalog, const Json& attachment);
void removeAttachmentAction(QWidget* screen, HandoffSectionHost& host, const Json& attachment);

}  // namespace vantero
