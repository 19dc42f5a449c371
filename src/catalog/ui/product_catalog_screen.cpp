#include "catalog/ui/product_catalog_screen.hpp"

namespace vantero {

ProductCatalogScreen::ProductCatalogScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    buildPendingPageContent(this, QStringLiteral("Produkte & Preise"));
}

}  // namespace vantero
