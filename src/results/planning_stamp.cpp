/*
 * Turns a record into canonical text without chosen top-level keys and hashes it, so that a change
 * in those keys leaves the project's stamp as it was.
 */
#include "results/planning_stamp.hpp"

#include <algorithm>
#include <vector>

namespace vantero {

std::string canonicalJsonWithout(const Json& object, std::initializer_list<std::string_view> skipped) {
    if (!object.is_object()) return canonicalJson(object);
    std::vector<const std::pair<const std::string, Json>*> kept;
    kept.reserve(object.size());
    for (const auto& entry : object.get_ref<const Json::object_t&>()) {
        // Only the top level is filtered: a nested key of the same name still counts.
        if (std::find(skipped.begin(), skipped.end(), entry.first) == skipped.end()) kept.push_back(&entry);
    }
    // UTF-16 order differs from byte order once characters beyond U+FFFF occur, so the keys are
    // sorted explicitly.
    std::sort(kept.begin(), kept.end(), [](const auto* a, const auto* b) { return utf16Less(a->first, b->first); });
    std::string out = "{";
    for (const auto* entry : kept) {
        if (out.size() > 1) out += ',';
        appendJsonText(out, entry->first);
        out += ':';
        out += canonicalJson(entry->second);
    }
    out += '}';
    return out;
}

std::string computePlanningStamp(const Json& project) {
    return sha256Hex(canonicalJsonWithout(project, {"analysisWorkspace", "revisionInfo", "schemaVersion"}));
}

}  // namespace vantero
