#pragma once
// The panel of the hand-over screen for the exchange with the quoting tool.
#include <QFrame>

namespace vantero {

class WorkspaceModel;

class QuotaraExchangePanel final : public QFrame {
    Q_OBJECT
public:
    QuotaraExchangePanel(WorkspaceModel& model, QWidget* parent = nullptr);
    void refresh();

private:
    WorkspaceModel& model_;
};

}  // namespace vantero
