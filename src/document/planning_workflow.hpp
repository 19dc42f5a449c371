#pragma once
// What a planning still needs before it counts as complete: the mandatory
// inputs and the open items of the roof capture.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Every mandatory input still missing, in the order of the planning steps.
// The refused section rules below are among them.
std::vector<std::string> missingPlanningInputs(const Json& project);

// A rule the calculation holds one section to that the project breaks: the
// rule's own sentence (without its closing full stop, as the missing inputs
// are listed), the place that mends it and the workspace step of that place.
struct RefusedSectionRule {
    std::string item;
    std::string target;
    int step = 3;
};
// Runs the strict checks the calculation runs on the sections a card of
// their own confirms (shared supply, operating rules, quarter-hour
// planning, yield uncertainty), in the order their pages show them.
std::vector<RefusedSectionRule> refusedSectionRules(const Json& project);
// Open items of the roof capture on the real building; empty for a
// hypothetical planning and for plants other than rooftop.
std::vector<std::string> roofWorkflowOpenItems(const Json& project);
// "Dachbelegung: <message>" when the adopted layout is no longer current.
std::vector<std::string> collectRoofLayoutErrors(const Json& project);

// True for a sensitivity study or a demonstration building.
bool isHypotheticalPlanning(const Json& project);
// "Flächenbelegung" for a ground project, else "Dachbelegung".
std::string layoutStepName(const Json& project);
// The planner section a new site planner starts with.
Json defaultPlannerSection();

}  // namespace vantero
