/*
 * Writes the module and area settings into the planner's working copy and commits them. Typed
 * numbers go into a copy first, which replaces the original once the planner rules have taken it,
 * so a refused value throws and leaves the working copy as it was; choices such as orientation or
 * shading are written directly. Several setters return early when the value is already there,
 * because a plain commit can drop placed modules. The commit options decide whether the layout and
 * its adoption survive. Replacement requests wait in the controller until the planner screen takes
 * them.
 */
#include "planner/module_settings.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "document/planning_workflow.hpp"
#include "document/schema_version.hpp"
#include "parks/ground_park.hpp"
#include "parks/ground_site.hpp"
#include "planner/module_spec.hpp"
#include "planner/planner_roof_edits.hpp"
#include "planner/planner_screen_state.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// None becomes JSON null, so an emptied field can be compared with the stored value and stored
// like a number.
Json optionalNumber(std::optional<double> value) { return value ? Json(*value) : Json(); }

// None removes the key here, while optionalNumber would store null. The object test guards the
// erase, since other JSON values have no keys to remove.
void storeOrErase(Json& object, const std::string& key, std::optional<double> value) {
    if (value) {
        object[key] = *value;
    } else if (object.is_object()) {
        object.erase(key);
    }
}

// The pointer refers into the catalog passed in and is valid as long as that catalog stays
// unchanged. With duplicate ids the first product wins.
const Json* catalogProduct(const Json& catalog, const std::string& id) {
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array()) return nullptr;
    for (const Json& product : products) {
        if (textIs(jsonAt(product, "id"), id)) return &product;
    }
    return nullptr;
}

// Sums the power of the roof results. A roof without a finite kwp adds nothing, so a planner that
// was never laid out gives 0.
double laidOutKwp(const Json& planner) {
    double kwp = 0.0;
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return 0.0;
    for (const Json& roof : roofs) {
        const double value = readNumber(jsonAt(jsonAt(roof, "result"), "kwp"));
        if (std::isfinite(value)) kwp += value;
    }
    return kwp;
}

// The layout a switched-off limit keeps is the one the limit cut: it stays
// on screen, but the cache must not give it as the layout without a limit,
// or placing again would bring back the cut layout. Puts the cache's entry
// for that planner back as it was before the commit.
class KeptLayoutOutOfCache {
public:
    // The key is taken from the planner as it is at this moment, so the guard must be built after
    // the setting has changed and before the commit runs. The earlier entry is copied because the
    // commit may replace it.
    KeptLayoutOutOfCache(WorkspaceController& controller, const Json& planner)
        : layouts_(controller.roofCache.layouts), key_(plannerCacheKey(planner)) {
        for (const auto& [key, layout] : layouts_) {
            if (key == key_) earlier_ = layout;
        }
    }
    // Runs when the scope ends, after the commit: first removes whatever is now stored under the
    // key, then puts the earlier layout back at the end of the list. Without an earlier layout the
    // key is simply absent, and the next placement finds nothing to reuse.
    ~KeptLayoutOutOfCache() {
        std::erase_if(layouts_, [this](const auto& entry) { return entry.first == key_; });
        if (earlier_) layouts_.emplace_back(key_, std::move(*earlier_));
    }
    KeptLayoutOutOfCache(const KeptLayoutOutOfCache&) = delete;
    KeptLayoutOutOfCache& operator=(const KeptLayoutOutOfCache&) = delete;

private:
    std::vector<std::pair<std::string, Json>>& layouts_;
    std::string key_;
    std::optional<Json> earlier_;
};

// A setting of the module card: the working copy takes it only when the
// planner rules do, so the field never shows a value the project does not
// hold; else their sentence is thrown for the field.
void commitCheckedSetting(PlannerScreenState& state, Json changed) {
    requirePlannerChangeAccepted(state, changed);
    state.planner = std::move(changed);
    commitPlannerEdit(state);
}

// The park structure's own limit, said beside the planner's in a ground project.
std::string parkLimitClause(const Json& project) {
    return isGroundProject(project) ? " " + parkStructureLimitText() : std::string();
}

}  // namespace

std::string powerLimitScopeText(const Json& project) {
    return "Die Grenze reicht von " + formatGermanNumberUpTo(kMinPowerLimitKwp, 1) + " bis " +
           figureText(kMaxPowerLimitKwp, Figure::Count) + " kWp." + parkLimitClause(project);
}

bool applyModuleProduct(PlannerScreenState& state, const std::string& productId) {
    const Json* product = catalogProduct(state.controller().catalog(), productId);
    if (product == nullptr) throw FormatError("Moduldaten fehlen.");
    // Can throw, and therefore runs before the first write to the planner.
    Json dimensions = moduleSpecFromProduct(*product);
    // Both the id and the dimensions must match. An article whose width changed in the catalog is
    // applied again under the same id, and so is one whose dimensions were typed by hand, since
    // typing removes the moduleId.
    if (textIs(jsonAt(state.planner, "moduleId"), productId) && jsonEquals(jsonAt(state.planner, "spec"), dimensions)) {
        return false;
    }
    state.planner["spec"] = std::move(dimensions);
    state.planner["moduleId"] = productId;
    resetModuleConfirmations(state.planner);
    commitPlannerEdit(state);
    return true;
}

// Adds the whole part of each roof's count: results of 12 and 8 give 20. Missing, non-finite and
// negative counts add nothing.
std::int64_t placedModuleCount(const Json& planner) {
    std::int64_t count = 0;
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return 0;
    for (const Json& roof : roofs) {
        const double value = readNumber(jsonAt(jsonAt(roof, "result"), "count"));
        if (std::isfinite(value) && value > 0.0) count += static_cast<std::int64_t>(value);
    }
    return count;
}

std::string replacedLayoutText(const std::string& moduleName, std::int64_t before, std::int64_t after,
                               bool adoptionWithdrawn) {
    std::string text = "Modul gewechselt: mit „" + moduleName + "“ neu platziert, " +
                       figureText(static_cast<double>(after), Figure::Count) + " Module";
    // An earlier count of 0 is still named; the −1 from storedPlacedModuleCount leaves the bracket
    // out.
    if (before >= 0) text += " (vorher " + figureText(static_cast<double>(before), Figure::Count) + ")";
    text += ".";
    if (adoptionWithdrawn) text += " Die übernommene Belegung ist zurückgenommen: „Belegung übernehmen“ übernimmt neu.";
    return text;
}

std::string droppedLayoutText(const std::string& what) {
    return what + " geändert: die gesetzten Module wurden verworfen. „Module jetzt platzieren“ belegt neu.";
}

std::string moduleChoiceLabel(const Json& project) { return "Modul für die " + layoutStepName(project); }

std::string placedWithoutModuleText(const Json& planner, const Json& project) {
    const Json& dimensions = jsonAt(planner, "spec");
    return "Ohne Katalogmodul platziert: " + figureText(static_cast<double>(placedModuleCount(planner)), Figure::Count) +
           " Module mit " + formatGermanNumberUpTo(jsonAt(dimensions, "w"), 3) + " × " +
           formatGermanNumberUpTo(jsonAt(dimensions, "h"), 3) + " m und " + formatGermanNumberUpTo(jsonAt(dimensions, "wp"), 1) +
           " Wp. Ein gewähltes „" + moduleChoiceLabel(project) + "“ setzt sie mit dessen Maßen neu.";
}

void resetModuleConfirmations(Json& planner) {
    // The contains test comes first because indexing a missing key on a mutable object would
    // create it, and a mere reset would then change the planner.
    if (!planner.contains("roofs") || !planner["roofs"].is_array()) return;
    for (Json& roof : planner["roofs"]) {
        for (const char* key : {"pvResponse", "bifacial"}) {
            // A roof without the record gets none, while an existing record without the flag
            // receives confirmed = false.
            if (roof.is_object() && roof.contains(key) && roof[key].is_object()) roof[key]["confirmed"] = false;
        }
    }
}

void setModuleDimension(PlannerScreenState& state, const std::string& key, std::optional<double> value) {
    // The value already there changes nothing: the module stays what it
    // was, no placed module is dropped and no check ends.
    if (jsonEquals(jsonAt(jsonAt(state.planner, "spec"), key), optionalNumber(value))) return;
    Json changed = deepCopyJson(state.planner);
    // Typed dimensions no longer describe the catalog article, so the id goes while the other
    // values of the spec stay.
    changed.erase("moduleId");
    if (!changed.contains("spec") || !changed["spec"].is_object()) changed["spec"] = Json::object();
    changed["spec"][key] = optionalNumber(value);
    // The confirmations were given for the module as it was before, so they end with any changed
    // dimension. The reset works on the copy too: if the change is refused, the working copy keeps
    // its confirmations.
    resetModuleConfirmations(changed);
    commitCheckedSetting(state, std::move(changed));
}

// Spacing does not touch the module itself, so unlike setModuleDimension this keeps the moduleId
// and the confirmations. An emptied field is offered to the planner rules as null.
void setPlannerSpacing(PlannerScreenState& state, const std::string& key, std::optional<double> value) {
    if (jsonEquals(jsonAt(state.planner, key), optionalNumber(value))) return;
    Json changed = deepCopyJson(state.planner);
    changed[key] = optionalNumber(value);
    commitCheckedSetting(state, std::move(changed));
}

void setModuleOrientation(PlannerScreenState& state, const std::string& orientation) {
    // Choosing the current orientation again returns before the commit, so the placed modules
    // stay.
    if (textIs(jsonAt(state.planner, "orientation"), orientation)) return;
    state.planner["orientation"] = orientation;
    commitPlannerEdit(state);
}

double powerLimitStartKwp(const Json& planner) {
    const double kwp = laidOutKwp(planner);
    if (!(kwp > 0.0)) return 10.0;
    // Rounds up to hundredths: 9.876 kWp becomes 987.6, then 988, then 9.88. The small subtraction
    // absorbs floating point noise: a product of 1234.0000000000002 gives 12.34 and not 12.35. The
    // cap is applied last, so a larger plant starts at kMaxPowerLimitKwp.
    return std::min(std::ceil(kwp * 100.0 - 1e-9) / 100.0, kMaxPowerLimitKwp);
}

// One such case is a placed power above kMaxPowerLimitKwp, where the cap puts the start below it.
// Without a ready layout there is nothing to drop and the answer is false.
bool powerLimitDropsLayout(const Json& planner) {
    return jsonAt(planner, "layoutReady") == Json(true) && laidOutKwp(planner) > powerLimitStartKwp(planner);
}

void setPowerLimitEnabled(PlannerScreenState& state, bool on) {
    if (!on) {
        // Without a limit every placed module still fits: the layout and
        // its adoption stand.
        state.planner.erase("maxKwp");
        const bool ready = jsonAt(state.planner, "layoutReady") == Json(true);
        // Built after maxKwp is gone, so its key is that of the planner without a limit, and alive
        // until the return, so it cleans up after the commit below. Moving it before the erase
        // would protect the wrong entry.
        const KeptLayoutOutOfCache keptOut(state.controller(), state.planner);
        // A ready layout is neither invalidated nor loses its adoption; without one the commit
        // invalidates as usual.
        commitPlannerEdit(state, {.invalidate = !ready, .readopt = ready});
        return;
    }
    // A limit at the placed power removes no module: the layout and its
    // adoption stand.
    const bool keep = jsonAt(state.planner, "layoutReady") == Json(true) && !powerLimitDropsLayout(state.planner);
    // With 9.876 kWp placed the limit becomes 9.88 and the layout is kept. With nothing laid out
    // it starts at 10 and the commit invalidates.
    state.planner["maxKwp"] = powerLimitStartKwp(state.planner);
    commitPlannerEdit(state, {.invalidate = !keep, .readopt = keep});
}

void setPowerLimit(PlannerScreenState& state, std::optional<double> value, bool unreadable) {
    // An emptied or unreadable limit is refused at the field; the limit
    // held stays.
    if (unreadable || !value) throw FormatError(kInvalidPowerLimit);
    if (jsonEquals(jsonAt(state.planner, "maxKwp"), Json(*value))) return;
    Json changed = deepCopyJson(state.planner);
    changed["maxKwp"] = *value;
    // Checks here and not through commitCheckedSetting, because the refusal gets further
    // sentences: how to work without a limit and, in a ground project, the park structure's bound.
    // The assignment comes after the check, so the limit held survives a throw.
    try {
        requirePlannerChangeAccepted(state, changed);
    } catch (const FormatError& refused) {
        throw FormatError(std::string(refused.sentence()) +
                          " Ohne Grenze („Anlagenleistung begrenzen“ aus) setzt die Belegung alle passenden Module." +
                          parkLimitClause(state.controller().project()));
    }
    state.planner = std::move(changed);
    commitPlannerEdit(state);
}

void setShadingEnabled(PlannerScreenState& state, bool on) {
    state.planner["shadingEnabled"] = on;
    // A stored model is kept when shading is switched on again; "scene3d" is filled in for a
    // planner without one, although shownShadingModel gives "legacy" until then.
    if (on && !isPresent(state.planner, "shadingModel")) state.planner["shadingModel"] = "scene3d";
    // Shading settings leave the module positions alone, so the commit keeps the layout.
    commitPlannerEdit(state, {.invalidate = false});
}

void setShadingModel(PlannerScreenState& state, const std::string& model) {
    state.planner["shadingModel"] = model;
    commitPlannerEdit(state, {.invalidate = false});
}

bool anyRoofHasTable(const Json& planner) {
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return false;
    for (const Json& roof : roofs) {
        if (roofHasTable(roof)) return true;
    }
    return false;
}

// A table on any roof overrides the stored model for display; the planner itself is not changed.
std::string shownShadingModel(const Json& planner) {
    if (anyRoofHasTable(planner)) return "scene3d";
    const Json& model = jsonAt(planner, "shadingModel");
    return model.is_string() ? model.get<std::string>() : std::string("legacy");
}

// The commit runs in each case, also for an obstacle or with bifacial off, since the editor has
// already changed the area. Switching bifacial off does not turn shading back.
void afterBifacialChange(PlannerScreenState& state) {
    Json* item = state.obstacle ? nullptr : selectedPlannerItem(state);
    if (item != nullptr && jsonAt(jsonAt(*item, "bifacial"), "enabled") == Json(true)) {
        state.planner["shadingModel"] = "scene3d";
        state.planner["shadingEnabled"] = true;
    }
    commitPlannerEdit(state, {.invalidate = false});
}

// The item pointer leads into the working copy, so the final assignment through it is the actual
// write. Obstacles are let through here, unlike in the table setters. Removing a key that is not
// there leaves the copy equal and returns without a commit.
void setSelectedItemNumber(PlannerScreenState& state, const std::string& key, std::optional<double> value) {
    Json* item = selectedPlannerItem(state);
    if (item == nullptr) return;
    Json changed = *item;
    storeOrErase(changed, key, value);
    // The value already there drops no placed module.
    if (jsonEquals(changed, *item)) return;
    requireSelectedItemChangeAccepted(state, changed);
    *item = std::move(changed);
    commitPlannerEdit(state);
}

void setSelectedTableEnabled(PlannerScreenState& state, bool on) {
    Json* item = state.obstacle ? nullptr : selectedPlannerItem(state);
    if (item == nullptr) return;
    // Switching on writes the default grid, also over a table already there. Switching off removes
    // the table but leaves the shading model at "scene3d".
    if (on) {
        (*item)["table"] = defaultTableGrid();
        state.planner["shadingModel"] = "scene3d";
    } else {
        item->erase("table");
    }
    commitPlannerEdit(state);
}

void setSelectedTableValue(PlannerScreenState& state, const std::string& key, std::optional<double> value) {
    Json* item = state.obstacle ? nullptr : selectedPlannerItem(state);
    if (item == nullptr || !item->contains("table") || !(*item)["table"].is_object()) return;
    Json changed = *item;
    Json& table = changed["table"];
    if (!value) {
        table[key] = nullptr;
    } else if (key != "gap" && std::isfinite(*value) && *value == std::floor(*value)) {
        table[key] = static_cast<std::int64_t>(*value);
    } else {
        table[key] = *value;
    }
    if (jsonEquals(changed, *item)) return;
    requireSelectedItemChangeAccepted(state, changed);
    *item = std::move(changed);
    commitPlannerEdit(state);
}

namespace {

// The project id is part of the key, so a request waits for its own project even if another one is
// opened in between.
std::string replacementKey(const WorkspaceController& controller) {
    return "planner.replace:" + controller.projectId();
}

}  // namespace

// A second request for the same project replaces the first.
void requestPlannerReplacement(WorkspaceController& controller, Json request) {
    controller.screenStates[replacementKey(controller)] = std::move(request);
}

// Reading also removes the entry, so a request is carried out once and does not return when the
// screen is opened again.
std::optional<Json> takePlannerReplacement(WorkspaceController& controller) {
    const auto found = controller.screenStates.find(replacementKey(controller));
    if (found == controller.screenStates.end()) return std::nullopt;
    Json request = std::move(found->second);
    controller.screenStates.erase(found);
    return request;
}

// Works on the project's stored planner, not on a screen's working copy. Without a ready layout
// the answer is a known 0, which differs from the unknown −1.
std::int64_t storedPlacedModuleCount(WorkspaceController& controller) {
    const Json& project = controller.project();
    const Json& planner = jsonAt(project, "planner");
    if (jsonAt(planner, "layoutReady") != Json(true)) return 0;
    const std::string key = plannerCacheKey(planner);
    for (const auto& [cached, layout] : controller.roofCache.layouts) {
        if (cached == key) return placedModuleCount(layout);
    }
    const Json& count = jsonAt(jsonAt(project, "system"), "moduleCount");
    // The adopted count is used only while the project still has a roof record; a moduleCount
    // without one is not taken as a placed layout.
    if (!jsonAt(project, "roof").is_null() && count.is_number()) return static_cast<std::int64_t>(readNumber(count));
    return -1;
}

}  // namespace vantero
