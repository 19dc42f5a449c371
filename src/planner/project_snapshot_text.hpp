#pragma once
// The project's canonical text as the planner's undo snapshots hold it,
// kept per edit revision and deflated per top-level section, so that a
// view-state push does not write the project again and an edit writes only
// the sections it changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "planner/snapshot_compression.hpp"

namespace vantero {

struct ProjectSection {
    std::string key;
    Json value;
    std::string text;  // "key":value in canonical JSON
    std::shared_ptr<const DeflatedPiece> piece;
};

struct ProjectTextCache {
    std::int64_t editRevision = -1;
    std::string projectId;
    std::string text;  // canonical JSON of the whole project
    std::vector<ProjectSection> sections;  // in canonical key order
};

// Brings the cache up to the project unless revision and id are unchanged.
const ProjectTextCache& refreshProjectText(ProjectTextCache& cache, const Json& project, std::int64_t editRevision,
                                           const std::string& projectId);

}  // namespace vantero
