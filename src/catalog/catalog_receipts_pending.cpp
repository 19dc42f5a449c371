/*
 * Gives applySignedCatalogUpdate a body that only invokes the pending macro, ignoring its
 * arguments.
 */
#include "catalog/catalog_receipts.hpp"
#include "document/pending.hpp"

namespace vantero {

void applySignedCatalogUpdate(const ProjectStore&, const Json&, bool) { VANTERO_PENDING("applySignedCatalogUpdate"); }

}  // namespace vantero
