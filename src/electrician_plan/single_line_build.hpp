#pragma once
// Building the single-line model of a project and its JSON exchange form.
#include "document/json.hpp"
#include "electrician_plan/single_line_model.hpp"

namespace vantero {

// Reads the settings, unit meters, generation record and meter modes, runs
// the park or the rooftop derivation, adds the backup concept's open points
// and, where chosen, the backup branch, and validates the model. The model
// refers to the project, which must outlive it. Throws a FormatError with
// the first broken rule (also the shared supply section's own sentence).
SingleLineModel buildSingleLineModel(const Json& project);
SingleLineModel buildSingleLineModel(const Json&& project) = delete;

// {schemaVersion 1, sourceDate, status "draft", sources, settings, devices,
// connections, openPoints}.
Json exportSingleLineModel(const SingleLineModel& model);

}  // namespace vantero
