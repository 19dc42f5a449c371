#pragma once
// The planning check: every automatic check of the planning run over the
// project document, each finding one issue record {id, severity, title,
// detail, step, target}, collected into the report {issues, errors,
// warnings, status} that the checks panel, the progress overview and the
// export guards read.
#include <functional>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

class ProjectDocumentService;

// The report of the current project. referenceData feeds the document
// validation; catalog is the catalog held in memory ({products, …});
// resultAvailable tells whether a calculation result fits the project.
// Never changes the project.
Json buildPlanningCheck(const Json& project, const Json& referenceData, const Json& catalog, bool resultAvailable);
// The same over a document service the caller already holds.
Json buildPlanningCheck(const Json& project, const ProjectDocumentService& service, const Json& catalog,
                        bool resultAvailable);

// Appends one issue record to issues, its target taken from the alias
// table (planningIssueTarget).
void addPlanningIssue(Json& issues, std::string id, std::string severity, std::string title, std::string detail,
                      int step);
// The same with the field path that mends the finding as its target; an
// empty target falls back to the alias table.
void addPlanningIssue(Json& issues, std::string id, std::string severity, std::string title, std::string detail,
                      int step, std::string target);
// Runs check; whatever it throws becomes one error record with this id,
// title and step and the error's sentence as detail. For the id "input"
// the step is 0 when the error names the site, customer, project or
// company, else 3.
void runGuardedCheck(Json& issues, const std::string& id, const std::string& title, int step,
                     const std::function<void()>& check);
// "system.inverterKw" for "ac" and the other aliases ("batterySelection"
// for the battery findings, …); "route.<step>" else.
std::string planningIssueTarget(std::string_view id, int step);
// The workspace step that fixes a missing planning input, by its text.
int stepForMissingInput(std::string_view text);
// The same with the section rules the project breaks (refusedSectionRules),
// whose steps only the project names.
int stepForMissingInput(const Json& project, std::string_view text);
// The field path that mends a missing planning input, by its text; empty
// when it has none of its own (the jump then opens the step's page).
std::string targetForMissingInput(std::string_view text);
// The same with the fields that only the project names: the agri-PV
// plan's, the planner area's that falls short of it and the card of a
// refused section rule.
std::string targetForMissingInput(const Json& project, std::string_view text);
// The finding (error or warning) of a planning check report whose sentence a refusal
// carries (the calculation's or an export's): its step and target are
// where that refusal is mended. Null when no finding gives it.
Json findingOfRefusal(const Json& report, std::string_view refusal);
// {issues, errors, warnings, status} over the collected issues.
Json planningCheckReport(Json issues);

}  // namespace vantero
