#pragma once
// "Rückgabe prüfen und übernehmen": a mounting program's response picked,
// checked against the planning and its evidence files, confirmed, a store
// backup taken on a worker, and only then made the current project. Every
// wait is followed by a check that the project stayed as it was.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kMountingReturnBackupReason = "vor-montagerueckgabe";
inline constexpr const char* kMountingReturnTypeLabel = "Vantero-Montagerückgabe";
inline constexpr const char* kReturnChangedDuringPick = "Projekt wurde geändert. Rückgabe erneut auswählen.";
inline constexpr const char* kReturnChangedDuringConfirm =
    "Projekt wurde inzwischen geändert. Rückgabe erneut auswählen.";

// What the return needs of the hand-over screen and the workspace.
class MountingReturnHost {
public:
    using Done = std::function<void(std::exception_ptr)>;
    virtual ~MountingReturnHost() = default;
    // False once the screen was closed.
    virtual bool shown() const = 0;
    virtual const Json& currentProject() const = 0;
    virtual std::string currentProjectId() const = 0;
    virtual std::int64_t editRevision() const = 0;
    // The chosen JSON file's text (at most 8 MiB, else "Datei ist zu
    // groß."), nothing when cancelled.
    virtual std::optional<std::string> pickReturnFile() = 0;
    virtual bool confirm(const std::string& question) = 0;
    virtual void setBusy(bool busy) = 0;
    // A backup of the store under reason, written off the main thread;
    // done comes back on the main thread with null or the failure.
    virtual void createBackup(const std::string& reason, Done done) = 0;
    virtual void replaceCurrentProject(const Json& project, const std::string& id) = 0;
};

// The file's text as a response object: checked as outside JSON before
// anything reads it; anything but an object is no supported format.
Json decodeMountingReturn(std::string_view text);

// "Geprüfte Rückgabe von <provider> übernehmen? …"
std::string mountingReturnQuestion(const Json& response, const Json& updatedProject);

// The whole action; done runs once with null (applied, cancelled, declined
// or the screen gone) or the failure to show. Nothing is changed and no
// backup is made before the confirmation.
void applyMountingReturn(std::shared_ptr<MountingReturnHost> host, MountingReturnHost::Done done);

}  // namespace vantero
