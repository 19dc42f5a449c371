/*
 * Backs screen tests with a workspace that keeps its state in memory and answers requests from
 * that state and from counters. Edits go through markProjectChanged, which drops the result when
 * asked and tells the listeners. Save, backup and calculation requests count the call at once and
 * report through a zero timer, so the callback runs only when events are processed. A test
 * therefore calls ensureTestApplication first, triggers an action, then calls settleEvents before
 * it checks the outcome.
 */
#include "fake_workspace.hpp"

#include "shell/input_guard.hpp"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "shell/app_theme.hpp"
#include "workspace/reference_data.hpp"
#include "support/test_application.hpp"

namespace vantero::testing {

// Loaded on the first call and kept until the program ends, so the returned reference stays valid
// across tests.
const Json& referenceDataForTests() {
    static const Json data = loadReferenceData(assetsDirectory());
    return data;
}

namespace {

Json testCompanyProfile() {
    return Json{{"name", "Musterfirma Solar GmbH"}, {"contact", ""}, {"phone", ""}, {"email", ""},
                {"web", ""},  {"street", ""},  {"city", ""},  {"logo", ""}};
}

}  // namespace

// The profile is set in the initializer list because the service needs it to build the project.
// The catalog has both keys with empty arrays, so lookups of products or rules find a list with no
// entries.
FakeWorkspace::FakeWorkspace(const std::string& installationType) : companyProfile_(testCompanyProfile()) {
    ProjectDocumentService service(referenceDataForTests(), companyProfile_);
    project_ = service.createProjectDocument(installationType);
    catalog_ = Json{{"products", Json::array()}, {"compatibilityRules", Json::array()}};
}

void FakeWorkspace::setProjectField(const std::string& path, const Json& value) {
    setValueAtPath(project_, path, value);
    markProjectChanged(true);
}

// With recalculate false the old result stays available. Listeners run last, so they already see
// the new count, result state and status.
void FakeWorkspace::markProjectChanged(bool recalculate) {
    ++changes;
    if (recalculate) {
        hasResult_ = false;
        result_.reset();
    }
    status_ = "Änderungen werden gespeichert …";
    notify();
}

void FakeWorkspace::saveProjectNow() {
    ++saves;
    if (saveError) std::rethrow_exception(saveError);
}

// The error is copied when the call is made, so changing saveError afterwards does not alter an
// answer already queued. A null pointer means the save succeeded.
void FakeWorkspace::awaitPendingSave(Done done) {
    ++saves;
    auto error = saveError;
    QTimer::singleShot(0, qApp, [done = std::move(done), error]() { done(error); });
}

void FakeWorkspace::finishBackups(Done done) {
    ++backupsFinished;
    QTimer::singleShot(0, qApp, [done = std::move(done)]() { done(nullptr); });
}

// Sets only the flag: hasResult() turns true while lastResult() stays null unless the test filled
// result_. The timer uses this object, so it must live until the events have run. Listeners are
// told before done is called.
void FakeWorkspace::recalculateProject(Done done) {
    ++calculations;
    hasResult_ = true;
    QTimer::singleShot(0, qApp, [this, done = std::move(done)]() {
        notify();
        done(nullptr);
    });
}

// Records the reason and builds a path without writing a file. For "manual" the name is
// Vantero-test-manual.sqlite inside the backup folder.
std::filesystem::path FakeWorkspace::createManualBackup(const std::string& reason) {
    manualBackups.push_back(reason);
    return resolveBackupFolder() / ("Vantero-test-" + reason + ".sqlite");
}

WorkspaceModel::ListenerId FakeWorkspace::addListener(std::function<void()> listener) {
    const ListenerId id = nextId_++;
    listeners_[id] = std::move(listener);
    return id;
}

void FakeWorkspace::removeListener(ListenerId id) { listeners_.erase(id); }

// Walks a copy because a listener may add or remove listeners while it runs. One removed during
// the pass is skipped by the lookup in the live map; one added during it is first called by the
// next notify.
void FakeWorkspace::notify() {
    auto copy = listeners_;
    for (auto& [id, listener] : copy) {
        if (listeners_.count(id)) listener();
    }
}

void ensureTestApplication() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (app) return;
    // The offscreen platform reports every top-level window it cannot size.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (message.contains(QLatin1String("propagateSizeHints"))) return;
        if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(message));
    });
    // One application for the whole program: a second would leave behind the
    // guards installed on the first by the tests that ran before.
    app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) app = vantero::test::newTestApplication(argc, argv);
    installInputGuard();
    loadApplicationFonts(QString::fromStdString(assetsDirectory()));
    applyAppTheme(*app, buildAppTheme());
}

// Runs five rounds because a callback may post more events or start another zero timer. Deferred
// deletions are sent explicitly, since processEvents alone does not carry them out here. The 20 ms
// is an upper limit for a round, not a wait, so longer timers may not have fired on return.
void settleEvents() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace vantero::testing
