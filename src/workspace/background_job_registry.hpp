#pragma once
// The process-wide list of running document exports and the one progress
// text the export banner shows. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

// A text with change listeners (the banner rebuilds on every change).
class ObservableText {
public:
    using ListenerId = std::uint64_t;
    const std::string& value() const { return value_; }
    // Notifies the listeners when the text changes.
    void set(const std::string& text);
    ListenerId addListener(std::function<void()> listener);
    void removeListener(ListenerId id);

private:
    std::string value_;
    ListenerId nextId_ = 1;
    std::map<ListenerId, std::function<void()>> listeners_;
};

inline constexpr const char* kExportPreparing = "Export vorbereiten …";
inline constexpr const char* kExportRunning = "Export läuft …";
inline constexpr const char* kMoreExportsRunning = "Weitere Exporte laufen …";

class BackgroundJobRegistry {
public:
    using ExportToken = std::uint64_t;

    ObservableText exportProgressText;

    // Enters a new token without a job and shows "Export vorbereiten …".
    ExportToken beginExport();
    bool isRegistered(ExportToken token) const;
    // Enters the export's job under its token; an export whose token was
    // removed meanwhile (cancelled) stops with BackgroundJobCancelled.
    void attachJob(ExportToken token, const BackgroundJob& job);
    // A progress report of an export: its `label`, else "Export läuft …".
    void reportProgress(const Json& report);
    // Removes the token; the text empties when no export remains, else
    // reads "Weitere Exporte laufen …".
    void finishExport(ExportToken token);
    std::size_t runningCount() const { return runningJobs_.size(); }

    // Cancels every registered job, forgets all tokens, empties the text.
    void cancelAll();

private:
    ExportToken nextToken_ = 1;
    std::map<ExportToken, std::optional<BackgroundJob>> runningJobs_;
};

BackgroundJobRegistry& backgroundJobRegistry();

// "Export abbrechen" and the exit handling.
void cancelAllBackgroundJobs(BackgroundJobRegistry& registry = backgroundJobRegistry());

}  // namespace vantero
