#include "design/string_allocation.hpp"

#include <gtest/gtest.h>

namespace vantero {
namespace {

// Eight groups of ten modules on trackers that each take one string of up
// to ten: one device of six trackers cannot take them, two can.
AllocationProblem crowded(int units) {
    AllocationProblem problem;
    problem.groupCounts.assign(8, 10);
    problem.ranges.assign(6, TrackerRange{1, 10, 1, 4.0});
    problem.units = units;
    problem.inverterMaxPvKw = 40.0;
    problem.moduleWp = 400.0;
    return problem;
}

// Twenty modules on two trackers of 5 to 18: the search backs off from 18
// until the rest fits the second tracker.
AllocationProblem backtracking() {
    AllocationProblem problem;
    problem.groupCounts = {20};
    problem.ranges.assign(2, TrackerRange{5, 18, 1, 7.5});
    problem.units = 1;
    problem.inverterMaxPvKw = 15.0;
    problem.moduleWp = 400.0;
    return problem;
}

TEST(StringAllocation, FindsTheLongestStringsThatUseEveryModule) {
    AllocationWorkspace workspace;
    const AllocationOutcome o = searchStringAllocation(backtracking(), workspace);
    ASSERT_TRUE(o.found);
    ASSERT_EQ(o.allocations.size(), 2u);
    EXPECT_EQ(o.allocations[0].length, 15);
    EXPECT_EQ(o.allocations[1].tracker, 1);
    EXPECT_EQ(o.allocations[1].length, 5);
    EXPECT_DOUBLE_EQ(o.deviceKwp[0], 8.0);
}

TEST(StringAllocation, TheBudgetCountsEveryStepUpToTheLimit) {
    AllocationWorkspace workspace;
    const long needed = searchStringAllocation(backtracking(), workspace, 1000000).steps;
    ASSERT_GT(needed, 3);
    // An attempt that needs exactly the limit succeeds; one step more stops it.
    EXPECT_TRUE(searchStringAllocation(backtracking(), workspace, needed).found);
    const AllocationOutcome stopped = searchStringAllocation(backtracking(), workspace, needed - 1);
    EXPECT_FALSE(stopped.found);
    EXPECT_TRUE(stopped.ranOutOfSteps);
    EXPECT_TRUE(stopped.allocations.empty());

    // The real budget: the crowded device gives up after 60000 steps, while
    // two devices find their allocation at once with the same workspace.
    const AllocationOutcome one = searchStringAllocation(crowded(1), workspace);
    EXPECT_FALSE(one.found);
    EXPECT_TRUE(one.ranOutOfSteps);
    EXPECT_EQ(one.steps, kAllocationStepLimit);
    EXPECT_EQ(kAllocationStepLimit, 60000);
    const AllocationOutcome two = searchStringAllocation(crowded(2), workspace);
    EXPECT_TRUE(two.found);
    EXPECT_FALSE(two.ranOutOfSteps);
}

TEST(StringAllocation, VisitedStatesAreNotExpandedAgain) {
    // Without the visited set, an infeasible layout of three groups of 7 on
    // trackers of 5..6 would revisit the same remainders in many orders.
    AllocationProblem problem;
    problem.groupCounts = {7, 7, 7};
    problem.ranges.assign(4, TrackerRange{5, 6, 1, 10.0});
    problem.units = 2;
    problem.inverterMaxPvKw = 40.0;
    problem.moduleWp = 400.0;
    AllocationWorkspace workspace;
    const AllocationOutcome o = searchStringAllocation(problem, workspace, 1000000);
    EXPECT_FALSE(o.found);
    EXPECT_FALSE(o.ranOutOfSteps);
    EXPECT_LT(o.steps, 2000);
}

}  // namespace
}  // namespace vantero
