#pragma once
class QWidget;

namespace vantero {

class WorkspaceModel;

// Before a calculation: whether the project's own costs or those of its
// catalog draft apply. True to go on with the calculation.
bool adoptCatalogDraftCosts(QWidget* context, WorkspaceModel& model);

}  // namespace vantero
