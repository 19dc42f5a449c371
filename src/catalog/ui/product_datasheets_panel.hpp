#pragma once
// "Produktdatenblätter": which planned products have a verified data sheet
// and why the others have none, with the button that prepares them now.
// Holds nothing of its own; every notification of the workspace rebuilds
// it from the project, the catalog and the preparation flag.
#include <QFrame>
#include <QPointer>
#include <functional>

#include "shell/workspace_model.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;

class ProductDatasheetsPanel final : public QFrame {
    Q_OBJECT
public:
    // exporting: the host page runs an export of its own; prepared: called
    // after a successful preparation.
    ProductDatasheetsPanel(WorkspaceModel& model, bool exporting, std::function<void()> prepared,
                           QWidget* parent = nullptr);
    ~ProductDatasheetsPanel() override;
    void setExporting(bool exporting);
    void refresh();
    // "Datenblätter jetzt prüfen".
    void prepareNow();

    // Parts the tests look at.
    CollapsibleGroup* tile() const { return tile_; }
    QPushButton* prepareButton() const { return prepare_; }
    QString statusLine() const;
    // Name and reason of every row shown.
    QStringList rowTexts() const;

private:
    bool preparing() const;

    WorkspaceModel& model_;
    std::function<void()> prepared_;
    bool exporting_ = false;
    WorkspaceModel::ListenerId listener_ = 0;
    CollapsibleGroup* tile_ = nullptr;
    QPushButton* prepare_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::string shownRows_;
};

}  // namespace vantero
