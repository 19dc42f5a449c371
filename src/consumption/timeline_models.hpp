#pragma once
// The timeline's vehicles and coupled heat pump take the place of the flat
// add-on profiles of the consumption section ("E-Auto berücksichtigen",
// "Wärmepumpe berücksichtigen") only while the calculation uses the
// timeline; until then the flat profile keeps the car or the heat pump in
// the calculation. Each switch is said.
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// consumption holds the new timeline record; wasTimeline is the record it
// replaces (null for none). With the timeline in use, its vehicles switch
// the flat EV profile off and its enabled thermal block the flat heat pump.
// When an edit stops the use of a timeline that held vehicles or heat, a
// flat profile off that holds a demand of its own counts again.
void followTimelineModels(const Json& wasTimeline, Json& consumption);

// Why the flat profile at key ("ev" or "heatPump") of consumption may not be
// switched on: the timeline in use holds that consumer already, and both
// would count it. Empty when it may.
std::string flatProfileRefusal(const Json& consumption, std::string_view key);

// One sentence per flat profile switched between the two projects.
std::vector<std::string> timelineModelSwitches(const Json& before, const Json& after);

}  // namespace vantero
