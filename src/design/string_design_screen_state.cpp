/*
 * Holds the state behind the string design screen: the chosen module and options, one background
 * search at a time and its latest outcome, up to adopting a proposal into the project. Choices are
 * stored in the project together with the basis they were made on, and readChoices uses that basis
 * to decide whether they still apply. Changing a choice stores it first and then forgets the
 * outcome, which also abandons a running search. Job callbacks count only while the object lives
 * and their serial is the current one. The free functions carry out the project edits and can be
 * used without the screen state.
 */
#include "design/string_design_screen_state.hpp"

#include "design/battery_compatibility.hpp"
#include "design/design_options.hpp"
#include "design/design_choices.hpp"
#include "design/electrical_selection.hpp"
#include "document/error_sentence.hpp"
#include "document/planning_workflow.hpp"
#include "layout/planner_layout.hpp"
#include "planner/module_settings.hpp"
#include "planner/module_spec.hpp"
#include "results/planning_job.hpp"
#include "workspace/selected_products.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {

namespace {

// Any value that is not a string becomes empty text, so a missing id compares as empty instead of
// throwing.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The options of the project's adopted design, null without one.
Json adoptedOptions(const Json& project) {
    const Json& options = jsonAt(jsonAt(project, "electrical"), "options");
    return options.is_object() ? deepCopyJson(options) : Json();
}

}  // namespace

// The first article with the id wins. The pointer leads into the given catalog and must not be
// kept across a change of it; an empty id finds nothing.
const Json* findCatalogArticle(const Json& catalog, const std::string& id) {
    const Json& products = jsonAt(catalog, "products");
    if (id.empty() || !products.is_array()) return nullptr;
    for (const Json& article : products) {
        if (textIs(jsonAt(article, "id"), id)) return &article;
    }
    return nullptr;
}

// Runs every check and builds the new project aside before replacing the current one, so an
// exception on the way leaves the project as it was.
void adoptStringDesignProposal(WorkspaceController& controller, const Json& designResult, const Json& proposal,
                               bool loadLimitAccepted) {
    const Json& catalog = controller.catalog();
    // The result carries copies of both articles from the time of the search, and the catalog may
    // have changed since.
    requireUnchangedProducts(catalog, jsonAt(designResult, "module"), jsonAt(proposal, "inverter"));
    const Json& project = controller.project();
    const Json& selection = jsonAt(project, "batterySelection");
    // Storage may have been selected or changed since the search, so the pair is tested again with
    // the current selection.
    if (selection.is_object() && jsonAt(jsonAt(project, "battery"), "enabled") == Json(true)) {
        const Json& units = jsonAt(proposal, "units");
        const Json compatibility = evaluateInverterBatteryCompatibility(
            catalog, textOf(jsonAt(jsonAt(proposal, "inverter"), "id")), textOf(jsonAt(selection, "batteryId")),
            units.is_number() ? static_cast<int>(readNumber(units)) : 1, selection);
        requireCondition(textIs(jsonAt(compatibility, "status"), "compatible"),
                         textOf(jsonAt(compatibility, "reason")));
    }
    Json adopted = applyStringDesignProposal(project, designResult, proposal, catalog, loadLimitAccepted);
    // The adopted record holds the options and the module now; the pair
    // under test follows the adopted inverter.
    for (const char* part : {"options", "optionsBasis", "moduleId", "moduleBasis"}) {
        // With these choices emptied, readChoices falls back to the adopted options and module.
        setDesignChoice(adopted, part, Json());
    }
    const std::string inverterId = textOf(jsonAt(jsonAt(proposal, "inverter"), "id"));
    // Only a different inverter touches the stored battery choice. The confirmation and the rule
    // stamp belonged to the former pair and are cleared with it.
    if (Json battery = storedDesignChoice(adopted, "battery"); battery.is_object() &&
                                                                 !textIs(jsonAt(battery, "inverterId"), inverterId)) {
        battery["inverterId"] = inverterId;
        battery["conditionsConfirmed"] = false;
        battery["ruleStamp"] = "";
        setDesignChoice(adopted, "battery", std::move(battery));
    }
    controller.replaceCurrentProject(adopted, controller.projectId());
}

// Puts the module's dimensions into the planner section and invalidates the layout built with the
// former module. Returns false when nothing had to change and throws when the catalog lacks the
// module.
bool applyChosenModuleToPlanner(WorkspaceController& controller, const std::string& moduleId) {
    const Json* article = findCatalogArticle(controller.catalog(), moduleId);
    requireCondition(article != nullptr, kChooseModuleFirst);
    Json dimensions = moduleSpecFromProduct(*article);
    const Json& stored = jsonAt(controller.project(), "planner");
    // The planner placed with this module already: nothing to drop.
    if (textIs(jsonAt(stored, "moduleId"), moduleId) && jsonEquals(jsonAt(stored, "spec"), dimensions)) return false;
    // Read now, along with the module count in the request, because the layout is invalidated and
    // stored further down and the old state is then gone.
    const bool placed = jsonAt(stored, "layoutReady") == Json(true);
    Json request = Json::object({{"moduleId", moduleId},
                                 {"module", jsonAt(*article, "name").is_string() ? jsonAt(*article, "name") : Json(moduleId)},
                                 {"before", storedPlacedModuleCount(controller)},
                                 {"adopted", !jsonAt(controller.project(), "roof").is_null()}});
    Json planner = stored.is_object() ? deepCopyJson(stored) : defaultPlannerSection();
    planner["spec"] = std::move(dimensions);
    planner["moduleId"] = moduleId;
    // Indexing creates a null entry when roofs is absent, which the else branch turns into an
    // empty list. On existing roofs the bifacial confirmation is withdrawn, since it was given
    // with the former module.
    if (Json& roofs = planner["roofs"]; roofs.is_array()) {
        for (Json& roof : roofs) {
            if (roof.is_object() && jsonAt(roof, "bifacial").is_object()) roof["bifacial"]["confirmed"] = false;
        }
    } else {
        roofs = Json::array();
    }
    invalidateLayout(planner);
    controller.storePlannerState(planner);
    // Replacement is requested only if a finished layout existed; otherwise there is nothing to
    // place again.
    if (placed) requestPlannerReplacement(controller, std::move(request));
    return true;
}

void removeAdoptedProposal(WorkspaceController& controller) {
    // The scope object lives to the end of the function, so it spans both the write and the change
    // notice.
    const EditTargetScope target({"electrical"});
    controller.project()["electrical"] = nullptr;
    controller.markProjectChanged(true);
}

StringDesignScreenState::StringDesignScreenState(WorkspaceController& controller) : controller_(controller) {
    readChoices();
}

// Rebuilds options and module from the project alone, in rising priority: defaults or planner
// module, adopted design, then the choice held from this page if its basis still fits.
void StringDesignScreenState::readChoices() {
    const Json& project = controller_.project();
    const Json& electrical = jsonAt(project, "electrical");
    // What the planner set on this page stays, unless options were adopted
    // since: those the project holds then win.
    const Json& held = storedDesignChoice(project, "options");
    const Json adopted = adoptedOptions(project);
    options_ = adopted.is_null() ? defaultDesignOptions() : adopted;
    // Held options apply if nothing is adopted or if the adopted options still equal the stored
    // basis. Options held on basis A are therefore ignored once a design with options B is
    // adopted.
    if (held.is_object() &&
        (adopted.is_null() || canonicalJson(storedDesignChoice(project, "optionsBasis")) == canonicalJson(adopted))) {
        // Laid over key by key, because the held object contains only the options that were set
        // here.
        for (const auto& [key, value] : held.items()) options_[key] = value;
    }
    const Json& adoptedModule = jsonAt(jsonAt(electrical, "module"), "id");
    moduleId_ = adoptedModule.is_string() ? adoptedModule.get<std::string>()
                                          : textOf(jsonAt(jsonAt(project, "planner"), "moduleId"));
    // The module chosen here (an own copy made on this page, say) stays,
    // unless another module was adopted or planned on the roof since.
    const Json& chosen = storedDesignChoice(project, "moduleId");
    if (chosen.is_string() && jsonEquals(storedDesignChoice(project, "moduleBasis"), moduleBasis())) {
        moduleId_ = chosen.get<std::string>();
    }
}

StringDesignScreenState::~StringDesignScreenState() {
    // Expires the weak pointers in the job callbacks first, so that a callback arriving after the
    // cancellation does not touch the destroyed object.
    life_.reset();
    cancelBackgroundJob(job_);
}

void StringDesignScreenState::changed() {
    if (onChange_) onChange_();
}

// The generation moves only when a result really goes away, and again when a new one arrives, so
// an unchanged number means an unchanged result.
void StringDesignScreenState::dropLastResult() {
    if (!lastResult_) return;
    lastResult_.reset();
    ++resultGeneration_;
}

void StringDesignScreenState::abandonRun() {
    if (!busy_) return;
    // Advancing the serial turns the running job's callbacks stale even if the cancellation comes
    // too late to stop it.
    ++runSerial_;
    busy_ = false;
    cancelBackgroundJob(job_);
}

// True only for a finished outcome, be it a result or an error, that was obtained with another
// catalog generation than the current one.
bool StringDesignScreenState::outcomeBehindCatalog() const {
    return !busy_ && (lastResult_ || !errorText_.empty()) && outcomeCatalog_ != controller_.catalogGeneration();
}

void StringDesignScreenState::followCatalog() {
    if (outcomeBehindCatalog()) runStringProposal();
}

void StringDesignScreenState::selectDesignModule(const std::string& moduleId) {
    if (moduleId == moduleId_) return;
    const std::string before = moduleId_;
    // Set first: the store's notice redraws the screen from it.
    moduleId_ = moduleId;
    try {
        storeChoice(".moduleId", "moduleId", moduleId, "moduleBasis", moduleBasis());
    } catch (...) {
        // Restores the former choice if storing fails, so the screen does not show a module the
        // project does not hold.
        moduleId_ = before;
        throw;
    }
    // The result and the error spoke of the module chosen before.
    forgetOutcome();
    changed();
}

// Writes the value and its basis in one edit, so that readChoices cannot meet a new choice beside
// an old basis.
void StringDesignScreenState::storeChoice(const std::string& targetStep, const char* key, const Json& value,
                                          const char* basisKey, const Json& basis) {
    const EditTargetScope target({std::string(kDesignChoicesKey) + targetStep});
    controller_.commitProjectEdit(
        [&](Json& project) {
            setDesignChoice(project, key, value);
            setDesignChoice(project, basisKey, basis);
        },
        false);
}

// Ends a running search first, as its late result would otherwise appear under the new choices. It
// does not notify; callers do that or report the change.
void StringDesignScreenState::forgetOutcome() {
    abandonRun();
    errorText_.clear();
    dropLastResult();
}

// The adopted and the planned module id as a pair. A choice stored with [null, A] lapses as soon
// as the planner holds B or any module is adopted.
Json StringDesignScreenState::moduleBasis() const {
    const Json& project = controller_.project();
    return Json::array({jsonAt(jsonAt(jsonAt(project, "electrical"), "module"), "id"),
                        jsonAt(jsonAt(project, "planner"), "moduleId")});
}

void StringDesignScreenState::setDesignOption(const std::string& key, const Json& value) {
    const std::string refusal = designOptionRefusal(key, value);
    requireCondition(refusal.empty(), refusal);
    const Json& shown = jsonAt(options_, key);
    // Setting the value already shown stores nothing and keeps the current result.
    if (shown.is_null() == value.is_null() && canonicalJson(shown) == canonicalJson(value)) return;
    // Starts from what the project holds, not from options_, so that defaults and adopted values
    // are not frozen as choices of this page.
    Json held = storedDesignChoice(controller_.project(), "options");
    if (!held.is_object()) held = Json::object();
    held[key] = value;
    const Json before = options_;
    options_[key] = value;
    try {
        storeChoice(".options." + key, "options", held, "optionsBasis", adoptedOptions(controller_.project()));
    } catch (...) {
        options_ = before;
        throw;
    }
    forgetOutcome();
    changed();
}

// Reads the choices again after an outside change and reports whether they differ. It does not
// call the listener, so redrawing is up to the caller.
bool StringDesignScreenState::followProject() {
    const Json options = options_;
    const std::string moduleId = moduleId_;
    readChoices();
    if (moduleId == moduleId_ && jsonEquals(options, options_) && canonicalJson(options) == canonicalJson(options_)) {
        return false;
    }
    // The result and the error spoke of the choices before.
    forgetOutcome();
    return true;
}

void StringDesignScreenState::finishRun(std::optional<Json> result, std::string error) {
    // Cleared before the notice, so a listener can start the next run straight away.
    busy_ = false;
    errorText_ = std::move(error);
    if (result) {
        lastResult_ = std::move(result);
        ++resultGeneration_;
    }
    changed();
}

void StringDesignScreenState::runStringProposal() {
    if (busy_) return;
    // Noted before the module lookup, so that a missing-module error also belongs to this catalog;
    // otherwise followCatalog would repeat the run on every call.
    outcomeCatalog_ = controller_.catalogGeneration();
    const std::uint64_t serial = ++runSerial_;
    const Json* module = findCatalogArticle(controller_.catalog(), moduleId_);
    if (!module) return finishRun(std::nullopt, kChooseModuleFirst);
    busy_ = true;
    errorText_.clear();
    dropLastResult();
    changed();
    // Read after the notice, whose listener may run code of its own, and right before the project
    // is copied, so that revision and copy belong together.
    const std::int64_t revision = controller_.editRevision();
    const Json& catalog = controller_.catalog();
    Json input = Json::object();
    input["project"] = deepCopyJson(controller_.project());
    input["module"] = *module;
    input["products"] = jsonAt(catalog, "products");
    input["options"] = deepCopyJson(options_);
    input["catalog"] = catalog;
    std::weak_ptr<int> life = life_;
    // Each run gets a fresh handle, so one cancelled by abandonRun is not used again.
    job_ = BackgroundJob();
    try {
        runPlanningJob(
            job_, controller_.dispatcher(), "strings", std::move(input),
            [this, life, revision, serial](Json result) {
                // The life check must come first, since runSerial_ is a member and may only be
                // read while the object exists.
                if (life.expired() || serial != runSerial_) return;
                // Any project edit during the run makes the result outdated; it is replaced by a
                // message instead of being shown.
                if (controller_.editRevision() != revision) return finishRun(std::nullopt, kProjectChangedDuringProposal);
                finishRun(std::move(result), "");
            },
            [this, life, serial](std::exception_ptr error) {
                if (life.expired() || serial != runSerial_) return;
                finishRun(std::nullopt, errorSentence(error));
            });
    } catch (...) {
        // Starting the job can fail too. Without this call busy_ would stay set and every later
        // run would return at once.
        finishRun(std::nullopt, errorSentence(std::current_exception()));
    }
}

void StringDesignScreenState::adoptProposal(const Json& proposal, bool loadLimitAccepted) {
    requireCondition(lastResult_.has_value(), "Verschaltung ist nicht mehr gültig.");
    // The adoption replaces the project and notifies; the result it used is
    // copied first so that a redraw on the way cannot take it away.
    const Json result = *lastResult_;
    // The proposal may be a reference into lastResult_, so it needs a copy of its own as well.
    const Json chosen = proposal;
    adoptStringDesignProposal(controller_, result, chosen, loadLimitAccepted);
    // Reached only after a successful adoption; if that throws, the result stays available.
    dropLastResult();
    changed();
}

}  // namespace vantero
