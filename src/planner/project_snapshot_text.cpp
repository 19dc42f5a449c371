#include "planner/project_snapshot_text.hpp"

#include <algorithm>

namespace vantero {

namespace {

// The project's sections in canonical key order, each written and deflated
// again only when its value changed. The comparison ignores key order and
// the kind of whole numbers, which canonical JSON ignores too: a project
// restored from a snapshot comes back in canonical key order.
void refreshProjectSections(ProjectTextCache& cache, const Json& project) {
    std::vector<std::string> keys;
    keys.reserve(project.size());
    for (const auto& entry : project.items()) keys.push_back(entry.key());
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) { return utf16Less(a, b); });
    std::vector<ProjectSection> sections;
    sections.reserve(keys.size());
    for (std::string& key : keys) {
        const Json& value = project[key];
        const auto kept = std::find_if(cache.sections.begin(), cache.sections.end(),
                                       [&key](const auto& section) { return section.key == key; });
        if (kept != cache.sections.end() && jsonEquals(kept->value, value)) {
            sections.push_back(std::move(*kept));
            continue;
        }
        ProjectSection section;
        section.text = canonicalJson(Json(key)) + ":" + canonicalJson(value);
        section.piece = std::make_shared<const DeflatedPiece>(deflatePiece(section.text));
        section.key = std::move(key);
        section.value = value;
        sections.push_back(std::move(section));
    }
    cache.sections = std::move(sections);
}

}  // namespace

const ProjectTextCache& refreshProjectText(ProjectTextCache& cache, const Json& project, std::int64_t editRevision,
                                           const std::string& projectId) {
    if (cache.editRevision == editRevision && cache.projectId == projectId && !cache.text.empty()) return cache;
    cache.editRevision = editRevision;
    cache.projectId = projectId;
    refreshProjectSections(cache, project);
    std::size_t length = 2;
    for (const auto& section : cache.sections) length += section.text.size() + 1;
    cache.text.clear();
    cache.text.reserve(length);
    cache.text += '{';
    for (std::size_t i = 0; i < cache.sections.size(); ++i) {
        if (i > 0) cache.text += ',';
        cache.text += cache.sections[i].text;
    }
    cache.text += '}';
    return cache;
}

}  // namespace vantero
