#pragma once
// The last calculation result of each project, kept in a file beside the
// store (<company folder>/results/<project id>.json), so that a restart or a
// reopened project shows it again. It is taken back only while the stamp of
// its inputs equals that of the open project: a result of other inputs is
// never shown as current.
#include <filesystem>
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

// Fingerprint of what a calculation of the open project reads: the project
// without the parts that change without a new calculation (meta apart from
// the customer address, the analysis workspace, the hand-over, the catalog
// draft, the review stamp, the installer, the variant's name, bookkeeping),
// the reference data,
// the catalog entries of the storage check and the program version.
std::string calculationInputStamp(WorkspaceController& controller);

// The file of a project's result; none without an open store or for an id
// that cannot name a file.
std::optional<std::filesystem::path> storedResultFile(const WorkspaceController& controller,
                                                      const std::string& projectId);

// Worker side: writes {stamp, result} under a temporary name beside file
// and returns that name; commitStoredResult moves it into place once the
// answer became the current result, discardStoredResult removes it.
std::filesystem::path writeStoredResultDraft(const std::filesystem::path& file, const std::string& stamp,
                                             const Json& result);
void commitStoredResult(const std::filesystem::path& draft, const std::filesystem::path& file);
void discardStoredResult(const std::filesystem::path& draft);

// Makes the open project's stored result the current one when its stamp
// matches; otherwise sets resultOutdated when a result of other inputs was
// stored. Removes the project's drafts that no answer will move into place.
// Never throws: an unreadable file only means no result.
void adoptStoredResult(WorkspaceController& controller);

// The project was deleted: its result goes too.
void forgetStoredResult(const WorkspaceController& controller, const std::string& projectId);

}  // namespace vantero
