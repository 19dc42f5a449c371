#include "handover/ui/quotara_exchange_panel.hpp"

namespace vantero {

// Shows nothing until the quote return is built.
QuotaraExchangePanel::QuotaraExchangePanel(WorkspaceModel& model, QWidget* parent) : QFrame(parent), model_(model) {
    setObjectName(QStringLiteral("quotaraExchangePanel"));
    hide();
}

void QuotaraExchangePanel::refresh() {}

}  // namespace vantero
