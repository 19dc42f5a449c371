/*
 * Entry for the planner's 3D view; its body reads neither argument.
 */
#include "planner/ui/layout_optimization_entry.hpp"

#include "document/pending.hpp"

namespace vantero {

void openScene3dView(PlannerScreenState&, QWidget*) { VANTERO_PENDING("Scene3dViewDialog"); }

}  // namespace vantero
