/*
 * Runs the three studies on a held copy of the project and keeps their results together with one
 * stamp of the inputs. Edits pass through storeElectricalStudies, which validates, hands the
 * record to the workspace and drops the results; the held project changes only through setProject
 * or takeStoredStudies. Results are shown and exported only while the stored stamp equals the one
 * of the present inputs. The dialog actions catch their exceptions and turn them into the error
 * text.
 */
#include "parks/grid_studies_panel_state.hpp"

#include <cstdio>

#include "document/clock.hpp"
#include "document/error_sentence.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "parks/electrical_studies.hpp"
#include "parks/load_flow.hpp"
#include "parks/park_network_model.hpp"
#include "parks/protection_curve_csv.hpp"
#include "parks/protection_selectivity.hpp"
#include "parks/short_circuit.hpp"

namespace vantero {

GridStudiesPanelState::GridStudiesPanelState(Json project, GridStudiesCallbacks callbacks)
    : project_(std::move(project)), callbacks_(std::move(callbacks)) {}

Json GridStudiesPanelState::readElectricalStudies() const { return vantero::readElectricalStudies(project_); }

void GridStudiesPanelState::storeElectricalStudies(const Json& studies) {
    // The autosave refuses a plan its rules refuse; so is the record here.
    validateStudiesRecord(studies);
    // Runs after the validation and before the clearing, so a throw from either leaves the error
    // and the results as they were.
    if (callbacks_.onStudies) callbacks_.onStudies(studies);
    error_.reset();
    clearResults();
}

// Replaces only the studies in the held project and drops the cached stamp, which was computed
// from the previous record.
void GridStudiesPanelState::takeStoredStudies(const Json& studies) {
    if (!project_.is_object()) return;
    Json& design = project_["electricalDesign"];
    if (!design.is_object()) return;
    design["studies"] = studies;
    presentStamp_.reset();
}

void GridStudiesPanelState::setElectricalStudy(const std::string& kind, const Json& record) {
    Json studies = readElectricalStudies();
    studies[kind] = record;
    storeElectricalStudies(studies);
}

std::optional<Json>* GridStudiesPanelState::resultSlot(const std::string& kind) {
    if (kind == "fault") return &fault_;
    if (kind == "protection") return &protection_;
    // Any kind other than the first two lands here, matching the fallback to the load flow in
    // runElectricalStudy.
    return &network_;
}

const std::optional<Json>* GridStudiesPanelState::resultSlot(const std::string& kind) const {
    // The cast only reuses the lookup above, which writes nothing; the result is const again for
    // the caller.
    return const_cast<GridStudiesPanelState*>(this)->resultSlot(kind);
}

void GridStudiesPanelState::clearResults() {
    fault_.reset();
    protection_.reset();
    network_.reset();
    resultStamp_.reset();
}

void GridStudiesPanelState::failWith(const std::exception& error) {
    error_ = errorSentence(error);
    // Counts even when the sentence is the same as before, so a repeated failure can be noticed.
    ++failures_;
}

void GridStudiesPanelState::runElectricalStudy(const std::string& kind) {
    try {
        const Json studies = readElectricalStudies();
        // Computed into a local first: if a study throws, the earlier results and their stamp stay
        // in place.
        Json result = kind == "fault"        ? runShortCircuitStudy(project_, studies)
                      : kind == "protection" ? runProtectionSelectivity(studies)
                                             : runParkLoadFlow(project_, studies);
        const std::string stamp = presentStamp();
        // Results of other inputs (the park or a cable changed elsewhere)
        // would turn current again under the new stamp; they go.
        if (resultStamp_ != stamp) clearResults();
        // All slots share one stamp. With fault and protection run on unchanged inputs both stay;
        // after a change of inputs the next run keeps only its own result.
        error_.reset();
        resultStamp_ = stamp;
        *resultSlot(kind) = std::move(result);
    } catch (const std::exception& error) {
        failWith(error);
    }
}

std::optional<std::size_t> GridStudiesPanelState::adoptParkNetworkModel() {
    try {
        // Built before the question is asked, so a park that yields no model fails without
        // bothering the user.
        const Json model = buildParkNetworkModel(project_);
        const Json studies = readElectricalStudies();
        const Json& branches = jsonAt(jsonAt(studies, "network"), "branches");
        if (branches.is_array() && !branches.empty()) {
            // Without a confirm callback the answer counts as no, and the existing branches are
            // kept.
            if (!callbacks_.confirm || !callbacks_.confirm(kReplaceNetworkQuestion)) return std::nullopt;
        }
        setElectricalStudy("network", model);
        return jsonAt(model, "branches").size();
    } catch (const std::exception& error) {
        // The dialog may outlive the panel, so a failure is dropped once the panel is gone;
        // without the callback it counts as shown.
        if (!callbacks_.shown || callbacks_.shown()) failWith(error);
        return std::nullopt;
    }
}

void GridStudiesPanelState::importProtectionCurve(const std::string& side) {
    try {
        if (!callbacks_.pickCurveFile) return;
        const std::optional<std::string> text = callbacks_.pickCurveFile();
        if (!text) return;
        // Held by value, because the record read here is a temporary that ends with this
        // statement. Starting from the stored entry keeps the curve of the other side.
        Json protection = jsonAt(readElectricalStudies(), "protection");
        if (!protection.is_object()) protection = Json::object();
        protection[side] = parseProtectionCurveCsv(*text);
        setElectricalStudy("protection", protection);
    } catch (const std::exception& error) {
        if (!callbacks_.shown || callbacks_.shown()) failWith(error);
    }
}

bool GridStudiesPanelState::exportElectricalStudies() {
    try {
        // buildExport does not check the stamp itself, so this test is what keeps outdated results
        // from being saved.
        if (!exportAvailable() || !callbacks_.saveJson) return false;
        return callbacks_.saveJson(kElectricalStudiesExportName, buildExport());
    } catch (const std::exception& error) {
        if (!callbacks_.shown || callbacks_.shown()) failWith(error);
        return false;
    }
}

const std::string& GridStudiesPanelState::presentStamp() const {
    // Hashing park and cables is done once and cached; whatever changes project_ must reset
    // presentStamp_, or outdated results would still count as current.
    if (!presentStamp_) presentStamp_ = electricalStudiesResultStamp(project_, readElectricalStudies());
    return *presentStamp_;
}

bool GridStudiesPanelState::resultsCurrent() const { return resultStamp_ && *resultStamp_ == presentStamp(); }

const Json* GridStudiesPanelState::currentResult(const std::string& kind) const {
    const std::optional<Json>& slot = *resultSlot(kind);
    // The pointer leads into the slot, so it is valid only until the results are cleared or that
    // study runs again.
    return slot && resultsCurrent() ? &*slot : nullptr;
}

bool GridStudiesPanelState::exportAvailable() const {
    return (fault_ || protection_ || network_) && resultsCurrent();
}

Json GridStudiesPanelState::buildExport() const {
    const Clock& clock = activeClock();
    // One instant serves both the time and the offset lookup, so the two agree around a clock
    // change.
    const std::int64_t now = clock.nowMicros();
    const auto resultOrNull = [](const std::optional<Json>& result) { return result ? *result : Json(); };
    return Json::object({{"createdAt", formatLocalTimestamp(now, clock.localOffsetSeconds(now))},
                         {"project", jsonAt(project_, "meta")},
                         {"inputStamp", computeParkCableStamp(project_)},
                         {"inputs", readElectricalStudies()},
                         {"fault", resultOrNull(fault_)},
                         {"protection", resultOrNull(protection_)},
                         {"network", resultOrNull(network_)}});
}

std::string formatLocalTimestamp(std::int64_t micros, std::int32_t offsetSeconds) {
    // Widened before multiplying: an offset of 7200 s is 7200000000 µs, beyond 32 bits.
    const std::int64_t local = micros + static_cast<std::int64_t>(offsetSeconds) * 1000000;
    std::string text = formatUtcInstant(local);
    text.pop_back();  // the "Z": local time carries no zone
    // The text so far ends in milliseconds; this is the remainder below them. For a local value
    // ending in 123456 µs, 456 is appended to .123.
    std::int64_t sub = local % 1000;
    // The remainder of a negative value is negative in C++: -1 µs gives -1, turned into 999.
    if (sub < 0) sub += 1000;
    if (sub != 0) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(sub));
        text += digits;
    }
    return text;
}

}  // namespace vantero
