#pragma once
// The groups of calculation inputs in which compared variants differ, as
// the variant comparison and the combination search name them.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Group names in the order of their first differing path; each once. A
// value present in one project and missing in another is a difference.
std::vector<std::string> listDifferingInputGroups(const std::vector<Json>& projects);

}  // namespace vantero
