#include "shell/report_page.hpp"

namespace vantero {

ReportPage::ReportPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    buildPendingPageContent(this, QStringLiteral("Bericht"));
}

}  // namespace vantero
