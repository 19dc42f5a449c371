// The flat EV and heat-pump profiles beside the timeline's models: the car
// and the heat pump stay in the calculation whichever model holds them.
#include "consumption/timeline_models.hpp"

#include <gtest/gtest.h>

#include "consumption/consumption_timeline.hpp"

namespace vantero {
namespace {

// Builds a timeline record from the defaults and sets only the three things the rules look at. The
// vehicle list is replaced by an empty array first, so the record holds one car or none, whatever
// the defaults contain.
Json timelineWith(bool enabled, bool vehicle, bool heat) {
    Json record = defaultTimelineRecord();
    record["enabled"] = enabled;
    record["vehicles"] = Json::array();
    if (vehicle) {
        Json car = defaultTimelineVehicle();
        car["id"] = "ev-1";
        record["vehicles"].push_back(car);
    }
    record["thermal"]["enabled"] = heat;
    return record;
}

// Builds the flat profiles. The two amounts are stored even when their switch is off, because a
// switched-off profile with 12000 km can come back when the timeline stops counting the car, while
// one with 0 km stays off.
Json flatConsumption(bool ev, double kmPerYear, bool heatPump, double heatPumpKwh) {
    return Json{{"annualKwh", 4500},
                {"heatPump", {{"enabled", heatPump}, {"annualKwh", heatPumpKwh}}},
                {"ev", {{"enabled", ev}, {"kmPerYear", kmPerYear}}}};
}

// True when at least one model counts the car. A vehicle in a disabled timeline does not count, so
// the flat switch has to carry it then. The timeline must already be stored in the consumption.
bool carCounted(const Json& consumption) {
    const Json& timeline = consumption["timeline"];
    return consumption["ev"]["enabled"] == Json(true) ||
           (timeline["enabled"] == Json(true) && !timeline["vehicles"].empty());
}

// The same test for the heat pump. Here the thermal block has its own switch, so both that switch
// and the timeline's must be on.
bool heatCounted(const Json& consumption) {
    const Json& timeline = consumption["timeline"];
    return consumption["heatPump"]["enabled"] == Json(true) ||
           (timeline["enabled"] == Json(true) && timeline["thermal"]["enabled"] == Json(true));
}

// Each case is one write of the timeline. Example: with the timeline on and its first car added,
// the flat EV switch goes from true to false, otherwise the car would be counted twice. Switching
// that timeline off turns the flat switch on again, since 12000 km are still stored.
TEST(TimelineModels, TheCarAndTheHeatPumpCountOnceWhicheverModelHoldsThem) {
    struct Case {
        const char* name;
        Json consumption;  // before the write
        Json was;          // the timeline before the write
        Json record;       // the timeline written
        bool ev;
        bool heatPump;
    };
    // The first case passes a null earlier timeline, so a project without any stored timeline is
    // covered too.
    const Case cases[] = {
        {"vehicle added, timeline off", flatConsumption(true, 12000, false, 0), Json(),
         timelineWith(false, true, false), true, false},
        {"timeline switched on with its vehicle", flatConsumption(true, 12000, false, 0),
         timelineWith(false, true, false), timelineWith(true, true, false), false, false},
        {"vehicle added, timeline on", flatConsumption(true, 12000, false, 0), timelineWith(true, false, false),
         timelineWith(true, true, false), false, false},
        {"timeline switched off again", flatConsumption(false, 12000, false, 0), timelineWith(true, true, false),
         timelineWith(false, true, false), true, false},
        {"heat block on, timeline off", flatConsumption(false, 0, true, 3500), timelineWith(false, false, false),
         timelineWith(false, false, true), false, true},
        {"timeline switched on with its heat block", flatConsumption(false, 0, true, 3500),
         timelineWith(false, false, true), timelineWith(true, false, true), false, false},
        {"timeline switched off with its heat block", flatConsumption(false, 0, false, 3500),
         timelineWith(true, false, true), timelineWith(false, false, true), false, true},
    };
    for (const Case& c : cases) {
        Json consumption = c.consumption;
        // The new timeline goes in before the call: followTimelineModels gets the earlier one as
        // its own argument, reads the new one from the consumption and changes the flat switches
        // there in place.
        consumption["timeline"] = c.record;
        followTimelineModels(c.was, consumption);
        EXPECT_EQ(consumption["ev"]["enabled"], Json(c.ev)) << c.name;
        EXPECT_EQ(consumption["heatPump"]["enabled"], Json(c.heatPump)) << c.name;
        // Demand must not get lost: either some model counts the car, or the written timeline has
        // no car at all. The next line asks the same of the heat block.
        EXPECT_TRUE(carCounted(consumption) || c.record["vehicles"].empty()) << c.name;
        EXPECT_TRUE(heatCounted(consumption) || c.record["thermal"]["enabled"] == Json(false)) << c.name;
    }
}

// The opposite direction: a flat profile that is off must not come back. That holds when the car
// or heat block was removed while the timeline stays on, and when the timeline goes off but the
// flat amounts are 0.
TEST(TimelineModels, WhatTheUserTookAwayStaysAway) {
    struct Case {
        const char* name;
        Json consumption;
        Json was;
        Json record;
    };
    const Case cases[] = {
        // Removing the cars is the planner's own choice: the flat profile stays off.
        {"vehicles removed, timeline on", flatConsumption(false, 12000, false, 0), timelineWith(true, true, false),
         timelineWith(true, false, false)},
        // Nothing to count: the flat profile holds no demand of its own.
        {"timeline off, no flat demand", flatConsumption(false, 0, false, 0), timelineWith(true, true, true),
         timelineWith(false, true, true)},
        {"heat block off, timeline on", flatConsumption(false, 0, false, 3500), timelineWith(true, false, true),
         timelineWith(true, false, false)},
    };
    for (const Case& c : cases) {
        Json consumption = c.consumption;
        consumption["timeline"] = c.record;
        followTimelineModels(c.was, consumption);
        EXPECT_EQ(consumption["ev"]["enabled"], Json(false)) << c.name;
        EXPECT_EQ(consumption["heatPump"]["enabled"], Json(false)) << c.name;
    }
}

// Compares two whole projects. The EV switch goes off and the heat pump switch goes on, which
// gives one sentence each, the EV first. The same project on both sides gives none.
TEST(TimelineModels, EachSwitchIsNamed) {
    const Json before = {{"consumption", flatConsumption(true, 12000, false, 3500)}};
    const Json after = {{"consumption", flatConsumption(false, 12000, true, 3500)}};
    EXPECT_EQ(timelineModelSwitches(before, after),
              (std::vector<std::string>{
                  "„E-Auto berücksichtigen“ ausgeschaltet: die Fahrzeuge der Viertelstundenplanung ersetzen das "
                  "pauschale Ladeprofil.",
                  "„Wärmepumpe berücksichtigen“ wieder eingeschaltet: ohne Viertelstundenbilanz zählt die Wärmepumpe "
                  "mit dem pauschalen Profil."}));
    EXPECT_TRUE(timelineModelSwitches(before, before).empty());
}

}  // namespace
}  // namespace vantero
