#pragma once
// The project section `quoteRoundtrip`: exports of the planning to the
// quoting tool, the active quote, replaced cost states and report
// deliveries, tied to the planning by the technical and cost fingerprints.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// {version 1, exports [], history []}.
Json defaultQuoteRoundtrip();
// The project's own section, or the shared default when it has none.
const Json& readQuoteRoundtrip(const Json& project);
// Throws a FormatError with the first broken rule; a project without the
// section passes.
void validateQuoteRoundtrip(const Json& project);
// True while the active quote's technical and cost fingerprints equal the
// project's and its prices are confirmed.
bool isActiveQuoteCurrent(const Json& project);
// SHA-256 of the stable JSON of the project without costs and bookkeeping;
// the feed-in mode stays in as the only part of the economics.
std::string computeTechnicalFingerprint(const Json& project);
// The first export record with that exportId, or null.
const Json* findExportRecord(const Json& section, std::string_view exportId);

}  // namespace vantero
