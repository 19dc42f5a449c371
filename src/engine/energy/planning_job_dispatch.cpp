/*
 * Turns a job name and a Json input into one call of the matching study. The worker entry unpacks
 * the message and calls the dispatcher, which checks the name, then that the input is a map, and
 * then branches. Small adapters check or convert fields for the studies that take more than the
 * raw input. Inputs are passed by value and moved onward where a study takes them over, so large
 * reference data need not be copied.
 */
#include "engine/energy/planning_job_dispatch.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "design/string_design.hpp"
#include "document/format_error.hpp"
#include "engine/energy/battery_size_comparison.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/optimizer_comparison.hpp"
#include "engine/energy/system_combination_search.hpp"
#include "layout/layout_variant_search.hpp"
#include "layout/module_selection.hpp"
#include "layout/planner_layout.hpp"
#include "parks/route_study.hpp"
#include "results/diode_study.hpp"

namespace vantero {
namespace {

const Json& requireMapInput(const Json& input) {
    if (!input.is_object()) throw FormatError(kPlanningJobInputInvalid);
    return input;
}

// An offset in metres; anything but a finite number counts as 0.
double offsetOrZero(const Json& input, std::string_view key) {
    const Json& value = jsonAt(input, key);
    if (!value.is_number()) return 0.0;
    const double metres = value.get<double>();
    return std::isfinite(metres) ? metres : 0.0;
}

std::int64_t requireWholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Accepts 3.0 but not 3.5. Below 9.0e15 a double still holds every whole number exactly,
        // and the cast cannot overflow.
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.0e15) {
            return static_cast<std::int64_t>(number);
        }
    }
    throw FormatError(kPlanningJobInputInvalid);
}

Json runRoofEdit(const Json& input) {
    const Json& planner = jsonAt(input, "planner");
    if (!planner.is_object()) throw FormatError(kPlanningJobInputInvalid);
    const Json& list = jsonAt(input, "indices");
    if (!list.is_array()) throw FormatError(kPlanningJobInputInvalid);
    std::vector<std::int64_t> indices;
    indices.reserve(list.size());
    // One entry that is not a whole number rejects the whole edit, before any module is touched.
    for (const Json& entry : list) indices.push_back(requireWholeNumber(entry));
    // Only a real true removes; a missing or other value means the modules are kept and edited.
    const bool remove = jsonAt(input, "remove") == Json(true);
    return editSelectedModules(planner, requireWholeNumber(jsonAt(input, "index")), indices, remove,
                               offsetOrZero(input, "dx"), offsetOrZero(input, "dy"));
}

const Json& requireProject(const Json& input) {
    const Json& project = jsonAt(input, "project");
    if (!project.is_object()) throw FormatError(kPlanningJobInputInvalid);
    return project;
}

// The reference data taken out of the input, shared by the calculations.
std::shared_ptr<const Json> takeReferenceData(Json& input) {
    // Moving empties only the "data" entry, so the other entries of input can still be read
    // afterwards. The contains test keeps a missing key from being inserted; the reference data is
    // then null.
    return std::make_shared<const Json>(input.contains("data") ? std::move(input["data"]) : Json());
}

// The catalog entries of a storage chosen from the catalog
// (storageCheckCatalog), when the caller sent them.
Json storageCatalogOf(const Json& input) { return jsonAt(input, "storageCatalog"); }

// Always in full: a study never reuses the energy of an earlier result.
Json runCalculate(Json input, const CancelCheck& checkCancelled) {
    // Called for its check alone; the project is read from input again below.
    requireProject(input);
    const auto referenceData = takeReferenceData(input);
    return calculateProject(referenceData, input["project"], nullptr, checkCancelled, storageCatalogOf(input));
}

Json runOptimizerComparison(Json input, const PlanningProgress& progress, const CancelCheck& checkCancelled) {
    requireProject(input);
    const auto referenceData = takeReferenceData(input);
    // Taken out once so that both runs use the same catalog entries.
    const Json storageCatalog = storageCatalogOf(input);
    // Both runs share reference data and catalog and differ only in the project passed in. The
    // lambda captures locals by reference, which holds because it is used only during this call.
    return compareWithoutOptimizers(
        input["project"],
        [&](const Json& project) {
            // The cancel check also goes into each calculation, so a run can stop midway and not
            // just between the two.
            return calculateProject(referenceData, project, nullptr, checkCancelled, storageCatalog);
        },
        progress, checkCancelled);
}

}  // namespace

Json dispatchPlanningJob(std::string_view kind, Json input, const PlanningProgress& progress,
                         const CancelCheck& checkCancelled) {
    // Must be kept in step with the branches below: a name listed here without its own branch
    // would end up in the full calculation.
    static constexpr std::array<std::string_view, 10> kKinds = {
        "roof-layout", "roof-edit", "strings",       "diode",             "optimizer-compare",
        "joint",       "routing",   "battery-sizes", "roof-alternatives", "calculate"};
    bool known = false;
    for (std::string_view entry : kKinds) known = known || entry == kind;
    // The name is judged before the input, so an unknown kind is reported as such even when the
    // input is invalid too.
    if (!known) throw FormatError(kUnknownPlanningJob);
    requireMapInput(input);
    if (kind == "roof-layout") return recomputePlannerLayout(std::move(input));
    if (kind == "roof-edit") return runRoofEdit(input);
    if (kind == "strings")
        return designStringsAndInverters(jsonAt(input, "project"), jsonAt(input, "module"), jsonAt(input, "products"),
                                         jsonAt(input, "options"), jsonAt(input, "catalog"));
    if (kind == "diode") return runDiodeStudy(input);
    if (kind == "optimizer-compare") return runOptimizerComparison(std::move(input), progress, checkCancelled);
    if (kind == "joint") return searchSystemCombinations(input, checkCancelled);
    if (kind == "routing") return runRoutingStudyJob(input, checkCancelled);
    if (kind == "battery-sizes") {
        requireProject(input);
        return compareBatterySizes(std::move(input), progress, checkCancelled);
    }
    if (kind == "roof-alternatives") return searchTableLayoutVariants(input, progress, checkCancelled);
    // Only "calculate" is left at this point, as the list above has turned away unknown names.
    return runCalculate(std::move(input), checkCancelled);
}

Json planningJobWorkerEntry(Json message, const CancelCheck& checkCancelled) {
    if (!message.is_object()) throw FormatError(kUnknownPlanningJob);
    const Json& kind = jsonAt(message, "kind");
    if (!kind.is_string()) throw FormatError(kUnknownPlanningJob);
    // Copied out of the message first; the dispatcher's string_view points into this string for
    // the whole call.
    const std::string name = kind.get<std::string>();
    // A missing "input" is inserted as null by the subscript and then refused by the dispatcher's
    // map check.
    return dispatchPlanningJob(name, std::move(message["input"]), [](const Json&) {}, checkCancelled);
}

}  // namespace vantero
