/*
 * Passes one function's name to the VANTERO_PENDING macro and ignores both parameters.
 */
#include "consumption/ui/storage_comparison_action.hpp"

#include "document/pending.hpp"

namespace vantero {

void adoptCatalogCostsAndRecalculate(QWidget*, FormHost&) { VANTERO_PENDING("adoptCatalogCostsAndRecalculate"); }

}  // namespace vantero
