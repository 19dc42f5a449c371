#pragma once
// The input fingerprint of the combination comparison: the optimisation
// job, one stamp per saved variant of the group and the catalog, as one
// canonical JSON text. A result is shown only while this text is unchanged.
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// One saved variant of the group; the project is not copied.
struct ComparisonEntry {
    std::string_view id;
    const Json* project = nullptr;
};

// Lower-case hex SHA-256 of the canonical JSON of the project without its
// keys analysisWorkspace, revisionInfo and schemaVersion.
std::string comparisonVariantStamp(const Json& project);

// canonicalJson of {settings: job, entries: [{id, stamp}], catalog}.
std::string fingerprintComparisonInputs(const Json& job, const std::vector<ComparisonEntry>& entries,
                                        const Json& catalog);

}  // namespace vantero
