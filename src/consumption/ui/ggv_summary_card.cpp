#include "consumption/ui/ggv_summary_card.hpp"

#include <QVBoxLayout>

#include "shell/feedback.hpp"

namespace vantero {

GgvSummaryCard::GgvSummaryCard(const Json&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ggvSummaryCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSectionCard(QStringLiteral("GGV · Ergebnis der Vorplanung"), {}, this));
}

}  // namespace vantero
