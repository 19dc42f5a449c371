/*
 * Keeps one record per thread that links builder code deep in the call tree to the running job's
 * progress and cancellation.
 */
#include "exports/export_worker.hpp"

namespace vantero {

namespace {

struct WorkerState {
    bool inside = false;
    const JobProgress* progress = nullptr;
    const CancellationToken* cancel = nullptr;
};

thread_local WorkerState worker;

}  // namespace

bool insideExportWorker() { return worker.inside; }

void reportExportProgress(const std::string& label) {
    if (worker.progress && *worker.progress) (*worker.progress)(Json::object({{"label", label}}));
}

void throwIfExportCancelled() {
    if (worker.cancel) worker.cancel->throwIfCancelled();
}

ExportWorkerScope::ExportWorkerScope(const JobProgress& progress, const CancellationToken* cancel) {
    worker.inside = true;
    // Only addresses are stored, so both arguments must outlive the scope.
    worker.progress = &progress;
    worker.cancel = cancel;
}

// Clears the pointers before what they refer to goes away.
ExportWorkerScope::~ExportWorkerScope() { worker = WorkerState{}; }

}  // namespace vantero
