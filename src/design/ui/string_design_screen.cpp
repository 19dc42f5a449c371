#include "design/ui/string_design_screen.hpp"

namespace vantero {

StringDesignScreen::StringDesignScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    buildPendingPageContent(this, QStringLiteral("Verschaltung"));
}

}  // namespace vantero
