#pragma once
// The customer report: the short report, or the detailed report in its
// standard or its shared-supply order, built page group by page group.
#include <string>
#include <vector>

#include "reports/page_frame.hpp"

namespace vantero {

std::vector<BlockPtr> reportCoverBlocks(ReportContext& context, BlockPtr logo);
void addReportCover(ReportBuild& build, BlockPtr logo);
// "Vantero · Kurzbericht · <customer>" or "Vantero · Ausführlicher Bericht · …".
DocumentInfo customerReportInfo(ReportContext& context);
// Every page group of the report in its order, the reading guide last.
void addCustomerReportPages(ReportBuild& build);
// The whole build; resets the context's section counter and returns the
// PDF bytes. Runs in the export worker.
std::string buildCustomerReportDocument(ReportContext& context);

}  // namespace vantero
