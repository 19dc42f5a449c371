/*
 * Defines applyStringDesignProposal as a bare VANTERO_PENDING marker that uses none of its
 * arguments.
 */
#include "design/electrical_selection.hpp"
#include "document/pending.hpp"

namespace vantero {

Json applyStringDesignProposal(const Json&, const Json&, const Json&, const Json&, bool) {
    VANTERO_PENDING("applyStringDesignProposal");
}

}  // namespace vantero
