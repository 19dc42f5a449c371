#include "results/ui/results_page.hpp"

namespace vantero {

ResultsPage::ResultsPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    buildPendingPageContent(this, QStringLiteral("Ergebnis"));
}

}  // namespace vantero
