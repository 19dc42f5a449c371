#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// Lower-case hex SHA-256 of the canonical JSON of the project without its
// top-level keys analysisWorkspace, revisionInfo and schemaVersion. Studies,
// bookkeeping and a raised format version leave it unchanged.
std::string computePlanningStamp(const Json& project);

// Canonical JSON of an object without some of its top-level keys, written
// without copying the rest.
std::string canonicalJsonWithout(const Json& object, std::initializer_list<std::string_view> skipped);

}  // namespace vantero
