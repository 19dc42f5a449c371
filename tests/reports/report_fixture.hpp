#pragma once
// Fonts and a laid-out page model for the document tests.
#include <string>
#include <vector>

#include "reports/page_layout.hpp"
#include "reports/page_model.hpp"
#include "reports/report_context.hpp"
#include "reports/report_theme.hpp"

namespace vantero::testing_support {

const std::string& regularFontBytes();
const std::string& boldFontBytes();
const ReportTheme& sharedTheme();
ReportContext fontContext(Json result = Json::object());

std::vector<const PageItem*> itemsOf(const std::vector<PageItem>& items, PageItem::Kind kind);
std::vector<const PageItem*> fillsOf(const std::vector<PageItem>& items, Color color);
const PageItem* textRun(const std::vector<PageItem>& items, const std::string& text);

}  // namespace vantero::testing_support
