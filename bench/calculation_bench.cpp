// calculateProject end to end: the example project (hourly, storage, three
// scenarios over 20 years, the run without storage), the reuse path after
// an economics change, and a 30-year quarter-hour project with a measured
// load profile and storage.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "document/site_weather.hpp"
#include "engine/energy/calculation_pipeline.hpp"
#include "engine/energy/price_status.hpp"
#include "../tests/support/park_fixtures.hpp"
#include "../tests/support/timeline_fixture.hpp"
#include "example_project.hpp"
#include "weather_fixture.hpp"

namespace {

using namespace vantero;
using bench::exampleProject;
using bench::referenceData;

// 4,800 kWh of a household with a morning and an evening peak, measured in
// quarter hours whose four values differ but add up to the hour.
Json measuredQuarterHourProject() {
    Json p = exampleProject();
    Json hourly = Json::array();
    Json quarters = Json::array();
    double total = 0.0;
    for (int h = 0; h < 8760; ++h) {
        const int hour = h % 24;
        const double shape = 0.25 + 0.35 * std::exp(-std::pow(hour - 7.5, 2) / 4.0) +
                             0.6 * std::exp(-std::pow(hour - 19.0, 2) / 6.0) + 0.05 * std::sin(h * 0.37);
        const double kwh = std::round(shape * 1000.0) / 1000.0;
        const double q0 = std::round(kwh * 0.3 * 1e6) / 1e6;
        const double q1 = std::round(kwh * 0.2 * 1e6) / 1e6;
        const double q2 = std::round(kwh * 0.25 * 1e6) / 1e6;
        const double q3 = kwh - q0 - q1 - q2;
        hourly.push_back(kwh);
        for (double q : {q0, q1, q2, q3}) quarters.push_back(q);
        total += kwh;
    }
    Json measured = Json::object();
    measured["source"] = "Zählerdaten Netzbetreiber";
    measured["year"] = 2025;
    measured["timeBasis"] = "local-normalized";
    measured["intervalMinutes"] = 15;
    measured["unit"] = "kwh";
    measured["originalKwh"] = total;
    measured["hourlyKwh"] = std::move(hourly);
    measured["intervalKwh"] = std::move(quarters);
    p["consumption"]["profile"] = "measured";
    p["consumption"]["annualKwh"] = total;
    p["consumption"]["measured"] = std::move(measured);
    p["economics"]["horizon"] = 30;
    p["schemaVersion"] = 18;
    confirmPriceReview(p);
    return p;
}

// Prefix and number as one id; built in place, as "x" + std::to_string(i)
// trips a false -Wrestrict of g++ 12 at -O3.
std::string joined(const char* prefix, const std::string& rest) {
    std::string text(prefix);
    text += rest;
    return text;
}

// The largest market park the park rules allow (four blocks of one
// inverter, two stations) with its storage on an adopted, reviewed field
// of about 175 kWp over 25 years, shading off.
Json marketParkProject() {
    const Json field = park_fixtures::adoptedGroundField(exampleProject());
    Json p = park_fixtures::withMarketContract(park_fixtures::calculableGroundPark(field));
    Json& park = p["groundPark"];
    Json& cables = p["electricalDesign"]["cables"];
    Json block = park["blocks"][0];
    Json station = park["stations"][0];
    park["blocks"] = Json::array();
    park["stations"] = Json::array();
    cables = Json::array({park_fixtures::parkCable("col", 20000.0)});
    for (int s = 0; s < 2; ++s) {
        station["id"] = joined("s", std::to_string(s));
        station["name"] = joined("Station ", std::to_string(s + 1));
        station["mvCableId"] = joined("mv", std::to_string(s));
        park["stations"].push_back(station);
        cables.push_back(park_fixtures::parkCable(joined("mv", std::to_string(s)), 20000.0));
    }
    for (int b = 0; b < 4; ++b) {
        block["id"] = joined("g", std::to_string(b));
        block["name"] = joined("Gruppe ", std::to_string(b + 1));
        block["stationId"] = joined("s", std::to_string(b / 2));
        block["acCableId"] = joined("ac", std::to_string(b));
        park["blocks"].push_back(block);
        cables.push_back(park_fixtures::parkCable(joined("ac", std::to_string(b)), 690.0));
    }
    p["economics"]["horizon"] = 25;
    for (const char* key : {"invest", "opexAnnual", "replacementCost"}) park["market"]["storage"][key] = 0.0;
    for (const char* key : {"connectionInvest", "leaseAnnual", "careAnnual", "marketingAnnual", "decommissioning"}) {
        park["costs"][key] = 0.0;
    }
    p = park_fixtures::reviewedGroundPark(std::move(p), field);
    confirmPriceReview(p);
    return p;
}

void MarketParkStorage25Years(benchmark::State& state) {
    const Json project = marketParkProject();
    for (auto _ : state) {
        Json result = calculateProject(referenceData(), project);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(MarketParkStorage25Years)->Unit(benchmark::kMillisecond);

void ExampleProject(benchmark::State& state) {
    const Json project = exampleProject();
    for (auto _ : state) {
        Json result = calculateProject(referenceData(), project);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ExampleProject)->Unit(benchmark::kMillisecond);

// A changed price increase: only the cash flows run again. The copy of the
// cache is the worker's own input and stays outside the timing.
void ReusePath(benchmark::State& state) {
    const Json project = exampleProject();
    const Json cached = calculateProject(referenceData(), project);
    Json changed = project;
    changed["scenarios"][1]["priceIncrease"] = 0.045;
    for (auto _ : state) {
        state.PauseTiming();
        Json input = cached;
        state.ResumeTiming();
        Json result = calculateProject(referenceData(), changed, std::move(input));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ReusePath)->Unit(benchmark::kMillisecond);

void QuarterHourMeasured30Years(benchmark::State& state) {
    const Json project = measuredQuarterHourProject();
    for (auto _ : state) {
        Json result = calculateProject(referenceData(), project);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(QuarterHourMeasured30Years)->Unit(benchmark::kMillisecond);

// One sealed historical year at the example's site, with temperatures for
// the heat pump.
Json siteWeatherYear() {
    Json d = bench::weatherHeader(2, 52.52, 13.405);
    d["yearMin"] = 2023;
    d["yearMax"] = 2023;
    d["year"] = 2023;
    d["normalization"] = "29. Februar entfernt";
    d["removedLeapDayGhiKwhM2"] = 0.0;
    d["interpolatedHours"] = 0;
    Json series = Json::object();
    for (const char* key : {"ghi", "dni", "dhi", "temperature", "wind"}) series[key] = Json::array();
    for (int h = 0; h < 8760; ++h) {
        const int hour = h % 24;
        const int day = h / 24;
        const double season = 0.6 - 0.4 * std::cos(6.283185 * (day + 10) / 365.0);
        const double sun = hour >= 6 && hour <= 18 ? (6 - std::abs(hour - 12)) * 120.0 * season : 0.0;
        series["ghi"].push_back(std::round(sun * 10.0) / 10.0);
        series["dni"].push_back(std::round(sun * 0.6 * 10.0) / 10.0);
        series["dhi"].push_back(std::round(sun * 0.4 * 10.0) / 10.0);
        series["temperature"].push_back(std::round((9.0 - 10.0 * std::cos(6.283185 * (day - 15) / 365.0)) * 10.0) /
                                        10.0);
        series["wind"].push_back(3.2);
    }
    d["series"] = std::move(series);
    d["fingerprint"] = weatherFingerprint(d);
    return d;
}

// Two vehicles, a buffer heat pump and the example's storage on quarter hours.
Json timelineProject() {
    Json p = exampleProject();
    const Json weather = siteWeatherYear();
    p["location"]["weather"] = weather;
    Json months = Json::array();
    for (double month : monthlyGhiFromWeather(weather)) months.push_back(month);
    p["location"]["ghiMonthly"] = std::move(months);
    p["consumption"]["timeline"] = testing_support::vehiclesAndBufferTimeline();
    p["economics"]["horizon"] = 25;
    confirmPriceReview(p);
    return p;
}

void TimelineHeatPumpVehicles25Years(benchmark::State& state) {
    const Json project = timelineProject();
    for (auto _ : state) {
        Json result = calculateProject(referenceData(), project);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(TimelineHeatPumpVehicles25Years)->Unit(benchmark::kMillisecond);

// 200 units, one with a wallbox model, which puts the building on quarter hours.
Json ggvBuildingProject() {
    Json p = exampleProject();
    Json ggv = parseJson(R"({"enabled":true,"inputMode":"units","unitCount":200,"participantCount":200,
        "annualBuildingKwh":0,"dataQuality":"estimate","allocation":"dynamic","localPriceCt":27,
        "meterCostYear":1200,"setupCost":5000,"units":[],"checks":{"sameBuilding":true,"meters":true,
        "contracts":false,"allocation":false,"residualSupply":false}})");
    for (int i = 0; i < 200; ++i) {
        // Appended, not concatenated: g++ 12 warns on the temporary strings.
        std::string id = "u";
        id += std::to_string(i);
        std::string name = "Wohnung ";
        name += std::to_string(i + 1);
        Json unit = Json::object({{"id", id}, {"name", name},
                                  {"annualKwh", 1500 + 10 * (i % 50)}, {"participating", true}, {"weight", 1},
                                  {"retailPriceCt", 38.0}});
        if (i == 0) {
            unit["vehicle"] = testing_support::completeTimelineVehicle("w-1");
            unit["vehicle"]["mode"] = "pv";
        }
        ggv["units"].push_back(std::move(unit));
    }
    p["ggv"] = std::move(ggv);
    confirmPriceReview(p);
    return p;
}

void GgvBuilding200UnitsQuarterHours(benchmark::State& state) {
    const Json project = ggvBuildingProject();
    for (auto _ : state) {
        Json result = calculateProject(referenceData(), project);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(GgvBuilding200UnitsQuarterHours)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

