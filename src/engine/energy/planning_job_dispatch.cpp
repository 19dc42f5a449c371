#include "engine/energy/planning_job_dispatch.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "design/string_design.hpp"
#include "document/format_error.hpp"
#include "document/pending.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "layout/module_selection.hpp"
#include "layout/planner_layout.hpp"

namespace vantero {
namespace {

const Json& requireMapInput(const Json& input) {
    if (!input.is_object()) throw FormatError(kPlanningJobInputNotMap);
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
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.0e15) {
            return static_cast<std::int64_t>(number);
        }
    }
    throw FormatError(kPlanningJobInputNotMap);
}

Json runRoofEdit(const Json& input) {
    const Json& planner = jsonAt(input, "planner");
    if (!planner.is_object()) throw FormatError(kPlanningJobInputNotMap);
    const Json& list = jsonAt(input, "indices");
    if (!list.is_array()) throw FormatError(kPlanningJobInputNotMap);
    std::vector<std::int64_t> indices;
    indices.reserve(list.size());
    for (const Json& entry : list) indices.push_back(requireWholeNumber(entry));
    const bool remove = jsonAt(input, "remove") == Json(true);
    return editSelectedModules(planner, requireWholeNumber(jsonAt(input, "index")), indices, remove,
                               offsetOrZero(input, "dx"), offsetOrZero(input, "dy"));
}

Json runCalculate(Json input) {
    const Json& project = jsonAt(input, "project");
    if (!project.is_object()) throw FormatError(kPlanningJobInputNotMap);
    auto referenceData = std::make_shared<const Json>(std::move(input["data"]));
    return calculateProject(referenceData, project);
}

}  // namespace

Json dispatchPlanningJob(std::string_view kind, Json input, const PlanningProgress& progress) {
    (void)progress;
    static constexpr std::array<std::string_view, 10> kKinds = {
        "roof-layout", "roof-edit", "strings",       "diode",             "optimizer-compare",
        "joint",       "routing",   "battery-sizes", "roof-alternatives", "calculate"};
    bool known = false;
    for (std::string_view entry : kKinds) known = known || entry == kind;
    if (!known) throw FormatError(kUnknownPlanningJob);
    requireMapInput(input);
    if (kind == "roof-layout") return recomputePlannerLayout(std::move(input));
    if (kind == "roof-edit") return runRoofEdit(input);
    if (kind == "strings")
        return designStringsAndInverters(jsonAt(input, "project"), jsonAt(input, "module"), jsonAt(input, "products"),
                                         jsonAt(input, "options"), jsonAt(input, "catalog"));
    if (kind == "diode") VANTERO_PENDING("runDiodeStudy");
    if (kind == "optimizer-compare") VANTERO_PENDING("compareWithoutOptimizers");
    if (kind == "joint") VANTERO_PENDING("searchSystemCombinations");
    if (kind == "routing") VANTERO_PENDING("runRoutingStudyJob");
    if (kind == "battery-sizes") VANTERO_PENDING("compareBatterySizes");
    if (kind == "roof-alternatives") VANTERO_PENDING("searchTableLayoutVariants");
    return runCalculate(std::move(input));
}

Json planningJobWorkerEntry(Json message) {
    if (!message.is_object()) throw FormatError(kUnknownPlanningJob);
    const Json& kind = jsonAt(message, "kind");
    if (!kind.is_string()) throw FormatError(kUnknownPlanningJob);
    const std::string name = kind.get<std::string>();
    return dispatchPlanningJob(name, std::move(message["input"]), [](const Json&) {});
}

}  // namespace vantero
