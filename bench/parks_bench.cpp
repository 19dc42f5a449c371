// The ground park inputs: the market profile CSV read and written in full
// (targets under 30 ms and under 10 ms), the agri-PV review stamp of a
// 5 MB ground project (under 10 ms), and the ground park form brought up
// to date on that project with its preview cached (under 30 ms).
// Offscreen Qt platform.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "parks/ground_park.hpp"
#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"
#include "parks/market_profile_csv.hpp"
#include "parks/park_structure.hpp"
#include "parks/ui/ground_park_editor.hpp"
#include "support/bench_form_host.hpp"

namespace vantero {
namespace {

Json filledProfile() {
    Json profile = defaultParkMarketProfile();
    for (int h = 0; h < 8760; ++h) {
        profile["pricesCt"].push_back(-3.5 + 0.01 * (h % 1377));
        profile["exportLimitsKw"].push_back(h % 24 < 7 ? 0.0 : 812.25);
    }
    return profile;
}

// A ground park project of about 5 MB: 60 laid-out areas whose results
// hold 1,000 modules each, agri-PV on, a park of four groups on a market
// contract with a full hourly profile.
Json largeGroundProject() {
    Json project = parseJson(R"({"schemaVersion": 22, "system": {"installationType": "ground", "surfaces": []}})");
    project["groundSite"] = defaultGroundSiteEvidence();
    project["groundSite"]["agri"] = defaultAgriPvRecord();
    project["groundSite"]["agri"]["enabled"] = true;
    Json roofs = Json::array();
    for (int r = 0; r < 60; ++r) {
        Json area = Json::object();
        area["name"] = "Feld " + std::to_string(r + 1);
        area["mounting"] = "ground";
        area["polygon"] = Json::array();
        for (int p = 0; p < 40; ++p) area["polygon"].push_back(Json::array({50.0 + r * 1e-3 + p * 1e-6, 8.0 + p * 1e-6}));
        area["table"] = defaultTableGrid();
        Json modules = Json::array();
        for (int m = 0; m < 1500; ++m) {
            modules.push_back(Json::array({r * 100.0 + m * 0.113, m * 1.7621, 1.134, 1.762, 20.0, 180.0, 0.5, 1.25}));
        }
        area["result"] = Json::object({{"modules", std::move(modules)}});
        roofs.push_back(std::move(area));
        project["system"]["surfaces"].push_back(Json::object({{"name", "Feld " + std::to_string(r + 1)}, {"modules", 1500}}));
    }
    project["planner"] = Json::object({{"roofs", std::move(roofs)}, {"obstacles", Json::array()}});
    Json park = defaultGroundPark();
    park["enabled"] = true;
    for (int g = 0; g < 4; ++g) {
        std::string id = "g";  // appended: g++ 12 warns falsely on "g" + to_string
        id += std::to_string(g);
        Json group = newParkInverterGroup(id);
        group["unitAcKw"] = 250.0;
        for (int a = 0; a < 15; ++a) {
            Json allocation = newParkStringAllocation();
            allocation["surface"] = a;
            group["allocations"].push_back(allocation);
        }
        park["blocks"].push_back(std::move(group));
    }
    park["contract"]["kind"] = "market";
    park["market"] = filledProfile();
    project["groundPark"] = std::move(park);
    return project;
}

void BM_ReadMarketProfileCsv(benchmark::State& state) {
    const std::string text = writeMarketProfileCsv(filledProfile(), false);
    const Json profile = defaultParkMarketProfile();
    for (auto _ : state) benchmark::DoNotOptimize(readMarketProfileCsv(text, profile));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadMarketProfileCsv)->Unit(benchmark::kMillisecond);

void BM_WriteMarketProfileCsv(benchmark::State& state) {
    const Json profile = filledProfile();
    for (auto _ : state) benchmark::DoNotOptimize(writeMarketProfileCsv(profile, false));
}
BENCHMARK(BM_WriteMarketProfileCsv)->Unit(benchmark::kMillisecond);

void BM_AgriPvReviewStamp(benchmark::State& state) {
    const Json project = largeGroundProject();
    for (auto _ : state) benchmark::DoNotOptimize(computeAgriPvReviewStamp(project));
    state.counters["projectBytes"] = static_cast<double>(writeJson(project).size());
}
BENCHMARK(BM_AgriPvReviewStamp)->Unit(benchmark::kMillisecond);

void BM_GroundParkFormRebuild(benchmark::State& state) {
    bench::application();
    const Json project = largeGroundProject();
    GroundParkEditor form(project, 1);
    form.resize(1100, 800);
    form.show();
    form.formState().preview();
    for (auto _ : state) form.rebuild();
    state.counters["projectBytes"] = static_cast<double>(writeJson(project).size());
}
BENCHMARK(BM_GroundParkFormRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
