#pragma once
// What a document builder knows of the export worker it runs in. Each
// worker thread has its own copy; on the main thread nothing is set.
#include <string>

#include "workspace/background_job.hpp"

namespace vantero {

// True inside an export worker (set by buildExportDocument).
bool insideExportWorker();
// Sends {label} through the worker's progress callback; nothing elsewhere.
void reportExportProgress(const std::string& label);
// Throws BackgroundJobCancelled once the running export was cancelled;
// builders call it between page groups and pages.
void throwIfExportCancelled();

// Sets the worker's state for the life of a build (the export task).
class ExportWorkerScope {
public:
    ExportWorkerScope(const JobProgress& progress, const CancellationToken* cancel);
    ~ExportWorkerScope();
    ExportWorkerScope(const ExportWorkerScope&) = delete;
    ExportWorkerScope& operator=(const ExportWorkerScope&) = delete;
};

}  // namespace vantero
