/*
 * Implements the workspace interface for tests by returning public fields that a test can set
 * directly before or between actions. The methods that change something update those fields or
 * raise counters, which the test reads afterwards. Setting a field informs nobody, so a test calls
 * notify when the screen should pick up the new state. Listeners are held by id and called in
 * ascending id order.
 */
#pragma once
// A workspace for screen tests: a real project document over the real
// reference data, with scripted answers for saves, backups and the
// calculation.
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "document/project_document.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/project_store.hpp"

namespace vantero::testing {

const Json& referenceDataForTests();

class FakeWorkspace final : public WorkspaceModel {
public:
    explicit FakeWorkspace(const std::string& installationType = "rooftop");

    const Json& project() override { return project_; }
    std::string projectId() const override { return projectId_; }
    const Json& referenceData() const override { return referenceDataForTests(); }
    const Json& catalog() const override { return catalog_; }
    // True through either source: the flag set by recalculateProject or a result placed by the
    // test. markProjectChanged(true) clears both, otherwise one would keep this true.
    bool hasResult() const override { return hasResult_ || result_.has_value(); }
    // The pointer refers into result_ and is no longer valid once result_ is reset, as
    // markProjectChanged does when it recalculates.
    const Json* lastResult() const override { return result_ ? &*result_ : nullptr; }
    bool resultOutdated() const override { return resultOutdated_; }
    bool calculating() const override { return calculating_; }
    std::string status() const override { return status_; }
    bool backupRunning() const override { return backupRunning_; }
    std::string backupStatus() const override { return backupStatus_; }
    std::string backupError() const override { return backupError_; }
    Json currentCompanyProfile() const override { return companyProfile_; }
    std::string companyId() const override { return "musterfirma"; }
    std::string companyName() const override { return "Musterfirma"; }
    std::filesystem::path supportFolder() const override { return "/tmp/vantero-support"; }
    // Null until the test opens store_, so by default screens see a workspace without a store.
    const ProjectStore* store() const override { return store_.isOpen() ? &store_ : nullptr; }

    void setProjectField(const std::string& path, const Json& value) override;
    // Writes through this reference are neither counted nor announced; the caller follows them
    // with markProjectChanged.
    Json& editableProject() override { return project_; }
    void markProjectChanged(bool recalculate = true) override;
    void saveProjectNow() override;
    void awaitPendingSave(Done done) override;
    void finishBackups(Done done) override;
    void recalculateProject(Done done) override;

    // A fixed path that is only returned; nothing here creates the folder.
    std::filesystem::path resolveBackupFolder() const override { return "/tmp/vantero-support/musterfirma/backups"; }
    std::vector<std::filesystem::path> listBackupFiles(const std::filesystem::path&) const override { return backupFiles; }
    std::filesystem::path createManualBackup(const std::string& reason) override;
    void verifyAndRestoreBackup(const std::filesystem::path&, const std::function<bool(const Json&)>&,
                                Done) override {}
    void restoreHistoryAsNewProject(std::int64_t) override {}

    ListenerId addListener(std::function<void()> listener) override;
    void removeListener(ListenerId id) override;
    void notify();

    // Scripting.
    Json project_;
    std::string projectId_ = "p1";
    // Starts as an empty object, but the constructor replaces it with one holding two empty
    // arrays.
    Json catalog_ = Json::object();
    Json companyProfile_;
    bool hasResult_ = false;
    std::optional<Json> result_;  // the last calculation result, when set
    // No method of this class changes this flag or calculating_, so recalculateProject leaves both
    // as the test set them.
    bool resultOutdated_ = false;
    bool calculating_ = false;
    std::string status_;
    bool backupRunning_ = false;
    std::string backupStatus_;
    std::string backupError_;
    // saveProjectNow throws this same error directly instead of passing it to a callback.
    std::exception_ptr saveError;  // the answer of awaitPendingSave
    // Counts saveProjectNow and awaitPendingSave together, including calls that fail: one of each
    // gives 2.
    int saves = 0;
    int backupsFinished = 0;
    int calculations = 0;
    int changes = 0;
    std::vector<std::string> manualBackups;
    // Returned by listBackupFiles whatever folder is asked for. createManualBackup does not add to
    // it, so a test that expects the new file in the list adds it itself.
    std::vector<std::filesystem::path> backupFiles;
    ProjectStore store_;

private:
    // Only counts up, so the id of a removed listener is not given to a later one.
    ListenerId nextId_ = 1;
    std::map<ListenerId, std::function<void()>> listeners_;
};

// The one QApplication of a test program (offscreen), themed as the program.
void ensureTestApplication();
// Runs posted events and zero timers.
void settleEvents();

}  // namespace vantero::testing
