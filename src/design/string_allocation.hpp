#pragma once
// The allocation step of the string design search: which strings of which
// module group go on which MPP tracker of n identical devices. Typed and
// free of JSON; one workspace is reused for every attempt of a search.
#include <cstdint>
#include <memory>
#include <vector>

namespace vantero {

// Most counted steps of one attempt (one inverter, one unit count).
inline constexpr long kAllocationStepLimit = 60000;

// One tracker of a device: shortest and longest string, most parallel
// strings and the tracker's PV power limit. A range with max < min or no
// parallel string is never used.
struct TrackerRange {
    int min = 0;
    int max = 0;
    int parallel = 0;
    double maxPvKw = 0.0;
};

struct AllocationProblem {
    std::vector<int> groupCounts;       // modules of each group, group order
    std::vector<TrackerRange> ranges;   // trackers of one device, in order
    int units = 1;                      // identical devices
    double inverterMaxPvKw = 0.0;       // PV power limit of one device
    double moduleWp = 0.0;
};

// parallel strings of length modules each, all from group, on tracker of
// device (0-based).
struct Allocation {
    int device = 0;
    int tracker = 0;
    int group = 0;
    int parallel = 0;
    int length = 0;
};

struct AllocationOutcome {
    bool found = false;
    bool ranOutOfSteps = false;
    long steps = 0;                     // counted steps
    std::vector<Allocation> allocations;  // slot order, when found
    std::vector<double> deviceKwp;        // DC kWp per device, when found
};

// Buffers of the search (visited states, stack); reused across attempts so
// that a step allocates nothing.
class AllocationWorkspace {
public:
    AllocationWorkspace();
    ~AllocationWorkspace();
    AllocationWorkspace(const AllocationWorkspace&) = delete;
    AllocationWorkspace& operator=(const AllocationWorkspace&) = delete;

    struct State;

private:
    friend AllocationOutcome searchStringAllocation(const AllocationProblem&, AllocationWorkspace&, long);
    std::unique_ptr<State> state_;
};

// Depth-first search over the slots (all trackers of the first device
// first): every module used, no state expanded twice, at most stepLimit
// counted steps.
AllocationOutcome searchStringAllocation(const AllocationProblem& problem, AllocationWorkspace& workspace,
                                         long stepLimit = kAllocationStepLimit);

}  // namespace vantero
