#include "design/electrical_selection.hpp"
#include "document/pending.hpp"

namespace vantero {

bool isElectricalSelectionCurrent(const Json&) { VANTERO_PENDING("isElectricalSelectionCurrent"); }

Json applyStringDesignProposal(const Json&, const Json&, const Json&, const Json&, bool) {
    VANTERO_PENDING("applyStringDesignProposal");
}

}  // namespace vantero
