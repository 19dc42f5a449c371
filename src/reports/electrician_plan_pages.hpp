#pragma once
// The electrician plan as pages of a document its caller owns: the plan
// pages, then the existing meter cabinet, the grid connection with its
// checklist, the cable list with its partial checks and the studies.
#include "document/json.hpp"
#include "exports/document_builders.hpp"
#include "reports/pdf_document.hpp"

namespace vantero {

// Refuses a plan out of scope or invalid before any page is added; a
// failing study prints "OFFEN: " and the next one follows.
void addElectricianPlanPages(PdfDocument& document, const Json& project, const ExportFonts& fonts);

}  // namespace vantero
