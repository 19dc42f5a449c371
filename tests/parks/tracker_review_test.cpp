// The tracker review stamp of a planner area: what it covers and what it
// leaves out.
#include <gtest/gtest.h>

#include "document/format_error.hpp"
#include "layout/planner_fixture.hpp"
#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"

namespace vantero {
namespace {

// Starts with a default tracker that is neither confirmed nor stamped. Area and planner are kept
// apart because the stamp draws on both.
struct TrackerArea {
    Json planner = test::basePlanner();
    Json roof = test::withTable(test::southRoof("a", 40, 30, "ground", 0), 4, 2);
    TrackerArea() { roof["tracker"] = defaultTrackerRecord(); }
};

TEST(TrackerReviewStamp, CoversGeometryTrackerAndPlannerModuleKeysButNotNameOrReview) {
    TrackerArea f;
    const std::string stamp = computeTrackerReviewStamp(f.roof, f.planner);
    EXPECT_EQ(stamp.size(), 64u);

    // All four edits are made at once and must leave the stamp alone. Since confirmed is not
    // covered, it makes no difference whether the stamp is written before or after the
    // confirmation is set.
    Json renamed = f.roof;
    renamed["name"] = "Neu";
    renamed["result"] = Json::object({{"count", 5}});
    renamed["tracker"]["review"] = "x";
    renamed["tracker"]["confirmed"] = true;
    EXPECT_EQ(computeTrackerReviewStamp(renamed, f.planner), stamp);

    struct Case {
        const char* name;
        std::function<void(Json& roof, Json& planner)> change;
    };
    const std::vector<Case> cases = {
        {"vertex", [](Json& r, Json&) { r["polygon"][0][0] = readNumber(r["polygon"][0][0]) + 0.0001; }},
        {"row gap", [](Json& r, Json&) { r["rowGap"] = 7.5; }},
        {"max angle", [](Json& r, Json&) { r["tracker"]["maxAngle"] = 55; }},
        {"module spec", [](Json&, Json& p) { p["spec"]["wp"] = 500; }},
        {"terrain", [](Json&, Json& p) { p["terrain"] = Json::object({{"kind", "plane"}}); }},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case keep the changes from adding up, so each one has to alter the
        // stamp by itself.
        Json roof = f.roof;
        Json planner = f.planner;
        c.change(roof, planner);
        EXPECT_NE(computeTrackerReviewStamp(roof, planner), stamp) << c.name;
    }
}

TEST(TrackerReviewStamp, CurrentOnlyWhenConfirmedWithTheStampOfTheSameData) {
    TrackerArea f;
    EXPECT_FALSE(isTrackerReviewCurrent(f.roof, f.planner));
    // A matching stamp is not enough without the confirmation. Once both hold, a change of the
    // planner's module gap makes the review stale although the area itself is untouched.
    f.roof["tracker"]["review"] = computeTrackerReviewStamp(f.roof, f.planner);
    EXPECT_FALSE(isTrackerReviewCurrent(f.roof, f.planner));
    f.roof["tracker"]["confirmed"] = true;
    EXPECT_TRUE(isTrackerReviewCurrent(f.roof, f.planner));
    f.planner["gap"] = 0.05;
    EXPECT_FALSE(isTrackerReviewCurrent(f.roof, f.planner));
}

TEST(TrackerReviewStamp, AreaWithoutTrackerIsRefused) {
    TrackerArea f;
    f.roof.erase("tracker");
    // Stamping demands a tracker record and throws without one, while the query answers false, so
    // callers may ask it about any area.
    EXPECT_THROW(computeTrackerReviewStamp(f.roof, f.planner), FormatError);
    EXPECT_FALSE(isTrackerReviewCurrent(f.roof, f.planner));
}

}  // namespace
}  // namespace vantero
