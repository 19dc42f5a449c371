// The planning check as every screen refresh runs it: whole-document
// validation, missing inputs and all the rows, on the shipped example and on
// the example with two planner roofs and a year of site weather.
#include <benchmark/benchmark.h>

#include "document/json.hpp"
#include "document/planning_check.hpp"
#include "document/planning_workflow.hpp"
#include "document/project_document.hpp"
#include "document/site_weather.hpp"
#include "workspace/reference_data.hpp"
#include "weather_fixture.hpp"

namespace {

using vantero::Json;

// Built on the first call and then shared by all cases here. Each case calls it before its loop,
// so loading the reference data is not part of the timing.
const vantero::ProjectDocumentService& service() {
    static const vantero::ProjectDocumentService s(
        vantero::loadReferenceData(vantero::assetsDirectory()),
        vantero::parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"","web":"","street":"",
                                "city":"","logo":""})"));
    return s;
}

// Makes 365 × 24 hourly values that climb by 0.5 per hour and start again each day: series(100.0)
// runs from 100.0 to 111.5. The values are the same in every run, which keeps results comparable.
Json series(double value) {
    Json values = Json::array();
    for (int i = 0; i < 8760; ++i) values.push_back(value + (i % 24) * 0.5);
    return values;
}

Json siteWeather(double lat, double lon) {
    Json d = vantero::bench::weatherHeader(1, lat, lon);
    d["yearMin"] = 2005;
    d["yearMax"] = 2020;
    Json months = Json::array();
    // Spreads the months over different years, all within yearMin and yearMax: month 1 takes 2006,
    // month 10 takes 2005 and month 12 takes 2007.
    for (int m = 1; m <= 12; ++m) months.push_back(Json{{"month", m}, {"year", 2005 + m % 10}});
    d["monthsSelected"] = months;
    d["series"] = Json{{"ghi", series(100.0)},
                       {"dni", series(50.0)},
                       {"dhi", series(40.0)},
                       {"temperature", series(10.0)},
                       {"wind", series(3.0)}};
    // Has to come last, since it is computed from the document as filled so far. A field changed
    // after this line would not be reflected in the fingerprint.
    d["fingerprint"] = vantero::weatherFingerprint(d);
    return d;
}

// Corners are latitude first, then longitude. The rectangle spans 0.0001° by 0.0002°, roughly 11 m
// by 13.5 m at this latitude.
Json roof(const char* id, const char* name, double lon) {
    const double lat = 52.52;
    return Json{{"id", id},
                {"name", name},
                {"polygon", Json::array({Json::array({lat, lon}), Json::array({lat, lon + 0.0002}),
                                         Json::array({lat + 0.0001, lon + 0.0002}), Json::array({lat + 0.0001, lon})})},
                {"tilt", 35},
                {"azimuth", 0},
                {"mounting", "pitched"},
                {"azimuthSource", "manual"},
                {"tiltSource", "manual"},
                {"tiltConfirmed", true},
                {"dataSource", "Aufmaß vor Ort"}};
}

// An empty product list, so the planning checks here run without any catalog articles.
const Json& catalog() {
    static const Json c = Json{{"products", Json::array()}};
    return c;
}

void BM_OpenAndValidateExample(benchmark::State& state) {
    const Json& example = service().referenceData()["exampleProject"];
    for (auto _ : state) {
        // Opening is the measured work here, so it is repeated in each pass; the planning check
        // cases below open their project once, before the loop.
        Json project = service().openProjectDocument(example);
        benchmark::DoNotOptimize(project);
    }
}
BENCHMARK(BM_OpenAndValidateExample)->Unit(benchmark::kMillisecond);

void BM_OpenAndValidateWith30WeatherYears(benchmark::State& state) {
    // A copy, because the location is changed below and the reference data is shared with the
    // other cases.
    Json file = service().referenceData()["exampleProject"];
    file["location"]["lat"] = 51.0;
    file["location"]["lon"] = 10.0;
    file["location"]["weatherYears"] = vantero::bench::thirtyYears();
    for (auto _ : state) {
        Json project = service().openProjectDocument(file);
        benchmark::DoNotOptimize(project);
    }
}
BENCHMARK(BM_OpenAndValidateWith30WeatherYears)->Unit(benchmark::kMillisecond);

void BM_PlanningCheckExample(benchmark::State& state) {
    const Json project = service().openProjectDocument(service().referenceData()["exampleProject"]);
    for (auto _ : state) {
        Json report = vantero::buildPlanningCheck(project, service(), catalog(), false);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_PlanningCheckExample)->Unit(benchmark::kMillisecond);

void BM_PlanningCheckRoofsAndWeather(benchmark::State& state) {
    // Planner and weather are added after opening, so they do not pass through
    // openProjectDocument; the loop measures only the check on the finished project.
    Json project = service().openProjectDocument(service().referenceData()["exampleProject"]);
    Json planner = vantero::defaultPlannerSection();
    planner["roofs"].push_back(roof("r1", "Süddach", 13.405));
    // The second roof lies 0.001° further east, five times the width of a roof, so the two do not
    // overlap.
    planner["roofs"].push_back(roof("r2", "Garage", 13.406));
    project["planner"] = planner;
    // Uses the latitude of both roofs and the longitude of the first one, so the weather belongs
    // to the site of the planner.
    project["location"]["weather"] = siteWeather(52.52, 13.405);
    for (auto _ : state) {
        Json report = vantero::buildPlanningCheck(project, service(), catalog(), true);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_PlanningCheckRoofsAndWeather)->Unit(benchmark::kMillisecond);

// The form with the reference data alone, which builds a document service
// over a copy of it on every call.
void BM_PlanningCheckFromReferenceData(benchmark::State& state) {
    const Json project = service().openProjectDocument(service().referenceData()["exampleProject"]);
    for (auto _ : state) {
        // Project, catalog and last argument are the same as in BM_PlanningCheckExample, so the
        // difference between the two times shows the cost of building the service.
        Json report = vantero::buildPlanningCheck(project, service().referenceData(), catalog(), false);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_PlanningCheckFromReferenceData)->Unit(benchmark::kMillisecond);

}  // namespace
