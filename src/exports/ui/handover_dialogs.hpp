#pragma once
// What the hand-over screen opens of the editors around it: the material
// position dialog, the site sheet and attachment assignment dialogs, the
// mounting exchange block and the quoting-tool export. Each takes the
// screen and works on the project through it.
#include <optional>

#include "document/json.hpp"

class QWidget;

namespace vantero {

class HandoverScreen;

// "Materialposition ergänzen" (no row) and "Position bearbeiten".
void openMaterialExtraDialog(HandoverScreen& screen, const Json* row);
// "Position bearbeiten" of a bill-of-materials position.
void editMaterialExtra(HandoverScreen& screen, const Json& position);
// "Position entfernen": no confirmation.
void removeMaterialExtra(HandoverScreen& screen, const Json& position);
// "Baustellenblatt bearbeiten".
void openSiteSheetDialog(HandoverScreen& screen);
// The assignment dialog for a new or assigned attachment record; the
// changed record, or nothing when it was cancelled.
std::optional<Json> openAttachmentAssignmentDialog(HandoverScreen& screen, const Json& attachment);
// "Zuordnung bearbeiten" and "Zuordnung entfernen" of an assigned attachment.
void editAttachmentAssignment(HandoverScreen& screen, const Json& attachment);
void removeAttachmentAssignment(HandoverScreen& screen, const Json& attachment);
// The content of the block "Montagesystem: Übergabe und Rücknahme".
QWidget* buildMountingExchangeContent(HandoverScreen& screen, QWidget* parent);
// "Für Quotara exportieren".
void exportQuotaraPlanPackage(HandoverScreen& screen);

}  // namespace vantero
