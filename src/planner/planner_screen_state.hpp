#pragma once
// The site planner's editing state: the working copy of the project's
// planner section and the view state around it, and the one edit cycle
// every planner control follows (change the copy, then commitPlannerEdit).
// Main thread only; the Qt screen observes it through PlannerView.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "layout/local_projection.hpp"
#include "planner/planner_undo_history.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kManualLayoutReset =
    "Geometrie geändert: manuelle Modulkorrekturen zurückgesetzt. Rückgängig stellt den vorherigen Stand wieder "
    "her.";
inline constexpr const char* kProjectChangedRecalculate = "Projekt verändert. Alternativen erneut berechnen.";
inline constexpr const char* kEditRestored = "Bearbeitung wiederhergestellt.";
inline constexpr const char* kEditUndone = "Bearbeitung rückgängig gemacht.";
// A step of the planner's history whose values were changed beside the
// planner since: taking it back (or again) would undo that later edit.
inline constexpr const char* kUndoMeetsLaterEdit =
    "„Rückgängig“ ist hier nicht möglich: Werte, die dieser Planungsschritt geändert hat, wurden seither außerhalb "
    "des Planers geändert. Zuerst die spätere Änderung zurücknehmen.";
inline constexpr const char* kRedoMeetsLaterEdit =
    "„Wiederholen“ ist hier nicht möglich: Werte, die dieser Planungsschritt ändert, wurden seither außerhalb des "
    "Planers geändert.";

// What the state needs of its screen.
class PlannerView {
public:
    virtual ~PlannerView() = default;
    // Bring the screen up to date from the state.
    virtual void redraw() = 0;
    // The error snack bar: the sentence alone, for 7 seconds.
    virtual void showError(const std::string& sentence) = 0;
    // False once the screen was closed; late answers are then dropped.
    virtual bool stillShown() const = 0;
    // A commit ended confirmations (the sentence names them); its undo step
    // is the latest of the history.
    virtual void confirmationsEnded(const std::string& sentence) { (void)sentence; }
    // An area edit was followed by a new placement (or its failure); the
    // sentence says what changed and "Rückgängig" goes back `steps` steps.
    virtual void areasReplaced(const std::string& sentence, int steps) {
        (void)sentence;
        (void)steps;
    }
};

class PlannerScreenState {
public:
    // Starts on the controller's current project: working copy, address
    // text, the reused or a new undo history with the present state pushed,
    // and the layout restored when the planner says it was ready.
    PlannerScreenState(WorkspaceController& controller, PlannerView& view,
                       std::function<void()> afterAdoption = {});
    ~PlannerScreenState();
    PlannerScreenState(const PlannerScreenState&) = delete;
    PlannerScreenState& operator=(const PlannerScreenState&) = delete;

    WorkspaceController& controller() { return controller_; }
    PlannerView& view() { return view_; }
    // Null once the state is gone; callbacks of late answers check it.
    std::weak_ptr<PlannerScreenState*> aliveToken() const { return alive_; }
    void runAfterAdoption() const {
        if (afterAdoption_) afterAdoption_();
    }

    Json planner = Json::object();
    std::optional<std::string> drawing;
    std::optional<std::int64_t> dormerParent;
    Json draft = Json::array();
    std::int64_t selected = 0;
    bool obstacle = false;
    std::optional<std::int64_t> point;
    bool moduleMode = false;
    std::set<std::int64_t> selectedModules;
    bool measureMode = false;
    Json measurePoints = Json::array();
    bool layoutBusy = false;
    std::int64_t layoutJobGeneration = 0;
    std::string plannerMessage;
    std::shared_ptr<PlannerUndoHistory> undoHistory;
    std::string mapBackgroundKey = "esri";
    bool mapReady = false;
    bool geodataBusy = false;
    std::int64_t geodataRequestGeneration = 0;
    Json addressHits = Json::array();
    Json buildingCandidates = Json::array();
    std::optional<Json> selectedBuilding;
    std::optional<double> shiftAlongRow = 0.0;
    std::optional<double> shiftAcrossRows = 0.0;
    std::int64_t panelKey = 0;
    // The address field's text.
    std::string addressText;
    // Where the map camera should move at its present zoom (after undo or
    // redo); the screen takes it on its next redraw.
    std::optional<LatLng> cameraCenterRequest;
    // The zoom to go with it (an adopted address), else the present one.
    std::optional<double> cameraZoomRequest;
    // The sentence of the last store the planner rules refused; it leaves
    // plannerMessage again once a store passes.
    std::string storeRefusal;
    // The sentence naming the confirmations the last commit ended; empty
    // when it ended none.
    std::string endedConfirmations;
    // While an edit runs (runPlannerEdit): the placed layout it began with
    // (areaEditStartRecord; kept over the uncommitted steps of a drag), null
    // when nothing was placed, and whether it committed a change that drops
    // placed modules.
    Json areaEditStart;
    bool areaEditCommitted = false;
    int editDepth = 0;
    // While a field's edit is open (its keystrokes, up to Enter, Tab or the
    // focus leaving) its commits are one step: the first pushes it, the
    // others replace it, and the notice waits for the edit's end
    // (endPlannerFieldEdit). fieldEditStart is the project before its first
    // commit, fieldEditStartPlanner the working copy (without results) as
    // the edit began; fieldEditPushes the history's push count after it.
    bool fieldEditOpen = false;
    std::optional<Json> fieldEditStart;
    Json fieldEditStartPlanner;
    std::uint64_t fieldEditPushes = 0;
    std::ptrdiff_t fieldEditStep = -1;
    // The ended confirmations a notice of the open field edit named already
    // (with what its layout dropped); its end does not say them again.
    std::string fieldEditSaid;
    // A placement that waits until no field edit is open and no layout job
    // runs: the areas placed again after an area edit (typed key by key, it
    // is placed once, with the value the edit ended on), or a placement
    // whose answer this screen's own edits outdated, run again on the
    // newest working copy. runPendingPlacement starts it.
    std::function<void(PlannerScreenState&)> pendingPlacement;
    // A commit of this screen came while the layout job ran.
    bool editedWhileBusy = false;

private:
    WorkspaceController& controller_;
    PlannerView& view_;
    std::function<void()> afterAdoption_;
    std::shared_ptr<PlannerScreenState*> alive_;
};

// The snapshot of the screen: the project, the planner without results and
// the view state.
Json plannerViewSnapshot(PlannerScreenState& state);
// Its canonical text, with the project's text taken from the cache.
SnapshotText plannerViewSnapshotText(PlannerScreenState& state);
// Pushes the present state onto the screen's undo history.
void pushPlannerSnapshot(PlannerScreenState& state);
void replacePlannerSnapshot(PlannerScreenState& state);
// The view state of a layout restored from the cache into the current
// entry, while that entry holds the project.
void refreshRestoredPlannerSnapshot(PlannerScreenState& state);
void restorePlannerViewState(PlannerScreenState& state, const Json& snapshot);

// The roof or obstacle at `selected`, or null when outside the list.
Json* selectedPlannerItem(PlannerScreenState& state);

struct CommitOptions {
    bool invalidate = true;
    bool readopt = false;
    // The commit finishes the user's step before it (its areas placed
    // again): it replaces that step's undo entry instead of adding one, so
    // one "Rückgängig" goes back to what was shown before the step.
    bool sameStep = false;
};
// Drops what the change made stale, stores (or adopts again), pushes an
// undo step and redraws. A planner the planner rules refuse stays in the
// working copy with the rule's sentence in plannerMessage; a refused
// re-adoption falls back to the plain store and then throws the refusal.
void commitPlannerEdit(PlannerScreenState& state, CommitOptions options = {});

// Runs the action; an error it throws goes to the error snack bar by its
// sentence and the state stays as the action left it.
void runPlannerEdit(PlannerScreenState& state, const std::function<void()>& action);

// "Belegung übernehmen".
void adoptPlannerLayout(PlannerScreenState& state);
// Adopts an answer of the layout optimisation dialog; revision is the edit
// revision from before the dialog opened.
void adoptOptimizationAnswer(PlannerScreenState& state, const Json& answer, std::int64_t revision);

// "Rückgängig" (backward) and "Wiederholen" (forward). What changed beside
// the planner since its current step stays; a step whose values it changed
// is refused (kUndoMeetsLaterEdit) and the history stays where it was.
void applyUndoStep(PlannerScreenState& state, UndoDirection direction);

// A field's edit begins (its first keystroke) and ends. An end that
// differs from the project it began with only in ticks and stamps puts the
// project and the working copy back and forgets the step, saying nothing;
// any other end says the confirmations it cleared, once, with the step as
// its "Rückgängig". Dropped (the field went away): judged as it stands,
// nothing put back.
void beginPlannerFieldEdit(PlannerScreenState& state);
void endPlannerFieldEdit(PlannerScreenState& state, bool putBack = true);

// The customer street and city of the project, the non-empty ones joined.
std::string projectAddressText(const Json& project);

}  // namespace vantero
