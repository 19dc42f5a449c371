#pragma once
// The park section "Elektrische Infrastruktur & Vermarktung" of the
// detailed customer report and the installation report, for ground parks
// only.
#include <vector>

#include "document/json.hpp"
#include "reports/page_model.hpp"
#include "reports/report_context.hpp"

namespace vantero {

// The blocks of the section, its heading first. firstYearTotals: the
// `totals` of year 1 of the main scenario (energies in kWh by key);
// mainEconomics: the `econ` of the scenario "mittel"; either may be
// nullptr (the installation report gives neither). Catches nothing: a
// failing sheet build or cable evaluation passes out with its sentence.
std::vector<BlockPtr> buildParkInfrastructureReportSection(const Json& project, ReportContext& context,
                                                           const Json* firstYearTotals = nullptr,
                                                           const Json* mainEconomics = nullptr);

}  // namespace vantero
