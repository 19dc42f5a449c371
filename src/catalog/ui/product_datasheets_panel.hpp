#pragma once
// The product data sheets of the report page: which original data sheets
// belong to the planned products. A stand-in until the data sheet
// preparation is built; it only names what is missing.
#include <QFrame>
#include <functional>

namespace vantero {

class WorkspaceModel;

class ProductDatasheetsPanel final : public QFrame {
    Q_OBJECT
public:
    ProductDatasheetsPanel(WorkspaceModel& model, bool exporting, std::function<void()> changed,
                           QWidget* parent = nullptr);
    void setExporting(bool exporting);

private:
    WorkspaceModel& model_;
    std::function<void()> changed_;
    bool exporting_ = false;
};

}  // namespace vantero
