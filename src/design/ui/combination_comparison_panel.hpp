#pragma once
// The combination search and customer comparison of the analysis page (record analysisWorkspace.optimization).
// Until it is built the panel only says so.
#include <QWidget>
#include <functional>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

class CombinationComparisonPanel final : public QWidget {
    Q_OBJECT
public:
    CombinationComparisonPanel(WorkspaceController& controller, Json record, std::function<void(const Json&)> onChanged,
       QWidget* parent = nullptr);
    // The record as stored now; the panel updates in place.
    void setRecord(Json record);

private:
    Json record_;
    std::function<void(const Json&)> onChanged_;
};

}  // namespace vantero
