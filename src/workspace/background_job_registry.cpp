/*
 * Gives exports increasing tokens, keeps a job under each token and turns progress into one banner
 * text. An export calls beginExport first, attachJob once its job exists, reportProgress while it
 * runs and finishExport at the end. Cancelling removes the tokens, so a token missing from the map
 * is how a later attachJob learns that its export was stopped.
 */
#include "workspace/background_job_registry.hpp"

#include <vector>

namespace vantero {

void ObservableText::set(const std::string& text) {
    if (text == value_) return;
    value_ = text;
    // Listeners may add or remove listeners while being told.
    std::vector<std::function<void()>> current;
    current.reserve(listeners_.size());
    // Copying the callbacks means a listener removed during this round is still called in it, and
    // one added waits for the next change.
    for (const auto& [id, listener] : listeners_) current.push_back(listener);
    for (const auto& listener : current) listener();
}

ObservableText::ListenerId ObservableText::addListener(std::function<void()> listener) {
    const ListenerId id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void ObservableText::removeListener(ListenerId id) { listeners_.erase(id); }

BackgroundJobRegistry::ExportToken BackgroundJobRegistry::beginExport() {
    const ExportToken token = nextToken_++;
    runningJobs_.emplace(token, std::nullopt);
    exportProgressText.set(kExportPreparing);
    return token;
}

bool BackgroundJobRegistry::isRegistered(ExportToken token) const { return runningJobs_.count(token) > 0; }

void BackgroundJobRegistry::attachJob(ExportToken token, const BackgroundJob& job) {
    auto it = runningJobs_.find(token);
    if (it == runningJobs_.end()) throw BackgroundJobCancelled();
    it->second = job;
}

void BackgroundJobRegistry::reportProgress(const Json& report) {
    const Json& label = jsonAt(report, "label");
    exportProgressText.set(label.is_string() ? label.get<std::string>() : std::string(kExportRunning));
}

void BackgroundJobRegistry::finishExport(ExportToken token) {
    // Erasing a token that cancelAll already took does nothing, so a cancelled export may still
    // end here.
    runningJobs_.erase(token);
    exportProgressText.set(runningJobs_.empty() ? std::string() : std::string(kMoreExportsRunning));
}

void BackgroundJobRegistry::cancelAll() {
    // Take the entries first: a failure callback may start or finish exports.
    auto jobs = std::move(runningJobs_);
    runningJobs_.clear();
    for (auto& [token, job] : jobs) {
        // An entry without a job has nothing to stop yet; losing its token is enough.
        if (job && !job->closed()) cancelBackgroundJob(*job);
    }
    exportProgressText.set("");
}

BackgroundJobRegistry& backgroundJobRegistry() {
    static BackgroundJobRegistry registry;
    return registry;
}

void cancelAllBackgroundJobs(BackgroundJobRegistry& registry) { registry.cancelAll(); }

}  // namespace vantero
