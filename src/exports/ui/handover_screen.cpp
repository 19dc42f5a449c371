#include "exports/ui/handover_screen.hpp"

namespace vantero {

HandoverScreen::HandoverScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    buildPendingPageContent(this, QStringLiteral("Montageunterlagen"));
}

}  // namespace vantero
