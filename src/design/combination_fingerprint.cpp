/*
 * Builds the text by which a changed comparison input is recognised: project variants enter as
 * hashes, the job and catalog in full. Entry order counts, so the same variants in another order
 * give another text.
 */
#include "design/combination_fingerprint.hpp"

namespace vantero {

std::string comparisonVariantStamp(const Json& project) {
    // A value that is no object has no keys to remove and is hashed whole.
    if (!project.is_object()) return sha256Hex(canonicalJson(project));
    return sha256Hex(canonicalJson(objectWithout(project, {"analysisWorkspace", "revisionInfo", "schemaVersion"})));
}

std::string fingerprintComparisonInputs(const Json& job, const std::vector<ComparisonEntry>& entries,
                                        const Json& catalog) {
    Json list = Json::array();
    for (const ComparisonEntry& entry : entries) {
        Json item = Json::object();
        item["id"] = std::string(entry.id);
        // A null project pointer gets the stamp of JSON null, so its entry still counts.
        item["stamp"] = entry.project ? comparisonVariantStamp(*entry.project) : comparisonVariantStamp(Json());
        list.push_back(std::move(item));
    }
    // Written piece by piece so that the catalog is not copied: canonical
    // key order is catalog, entries, settings.
    std::string text = "{\"catalog\":";
    text += canonicalJson(catalog);
    text += ",\"entries\":";
    text += canonicalJson(list);
    text += ",\"settings\":";
    text += canonicalJson(job);
    text += '}';
    return text;
}

}  // namespace vantero
