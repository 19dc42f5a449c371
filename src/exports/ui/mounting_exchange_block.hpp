#pragma once
// The hand-over screen's block "Montagesystem: Übergabe und Rücknahme":
// the request export, the checked return and the review check box of the
// exchange with a mounting-system planning program.
#include <QWidget>
#include <memory>

#include "shell/workspace_model.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class MountingExchangeBlock final : public QWidget {
    Q_OBJECT
public:
    explicit MountingExchangeBlock(WorkspaceModel& model, QWidget* parent = nullptr);
    ~MountingExchangeBlock() override;

    // Brings the lines and the check box up to date from the project.
    void refresh();
    // True while the backup before a return runs.
    bool busy() const { return busy_; }

    QPushButton* exportButton() const { return export_; }
    QPushButton* returnButton() const { return return_; }
    // Hidden while the project has no exchange record.
    QWidget* exchangeDetails() const { return details_; }
    QLabel* statusLine() const { return status_; }
    QLabel* sourceLine() const { return source_; }
    QLabel* documentLines() const { return documents_; }
    QCheckBox* reviewBox() const { return review_; }

    // "Montageplanung exportieren".
    void exportMountingExchange();
    // "Rückgabe prüfen und übernehmen".
    void applyMountingReturn();

private:
    class ReturnHost;
    void setBusy(bool busy);

    WorkspaceModel& model_;
    WorkspaceModel::ListenerId listener_ = 0;
    bool busy_ = false;
    QPushButton* export_ = nullptr;
    QPushButton* return_ = nullptr;
    QLabel* busyLine_ = nullptr;
    QWidget* details_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* source_ = nullptr;
    QLabel* documents_ = nullptr;
    QCheckBox* review_ = nullptr;
};

}  // namespace vantero
