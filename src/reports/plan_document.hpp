#pragma once
// The state of one electrician plan build and the blocks its text sections
// are made of: heading, text, small and bullet lines, plan tables, the
// backup concept block, the rule sources and the sections shared by all
// profiles (planned wiring, plan status).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"
#include "electrician_plan/single_line_model.hpp"
#include "reports/pdf_document.hpp"
#include "reports/plan_pdf_frame.hpp"
#include "single_line/diagram_sheet.hpp"

namespace vantero {

// Everything one build reads once: the model and the sheets are built a
// single time and reused for the unit field pages.
struct PlanDocumentBuild {
    const Json& project;
    Json electricalDesign = Json::object();
    Json settings = Json::object();
    SingleLineModel model;
    std::vector<DiagramSheet> sheets;
    std::optional<Json> planned;
    std::int64_t createdMicros = 0;
    PlanPageFrame frame;
    Color textColor = kBlack;

    PlanDocumentBuild(const Json& project, SingleLineModel model);
};
// Reads the state of a project whose plan is selected and valid; the
// model's and the sheets' refusals pass on.
PlanDocumentBuild readPlanDocumentBuild(const Json& project, Color textColor = kBlack);

BlockPtr planHeadingLine(const std::string& text);
BlockPtr planTextLine(const PlanDocumentBuild& build, const std::string& text, double size = 9);
BlockPtr planBulletLine(const PlanDocumentBuild& build, const std::string& item, double size = 9);
BlockPtr planTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows);

// Title and address of the four rule sources, in their order.
const std::vector<std::pair<std::string, std::string>>& planRuleSources();
BlockPtr planSourceLine(const PlanDocumentBuild& build, const std::pair<std::string, std::string>& source);

std::vector<BlockPtr> addBackupConceptBlock(const PlanDocumentBuild& build, const std::string& heading);

void addPlannedWiringSection(PdfDocument& document, const PlanDocumentBuild& build, const std::string& profile);
void addPlanStatusSection(PdfDocument& document, const PlanDocumentBuild& build, const std::string& profile);

// The text sections of a park in profile "full".
void addParkPlanSections(PdfDocument& document, const PlanDocumentBuild& build);
// The text sections of a rooftop plant in profile "full".
void addRooftopPlanSections(PdfDocument& document, const PlanDocumentBuild& build);

}  // namespace vantero
