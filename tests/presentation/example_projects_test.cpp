// The example plants of the presentation mode and the state that computes
// them under a run counter.
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/example_projects.hpp"
#include "presentation/presentation_mode_state.hpp"
#include "support/format_failure.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

// Checks the built-in example plants at three levels: the project a table index produces, the full
// calculation with its two variants, and the screen state that runs such calculations in the
// background. The reference data is loaded once and shared, as it is only read. The state tests
// replace the calculation with a task that answers at once and use a dispatcher the test drives
// itself, so the order of runs and answers is under the test's control.
const Json& referenceData() {
    static const Json data = loadReferenceData(assetsDirectory());
    return data;
}

// Summed here from the surfaces, so that the investment and inverter figures are checked against
// an independent total.
double surfacePower(const Json& project) {
    double power = 0;
    for (const Json& surface : project["system"]["surfaces"]) power += surface["kwp"].get<double>();
    return power;
}

TEST(ExampleProjects, FirstExampleIsTheSouthFacingPitchedRoof) {
    const Json project = buildExampleProject(referenceData(), 0);
    EXPECT_EQ(project["meta"]["title"], "Einfamilienhaus · Steildach");
    EXPECT_EQ(project["meta"]["projectNo"], "DEMO-1");
    EXPECT_EQ(project["meta"]["customerName"], "MUSTERPLANUNG · Fiktiver Beispielkunde");
    EXPECT_EQ(project["installer"]["name"], "Vantero · Produktvorführung");
    EXPECT_EQ(project["planningWorkflow"]["purpose"], "sensitivity");
    const Json& roof = project["planner"]["roofs"][0];
    EXPECT_DOUBLE_EQ(roof["tilt"].get<double>(), 35);
    EXPECT_DOUBLE_EQ(roof["azimuth"].get<double>(), 0);
    EXPECT_EQ(roof["mounting"], "pitched");
    // 10 m east × 7 m north around the origin.
    double minLat = 90, maxLat = -90, minLng = 180, maxLng = -180;
    for (const Json& p : roof["polygon"]) {
        minLat = std::min(minLat, p[0].get<double>());
        maxLat = std::max(maxLat, p[0].get<double>());
        minLng = std::min(minLng, p[1].get<double>());
        maxLng = std::max(maxLng, p[1].get<double>());
    }
    // Latitude and longitude spans are turned into metres. A degree of longitude shrinks with the
    // cosine of the latitude: cos 51.2° is about 0.627, which leaves some 69,750 m per degree.
    EXPECT_NEAR((maxLat - minLat) * 110540, 7, 0.01);
    EXPECT_NEAR((maxLng - minLng) * 111320 * std::cos(51.2 * M_PI / 180), 10, 0.01);

    const double power = surfacePower(project);
    // With a total of zero the two checks below would pass on zeros. For 8 kWp they ask for an
    // investment of 9600 and an inverter of 7.2 kW.
    ASSERT_GT(power, 0);
    EXPECT_DOUBLE_EQ(project["economics"]["invest"].get<double>(), std::round(1200 * power));
    EXPECT_NEAR(project["system"]["inverterKw"].get<double>(), 0.9 * power, 1e-9);
    EXPECT_TRUE(project["battery"]["enabled"].get<bool>());
    EXPECT_TRUE(project["offerItems"].empty());
    EXPECT_FALSE(project.contains("electrical"));
}

TEST(ExampleProjects, IndexOutsideTheTableIsRefused) {
    // The two values just outside the valid indices 0 to 2.
    for (int index : {-1, 3}) {
        EXPECT_EQ(testing_support::sentenceOf([&] { buildExampleProject(referenceData(), index); }),
                  "Unbekannte Musterplanung.")
            << index;
    }
}

// Callers tell the variants apart by position: the plant as planned comes first and the same plant
// without its battery second.
TEST(ExampleProjects, CalculationGivesTheStorageFreeVariantSecond) {
    const Json results = runExampleCalculation(Json::object({{"data", referenceData()}, {"index", 0}}));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0]["project"]["battery"]["enabled"].get<bool>());
    EXPECT_EQ(results[1]["project"]["variant"]["name"], "Ohne Speicher");
    EXPECT_FALSE(results[1]["project"]["battery"]["enabled"].get<bool>());
    EXPECT_GT(results[0]["year1"]["totals"]["pv"].get<double>(), 0);
}

struct StateFixture : testing::Test {
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    int notifications = 0;
    // A task that answers its index at once, so only the queue decides.
    static Json fakeTask(const Json& input) {
        const int index = input["index"].get<int>();
        // Index 1 plays the failing calculation; its text has to reach the screen unchanged.
        if (index == 1) throw std::runtime_error("Rechnung fehlgeschlagen.");
        return Json::array({Json::object({{"index", index}}), Json::object()});
    }
};

// Constructing the state already starts example 0, so it is loading before the test asks for
// anything.
TEST_F(StateFixture, StartsWithExampleZeroAndDropsSupersededRuns) {
    PresentationModeState state(dispatcher, Json::object(), [this] { ++notifications; }, fakeTask);
    EXPECT_TRUE(state.loading());
    EXPECT_EQ(state.step(), 0);
    ASSERT_TRUE(dispatcher->runUntil([&] { return !state.loading(); }));
    ASSERT_TRUE(state.results());
    EXPECT_EQ((*state.results())[0]["index"], 0);

    state.setStep(3);
    // Two runs are started without letting the dispatcher work in between, so the first is
    // outdated before its answer can be applied. Starting a run also leads back from step 3 to
    // step 0.
    state.computeExampleProject(0);
    state.computeExampleProject(2);  // "Freifläche · Süd" chosen on step 3
    EXPECT_EQ(state.step(), 0);
    EXPECT_EQ(state.exampleIndex(), 2);
    ASSERT_TRUE(dispatcher->runUntil([&] { return !state.loading(); }));
    EXPECT_EQ((*state.results())[0]["index"], 2);
    // Lets whatever is still queued finish, so that a late answer from the outdated run would have
    // its chance to overwrite the result.
    dispatcher->runPending();
    EXPECT_EQ((*state.results())[0]["index"], 2) << "the earlier run's answer is dropped";
}

TEST_F(StateFixture, FailureShowsItsTextAndLeavesNoResults) {
    PresentationModeState state(dispatcher, Json::object(), nullptr, fakeTask);
    // Example 0 is left to succeed first, so there are results that the failure then has to clear.
    ASSERT_TRUE(dispatcher->runUntil([&] { return !state.loading(); }));
    state.computeExampleProject(1);
    ASSERT_TRUE(dispatcher->runUntil([&] { return !state.loading(); }));
    EXPECT_FALSE(state.results());
    EXPECT_EQ(state.errorText(), "Rechnung fehlgeschlagen.");
}

TEST_F(StateFixture, ClosedScreenAppliesNothing) {
    auto state = std::make_unique<PresentationModeState>(dispatcher, Json::object(), [this] { ++notifications; },
                                                         fakeTask);
    // Read after construction, since starting the first run may itself notify.
    const int before = notifications;
    // The state is destroyed while its first run is still queued. Running the queue afterwards
    // must neither touch the destroyed state nor call the listener.
    state.reset();
    dispatcher->runPending();
    EXPECT_EQ(notifications, before);
}

}  // namespace
}  // namespace vantero
