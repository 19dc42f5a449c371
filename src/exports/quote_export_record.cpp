/*
 * Notes a quote export in the project's round-trip section and returns the result as a new
 * project; the one passed in stays unchanged. The record joins the source identifiers of the
 * planning record with a fingerprint of the technical state, and the list of records is kept free
 * of repeats and bounded in length.
 */
#include "exports/quote_export_record.hpp"

#include "document/schema_version.hpp"
#include "handover/quote_roundtrip.hpp"

namespace vantero {

Json recordQuoteExport(const Json& project, const Json& planningRecord, const Json* aerialSource,
                       const Json* technicalProject) {
    Json next = deepCopyJson(project);
    Json section = deepCopyJson(readQuoteRoundtrip(project));
    const Json& source = jsonAt(planningRecord, "source");
    Json record = Json::object();
    for (const char* key : {"application", "projectId", "variantId", "revisionId", "edition"})
        record[key] = jsonAt(source, key);
    const Json& exportId = jsonAt(planningRecord, "exportId");
    record["exportId"] = exportId;
    // The project itself is fingerprinted unless the caller hands over a separate technical
    // project.
    record["technicalSha256"] = computeTechnicalFingerprint(technicalProject ? *technicalProject : project);
    if (aerialSource) record["aerialSource"] = *aerialSource;

    Json exports = Json::array();
    const Json& old = jsonAt(section, "exports");
    if (old.is_array()) {
        // An older record of the same export is dropped, so repeating an export replaces it and
        // moves it to the end.
        for (const Json& entry : old)
            if (jsonAt(entry, "exportId") != exportId) exports.push_back(entry);
    }
    exports.push_back(std::move(record));
    // New records are appended, so the surplus is cut from the front, where the oldest are: one
    // above the limit removes just the first.
    if (exports.size() > kMaxQuoteExportRecords)
        exports.erase(exports.begin(), exports.begin() + static_cast<std::ptrdiff_t>(exports.size() -
                                                                                     kMaxQuoteExportRecords));
    section["exports"] = std::move(exports);
    next["quoteRoundtrip"] = std::move(section);
    raiseSchemaVersion(next);
    return next;
}

}  // namespace vantero
