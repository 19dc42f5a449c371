#pragma once
// The electrician plan PDF: one diagram page per single-line sheet, then
// the text sections of the profile, added to a document the caller opened
// and will finish. Runs inside the export worker.
#include <string>

#include "document/json.hpp"
#include "exports/document_builders.hpp"
#include "reports/pdf_document.hpp"

namespace vantero {

// profile "full", "plans" or "overview"; paper "auto" or "a3". Refusals
// (plan not selected, invalid plan, model or sheet failures) come before
// any page is added; the cancel token is checked between pages.
void buildElectricianPlanPdf(PdfDocument& document, const Json& project, const ExportFonts& fonts,
                             const std::string& profile = "full", const std::string& paper = "auto");

}  // namespace vantero
