#pragma once
// The page frame of the electrical pre-planning sections (A4 portrait after
// the electrician plan pages), their heading style, the figure format and
// the evaluation block of one planned cable.
#include <string>
#include <vector>

#include "document/figure_text.hpp"
#include "document/json.hpp"
#include "reports/pdf_document.hpp"

namespace vantero {

// The installer and the project (planProjectText), blank parts left out.
std::string prePlanningHeaderText(const Json& project);
std::vector<BlockPtr> prePlanningHeader(const Json& project);
std::string prePlanningFooterText(int page, int pages);
std::vector<BlockPtr> prePlanningFooter(int page, int pages);
// 17 pt bold, 12 pt above and below.
BlockPtr prePlanningHeading(const std::string& text);

// Blocks flowing over A4 portrait pages (margins 36) with that header and
// footer; page numbers count the whole document.
void addPrePlanningSection(PdfDocument& document, const Json& project, const std::vector<BlockPtr>& blocks);
inline void addPrePlanningPageGroup(PdfDocument& document, const Json& project, const std::vector<BlockPtr>& blocks) {
    addPrePlanningSection(document, project, blocks);
}

// A number as a figure of its kind (decimal comma, the kind's decimals,
// without the unit), "offen" for none, any other value in its text form.
std::string formatFigureOrOpen(const Json& value, Figure kind);
// A stored text, "offen" for none or a blank one; a number in its text form.
std::string textOrOpenValue(const Json& value);

// The blocks of one cable of the cable list: length, voltage change and
// loss, the stored segments, the evaluated limits and what is open.
// evaluateCableRun's refusal passes on.
std::vector<BlockPtr> cableEvaluationBlock(const Json& cable);
// The same blocks from an evaluation already made.
std::vector<BlockPtr> cableEvaluationBlock(const Json& cable, const Json& evaluation);
inline std::vector<BlockPtr> describeCableEvaluation(const Json& cable) { return cableEvaluationBlock(cable); }

}  // namespace vantero
