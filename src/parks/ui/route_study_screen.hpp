#pragma once
// The route and station assignment study of a ground park (record analysisWorkspace.routing).
// Until it is built the panel only says so.
#include <QWidget>
#include <functional>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

class RouteStudyScreen final : public QWidget {
    Q_OBJECT
public:
    RouteStudyScreen(WorkspaceController& controller, Json record, std::function<void(const Json&)> onChanged,
       QWidget* parent = nullptr);
    // The record as stored now; the panel updates in place.
    void setRecord(Json record);

private:
    Json record_;
    std::function<void(const Json&)> onChanged_;
};

}  // namespace vantero
