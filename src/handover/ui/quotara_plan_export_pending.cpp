/*
 * Defines the export entry point with only a VANTERO_PENDING marker as its body.
 */
#include "document/pending.hpp"
#include "handover/ui/quotara_plan_export.hpp"

namespace vantero {

void exportQuotaraPlanPackage(std::shared_ptr<QuotaraExportHost>) { VANTERO_PENDING("exportQuotaraPlanPackage"); }

}  // namespace vantero
