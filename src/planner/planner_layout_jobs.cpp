/*
 * Runs module placements and roof edits as background jobs and applies their answers to the
 * planner screen. A placement first looks in the layout cache, then joins a running computation
 * with the same key, and starts a job only when both fail. runPlannerJob marks the screen busy for
 * that time and decides at the answer whether it still fits, by comparing counters captured at the
 * start: the screen's job generation and the project's edit revision, while the cache has a
 * generation of its own. A placement outdated by the screen's own edits is parked in
 * pendingPlacement, from where runPendingPlacement starts it again.
 */
#include "planner/planner_layout_jobs.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "document/error_sentence.hpp"
#include "layout/adopted_layout.hpp"
#include "layout/planner_copy.hpp"
#include "layout/planner_layout.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/planner_undo_history.hpp"
#include "results/planning_job.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Keeps the handle until the job ends: its answer reaches only a live one.
BackgroundJob& startTrackedJob(RoofComputationCache& cache) {
    // Closed jobs are swept out at the next start, so the container does not grow with every
    // request.
    std::erase_if(cache.jobs, [](const BackgroundJob& job) { return job.closed(); });
    cache.jobs.emplace_back();
    return cache.jobs.back();
}

}  // namespace

// The list is ordered by last use, with the newest at the back: a hit on A in A, B, C leaves B, C,
// A. The caller gets a copy because it goes on to edit its planner, which must not change the
// cached entry.
std::optional<Json> takeCachedLayout(RoofComputationCache& cache, const Json& planner) {
    const std::string key = plannerCacheKey(planner);
    auto& layouts = cache.layouts;
    const auto hit = std::find_if(layouts.begin(), layouts.end(), [&key](const auto& entry) { return entry.first == key; });
    if (hit == layouts.end()) return std::nullopt;
    // Moved out before the erase, which makes hit invalid.
    auto entry = std::move(*hit);
    layouts.erase(hit);
    layouts.push_back(std::move(entry));
    return deepCopyJson(layouts.back().second);
}

// On a cache hit onAnswer runs before this function returns, so a caller has to finish its own
// preparations before the call.
void computeLayoutCached(WorkspaceController& controller, const Json& planner, PlannerAnswer onAnswer,
                         PlannerFailure onFailure) {
    RoofComputationCache& cache = controller.roofCache;
    if (auto cached = takeCachedLayout(cache, planner)) {
        onAnswer(std::move(*cached));
        return;
    }
    const std::string key = plannerCacheKey(planner);
    // The pair of callbacks joins the running computation and no second job starts; when that
    // ends, each waiter has one of its two callbacks called.
    if (const auto running = cache.running.find(key); running != cache.running.end()) {
        running->second->waiters.emplace_back(std::move(onAnswer), std::move(onFailure));
        return;
    }
    auto computation = std::make_shared<RoofComputation>();
    computation->waiters.emplace_back(std::move(onAnswer), std::move(onFailure));
    cache.running[key] = computation;
    const std::int64_t generation = cache.generation;
    BackgroundJob& job = startTrackedJob(cache);
    WorkspaceController* owner = &controller;
    // The pointer is compared as well as the key: if the entry was cleared and the same key
    // requested anew, the map holds a newer computation, which the end of the old job must leave
    // registered.
    const auto unregister = [owner, key, computation] {
        auto& running = owner->roofCache.running;
        const auto entry = running.find(key);
        if (entry != running.end() && entry->second == computation) running.erase(entry);
    };
    runPlanningJob(
        job, controller.dispatcher(), "roof-layout", copyPlannerWithoutResults(planner),
        [owner, generation, unregister, computation](Json answer) {
            // A changed generation keeps the answer out of the cache, but the waiters below still
            // receive it.
            if (owner->roofCache.generation == generation) owner->rememberRoofLayout(answer);
            // Unregistered before the waiters run: a waiter that asks for the same key again would
            // otherwise join a computation whose waiter list has already been moved out, and would
            // never be answered.
            unregister();
            const auto waiters = std::move(computation->waiters);
            for (const auto& waiter : waiters) waiter.first(deepCopyJson(answer));
        },
        [unregister, computation](std::exception_ptr error) {
            unregister();
            const auto waiters = std::move(computation->waiters);
            for (const auto& waiter : waiters) waiter.second(error);
        });
}

// Unlike a placement, an edit neither consults the cache nor joins a running job: each call starts
// its own, and the answer has a single receiver, so it is moved on instead of copied.
void requestRoofEdit(WorkspaceController& controller, const Json& planner, std::int64_t index,
                     const std::set<std::int64_t>& indices, double dx, double dy, bool remove,
                     PlannerAnswer onAnswer, PlannerFailure onFailure) {
    RoofComputationCache& cache = controller.roofCache;
    const std::int64_t generation = cache.generation;
    Json input = Json::object();
    input["planner"] = deepCopyJson(planner);
    input["index"] = index;
    Json list = Json::array();
    for (const std::int64_t module : indices) list.push_back(module);
    input["indices"] = std::move(list);
    input["dx"] = dx;
    input["dy"] = dy;
    input["remove"] = remove;
    WorkspaceController* owner = &controller;
    runPlanningJob(
        startTrackedJob(cache), controller.dispatcher(), "roof-edit", std::move(input),
        [owner, generation, onAnswer = std::move(onAnswer)](Json answer) {
            if (owner->roofCache.generation == generation) owner->rememberRoofLayout(answer);
            onAnswer(std::move(answer));
        },
        std::move(onFailure));
}

// Works on a copy without results, so the screen's planner keeps its content until a layout is
// there. A cached layout is stored at once, without the busy state; otherwise runPlannerJob stores
// it later.
void relayoutPlanner(PlannerScreenState& state, RelayoutOptions options) {
    Json copy = copyPlannerWithoutResults(state.planner);
    bool manual = false;
    if (const auto roofs = copy.find("roofs"); roofs != copy.end() && roofs->is_array()) {
        for (Json& roof : *roofs) {
            if (!roof.is_object()) continue;
            if (options.dropManual) roof.erase("manualLayout");
            // Tested after the erase above, so with dropManual no roof object counts as manual and
            // the copy can move to layout version 3.
            manual = manual || isPresent(roof, "manualLayout");
        }
    }
    // Roofs with manual layouts keep the version their stamps were made with.
    if (!options.restoring && !options.keepLayoutVersion && !manual) copy["layoutVersion"] = 3;

    // Outdated by the screen's own edits, the placement runs again on the
    // newest working copy; a dropped restore places what the edits left.
    if (!options.followUp.afterOwnEdits) {
        RelayoutOptions again = options;
        if (options.restoring) {
            // These fresh options have restoring off, so the repeat commits what it places, and
            // they leave out the follow-ups of the dropped restore.
            again = RelayoutOptions{.keepLayoutVersion = true, .sameStep = true};
        }
        // Left empty so that the repeat installs its own successor; edits made during that run can
        // then postpone the placement once more.
        again.followUp.afterOwnEdits = nullptr;
        options.followUp.afterOwnEdits = [again](PlannerScreenState& screen) { relayoutPlanner(screen, again); };
    }

    WorkspaceController& controller = state.controller();
    if (auto cached = takeCachedLayout(controller.roofCache, copy)) {
        state.planner = std::move(*cached);
        if (options.restoring) {
            refreshRestoredPlannerSnapshot(state);
        } else {
            commitPlannerEdit(state, CommitOptions{.invalidate = false, .sameStep = options.sameStep});
        }
        if (options.followUp.afterPlaced) options.followUp.afterPlaced();
        return;
    }
    WorkspaceController* owner = &controller;
    runPlannerJob(
        state,
        [owner, copy = std::move(copy)](PlannerAnswer onAnswer, PlannerFailure onFailure) {
            computeLayoutCached(*owner, copy, std::move(onAnswer), std::move(onFailure));
        },
        options.restoring, std::move(options.followUp), options.sameStep);
}

// A call while a job runs returns at once and calls none of the follow-ups.
void runPlannerJob(PlannerScreenState& state, PlannerJob job, bool restoring, PlacementFollowUp followUp,
                   bool sameStep) {
    if (state.layoutBusy) return;
    // Raising the generation makes the screen ignore answers that still carry an older number.
    const std::int64_t generation = ++state.layoutJobGeneration;
    const std::int64_t revision = state.controller().editRevision();
    // The step the placement finishes: still the current entry when the
    // answer comes, else the answer is a step of its own.
    const std::shared_ptr<PlannerUndoHistory> history = state.undoHistory;
    // Index and size are compared together: with index 4 of 5 entries at the start, an answer that
    // finds index 5 of 6 is committed as a step of its own.
    const std::ptrdiff_t stepIndex = history ? history->index : -1;
    const std::size_t stepEntries = history ? history->entries.size() : 0;
    state.layoutBusy = true;
    state.editedWhileBusy = false;
    // With the flag lowered the map scene shows no modules until the restored layout arrives.
    if (restoring) state.planner["layoutReady"] = false;
    state.view().redraw();

    // The callbacks capture this weak token instead of the state itself, since the screen can be
    // gone when the job ends.
    const std::weak_ptr<PlannerScreenState*> alive = state.aliveToken();
    // The screen still shows this job's state.
    const auto current = [alive, generation]() -> PlannerScreenState* {
        const auto token = alive.lock();
        if (!token) return nullptr;
        PlannerScreenState* screen = *token;
        if (!screen->view().stillShown() || screen->layoutJobGeneration != generation) return nullptr;
        return screen;
    };
    const auto finish = [](PlannerScreenState& screen) {
        screen.layoutBusy = false;
        screen.view().redraw();
    };
    job(
        [current, finish, revision, restoring, followUp, sameStep, history, stepIndex, stepEntries](Json answer) {
            PlannerScreenState* screen = current();
            if (!screen) return;
            bool placed = false;
            if (screen->controller().editRevision() == revision) {
                screen->planner = std::move(answer);
                // The selection holds module indices of the former layout, which may mean other
                // modules in the new one.
                screen->selectedModules.clear();
                const bool finishesStep = sameStep && screen->undoHistory == history && history &&
                                          history->index == stepIndex && history->entries.size() == stepEntries;
                // A field entered but not typed in yet: the placement is no
                // keystroke of its edit, which begins after it.
                const bool fieldOpen = std::exchange(screen->fieldEditOpen, false);
                // A commit that throws leaves placed false: afterPlaced is skipped, but the busy
                // state still ends below.
                try {
                    if (restoring) {
                        refreshRestoredPlannerSnapshot(*screen);
                    } else {
                        commitPlannerEdit(*screen, CommitOptions{.invalidate = false, .sameStep = finishesStep});
                    }
                    placed = true;
                } catch (const std::exception& error) {
                    screen->view().showError(errorSentence(error));
                }
                if (fieldOpen) {
                    screen->fieldEditOpen = true;
                    screen->fieldEditStartPlanner = copyPlannerWithoutResults(screen->planner);
                }
            } else if (screen->editedWhileBusy && followUp.afterOwnEdits && !screen->pendingPlacement) {
                // A placement already waiting is kept. If the revision moved without an edit of
                // this screen, nothing is parked and the answer is simply dropped.
                screen->pendingPlacement = followUp.afterOwnEdits;
            }
            // The busy state ends first, because runPlannerJob and runPendingPlacement both return
            // without effect while it is set.
            finish(*screen);
            if (placed && followUp.afterPlaced) followUp.afterPlaced();
            runPendingPlacement(*screen);
        },
        [current, finish, restoring, followUp](std::exception_ptr error) {
            PlannerScreenState* screen = current();
            if (!screen) return;
            // The revision is not checked here: a failure is reported even when the project was
            // edited meanwhile.
            screen->plannerMessage = layoutFailureSentence(screen->controller().project(), errorSentence(error));
            if (restoring) invalidateLayout(screen->planner);
            finish(*screen);
            if (followUp.afterFailed) {
                followUp.afterFailed(screen->plannerMessage);
            } else {
                screen->view().showError(screen->plannerMessage);
            }
            runPendingPlacement(*screen);
        });
}

// When one of the conditions holds it back, the placement stays parked until a later call.
void runPendingPlacement(PlannerScreenState& state) {
    if (!state.pendingPlacement || state.fieldEditOpen || state.layoutBusy || state.editDepth > 0) return;
    // Emptied before the call, so that the placement can park a successor and one that throws is
    // not tried again.
    const auto placement = std::exchange(state.pendingPlacement, nullptr);
    try {
        placement(state);
    } catch (const std::exception& error) {
        state.view().showError(errorSentence(error));
    }
}

}  // namespace vantero
