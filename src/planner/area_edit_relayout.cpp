#include "planner/area_edit_relayout.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/error_sentence.hpp"
#include "document/figure_text.hpp"
#include "planner/planner_layout_jobs.hpp"
#include "planner/planner_screen_state.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

std::int64_t placedCountOfArea(const Json& roof) {
    const double count = readNumber(jsonAt(jsonAt(roof, "result"), "count"));
    return std::isfinite(count) && count > 0.0 ? static_cast<std::int64_t>(count) : 0;
}

std::string areaNameOf(const Json& roof) {
    const Json& name = jsonAt(roof, "name");
    return name.is_string() ? name.get<std::string>() : std::string();
}

std::string moduleCountText(std::int64_t count) {
    return figureText(static_cast<double>(count), Figure::Count) + (count == 1 ? " Modul" : " Module");
}

}  // namespace

Json sharedLayoutSettings(const Json& planner) {
    return objectWithout(planner, {"roofs", "obstacles", "layoutReady", "center", "address"});
}

Json areaEditStartRecord(PlannerScreenState& state) {
    Json areas = Json::array();
    const Json& roofs = jsonAt(state.planner, "roofs");
    if (roofs.is_array()) {
        for (const Json& roof : roofs) {
            areas.push_back(Json{{"name", areaNameOf(roof)},
                                 {"count", placedCountOfArea(roof)},
                                 {"manual", isPresent(roof, "manualLayout")}});
        }
    }
    Json start = Json::object();
    // As stored: a working copy the planner rules refused differs from it.
    start["settings"] = sharedLayoutSettings(jsonAt(state.controller().project(), "planner"));
    start["areas"] = std::move(areas);
    start["adopted"] = !jsonAt(state.controller().project(), "roof").is_null();
    start["index"] = state.undoHistory ? static_cast<std::int64_t>(state.undoHistory->index) : std::int64_t{-1};
    return start;
}

std::string replacedAreasText(const Json& start, const Json& planner) {
    const Json& before = jsonAt(start, "areas");
    std::vector<bool> matched(before.is_array() ? before.size() : 0, false);
    std::string changed;
    std::string manualReset;
    std::size_t kept = 0;
    std::int64_t total = 0;
    const Json& roofs = jsonAt(planner, "roofs");
    for (const Json& roof : roofs.is_array() ? roofs : Json::array()) {
        const std::string name = areaNameOf(roof);
        const std::int64_t count = placedCountOfArea(roof);
        total += count;
        // Areas are found by name, the first one not yet found: a deleted
        // or added area moves the others in the list.
        std::optional<std::int64_t> earlier;
        for (std::size_t i = 0; i < matched.size(); ++i) {
            if (matched[i] || !textIs(jsonAt(before[i], "name"), name)) continue;
            matched[i] = true;
            earlier = static_cast<std::int64_t>(readNumber(jsonAt(before[i], "count")));
            // The edit dropped the area's hand-made corrections.
            if (jsonAt(before[i], "manual") == Json(true) && !isPresent(roof, "manualLayout")) {
                manualReset += (manualReset.empty() ? "„" : ", „") + name + "“";
            }
            break;
        }
        if (earlier && *earlier == count) {
            ++kept;
            continue;
        }
        changed += (changed.empty() ? "" : "; ") + ("„" + name + "“ ") + moduleCountText(count) +
                   (earlier ? " (vorher " + figureText(static_cast<double>(*earlier), Figure::Count) + ")"
                            : std::string(" (neu)"));
    }
    std::string text = changed.empty() ? "Belegung unverändert: " + moduleCountText(total) + "."
                                       : "Neu platziert: " + changed + ".";
    if (!changed.empty() && kept > 0) text += " Die übrigen Flächen behalten ihre Module.";
    if (!manualReset.empty()) text += " Manuelle Modulkorrekturen zurückgesetzt: " + manualReset + ".";
    if (jsonAt(start, "adopted") == Json(true)) {
        text += " Die übernommene Belegung ist zurückgenommen: „Belegung übernehmen“ übernimmt neu.";
    }
    return text;
}

namespace {

// Places the areas again after the edit that began with start, unless they
// are placed already or the edit changed a shared setting; outdated by the
// screen's own later edits, it waits to run again on the newest copy.
void placeEditedAreasAgain(PlannerScreenState& state, const Json& start) {
    if (jsonAt(state.planner, "layoutReady") == Json(true) || !state.undoHistory) return;
    const Json& roofs = jsonAt(state.planner, "roofs");
    if (!roofs.is_array() || roofs.empty()) return;
    if (!jsonEquals(sharedLayoutSettings(state.planner), jsonAt(start, "settings"))) return;

    const std::weak_ptr<PlannerScreenState*> alive = state.aliveToken();
    const std::shared_ptr<PlannerUndoHistory> history = state.undoHistory;
    const auto startIndex = static_cast<std::ptrdiff_t>(readNumber(jsonAt(start, "index")));
    const auto tell = [alive, history, startIndex](const std::string& sentence) {
        const std::shared_ptr<PlannerScreenState*> token = alive.lock();
        if (!token || *token == nullptr) return;
        PlannerScreenState& screen = **token;
        if (screen.undoHistory != history) return;
        screen.view().areasReplaced(sentence, static_cast<int>(history->index - startIndex));
    };
    RelayoutOptions options;
    // The version the layout was placed with, so untouched areas come back as they were.
    options.keepLayoutVersion = true;
    // The placement belongs to the edit: one undo step for both.
    options.sameStep = history->index > startIndex;
    options.followUp.afterPlaced = [alive, start, tell] {
        const std::shared_ptr<PlannerScreenState*> token = alive.lock();
        if (!token || *token == nullptr) return;
        tell(replacedAreasText(start, (*token)->planner));
    };
    options.followUp.afterFailed = [tell](const std::string& sentence) {
        tell("Die gesetzten Module wurden verworfen. " + sentence);
    };
    options.followUp.afterOwnEdits = [start](PlannerScreenState& screen) { placeEditedAreasAgain(screen, start); };
    relayoutPlanner(state, std::move(options));
}

}  // namespace

void replaceEditedAreas(PlannerScreenState& state) {
    const bool committed = std::exchange(state.areaEditCommitted, false);
    if (jsonAt(state.planner, "layoutReady") == Json(true)) {
        state.areaEditStart = Json();
    } else if (committed) {
        // Without a commit the layout went in a step of a drag: its end decides.
        Json start = std::exchange(state.areaEditStart, Json());
        // The layout shown before the user's step stays the start while a
        // field's keystrokes or a running job keep the placement waiting.
        if (!start.is_null() && !state.pendingPlacement) {
            state.pendingPlacement = [start = std::move(start)](PlannerScreenState& screen) {
                placeEditedAreasAgain(screen, start);
            };
        }
    }
    runPendingPlacement(state);
}

}  // namespace vantero
