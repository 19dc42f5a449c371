#include "parks/park_report_section.hpp"

#include "document/pending.hpp"

namespace vantero {

std::vector<BlockPtr> buildParkInfrastructureReportSection(const Json&, ReportContext&, const Json&, const Json&) {
    VANTERO_PENDING("buildParkInfrastructureReportSection");
}

}  // namespace vantero
