/*
 * Gives the hand-over screen something to link against for its dialogs and the plan package
 * export: the bodies just pass their own function name to VANTERO_PENDING. The mounting content is
 * different and returns a real, empty widget, because the screen's constructor calls it straight
 * away.
 */
#include <QWidget>

#include "document/pending.hpp"
#include "exports/ui/handover_dialogs.hpp"

namespace vantero {

void openMaterialExtraDialog(HandoverScreen&, const Json*) { VANTERO_PENDING("openMaterialExtraDialog"); }
void editMaterialExtra(HandoverScreen&, const Json&) { VANTERO_PENDING("editMaterialExtra"); }
void openSiteSheetDialog(HandoverScreen&) { VANTERO_PENDING("openSiteSheetDialog"); }
// There is no return statement, so this body relies on the macro not coming back normally.
std::optional<Json> openAttachmentAssignmentDialog(HandoverScreen&, const Json&) {
    VANTERO_PENDING("openAttachmentAssignmentDialog");
}
void editAttachmentAssignment(HandoverScreen&, const Json&) { VANTERO_PENDING("editAttachmentAssignment"); }
void removeAttachmentAssignment(HandoverScreen&, const Json&) { VANTERO_PENDING("removeAttachmentAssignment"); }
// Empty until the mounting exchange is built; the block stays closed.
QWidget* buildMountingExchangeContent(HandoverScreen&, QWidget* parent) { return new QWidget(parent); }
void exportQuotaraPlanPackage(HandoverScreen&) { VANTERO_PENDING("exportQuotaraPlanPackage"); }

}  // namespace vantero
