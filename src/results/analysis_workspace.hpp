#pragma once
// The analysis workspace section `analysisWorkspace`: the study inputs of the
// analysis page (diode study, measured operation, combination search, route
// study, data sheet suggestions) and the project dossier. Study inputs only:
// the section never asks for a new calculation and stays out of every
// planning fingerprint.
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// Fresh records on every call.
Json defaultAnalysisWorkspace();
Json defaultDiodeStudy();
Json defaultOptimizationJob();
Json defaultRouteStudy();

// The project's own section, or the shared default when the key is missing
// or null. Only for reading.
const Json& readAnalysisWorkspace(const Json& project);
// A shallow copy of the section read from project with key set to record:
// what the workspace writes back at "analysisWorkspace".
Json analysisWorkspaceWithRecord(const Json& project, std::string_view key, Json record);

// Each throws a FormatError with the first broken rule; null passes.
void validateAnalysisWorkspace(const Json& section);
void validateOperatingData(const Json& record);
// The values of one row of operating data, found in one pass over its
// keys (the rows are many); a missing key or a row that is no object reads
// as null. The pointers live as long as the row.
struct OperatingRowValues {
    const Json* time;
    const Json* pv;
    const Json* imp;
    const Json* feed;
    const Json* poa;
    const Json* referencePoa;
};
OperatingRowValues readOperatingRow(const Json& row);
void validateOptimizationJob(const Json& record);
// Normal mode only limits the list sizes; strict mode is the check of a
// study about to run.
void validateRouteStudy(const Json& record, bool strict = false);

}  // namespace vantero
