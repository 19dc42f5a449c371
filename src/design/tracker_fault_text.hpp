#pragma once
// Why an MPP tracker takes no string of the chosen module, in words with
// the figures: the second line of the design search's refusal "Keine
// Stringlänge erfüllt …", so that a planner sees which data-sheet limit
// failed and by how much. Numbers in German notation.
#include <string>
#include <vector>

#include "design/module_temperatures.hpp"
#include "document/json.hpp"

namespace vantero {

// One tracker's bounds for strings of the module, as the range check found
// them, with the bound each came from. Lengths in modules, voltages in V.
struct TrackerBounds {
    double minByMpp = 0.0;    // the tracker's MPP minimum over the hot MPP voltage
    double minByStart = 0.0;  // the start voltage over the hot open-circuit voltage
    double maxByDc = 0.0;     // the DC limit over the cold open-circuit voltage
    double maxByMpp = 0.0;    // the tracker's MPP maximum over the cold MPP voltage
    double dcLimitV = 0.0;
    bool dcLimitIsModule = false;  // the module's system voltage is the lower DC limit
    double min = 0.0;
    double max = 0.0;
    double parallel = 0.0;
};

// Empty when the tracker takes a string. t holds the module's values at the
// options' cell temperatures and factors.
std::string moduleTrackerFault(const Json& tracker, const Json& inverter, const ModuleTemperatures& t,
                               const Json& options, const TrackerBounds& bounds);
// The same for a fixed-bus optimizer design.
std::string optimizerTrackerFault(const Json& tracker, const Json& design, double min, double max, double parallel);
// One line per distinct fault, each starting with a line break and naming
// its trackers (1-based): "\nMPP-Tracker 1, 2: <fault>.". Empty faults are
// left out.
std::string trackerFaultLines(const std::vector<std::string>& faults);

}  // namespace vantero
