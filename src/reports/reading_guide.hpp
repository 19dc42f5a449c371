#pragma once
// "Ihr Weg durch den Bericht": the clickable table of contents of the
// detailed report, inserted after its first page group.
#include "reports/page_frame.hpp"

namespace vantero {

// Run after every other page group was added. One line per recorded
// heading but the first, each linking to its own anchor with the final
// number of the page the heading stands on.
void addReadingGuidePage(ReportBuild& build);

}  // namespace vantero
