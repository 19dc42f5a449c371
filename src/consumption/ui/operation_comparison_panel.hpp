#pragma once
// The comparison of measured operation with the plan (record analysisWorkspace.operation, null while none).
// Until it is built the panel only says so.
#include <QWidget>
#include <functional>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

class OperationComparisonPanel final : public QWidget {
    Q_OBJECT
public:
    OperationComparisonPanel(WorkspaceController& controller, Json record, std::function<void(const Json&)> onChanged,
       QWidget* parent = nullptr);
    // The record as stored now; the panel updates in place.
    void setRecord(Json record);

private:
    Json record_;
    std::function<void(const Json&)> onChanged_;
};

}  // namespace vantero
