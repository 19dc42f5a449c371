/*
 * Holds the open project document and takes every checked edit through the same steps. An edit
 * arrives as one path and value or as a function on a whole copy, is judged by the edit check, and
 * then ends in markProjectChanged. That step raises the revisions, drops the calculated result or
 * refreshes the project snapshot inside it, starts the autosave timer and calls the listeners. The
 * document and its service are created on first use, so the start-up values must be set before
 * anything asks for them. A restore bypasses the edit check and replaces the whole state in one
 * go.
 */
#include "workspace/workspace_controller.hpp"

#include <utility>

#include "design/electrical_selection.hpp"
#include "document/format_error.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/economics_summary.hpp"
#include "engine/energy/price_status.hpp"
#include "exports/handoff_section.hpp"
#include "layout/planner_copy.hpp"
#include "workspace/catalog_snapshot.hpp"
#include "workspace/company_profile.hpp"
#include "workspace/edit_check.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero {

// self_ points to a shared cell that holds this address. The destructor writes null into the cell,
// so a callback that kept the cell can tell that the controller is gone.
WorkspaceController::WorkspaceController(Scheduler& scheduler, std::shared_ptr<MainThreadDispatcher> dispatcher)
    : scheduler_(scheduler),
      dispatcher_(std::move(dispatcher)),
      self_(std::make_shared<WorkspaceController*>(this)),
      referenceData_(std::make_shared<const Json>(Json::object())),
      catalog_(emptyCatalog("")),
      companyProfile_(emptyCompanyProfile()),
      saveTimer_(scheduler),
      saveTask_(saveProjectInBackground) {}

WorkspaceController::~WorkspaceController() {
    *self_ = nullptr;
    // A save still in the worker commits or not by its token; its answer
    // no longer reaches anyone.
    if (saveJob_) closeBackgroundJob(*saveJob_);
}

void WorkspaceController::initialize(Json referenceData, Json fieldDefinitions, Json mapSources,
                                     std::filesystem::path supportFolder) {
    referenceData_ = std::make_shared<const Json>(std::move(referenceData));
    fieldDefinitions_ = std::move(fieldDefinitions);
    mapSources_ = std::move(mapSources);
    supportFolder_ = std::move(supportFolder);
    // The document service was built from the earlier reference data and profile; clearing it
    // makes the next documents() call build one from the values set here.
    documents_.reset();
    company_.reset();
    project_.reset();
    catalog_ = emptyCatalog("");
    companyProfile_ = emptyCompanyProfile();
    projectId_.clear();
    status_.clear();
}

// ---- change notification ------------------------------------------------

WorkspaceController::ListenerId WorkspaceController::addListener(std::function<void()> listener) {
    // Ids count up and are not handed out twice, so removing with an old id cannot hit a listener
    // added later.
    const ListenerId id = nextListenerId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void WorkspaceController::removeListener(ListenerId id) { listeners_.erase(id); }

void WorkspaceController::notifyListeners() {
    // A listener may add or remove listeners while it runs.
    const auto snapshot = listeners_;
    // The copy keeps a listener's function alive even when it removes itself while running. The
    // lookup skips one that an earlier listener removed in this round; one added during the round
    // is first called at the next notification.
    for (const auto& [id, listener] : snapshot) {
        if (listeners_.count(id) != 0) listener();
    }
}

// ---- fields ----------------------------------------------------------------

ProjectDocumentService& WorkspaceController::documents() {
    // Takes the profile as it stands at the first call; later changes reach the service through
    // setCompanyProfile.
    if (!documents_) documents_.emplace(*referenceData_, companyProfile_);
    return *documents_;
}

ProjectStore& WorkspaceController::store() {
    if (!store_.isOpen()) throw FormatError("Keine Projektdatenbank geöffnet.");
    return store_;
}

Json& WorkspaceController::project() {
    if (!project_) project_ = documents().createProjectDocument();
    return *project_;
}

void WorkspaceController::setCompanyProfile(const Json& profile) {
    // Validation comes first: if it throws, the old profile stays here and in the document
    // service.
    companyProfile_ = validateCompanyProfile(profile);
    if (documents_) documents_->setCompanyProfile(companyProfile_);
}

// ---- changes -----------------------------------------------------------------

bool WorkspaceController::currentProjectUntouched() const {
    // Also a change that skipped markProjectChanged counts.
    return currentProjectUntouched_ && project_ && canonicalJson(*project_) == untouchedText_;
}

void WorkspaceController::setCurrentProjectUntouched(bool untouched) {
    currentProjectUntouched_ = untouched;
    // Calls project(), so marking as untouched creates the document when none is set yet.
    untouchedText_ = untouched ? canonicalJson(project()) : std::string();
}

// Expects the change to be in the document already. With recalculate, revisions of edit 7 and
// calculation 3 become 8 and 4; without it they become 8 and 3, and the result stays.
void WorkspaceController::markProjectChanged(bool recalculate) {
    Json& current = project();
    current["installer"] = currentCompanyProfile();
    raiseSchemaVersion(current);
    if (recalculate) {
        ++calculationRevision_;
        variantResults.reset();
        // Has to run after the change is in place, because the selection is compared with the
        // project as it now reads. One that no longer fits is set to null.
        if (isPresent(current, "electrical") && !isElectricalSelectionCurrent(current)) {
            current["electrical"] = nullptr;
        }
        // Set only when there was a result to lose, and tested before the reset below. A further
        // edit without a result leaves the flag as it is.
        if (lastResult) resultOutdated = true;
        lastResult.reset();
    } else {
        refreshResultSnapshotMeta();
    }
    ++editRevision_;
    // What the change was about, for the edit watch.
    noteDeclaredEditTargets();
    currentProjectUntouched_ = false;
    // The running pass may have taken the document before this change, so another pass is
    // requested.
    if (runningSave_) saveAgain_ = true;
    status_ = kStatusSaving;
    saveTimer_.start(kAutosaveDelay, [this] { saveProjectSoon(); });
    notifyListeners();
}

namespace {

Json copyOrNull(const Json& object, std::string_view key) {
    const Json& value = jsonAt(object, key);
    return value.is_null() ? Json(nullptr) : value;
}

// A result whose economics must not be shown while prices are open.
Json blankEconomics(Json result) {
    const Json& snapshotProject = jsonAt(result, "project");
    result["priceStatus"] = describePriceStatus(snapshotProject);
    // Every entry is blanked by itself, and entries that are not objects are left alone. The other
    // figures of the result stay visible.
    if (result.contains("results") && result["results"].is_object()) {
        for (auto& [key, entry] : result["results"].items()) {
            if (entry.is_object()) entry["econ"] = emptyEconomicsSummary();
        }
    }
    if (isPresent(result, "noBattery") && result["noBattery"].is_object()) {
        result["noBattery"]["econ"] = emptyEconomicsSummary();
    }
    if (isPresent(result, "phaseComparison") && result["phaseComparison"].is_object()) {
        for (auto& [key, entry] : result["phaseComparison"].items()) {
            if (entry.is_object()) entry["econ"] = emptyEconomicsSummary();
        }
    }
    if (isPresent(result, "ggv") && result["ggv"].is_object()) result["ggv"]["financial"] = nullptr;
    return result;
}

}  // namespace

// The result carries the project it was calculated from. Only the sections named here are copied
// over, so the snapshot's other inputs remain those the figures belong to.
void WorkspaceController::refreshResultSnapshotMeta() {
    const Json& current = project();
    if (lastResult) {
        // Works on a copy that is moved back at the end, so an exception on the way leaves the old
        // result whole.
        Json result = *lastResult;
        Json snapshotProject = jsonAt(result, "project").is_object() ? result["project"] : Json::object();
        snapshotProject["meta"] = jsonAt(current, "meta");
        snapshotProject["planningWorkflow"] = copyOrNull(current, "planningWorkflow");
        snapshotProject["handoff"] = readHandoffSection(current);
        snapshotProject["catalogDraft"] = copyOrNull(current, "catalogDraft");
        // These keys are removed from the snapshot when the project lacks them, while the sections
        // above are always written.
        for (const char* key : {"quoteRoundtrip", "siteSurveys", "variant"}) {
            if (current.contains(key)) {
                snapshotProject[key] = current[key];
            } else {
                snapshotProject.erase(key);
            }
        }
        result["project"] = std::move(snapshotProject);
        // Blanking is one-way here: once the figures are gone, a later refresh does not bring them
        // back, even when the prices are confirmed again.
        if (!arePricesConfirmed(result["project"])) result = blankEconomics(std::move(result));
        lastResult = std::move(result);
    }
    if (variantResults && variantResults->is_array()) {
        Json rows = Json::array();
        for (const Json& row : *variantResults) {
            // Only the row of the open project can be affected by its edit; the rows of other
            // variants are taken over unchanged.
            if (!textIs(jsonAt(row, "id"), projectId_)) {
                rows.push_back(row);
                continue;
            }
            Json copy = row;
            // Prices count as open when one is missing or when the stored review no longer matches
            // the fingerprint of the present costs, so a cost changed after the review opens them
            // again.
            const bool pricesOpen = !listMissingPrices(current).empty() ||
                                    !textIs(readValueAtPath(current, "economics.priceReview"),
                                            computeCostFingerprint(current));
            if (pricesOpen) {
                copy["pricesComplete"] = false;
                copy["invest"] = nullptr;
                copy["npv"] = nullptr;
                copy["payback"] = nullptr;
            }
            Json rowProject = jsonAt(copy, "project").is_object() ? copy["project"] : Json::object();
            rowProject["meta"] = jsonAt(current, "meta");
            rowProject["handoff"] = readHandoffSection(current);
            rowProject["catalogDraft"] = copyOrNull(current, "catalogDraft");
            copy["project"] = std::move(rowProject);
            rows.push_back(std::move(copy));
        }
        variantResults = std::make_shared<const Json>(std::move(rows));
    }
}

void WorkspaceController::setProjectField(std::string_view path, Json value) {
    // Must stay in scope until markProjectChanged has run, since that is where the declared
    // targets are noted.
    const EditTargetScope target({std::string(path)});
    Json& current = project();
    requireCondition(current.is_object(), "Projektdatei ungültig.");
    // The same value again runs no dependent rule: no stamp, confirmation,
    // drawn roof or calculated result goes. It still counts as an edit, so
    // the screens refresh as after any other.
    if (const Json stored = readValueAtPath(current, path);
        jsonEquals(stored, value) && canonicalJson(stored) == canonicalJson(value)) {
        markProjectChanged(false);
        return;
    }
    const FieldEditContext context{*referenceData_, catalog_};
    const bool recalculate = fieldEditNeedsRecalculation(path);
    // Paths whose edit can alter other fields too go through a full copy, because undoing a single
    // path would not take back those further changes.
    if (fieldEditMayChangeMore(path)) {
        keepCheckedEdit(editedProjectCopy(current, path, std::move(value), context), recalculate);
        return;
    }
    // A keystroke in a large document: written in place and put back when
    // refused, instead of checked on a copy of everything.
    PathWrite write(current, path, std::move(value));
    // Raising the format version changes a second place that PathWrite does not cover, so the old
    // value is kept for the undo.
    const Json schemaBefore = jsonAt(current, "schemaVersion");
    const auto undo = [&] {
        write.undo();
        if (current.contains("schemaVersion")) current["schemaVersion"] = schemaBefore;
    };
    // A refusal is returned as a value and an unexpected failure is thrown; both ways put the
    // document back before the error leaves this method.
    std::exception_ptr refused;
    try {
        raiseSchemaVersion(current);
        // The document before the edit, read with the raised format version
        // as its next save would store it.
        refused = editRefusal(documents(), current, [&] {
            // The new value is taken out only while the save check reads the old document. It must
            // be back before returning, because the edit goes on with this same document.
            write.undo();
            const std::string sentence = failureSentence(saveValidationFailure(documents(), current));
            write.redo();
            return sentence;
        });
    } catch (...) {
        undo();
        throw;
    }
    if (refused) {
        undo();
        std::rethrow_exception(refused);
    }
    markProjectChanged(recalculate);
}

void WorkspaceController::commitProjectEdit(const std::function<void(Json&)>& change, bool recalculate) {
    Json edited = project();
    // If the change function throws, only the copy is lost and the project is untouched.
    change(edited);
    keepCheckedEdit(std::move(edited), recalculate);
}

void WorkspaceController::keepCheckedEdit(Json edited, bool recalculate) {
    raiseSchemaVersion(edited);
    const std::exception_ptr refused = editRefusal(documents(), edited, [this] {
        // Read with the format version its next save would store.
        Json& current = project();
        const Json schema = jsonAt(current, "schemaVersion");
        // The open project gets the raised version just for this reading and its own one back
        // afterwards, since the edit may still be refused.
        raiseSchemaVersion(current);
        const std::string sentence = failureSentence(saveValidationFailure(documents(), current));
        if (current.contains("schemaVersion")) current["schemaVersion"] = schema;
        return sentence;
    });
    if (refused) std::rethrow_exception(refused);
    // The edit takes effect here, after every check has passed. The swap avoids another copy; the
    // old document goes when this method returns.
    project().swap(edited);
    markProjectChanged(recalculate);
}

// ---- restore ---------------------------------------------------------------

void WorkspaceController::adoptRestoredStore(Json project, std::string projectId, Json catalog, Json companyProfile,
                                             std::string status) {
    // A pending autosave belonged to the replaced project, so it is cancelled before the new one
    // is set.
    saveTimer_.cancel();
    project_ = std::move(project);
    projectId_ = std::move(projectId);
    catalog_ = std::move(catalog);
    // The catalog is assigned without setCatalog, so its generation is raised by hand for screens
    // that built something from the old one.
    ++catalogGeneration_;
    companyProfile_ = std::move(companyProfile);
    if (documents_) documents_->setCompanyProfile(companyProfile_);
    ++companyRevision_;
    ++editRevision_;
    ++calculationRevision_;
    lastResult.reset();
    // The restored project has not lost a result through an edit, so the missing result does not
    // count as outdated.
    resultOutdated = false;
    // Rows of the projects of the replaced store; a running comparison's
    // answer is ignored.
    dropVariantComparison();
    clearRoofComputationCache();
    screenStates.clear();
    heldEntries.clear();
    currentProjectUntouched_ = false;
    saveRefusal_.clear();
    status_ = std::move(status);
    notifyListeners();
}

// ---- roof computation cache -----------------------------------------------

std::string plannerCacheKey(const Json& planner) {
    // Planners that differ only in their results or in layoutReady get the same key, so a request
    // without results can find the finished layout.
    Json copy = copyPlannerWithoutResults(planner);
    if (copy.is_object()) copy.erase("layoutReady");
    return canonicalJson(copy);
}

void WorkspaceController::rememberRoofLayout(const Json& planner) {
    // Only finished layouts are kept: the flag must be exactly true and each roof must have a
    // result. An empty roof list passes.
    if (jsonAt(planner, "layoutReady") != Json(true)) return;
    const Json& roofs = jsonAt(planner, "roofs");
    if (roofs.is_array()) {
        for (const Json& roof : roofs) {
            if (!roof.is_object() || !roof.contains("result")) return;
        }
    }
    const std::string key = plannerCacheKey(planner);
    auto& layouts = roofCache.layouts;
    // Removing the same key first avoids duplicates and moves the layout to the newest place. With
    // A, B, C, D stored, remembering A again gives B, C, D, A; a new E then pushes out B.
    std::erase_if(layouts, [&key](const auto& entry) { return entry.first == key; });
    layouts.emplace_back(key, planner);
    while (layouts.size() > static_cast<std::size_t>(kRoofCacheEntries)) layouts.erase(layouts.begin());
}

void WorkspaceController::clearRoofComputationCache() {
    // The jobs list is left alone, because its handles belong to computations that may still be
    // running.
    ++roofCache.generation;
    roofCache.layouts.clear();
    roofCache.running.clear();
}

}  // namespace vantero
