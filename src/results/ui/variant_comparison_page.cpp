#include "results/ui/variant_comparison_page.hpp"

namespace vantero {

VariantComparisonPage::VariantComparisonPage(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    buildPendingPageContent(this, QStringLiteral("Varianten"));
}

}  // namespace vantero
