#include "consumption/ui/operation_comparison_panel.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"

namespace vantero {

OperationComparisonPanel::OperationComparisonPanel(WorkspaceController&, Json record, std::function<void(const Json&)> onChanged, QWidget* parent)
    : QWidget(parent), record_(std::move(record)), onChanged_(std::move(onChanged)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeSmallText(QString::fromUtf8(kNotAvailableText), this));
}

void OperationComparisonPanel::setRecord(Json record) { record_ = std::move(record); }

}  // namespace vantero
