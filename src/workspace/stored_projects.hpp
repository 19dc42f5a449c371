#pragma once
// Rows of the project store: stored projects, their automatic versions and
// the project list with its word search. Every operation runs on the given
// store's connection; transactions are opened by the callers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

inline constexpr int kHistoryVersionsPerProject = 50;
inline constexpr int kHistoryListLimit = 200;
inline constexpr const char* kUnnamedProject = "Unbenanntes Projekt";
inline constexpr const char* kReasonCreated = "Projekt angelegt";
inline constexpr const char* kReasonSaved = "Projekt gespeichert";

// The stored document of a project, or nothing when no row exists. Stored
// text passes the import guard; a value that is no object is refused.
std::optional<Json> loadStoredProject(const ProjectStore& store, std::string_view projectId);

// Writes the project row and its version row, unless the stored content is
// the same document (canonically equal). Returns true when it wrote.
bool writeProjectWithHistory(const ProjectStore& store, std::string_view projectId, std::string_view contentText,
                             std::string_view name);

// writeProjectWithHistory with the document as plain JSON text and the name
// taken from meta.customerName, which must be a text.
bool writeProjectMap(const ProjectStore& store, std::string_view projectId, const Json& project);

void deleteStoredProject(const ProjectStore& store, std::string_view projectId);

struct ProjectListQuery {
    std::string search;
    std::optional<std::int64_t> limit;
    std::optional<std::string> groupId;
    std::int64_t offset = 0;
};

// Rows {id, name, updated, group_id, variant_name, project_no, street, city},
// newest first by `updated`, equal times by id.
Json queryProjectList(const ProjectStore& store, const ProjectListQuery& query = {});

// Version rows {id, project_id, name, created, reason}, newest first, at
// most 200; all projects (deleted ones included) without a project id.
Json queryProjectHistory(const ProjectStore& store, const std::optional<std::string>& projectId = std::nullopt);

// The document of a version, or nothing when the version is gone.
std::optional<Json> loadHistoryContent(const ProjectStore& store, std::int64_t versionId);

}  // namespace vantero
