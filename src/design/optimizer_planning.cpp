/*
 * Holds the logic behind the optimizer planning panel: the settings record, the assignment of
 * optimizers to modules, the texts shown and the comparison run. Modules are named by keys built
 * from the selected string design, and the settings store a list of these keys. The assignment
 * functions return changed copies, which reach the project only through storeOptimizerSettings. A
 * comparison runs as a background job on a copy of the project, and its result is kept with the
 * canonical text of that project, so that it is shown only while the two still agree.
 */
#include "design/optimizer_planning.hpp"

#include <cmath>
#include <exception>
#include <unordered_set>
#include <utility>

#include "design/battery_compatibility.hpp"
#include "design/electrical_yield_settings.hpp"
#include "document/confirmation_rule.hpp"
#include "document/error_sentence.hpp"
#include "document/german_number.hpp"
#include "engine/electrical/optimizer_settings.hpp"
#include "engine/energy/price_status.hpp"
#include "forms/cost_texts.hpp"
#include "results/planning_job.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Truncated to an integer so that an index stored as 3.0 gives "3" and the same key as a stored 3.
std::string wholeText(const Json& value) {
    return std::to_string(static_cast<long long>(std::trunc(readNumber(value))));
}

// The three assignment functions all end here, so the confirmation rule gets to compare the old
// and the new settings for each of them.
Json withModuleKeys(const Json& settings, Json keys) {
    Json next = settings;
    next["moduleKeys"] = std::move(keys);
    clearConfirmationOnChange(settings, next, "confirmed", false);
    return next;
}

}  // namespace

Json defaultOptimizerSettings() {
    Json s = Json::object();
    s["version"] = 1;
    s["enabled"] = false;
    s["confirmed"] = false;
    for (const char* key : {"manufacturer", "model", "source", "compatibilitySource"}) s[key] = "";
    s["mode"] = "buck";
    s["moduleKeys"] = Json::array();
    for (const char* key : {"inputMinV", "inputMaxV", "inputMaxI", "inputMaxIsc", "inputMaxW", "outputMaxV",
                            "outputMaxI", "efficiency", "minString", "maxString", "maxStringW", "fixedVoltage",
                            "systemMaxVoltage", "stringIsc", "unitCost", "accessoryCost"}) {
        // Null keeps a value not yet entered apart from an entered 0.
        s[key] = nullptr;
    }
    s["priceSource"] = "";
    s["accessories"] = "";
    s["inverterId"] = "";
    return s;
}

Json currentOptimizerSettings(const Json& project) {
    const Json& stored = jsonAt(jsonAt(jsonAt(project, "system"), "electricalYield"), "optimizer");
    return stored.is_object() ? stored : defaultOptimizerSettings();
}

std::vector<std::string> optimizerModulePositions(const Json& project) {
    std::vector<std::string> keys;
    const Json& strings = jsonAt(jsonAt(jsonAt(project, "electrical"), "selected"), "strings");
    if (!strings.is_array()) return keys;
    for (const Json& string : strings) {
        const std::string roof = wholeText(jsonAt(string, "roofIndex")) + ":";
        const Json& indices = jsonAt(string, "moduleIndices");
        if (!indices.is_array()) continue;
        // Module 12 on roof face 0 becomes "0:12". Keys follow the order of the strings, and
        // repeated positions are not removed here.
        for (const Json& index : indices) keys.push_back(roof + wholeText(index));
    }
    return keys;
}

std::string optimizerAssignmentLine(const Json& project, const Json& settings) {
    std::unordered_set<std::string> distinct;
    const Json& keys = jsonAt(settings, "moduleKeys");
    // Counted as a set, so a key stored twice counts once.
    if (keys.is_array()) {
        for (const Json& key : keys) distinct.insert(key.is_string() ? key.get<std::string>() : writeJson(key));
    }
    const std::optional<double> cost = optimizerTotalCost(settings);
    return "Zugeordnet: " + std::to_string(distinct.size()) + " von " +
           std::to_string(optimizerModulePositions(project).size()) + " Modulen · Zusatzinvestition " +
           (cost ? formatEuro(*cost) : std::string("offen"));
}

// Other keys keep their order and number. With "0:1", "0:2", "0:1" stored, assigning "0:1" leaves
// "0:1", "0:2", and removing it leaves "0:2".
Json withOptimizerModuleKey(const Json& settings, const std::string& key, bool assigned) {
    Json keys = Json::array();
    bool present = false;
    const Json& stored = jsonAt(settings, "moduleKeys");
    if (stored.is_array()) {
        for (const Json& k : stored) {
            if (textIs(k, key)) {
                if (!assigned || present) continue;
                present = true;
            }
            keys.push_back(k);
        }
    }
    if (assigned && !present) keys.push_back(key);
    return withModuleKeys(settings, std::move(keys));
}

Json withAllOptimizerModules(const Json& project, const Json& settings) {
    Json keys = Json::array();
    std::unordered_set<std::string> seen;
    for (const std::string& key : optimizerModulePositions(project)) {
        if (seen.insert(key).second) keys.push_back(key);
    }
    return withModuleKeys(settings, std::move(keys));
}

Json withoutOptimizerModules(const Json& settings) { return withModuleKeys(settings, Json::array()); }

std::string describeOptimizerComparison(const Json& result) {
    const Json& deltaNpv = jsonAt(result, "deltaNpv");
    // A change of exactly 0 is still a number and shows as an amount; the hint appears only when
    // no number was given.
    return "Mehrertrag im ersten Jahr: " + formatGermanNumber(jsonAt(result, "extraKwh"), 1) +
           " kWh · zusätzliche Investition: " + formatEuro(jsonAt(result, "extraInvest")) +
           "\nKapitalwertänderung: " + (deltaNpv.is_number() ? formatEuro(deltaNpv) : "Preise noch bestätigen");
}

void storeOptimizerSettings(WorkspaceController& controller, OptimizerPlanningPanelState& state,
                            const Json& settings) {
    try {
        const Json& stored = jsonAt(jsonAt(controller.project(), "system"), "electricalYield");
        Json record = currentElectricalYieldSettings(controller.project());
        record["optimizer"] = settings;
        // The whole record is checked with the new optimizer part in place, before either write
        // below.
        checkElectricalYieldSettings(record);
        // With a stored record only its optimizer part is written. Without one, the defaults have
        // to be stored along with it.
        if (stored.is_object()) {
            controller.setProjectField("system.electricalYield.optimizer", settings);
        } else {
            controller.setProjectField("system.electricalYield", record);
        }
        state.error.reset();
    } catch (const std::exception& error) {
        state.error = errorSentence(error);
    }
}

bool isOptimizerComparisonShown(const OptimizerPlanningPanelState& state, const Json& project) {
    // Undoing an edit brings the result back, because the texts are equal again.
    return state.result.has_value() && canonicalJson(project) == state.resultProjectText;
}

OptimizerComparisonRun::OptimizerComparisonRun(WorkspaceController& controller, OptimizerPlanningPanelState& state,
                                               std::function<void()> onChange)
    : controller_(controller), state_(state), onChange_(std::move(onChange)) {}

// Expiring the life token first makes callbacks that still arrive return before they touch this
// object.
OptimizerComparisonRun::~OptimizerComparisonRun() {
    life_.reset();
    cancelBackgroundJob(job_);
}

void OptimizerComparisonRun::start() {
    if (state_.running) return;
    state_.running = true;
    state_.error.reset();
    if (onChange_) onChange_();
    std::string remembered = canonicalJson(controller_.project());
    Json input = Json::object();
    input["data"] = controller_.referenceData();
    // The job gets its own copy, so edits made during the run cannot reach its input.
    input["project"] = deepCopyJson(controller_.project());
    input["storageCatalog"] = storageCheckCatalog(controller_.project(), controller_.catalog());
    std::weak_ptr<int> life = life_;
    job_ = BackgroundJob();
    try {
        runPlanningJob(
            job_, controller_.dispatcher(), "optimizer-compare", std::move(input),
            [this, life, remembered](Json result) {
                // Must stay the first step, since controller_ and state_ may be gone together with
                // the run.
                if (life.expired()) return;
                // A result for a project that was edited meanwhile is dropped and reported as an
                // error.
                if (canonicalJson(controller_.project()) != remembered) {
                    return finish(std::nullopt, kOptimizerPlanningChanged, "");
                }
                finish(std::move(result), std::nullopt, remembered);
            },
            [this, life](std::exception_ptr error) {
                if (life.expired()) return;
                finish(std::nullopt, errorSentence(error), "");
            });
    } catch (...) {
        // A failed start also has to go through finish, or running would stay true and block later
        // starts.
        finish(std::nullopt, errorSentence(std::current_exception()), "");
    }
}

// An error leaves the previous result and its project text in place, so an older comparison can
// still be shown. onChange_ comes last and therefore sees the finished state.
void OptimizerComparisonRun::finish(std::optional<Json> result, std::optional<std::string> error,
                                    std::string projectText) {
    state_.running = false;
    state_.error = std::move(error);
    if (result) {
        state_.result = std::move(result);
        state_.resultProjectText = std::move(projectText);
    }
    if (onChange_) onChange_();
}

}  // namespace vantero
