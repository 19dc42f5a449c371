#pragma once
// The store side of saving the current project: the background worker's
// guarded transaction and the synchronous save transactions.
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

inline constexpr const char* kPendingSaveSetting = "pendingProjectSave";
inline constexpr const char* kCurrentProjectSetting = "currentProject";
inline constexpr const char* kCompanyIdSetting = "companyId";
inline constexpr const char* kCompanySwitched = "Kundenbetrieb wurde gewechselt.";
inline constexpr const char* kSaveDeletesNewProject = "Das neue Projekt darf nicht zugleich gelöscht werden.";

// The newest version row of the project {id, project_id, name, created,
// reason}, or null when there is none.
Json latestRevisionInfo(const ProjectStore& store, std::string_view projectId);

// The worker: validates the project, opens its own connection to the store
// file, checks the company and commits only while the token and
// currentProject still match. message {project, path, id, token,
// companyId} → {saved} and, when saved, revisionInfo.
Json saveProjectInBackground(const Json& message, const Json& referenceData);

// One BEGIN IMMEDIATE transaction: writes only while pendingProjectSave
// equals the token and currentProject is unset or the id; true when written.
bool storeProjectIfCurrent(const ProjectStore& store, std::string_view token, std::string_view id,
                           std::string_view projectText, std::string_view customerName);

// The synchronous save: removes the pending token (so that a background
// save under way commits nothing), writes the project, sets
// currentProject and deletes deleteProjectId, all in one transaction.
void saveProjectTransaction(const ProjectStore& store, const std::string& id, const Json& project,
                            const std::optional<std::string>& deleteProjectId = std::nullopt);

// Writes one project with its version inside the savepoint
// "project_save".
void writeProjectSavepoint(const ProjectStore& store, const std::string& id, const Json& project);

}  // namespace vantero
