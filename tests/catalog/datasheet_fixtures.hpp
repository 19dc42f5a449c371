#pragma once
// A catalog module whose data sheet source is a verified PDF, planned on
// the open project of a started workspace.
#include <string>

#include "document/json.hpp"
#include "document/planning_workflow.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero::test {

inline Json sheetArticle(const std::string& name, const std::string& sheet) {
    const std::string url = "https://hersteller.example.com/modul.pdf";
    return {{"id", "ds-mod"}, {"sku", "DS-1"}, {"name", name}, {"manufacturer", "Sonnwerk"},
            {"category", "module"}, {"electrical", {{"source", url}}},
            {"provenance", {{"evidence", Json::array({{{"url", url}, {"sha256", sha256Hex(sheet)}}})}}}};
}

// Adds the article to the catalog in memory and plans 20 of it.
inline void planSheetModule(WorkspaceController& controller, const std::string& name, const std::string& sheet) {
    Json catalog = controller.catalog();
    catalog["products"].push_back(sheetArticle(name, sheet));
    controller.setCatalog(catalog);
    controller.project()["system"]["moduleCount"] = 20;
    Json planner = defaultPlannerSection();
    planner["moduleId"] = "ds-mod";
    controller.project()["planner"] = planner;
    controller.markProjectChanged(false);
}

}  // namespace vantero::test
