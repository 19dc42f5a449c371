#include "planner/planner_screen_state.hpp"

#include <algorithm>
#include <exception>
#include <utility>
#include <stdexcept>
#include <utility>

#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "document/json_change_carry.hpp"
#include "document/planning_workflow.hpp"
#include "layout/layout_stamp.hpp"
#include "layout/planner_copy.hpp"
#include "layout/planner_layout.hpp"
#include "planner/area_edit_relayout.hpp"
#include "planner/planner_layout_jobs.hpp"
#include "planner/project_snapshot_text.hpp"
#include "workspace/held_confirmations.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

Json optionalText(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }
Json optionalWhole(const std::optional<std::int64_t>& value) { return value ? Json(*value) : Json(); }

std::optional<std::int64_t> readOptionalWhole(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) return static_cast<std::int64_t>(value.get<double>());
    return std::nullopt;
}

// The view-state keys that sort before "project" in canonical order, and
// those after it.
Json snapshotHead(const PlannerScreenState& state) {
    Json head = Json::object();
    head["planner"] = copyPlannerWithoutResults(state.planner);
    head["drawing"] = optionalText(state.drawing);
    head["dormerParent"] = optionalWhole(state.dormerParent);
    head["draft"] = state.draft;
    head["obstacle"] = state.obstacle;
    head["point"] = optionalWhole(state.point);
    head["moduleMode"] = state.moduleMode;
    head["measureMode"] = state.measureMode;
    head["measurePoints"] = state.measurePoints;
    return head;
}

Json snapshotTail(const PlannerScreenState& state) {
    Json tail = Json::object();
    tail["selected"] = state.selected;
    Json modules = Json::array();
    for (const std::int64_t index : state.selectedModules) modules.push_back(index);
    tail["selectedModules"] = std::move(modules);
    return tail;
}

Json pointList(const Json& value) {
    Json points = Json::array();
    if (!value.is_array()) return points;
    for (const Json& entry : value) {
        const bool pair = entry.is_array() && entry.size() >= 2;
        points.push_back(Json::array({pair ? readNumber(entry[0]) : 0.0, pair ? readNumber(entry[1]) : 0.0}));
    }
    return points;
}

const ProjectTextCache& projectTextOf(PlannerScreenState& state) {
    WorkspaceController& controller = state.controller();
    return refreshProjectText(*state.undoHistory->projectText, controller.project(), controller.editRevision(),
                              controller.projectId());
}

// Where the snapshot text holds exactly this project (at its key), or npos:
// the project's text stands between the keys around it, so a search
// replaces writing the snapshot's project again.
std::size_t findSnapshotProject(const std::string& snapshotText, const std::string& projectText) {
    const std::string needle = ",\"project\":" + projectText + ",\"selected\":";
    return snapshotText.find(needle);
}

bool snapshotHoldsProject(const std::string& snapshotText, const std::string& projectText) {
    return findSnapshotProject(snapshotText, projectText) != std::string::npos;
}

// The snapshot of the text; its project is read only when it differs from
// the controller's (then returned in `project`), else it stays null.
Json readSteppedSnapshot(const std::string& text, const std::string& projectText, bool& projectDiffers) {
    const std::size_t at = findSnapshotProject(text, projectText);
    projectDiffers = at == std::string::npos;
    if (projectDiffers) return parseJson(text);
    const std::size_t end = at + std::string_view(",\"project\":").size() + projectText.size();
    std::string lean;
    lean.reserve(text.size() - projectText.size() + 32);
    lean.append(text, 0, at).append(",\"project\":null").append(text, end, std::string::npos);
    return parseJson(lean);
}

// Drops each manual layout whose stamp no longer matches its roof.
void dropStaleManualLayouts(PlannerScreenState& state) {
    Json& roofs = state.planner["roofs"];
    if (!roofs.is_array()) return;
    for (Json& roof : roofs) {
        if (!roof.is_object() || !isPresent(roof, "manualLayout")) continue;
        if (jsonAt(jsonAt(roof, "manualLayout"), "stamp") == Json(computeLayoutStamp(roof, state.planner))) continue;
        roof.erase("manualLayout");
        state.plannerMessage = kManualLayoutReset;
    }
}

void clearStoreRefusal(PlannerScreenState& state) {
    if (!state.storeRefusal.empty() && state.plannerMessage == state.storeRefusal) state.plannerMessage.clear();
    state.storeRefusal.clear();
}

// A change made beside the planner since its last step (the building
// check, a form field) belongs to the step this edit starts from: its
// "Rückgängig" then goes back to the project as it stood, that change
// included, and not to the project of the step before.
void takeOutsideChangesIntoCurrentStep(PlannerScreenState& state) {
    PlannerUndoHistory& history = *state.undoHistory;
    if (history.index < 0 || snapshotHoldsProject(history.lastText, projectTextOf(state).text)) return;
    std::optional<Json> current = currentUndoSnapshot(history);
    if (!current || !current->is_object()) return;
    (*current)["project"] = state.controller().project();
    takeIntoCurrentUndoSnapshot(history, snapshotTextOf(*current));
}

// The project of an undo or redo step from the entry holding `from` to the
// one holding `to`, with what changed beside the planner since carried over.
Json carriedStep(PlannerScreenState& state, const Json& from, const Json& to, UndoDirection direction) {
    Json carried = state.controller().project();
    if (!carryChangeOver(carried, from, to)) {
        throw FormatError(direction == UndoDirection::Forward ? kRedoMeetsLaterEdit : kUndoMeetsLaterEdit);
    }
    return carried;
}

// The plain store; a planner the rules refuse stays in the working copy.
void storeWorkingCopy(PlannerScreenState& state) {
    try {
        state.controller().storePlannerState(state.planner);
        clearStoreRefusal(state);
    } catch (const FormatError& refused) {
        state.plannerMessage = refused.sentence();
        state.storeRefusal = state.plannerMessage;
    }
}

}  // namespace

PlannerScreenState::PlannerScreenState(WorkspaceController& controller, PlannerView& view,
                                       std::function<void()> afterAdoption)
    : controller_(controller),
      view_(view),
      afterAdoption_(std::move(afterAdoption)),
      alive_(std::make_shared<PlannerScreenState*>(this)) {
    const Json& project = controller_.project();
    const Json& stored = jsonAt(project, "planner");
    planner = stored.is_object() ? deepCopyJson(stored) : defaultPlannerSection();
    addressText = projectAddressText(project);

    const std::string& id = controller_.projectId();
    undoHistory = controller_.plannerHistory(id);
    // lastText is the current entry's text.
    const bool reusable = undoHistory && undoHistory->index >= 0 &&
                          snapshotHoldsProject(undoHistory->lastText, projectTextOf(*this).text);
    if (reusable) {
        restorePlannerViewState(*this, *currentUndoSnapshot(*undoHistory));
    } else {
        auto fresh = std::make_shared<PlannerUndoHistory>();
        if (undoHistory) fresh->projectText = undoHistory->projectText;  // written already
        undoHistory = std::move(fresh);
        controller_.keepPlannerHistory(id, undoHistory);
    }
    pushPlannerSnapshot(*this);
    if (jsonAt(planner, "layoutReady") == Json(true)) relayoutPlanner(*this, RelayoutOptions{true, false});
}

PlannerScreenState::~PlannerScreenState() = default;

Json plannerViewSnapshot(PlannerScreenState& state) {
    Json snapshot = snapshotHead(state);
    snapshot["project"] = state.controller().project();
    Json tail = snapshotTail(state);
    snapshot["selected"] = std::move(tail["selected"]);
    snapshot["selectedModules"] = std::move(tail["selectedModules"]);
    return snapshot;
}

SnapshotText plannerViewSnapshotText(PlannerScreenState& state) {
    const auto& project = projectTextOf(state);
    // The keys before "project" in canonical order, then the project's
    // sections, then the keys after it.
    SnapshotText result;
    std::string& head = result.owned.emplace_back(canonicalJson(snapshotHead(state)));
    head.pop_back();  // the closing brace
    head += ",\"project\":{";
    const std::string tailObject = canonicalJson(snapshotTail(state));
    std::string& tail = result.owned.emplace_back("},");
    tail.append(tailObject, 1, std::string::npos);  // without its opening brace
    const std::string_view projectText(project.text);
    // The project's text without its braces.
    const std::size_t inner = projectText.size() >= 2 ? projectText.size() - 2 : 0;
    result.parts = {head, projectText.substr(1, inner), tail};
    result.pieces.push_back(std::make_shared<const DeflatedPiece>(deflatePiece(head)));
    const auto comma = std::make_shared<const DeflatedPiece>(deflatePiece(","));
    for (std::size_t i = 0; i < project.sections.size(); ++i) {
        if (i > 0) result.pieces.push_back(comma);
        result.pieces.push_back(project.sections[i].piece);
    }
    result.pieces.push_back(std::make_shared<const DeflatedPiece>(deflatePiece(tail)));
    return result;
}

void pushPlannerSnapshot(PlannerScreenState& state) { pushUndoSnapshot(*state.undoHistory, plannerViewSnapshotText(state)); }

void replacePlannerSnapshot(PlannerScreenState& state) {
    replaceCurrentUndoSnapshot(*state.undoHistory, plannerViewSnapshotText(state));
}

void refreshRestoredPlannerSnapshot(PlannerScreenState& state) {
    // An entry a step reached while carrying later edits over stays the
    // step's own: the next step carries them again.
    if (!snapshotHoldsProject(state.undoHistory->lastText, projectTextOf(state).text)) return;
    replacePlannerSnapshot(state);
}

void restorePlannerViewState(PlannerScreenState& state, const Json& snapshot) {
    state.planner = deepCopyJson(jsonAt(snapshot, "planner"));
    const Json& drawing = jsonAt(snapshot, "drawing");
    state.drawing = drawing.is_string() ? std::optional<std::string>(drawing.get<std::string>()) : std::nullopt;
    state.dormerParent = readOptionalWhole(jsonAt(snapshot, "dormerParent"));
    state.selected = readOptionalWhole(jsonAt(snapshot, "selected")).value_or(0);
    state.obstacle = jsonAt(snapshot, "obstacle") == Json(true);
    state.point = readOptionalWhole(jsonAt(snapshot, "point"));
    state.draft = pointList(jsonAt(snapshot, "draft"));
    state.measurePoints = pointList(jsonAt(snapshot, "measurePoints"));
    state.moduleMode = jsonAt(snapshot, "moduleMode") == Json(true);
    state.measureMode = jsonAt(snapshot, "measureMode") == Json(true);
    state.selectedModules.clear();
    const Json& modules = jsonAt(snapshot, "selectedModules");
    if (modules.is_array()) {
        for (const Json& index : modules) {
            if (auto whole = readOptionalWhole(index)) state.selectedModules.insert(*whole);
        }
    }
}

Json* selectedPlannerItem(PlannerScreenState& state) {
    Json& list = state.planner[state.obstacle ? "obstacles" : "roofs"];
    if (!list.is_array() || state.selected < 0 || state.selected >= static_cast<std::int64_t>(list.size())) {
        return nullptr;
    }
    return &list[static_cast<std::size_t>(state.selected)];
}

namespace {

// The open field edit's step is still the latest: no other step was pushed
// or stepped to since its first commit.
bool continuesFieldEdit(const PlannerScreenState& state) {
    const PlannerUndoHistory& history = *state.undoHistory;
    return state.fieldEditOpen && state.fieldEditStart && state.fieldEditStep >= 0 &&
           history.pushes == state.fieldEditPushes && history.index == state.fieldEditStep;
}

}  // namespace

void commitPlannerEdit(PlannerScreenState& state, CommitOptions options) {
    if (state.layoutBusy) state.editedWhileBusy = true;
    // The commits of one field edit after its first belong to its step.
    const bool continues = continuesFieldEdit(state);
    if (!continues) takeOutsideChangesIntoCurrentStep(state);
    if (options.invalidate) {
        state.areaEditCommitted = true;
        dropStaleManualLayouts(state);
        state.selectedModules.clear();
        invalidateLayout(state.planner);
    }
    WorkspaceController& controller = state.controller();
    // A confirmation the commit ends is said by the planner, whose
    // "Rückgängig" brings back the working copy with the project.
    std::optional<Json> before;
    if (state.fieldEditOpen) {
        if (!continues) state.fieldEditStart = controller.project();
    } else if (!heldConfirmations(controller.project()).empty()) {
        before = controller.project();
    }
    const ScreenSaysEndedConfirmations said;
    const auto finish = [&state, &controller, &before, continues, sameStep = options.sameStep] {
        PlannerUndoHistory& history = *state.undoHistory;
        if (sameStep || continues) {
            replacePlannerSnapshot(state);
        } else {
            const std::uint64_t pushes = history.pushes;
            pushPlannerSnapshot(state);
            if (state.fieldEditOpen) {
                // The field edit's step, when this commit made one.
                state.fieldEditStep = history.pushes != pushes ? history.index : -1;
                state.fieldEditPushes = history.pushes;
            }
        }
        // Within a field edit the ended confirmations count from its start,
        // and its end says them.
        const Json* from = state.fieldEditOpen && state.fieldEditStart ? &*state.fieldEditStart
                                                                       : (before ? &*before : nullptr);
        state.endedConfirmations =
            from ? clearedConfirmationsSentence(clearedConfirmations(*from, controller.project())) : std::string();
        if (!state.fieldEditOpen && !state.endedConfirmations.empty()) {
            state.view().confirmationsEnded(state.endedConfirmations);
        }
        state.view().redraw();
    };
    const bool adopted = !jsonAt(controller.project(), "roof").is_null();
    if (options.readopt && !options.invalidate && adopted && jsonAt(state.planner, "layoutReady") == Json(true)) {
        try {
            controller.adoptPlannerResult(state.planner);
            clearStoreRefusal(state);
        } catch (...) {
            // The change still reaches the project, without the adoption.
            storeWorkingCopy(state);
            finish();
            throw;
        }
        finish();
        return;
    }
    storeWorkingCopy(state);
    finish();
}

void runPlannerEdit(PlannerScreenState& state, const std::function<void()>& action) {
    const bool outermost = state.editDepth == 0;
    // A drag moves a corner in steps without a commit; the layout it began
    // with stays the start until its end commits.
    if (outermost) {
        if (jsonAt(state.planner, "layoutReady") == Json(true)) state.areaEditStart = areaEditStartRecord(state);
        state.areaEditCommitted = false;
    }
    ++state.editDepth;
    try {
        action();
    } catch (const std::exception& error) {
        --state.editDepth;
        if (outermost && jsonAt(state.planner, "layoutReady") == Json(true)) state.areaEditStart = Json();
        state.view().showError(errorSentence(error));
        return;
    }
    --state.editDepth;
    // The areas the edit left alone get their modules back.
    if (outermost) replaceEditedAreas(state);
}

void adoptPlannerLayout(PlannerScreenState& state) {
    runPlannerEdit(state, [&state] {
        state.controller().adoptPlannerResult(state.planner);
        pushPlannerSnapshot(state);
        state.runAfterAdoption();
    });
}

void adoptOptimizationAnswer(PlannerScreenState& state, const Json& answer, std::int64_t revision) {
    runPlannerEdit(state, [&state, &answer, revision] {
        requireCondition(state.controller().editRevision() == revision, kProjectChangedRecalculate);
        Json planner = deepCopyJson(jsonAt(answer, "planner"));
        PlannerAdoption adoption;
        const Json& cost = jsonAt(answer, "cost");
        if (cost.is_number()) adoption.invest = cost;
        adoption.inverterKw = readNumber(jsonAt(answer, "inverterKw"));
        const Json& proposal = jsonAt(answer, "electricalProposal");
        const Json& selection = jsonAt(answer, "electricalSelection");
        if (proposal.is_object()) adoption.electricalProposal = proposal;
        if (selection.is_object()) adoption.electricalSelection = selection;
        adoption.resetElectrical = true;
        const Json& name = jsonAt(answer, "variantName");
        std::optional<std::string> variantName;
        if (name.is_string()) variantName = name.get<std::string>();
        state.controller().adoptPlannerResult(planner, adoption, variantName);
        state.planner = std::move(planner);
        state.view().redraw();
        pushPlannerSnapshot(state);
    });
}

namespace {

// Where an undo or redo step starts from when edits were made beside the
// planner since its current step: the project the step itself left.
struct StepCarry {
    Json from;
    UndoDirection direction = UndoDirection::Backward;
    std::ptrdiff_t index = -1;
    std::string lastText;
};

// Shows the snapshot of text, the current entry's now: the project when it
// differs, the working copy and the view state. With a carry, the project
// keeps the edits made beside the planner since and changes only what the
// step changed; a step that meets such an edit is refused and the history
// stays where it was.
void showCurrentStep(PlannerScreenState& state, const std::string& text, bool freshPanels,
                     std::optional<StepCarry> carry = std::nullopt) {
    bool projectDiffers = false;
    Json snapshot = readSteppedSnapshot(text, projectTextOf(state).text, projectDiffers);
    if (carry && projectDiffers) {
        try {
            snapshot["project"] = carriedStep(state, carry->from, snapshot["project"], carry->direction);
        } catch (...) {
            state.undoHistory->index = carry->index;
            state.undoHistory->lastText = std::move(carry->lastText);
            throw;
        }
    }
    ++state.geodataRequestGeneration;
    state.geodataBusy = false;
    state.addressHits = Json::array();
    state.buildingCandidates = Json::array();
    state.selectedBuilding.reset();

    WorkspaceController& controller = state.controller();
    if (projectDiffers && carry) {
        // A project no entry holds: checked like every edit.
        const ScreenSaysEndedConfirmations quiet;
        controller.commitProjectEdit([&snapshot](Json& project) { project = std::move(snapshot["project"]); });
    } else if (projectDiffers) {
        // Freshly parsed: the snapshot shares nothing with the history.
        controller.project() = std::move(snapshot["project"]);
        // Going back is no edit that ends a confirmation in silence.
        const ScreenSaysEndedConfirmations quiet;
        controller.markProjectChanged();
    }
    restorePlannerViewState(state, snapshot);
    // A step back or forth is no edit whose areas are placed again.
    state.areaEditStart = Json();
    state.pendingPlacement = nullptr;
    if (jsonAt(state.planner, "layoutReady") == Json(true)) relayoutPlanner(state, RelayoutOptions{true, false});
    // The field whose edit is ending keeps its widget.
    if (freshPanels) ++state.panelKey;
    const Json& center = jsonAt(state.planner, "center");
    if (state.mapReady && jsonAt(center, "lat").is_number() && jsonAt(center, "lng").is_number()) {
        state.cameraCenterRequest = LatLng{readNumber(jsonAt(center, "lat")), readNumber(jsonAt(center, "lng"))};
    }
    state.addressText = projectAddressText(controller.project());
}

// What the user gave the planner: the project with the working copy's
// inputs as its planner section, without what the layout derives from
// them (placed modules, their adoption, manual layouts gone stale on the
// way) and without where the map looks, which every commit stores.
Json plannerInputView(const Json& project, const Json& planner) {
    Json view = project;
    if (!view.is_object()) return view;
    view.erase("roof");
    Json inputs = copyPlannerWithoutResults(planner);
    if (inputs.is_object()) {
        inputs.erase("layoutReady");
        inputs.erase("center");
        if (inputs.contains("roofs") && inputs["roofs"].is_array()) {
            for (Json& roof : inputs["roofs"]) {
                if (roof.is_object()) roof.erase("manualLayout");
            }
        }
    }
    view["planner"] = std::move(inputs);
    return view;
}

}  // namespace

void applyUndoStep(PlannerScreenState& state, UndoDirection direction) {
    // A field edit still open is a step of its own, ended before going back.
    if (state.fieldEditOpen) endPlannerFieldEdit(state, false);
    runPlannerEdit(state, [&state, direction] {
        PlannerUndoHistory& history = *state.undoHistory;
        // Edits made beside the planner since its current step (the building
        // check, a form field) stand: the step changes only what it changed.
        // Going back, the step is what it changed itself, without the edits
        // taken into its entry since.
        const bool backward = direction == UndoDirection::Backward;
        std::optional<StepCarry> carry;
        if (history.index >= 0 && (!snapshotHoldsProject(history.lastText, projectTextOf(state).text) ||
                                   (backward && currentUndoEntryTookEdits(history)))) {
            Json from = std::move((*(backward ? currentUndoStepResult(history) : currentUndoSnapshot(history)))["project"]);
            carry = StepCarry{std::move(from), direction, history.index, history.lastText};
        }
        showCurrentStep(state, stepUndoHistoryText(history, direction), true, std::move(carry));
        state.plannerMessage = direction == UndoDirection::Forward ? kEditRestored : kEditUndone;
        state.view().redraw();
    });
}

void beginPlannerFieldEdit(PlannerScreenState& state) {
    state.fieldEditOpen = true;
    state.fieldEditStart.reset();
    state.fieldEditStartPlanner = copyPlannerWithoutResults(state.planner);
    state.fieldEditStep = -1;
    state.fieldEditSaid.clear();
}

void endPlannerFieldEdit(PlannerScreenState& state, bool putBack) {
    const bool own = continuesFieldEdit(state);
    state.fieldEditOpen = false;
    std::optional<Json> start = std::exchange(state.fieldEditStart, std::nullopt);
    const Json startPlanner = std::exchange(state.fieldEditStartPlanner, Json());
    state.fieldEditStep = -1;
    // Nothing committed, or its step was left already (an undo).
    if (!start || !own) {
        state.fieldEditSaid.clear();
        runPendingPlacement(state);
        return;
    }
    WorkspaceController& controller = state.controller();
    const Json& now = controller.project();
    if (putBack && changedOnlyConfirmations(plannerInputView(*start, startPlanner),
                                            plannerInputView(now, state.planner))) {
        // The keystrokes ended where they began: the step goes, and what
        // they cleared on the way comes back. A value the planner rules
        // refused stays in the working copy with its step.
        if (jsonEquals(*start, now) && !state.storeRefusal.empty()) {
            state.pendingPlacement = nullptr;
            return;
        }
        runPlannerEdit(state, [&state] {
            // The map stays where the user moved it; its centre is stored
            // with the next real edit.
            const Json camera = jsonAt(state.planner, "center");
            showCurrentStep(state, dropLatestUndoStep(*state.undoHistory), false);
            state.planner["center"] = camera;
            state.cameraCenterRequest.reset();
            state.endedConfirmations.clear();
            state.view().redraw();
        });
        return;
    }
    state.endedConfirmations = clearedConfirmationsSentence(clearedConfirmations(*start, now));
    const std::string said = std::exchange(state.fieldEditSaid, std::string());
    if (!state.endedConfirmations.empty() && state.endedConfirmations != said) {
        state.view().confirmationsEnded(state.endedConfirmations);
    }
    // The areas the edit moved are placed once, with the value it ended on.
    runPendingPlacement(state);
}

std::string projectAddressText(const Json& project) {
    const Json& meta = jsonAt(project, "meta");
    std::string text;
    for (const char* key : {"customerStreet", "customerCity"}) {
        const Json& part = jsonAt(meta, key);
        if (!part.is_string() || part.get_ref<const std::string&>().empty()) continue;
        if (!text.empty()) text += ", ";
        text += part.get<std::string>();
    }
    return text;
}

}  // namespace vantero
