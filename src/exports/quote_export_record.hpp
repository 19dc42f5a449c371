#pragma once
// Remembering a saved plan package of the quoting tool in the project's
// `quoteRoundtrip.exports`, so a later quote return can be matched to it.
#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kMaxQuoteExportRecords = 30;

// A new project: a copy of project whose quoteRoundtrip.exports ends with
// the record of planningRecord (its `source` keys and `exportId`), stamped
// with the technical fingerprint of technicalProject (else of project) and
// a copy of aerialSource when given. An earlier record of the same
// exportId is dropped, only the newest 30 stay, the format version rises
// as the section needs.
Json recordQuoteExport(const Json& project, const Json& planningRecord, const Json* aerialSource,
                       const Json* technicalProject);

}  // namespace vantero
