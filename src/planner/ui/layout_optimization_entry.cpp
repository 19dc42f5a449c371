#include "planner/ui/layout_optimization_entry.hpp"

#include "document/pending.hpp"

namespace vantero {

void showLayoutOptimizationDialog(PlannerScreenState&, QWidget*) { VANTERO_PENDING("showLayoutOptimizationDialog"); }

}  // namespace vantero
