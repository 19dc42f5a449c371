/*
 * Runs the preparation as a chain of callbacks around one shared record. The entry function copies
 * project and catalog and starts a first batch of downloads; each ended download files its
 * outcome, and the last one of a batch starts the next batch or has the new section built. That
 * section goes into the live project only if revision, workspace and catalog still match the
 * start, and the same is asked again after the save. Once the flag is set, an ending runs through
 * fail or the save callback, which clear it before done is called. The counters have no lock, so
 * the handlers must run on one thread.
 */
#include "catalog/datasheet_preparation.hpp"

#include <memory>
#include <vector>

#include "catalog/product_datasheets.hpp"
#include "workspace/background_job.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {
namespace {

// Size of one batch. A download that ends early does not free a place; the next batch waits for
// the whole current one.
constexpr std::size_t kParallelDownloads = 3;

// Held by shared pointer because the callbacks outlive the call that made it. Revision, project
// id, store path and catalog text are the state at the start, kept for comparison; project and
// catalog are copies, so edits made meanwhile do not reach the collection.
struct Preparation {
    WorkspaceController* controller = nullptr;
    std::function<void(std::exception_ptr)> done;
    std::int64_t revision = 0;
    std::string projectId;
    std::string storePath;
    std::string catalogText;
    Json project;
    Json catalog;
    DatasheetDownloader downloader;
    DatasheetCollection collection;
    std::vector<DatasheetFetchOutcome> outcomes;
    std::vector<BackgroundJob> jobs;
    // Counts ended downloads, failed ones included. batchEnd is the index after the last started
    // one: with 7 sources it goes 3, 6, 7.
    std::size_t fetched = 0;
    std::size_t batchEnd = 0;
};
using PreparationPtr = std::shared_ptr<Preparation>;

// Empty without a store, so two moments without one compare as equal.
std::string storePathOf(WorkspaceController& controller) {
    return controller.hasStore() ? controller.store().path() : std::string();
}

// Leaves the edit revision out on purpose of its callers: progress goes on after an edit, and
// storeResult compares the revision itself.
bool sameWorkspace(const Preparation& p) {
    WorkspaceController& c = *p.controller;
    return c.projectId() == p.projectId && storePathOf(c) == p.storePath;
}

// Compares content, not identity, so a catalog reloaded with equal values still counts as the
// same.
bool sameCatalog(const Preparation& p) { return canonicalJson(p.controller->catalog()) == p.catalogText; }

// The job handles hold callbacks that hold the preparation: let them go
// once the handler that ends the preparation has returned.
void release(const PreparationPtr& p) {
    if (p->jobs.empty()) return;
    p->controller->dispatcher()->post([jobs = std::move(p->jobs)] {});
    // A moved-from vector has no promised content; clearing it makes a second release return at
    // once.
    p->jobs.clear();
}

void fail(const PreparationPtr& p, std::exception_ptr error) {
    release(p);
    p->controller->preparingDatasheets = false;
    p->controller->notifyListeners();
    // Moved out first, so the record no longer holds the callback while it runs. As the flag is
    // already cleared, done may start a new preparation.
    auto done = std::move(p->done);
    if (done) done(error);
}

void storeResult(const PreparationPtr& p, Json section) {
    WorkspaceController& c = *p->controller;
    // Must come before the write below, or the section could land in another project or replace
    // newer planning data.
    if (c.editRevision() != p->revision || !sameWorkspace(*p) || !sameCatalog(*p)) {
        fail(p, std::make_exception_ptr(FormatError(kDatasheetsChangedDuringSearch)));
        return;
    }
    // Copied before section is moved away; the status text after the save still needs it.
    const Json datasheets = section["datasheets"];
    c.project()["handoff"] = std::move(section);
    const EditTargetScope target({"handoff"});
    c.markProjectChanged(false);
    c.awaitPendingSave([p, datasheets](std::exception_ptr error) {
        if (error) {
            fail(p, error);
            return;
        }
        WorkspaceController& c = *p->controller;
        // Storing the section is expected to raise the revision by exactly one. Started at 7, the
        // check passes at 8; 9 means someone edited while the save ran.
        if (c.editRevision() != p->revision + 1 || !sameWorkspace(*p) || !sameCatalog(*p)) {
            fail(p, std::make_exception_ptr(FormatError(kDatasheetsChangedAfterSave)));
            return;
        }
        release(p);
        c.setStatus(describeDatasheetStatus(datasheets));
        c.preparingDatasheets = false;
        c.notifyListeners();
        auto done = std::move(p->done);
        if (done) done(nullptr);
    });
}

void finish(const PreparationPtr& p) {
    Json section;
    try {
        section = finishDatasheetCollection(p->collection, p->project, p->catalog, p->outcomes);
    } catch (...) {
        fail(p, std::current_exception());
        return;
    }
    storeResult(p, std::move(section));
}

void startBatch(const PreparationPtr& p);

// index is the position of the source, so outcomes keep the source order whichever download ends
// first.
void fetchEnded(const PreparationPtr& p, std::size_t index, DatasheetFetchOutcome outcome) {
    p->outcomes[index] = std::move(outcome);
    ++p->fetched;
    // After a switch to another project the progress text would show up there. The downloads still
    // run on, and storeResult refuses the result at the end.
    if (sameWorkspace(*p)) {
        p->controller->setStatus(datasheetProgressText(p->fetched, p->outcomes.size()));
        p->controller->notifyListeners();
    }
    // With 7 sources the first two calls return here, the third starts indices 3 to 5.
    if (p->fetched < p->batchEnd) return;
    if (p->fetched < p->outcomes.size()) {
        startBatch(p);
    } else {
        finish(p);
    }
}

void startBatch(const PreparationPtr& p) {
    const std::size_t start = p->batchEnd;
    p->batchEnd = std::min(start + kParallelDownloads, p->outcomes.size());
    for (std::size_t i = start; i < p->batchEnd; ++i) {
        // The worker gets its own copies and never touches the shared record; only the two result
        // handlers hold p.
        const DatasheetDownloader downloader = p->downloader;
        const DatasheetSource source = p->collection.sources[i];
        BackgroundJob& job = p->jobs.emplace_back();
        runBackgroundJob(
            job, p->controller->dispatcher(),
            [downloader, source](const Json&, const JobProgress&, const CancellationToken&) -> std::any {
                return fetchDatasheetOutcome(downloader, source);
            },
            Json::object(), nullptr,
            [p, i](std::any result) { fetchEnded(p, i, std::any_cast<DatasheetFetchOutcome>(std::move(result))); },
            [p, i](std::exception_ptr error) {
                // A failed job becomes an outcome with an error text. It counts as fetched, so one
                // bad source neither stalls the batch nor stops the others.
                DatasheetFetchOutcome outcome;
                outcome.error = describeDatasheetError(error);
                fetchEnded(p, i, std::move(outcome));
            });
    }
}

}  // namespace

void prepareProductDatasheets(WorkspaceController& controller, std::function<void(std::exception_ptr)> done,
                              DatasheetClientFactory clientFactory) {
    if (controller.preparingDatasheets) {
        done(std::make_exception_ptr(FormatError(kDatasheetsPreparing)));
        return;
    }
    auto p = std::make_shared<Preparation>();
    p->controller = &controller;
    p->done = std::move(done);
    p->revision = controller.editRevision();
    p->projectId = controller.projectId();
    p->storePath = storePathOf(controller);
    p->catalog = controller.catalog();
    p->catalogText = canonicalJson(p->catalog);
    p->project = controller.project();
    controller.preparingDatasheets = true;
    controller.setStatus("Produktdatenblätter prüfen …");
    controller.notifyListeners();
    try {
        // Thrown inside the try so that a missing company also ends through fail, which clears the
        // flag set above.
        if (!controller.company()) throw FormatError("Keine aktive Firma.");
        p->downloader.cacheFolder =
            companyDataFolder(controller.supportFolder(), controller.company()->id) / kDatasheetCacheFolder;
        p->downloader.clientFactory = std::move(clientFactory);
        p->collection = startDatasheetCollection(p->project, p->catalog);
    } catch (...) {
        fail(p, std::current_exception());
        return;
    }
    p->outcomes.resize(p->collection.sources.size());
    // Reserved for all sources, so that emplace_back in startBatch never moves a handle already
    // given to a job.
    p->jobs.reserve(p->outcomes.size());
    // Without sources no job would ever call fetchEnded, so the section is built directly.
    if (p->outcomes.empty()) {
        finish(p);
    } else {
        startBatch(p);
    }
}

}  // namespace vantero
