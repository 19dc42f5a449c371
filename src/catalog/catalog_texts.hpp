#pragma once
// Two small text helpers of the catalog screens' texts.
#include <string>
#include <vector>

#include "document/json.hpp"
#include "reports/page_texts.hpp"  // listOrEmpty

namespace vantero {

// The text of a string value, else the fallback.
std::string textOr(const Json& value, const std::string& fallback = {});

std::string joinTexts(const std::vector<std::string>& parts, const std::string& separator);

}  // namespace vantero
