#include "catalog/ui/product_datasheets_panel.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "document/error_sentence.hpp"

namespace vantero {

ProductDatasheetsPanel::ProductDatasheetsPanel(WorkspaceModel& model, bool exporting, std::function<void()> changed,
                                               QWidget* parent)
    : QFrame(parent), model_(model), changed_(std::move(changed)), exporting_(exporting) {
    setObjectName(QStringLiteral("productDatasheetsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Original-Datenblätter"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* text = new QLabel(QString::fromUtf8(kFunctionNotAvailable), this);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #5f6b7a;"));
    layout->addWidget(title);
    layout->addWidget(text);
}

void ProductDatasheetsPanel::setExporting(bool exporting) { exporting_ = exporting; }

}  // namespace vantero
