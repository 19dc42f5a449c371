// The car and the heat pump in the calculated demand, whichever model holds
// them (the flat profile of the consumption form or the quarter-hour
// timeline) and whichever way the planner got there: the flat switch, a
// timeline write, the timeline switched on or off.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "consumption/timeline_models.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "study_fixture.hpp"
#include "support/timeline_fixture.hpp"
#include "workspace/field_edits.hpp"

namespace vantero {
namespace {

// 12.000 km × 18 kWh/100 km × 0,7 at home.
constexpr double kFlatCarKwh = 1512.0;
// startProject stores this as annualKwh, so a flat heat pump has to bring it back in
// load.heatPump.
constexpr double kFlatHeatKwh = 3500.0;

// Both flat amounts are stored even when their switch is off, so a later tick finds figures to
// calculate with and the test can prove that no step erased them. Only the yearly distance is set
// for the car; the 18 kWh and the 0.7 behind kFlatCarKwh come from the example project.
Json startProject(bool flatCar, bool flatHeat) {
    Json p = test::exampleStudyProject();
    test::useWeather(p["location"], test::historicalWeatherYear(2023));
    Json& consumption = p["consumption"];
    consumption["ev"]["kmPerYear"] = 12000;
    consumption["ev"]["enabled"] = flatCar;
    consumption["heatPump"]["annualKwh"] = kFlatHeatKwh;
    consumption["heatPump"]["enabled"] = flatHeat;
    return p;
}

// The content does not depend on inUse: timelineRecord(false, true, false) holds a vehicle in a
// timeline that is switched off, the state in which the flat profile must keep counting. The
// fixture's own vehicles are emptied first, so the flag alone decides whether there is one.
Json timelineRecord(bool inUse, bool vehicle, bool heat) {
    Json record = testing_support::vehiclesAndBufferTimeline();
    record["enabled"] = inUse;
    record["vehicles"] = Json::array();
    if (vehicle) record["vehicles"].push_back(testing_support::completeTimelineVehicle("ev-1"));
    record["thermal"]["enabled"] = heat;
    return record;
}

// As the timeline editor writes: its models follow in the same write.
void writeTimeline(Json& project, const Json& record) {
    // All changes go into a copy that is stored back in one assignment, so the project never holds
    // the new timeline beside models that have not followed it yet.
    Json consumption = project["consumption"];
    // Must be a copy taken before the next assignment, because followTimelineModels gets the old
    // record and the new one; a reference would already show the new one.
    const Json was = jsonAt(consumption, "timeline");
    consumption["timeline"] = record;
    followTimelineModels(was, consumption);
    project["consumption"] = std::move(consumption);
    // Raises the schema version to at least 24 and never lowers it: 22 becomes 24, 25 stays 25.
    project["schemaVersion"] = std::max(24.0, readNumber(project["schemaVersion"]));
}

// As the consumption form writes its switch; the refusal, empty for none.
std::string tickFlat(Json& project, const char* path) {
    const Json catalog = Json::object();
    const FieldEditContext context{*test::studyReferenceData(), catalog};
    try {
        // Only switching on is tried here. A FormatError becomes the returned sentence, while
        // another kind of exception passes through and fails the test.
        applyProjectFieldEdit(project, path, true, context);
    } catch (const FormatError& error) {
        return error.what();
    }
    return {};
}

// Names the model whose energy the demand has to contain, not the place where a record is stored:
// a vehicle in a timeline that is not in use still expects Flat.
enum class Holder { None, Flat, Timeline };

// One action of the planner. It changes the project in place and may add a refusal to the list;
// the steps of a case run in the order given, each on the result of the one before.
struct Step {
    std::function<void(Json&, std::vector<std::string>&)> apply;
};

Step timeline(bool inUse, bool vehicle, bool heat) {
    // The flags are captured by value since the step runs long after this function has returned.
    return {[=](Json& p, std::vector<std::string>&) { writeTimeline(p, timelineRecord(inUse, vehicle, heat)); }};
}

Step tick(const char* path) {
    return {[=](Json& p, std::vector<std::string>& refusals) {
        // A refusal is collected instead of ending the case, so the following steps still run; the
        // case that ticks both switches therefore counts 2.
        if (std::string refused = tickFlat(p, path); !refused.empty()) refusals.push_back(refused);
    }};
}

const char* const kCar = "consumption.ev.enabled";
const char* const kHeat = "consumption.heatPump.enabled";

// Each case starts from the flat switches, applies its steps, runs the whole calculation and
// compares the load with the holder expected. With the flat car on and a vehicle in the timeline
// in use, load.ev must equal the energy charged there, not that energy plus 1512.
TEST(CarAndHeatCountedOnce, TheDemandHoldsEachConsumerOnceWhicheverModelHoldsIt) {
    struct Case {
        const char* name;
        bool flatCar;
        bool flatHeat;
        std::vector<Step> steps;
        Holder car;
        Holder heat;
        std::size_t refusals;
    };
    const Case cases[] = {
        {"flat profiles alone", true, true, {}, Holder::Flat, Holder::Flat, 0},
        {"vehicle added, timeline not in use", true, false, {timeline(false, true, false)}, Holder::Flat,
         Holder::None, 0},
        {"vehicle added, timeline in use", true, false, {timeline(true, true, false)}, Holder::Timeline,
         Holder::None, 0},
        {"timeline switched on holding the vehicle", true, false,
         {timeline(false, true, false), timeline(true, true, false)}, Holder::Timeline, Holder::None, 0},
        {"timeline switched off again", true, false,
         {timeline(true, true, false), timeline(false, true, false)}, Holder::Flat, Holder::None, 0},
        {"flat switch ticked while the timeline in use holds the vehicle", false, false,
         {timeline(true, true, false), tick(kCar)}, Holder::Timeline, Holder::None, 1},
        {"flat switch ticked beside a timeline not in use", false, false,
         {timeline(false, true, false), tick(kCar)}, Holder::Flat, Holder::None, 0},
        {"flat switch ticked, timeline in use without vehicles", false, false,
         {timeline(true, false, false), tick(kCar)}, Holder::Flat, Holder::None, 0},
        {"thermal block, timeline in use", false, true, {timeline(true, false, true)}, Holder::None,
         Holder::Timeline, 0},
        {"thermal block, timeline not in use", false, true, {timeline(false, false, true)}, Holder::None,
         Holder::Flat, 0},
        {"heat pump switch ticked while the timeline in use holds the heat", false, false,
         {timeline(true, false, true), tick(kHeat)}, Holder::None, Holder::Timeline, 1},
        {"both switches ticked while the timeline in use holds both", false, false,
         {timeline(true, true, true), tick(kCar), tick(kHeat)}, Holder::Timeline, Holder::Timeline, 2},
        {"heat pump switch ticked beside a thermal block not in use", false, false,
         {timeline(false, true, true), tick(kHeat), tick(kCar)}, Holder::Flat, Holder::Flat, 0},
    };
    for (const Case& c : cases) {
        Json project = startProject(c.flatCar, c.flatHeat);
        std::vector<std::string> refusals;
        for (const Step& step : c.steps) step.apply(project, refusals);
        // An expected count of 0 matters as well: it proves that a tick beside an unused or empty
        // timeline was accepted.
        EXPECT_EQ(refusals.size(), c.refusals) << c.name;
        // Nothing the planner typed for the flat profiles is lost.
        EXPECT_EQ(project["consumption"]["ev"]["kmPerYear"], 12000) << c.name;
        EXPECT_EQ(project["consumption"]["heatPump"]["annualKwh"], kFlatHeatKwh) << c.name;

        const Json result = calculateProject(test::studyReferenceData(), project, nullptr);
        const Json& load = result.at("load");
        const Json& coupled = jsonAt(jsonAt(jsonAt(result, "year1"), "totals"), "coupledLoads");
        double charged = 0.0;
        // The timeline's own car energy, summed over its vehicles, is the figure that load.ev is
        // compared with below.
        for (const Json& vehicle : jsonAt(coupled, "vehicles")) charged += readNumber(jsonAt(vehicle, "chargedKwh"));
        const double thermal = readNumber(jsonAt(jsonAt(coupled, "thermal"), "electricityKwh"));
        const double car = load.at("ev").get<double>();
        const double heat = load.at("heatPump").get<double>();
        switch (c.car) {
            case Holder::None: EXPECT_EQ(car, 0.0) << c.name; break;
            case Holder::Flat:
                EXPECT_NEAR(car, kFlatCarKwh, 1e-6) << c.name;
                // A vehicle stored in an unused timeline must not charge beside the flat profile.
                EXPECT_EQ(charged, 0.0) << c.name;
                break;
            case Holder::Timeline:
                // The floor of 1000 kWh keeps the next comparison from passing with 0 on both
                // sides.
                EXPECT_GT(charged, 1000.0) << c.name;
                EXPECT_NEAR(car, charged, 1e-6) << c.name;
                break;
        }
        switch (c.heat) {
            case Holder::None: EXPECT_EQ(heat, 0.0) << c.name; break;
            case Holder::Flat:
                EXPECT_NEAR(heat, kFlatHeatKwh, 1.0) << c.name;
                EXPECT_EQ(thermal, 0.0) << c.name;
                break;
            case Holder::Timeline:
                // As for the car, a thermal block that calculated nothing would otherwise match a
                // heat demand of 0.
                EXPECT_GT(thermal, 1000.0) << c.name;
                EXPECT_NEAR(heat, thermal, 1e-6) << c.name;
                break;
        }
        // Household, heat pump and car make the whole demand.
        EXPECT_NEAR(load.at("total").get<double>(), load.at("base").get<double>() + heat + car, 1e-3) << c.name;
    }
}

TEST(CarAndHeatCountedOnce, TheRefusalNamesTheWayOutAndStoresNothing) {
    Json project = startProject(false, false);
    writeTimeline(project, timelineRecord(true, true, true));
    // Taken after the timeline write, so the comparison at the end covers the two refused ticks
    // alone. As whole JSON text it also shows a value changed outside the consumption block.
    const std::string before = writeJson(project);
    EXPECT_EQ(tickFlat(project, kCar),
              "Die Fahrzeuge der Viertelstundenplanung zählen das E-Auto bereits. Für das pauschale Ladeprofil "
              "„Durchgängige Viertelstundenbilanz verwenden“ ausschalten.");
    EXPECT_EQ(tickFlat(project, kHeat),
              "Die gekoppelte Wärmepumpe der Viertelstundenplanung zählt die Wärme bereits. Für das pauschale "
              "Wärmepumpenprofil „Durchgängige Viertelstundenbilanz verwenden“ ausschalten.");
    EXPECT_EQ(writeJson(project), before);
}

}  // namespace
}  // namespace vantero
