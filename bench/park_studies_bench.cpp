// The park network studies as the studies panel runs them on the main
// thread: load flow of a park-sized and of the largest network, a
// selectivity comparison of two full curves, and the curve file import.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "parks/electrical_studies.hpp"
#include "parks/load_flow.hpp"
#include "parks/protection_curve_csv.hpp"
#include "parks/protection_selectivity.hpp"

namespace vantero {
namespace {

Json branch(const std::string& id, const std::string& parent, double kv, double r, double x, double p, double q) {
    return Json::object({{"id", id}, {"parent", parent}, {"kv", kv}, {"rOhm", r}, {"xOhm", x}, {"pKw", p},
                         {"qKvar", q}, {"source", "Datenblatt"}});
}

Json studiesWith(Json branches) {
    Json studies = defaultElectricalStudies();
    studies["network"]["source"] = "Lastfall Mittag";
    studies["network"]["branches"] = std::move(branches);
    return studies;
}

// Collector, then per station its MV feeder, transformer and inverter group:
// 151 branches for 50 stations.
Json parkNetwork(int stations) {
    Json branches = Json::array({branch("collector", "grid", 20.0, 0.2, 0.3, 0.0, 0.0)});
    for (int s = 0; s < stations; ++s) {
        const std::string id = std::to_string(s);
        branches.push_back(branch("mv-" + id, "collector", 20.0, 0.05 + 0.001 * s, 0.04, 1.2, 0.0));
        branches.push_back(branch("trafo-" + id, "mv-" + id, 0.8, 0.00672, 0.04, 0.0, 0.0));
        branches.push_back(branch("block-" + id, "trafo-" + id, 0.8, 0.002, 0.001, -500.0, 164.342));
    }
    return branches;
}

std::string nodeId(int i) {
    char id[16];
    std::snprintf(id, sizeof id, "n%d", i);
    return id;
}

Json randomTree(int count) {
    std::mt19937 random(7u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Json branches = Json::array();
    for (int i = 0; i < count; ++i) {
        const int parent = i == 0 ? -1 : static_cast<int>(unit(random) * i);
        branches.push_back(branch(nodeId(i), parent < 0 ? std::string("grid") : nodeId(parent), 0.4, 0.0002, 0.0001, 1.0 + 4.0 * unit(random), 0.5));
    }
    return branches;
}

void BM_LoadFlowPark50Stations(benchmark::State& state) {
    const Json project = Json::object();
    const Json studies = studiesWith(parkNetwork(50));
    for (auto _ : state) benchmark::DoNotOptimize(runParkLoadFlow(project, studies));
}
BENCHMARK(BM_LoadFlowPark50Stations)->Unit(benchmark::kMillisecond);

void BM_LoadFlow500Branches(benchmark::State& state) {
    const Json project = Json::object();
    const Json studies = studiesWith(randomTree(500));
    for (auto _ : state) benchmark::DoNotOptimize(runParkLoadFlow(project, studies));
}
BENCHMARK(BM_LoadFlow500Branches)->Unit(benchmark::kMillisecond);

Json curve(double timeScale) {
    Json points = Json::array();
    for (int i = 0; i < 1000; ++i) {
        const double current = 10.0 * (1.0 + i);
        const double t = timeScale * 1000.0 / current;
        points.push_back(Json::object({{"current", current}, {"min", t}, {"max", 2.0 * t}}));
    }
    return points;
}

void BM_Selectivity2x1000Points(benchmark::State& state) {
    Json studies = defaultElectricalStudies();
    Json& p = studies["protection"];
    p["source"] = "Kennlinienkatalog";
    p["downstreamName"] = "NH 160 A";
    p["upstreamName"] = "LS 400 A";
    p["downstream"] = curve(1.0);
    // Offset by half a step so every supporting current of both curves is a point.
    Json up = curve(5.0);
    for (Json& point : up) point["current"] = point["current"].get<double>() + 5.0;
    up[0]["current"] = 10.0;
    p["upstream"] = up;
    p["minFaultA"] = 10.0;
    p["maxFaultA"] = 10000.0;
    for (auto _ : state) benchmark::DoNotOptimize(runProtectionSelectivity(studies));
}
BENCHMARK(BM_Selectivity2x1000Points)->Unit(benchmark::kMillisecond);

// 1000 valid points, then blank lines up to 8 MiB: read to the end and taken.
void BM_CurveCsv8MiBTaken(benchmark::State& state) {
    std::string text = "A;min_s;max_s\r\n";
    for (int i = 1; i <= 1000; ++i) text += std::to_string(i * 10) + ";0,5;1,0\r\n";
    text.append(kProtectionCurveMaxBytes - text.size(), '\n');
    for (auto _ : state) benchmark::DoNotOptimize(parseProtectionCurveCsv(text));
}
BENCHMARK(BM_CurveCsv8MiBTaken)->Unit(benchmark::kMillisecond);

// 8 MiB of data lines: refused at the 1001st point.
void BM_CurveCsv8MiBRefused(benchmark::State& state) {
    std::string text = "A;min_s;max_s\n";
    for (int i = 1; text.size() < kProtectionCurveMaxBytes - 32; ++i) text += std::to_string(i) + ";0,5;1,0\n";
    for (auto _ : state) {
        try {
            parseProtectionCurveCsv(text);
        } catch (const FormatError& error) {
            benchmark::DoNotOptimize(error.what());
        }
    }
}
BENCHMARK(BM_CurveCsv8MiBRefused)->Unit(benchmark::kMillisecond);

// One line of 8 MiB without a line break: refused at the header.
void BM_CurveCsv8MiBOneLine(benchmark::State& state) {
    const std::string text(kProtectionCurveMaxBytes, '1');
    for (auto _ : state) {
        try {
            parseProtectionCurveCsv(text);
        } catch (const FormatError& error) {
            benchmark::DoNotOptimize(error.what());
        }
    }
}
BENCHMARK(BM_CurveCsv8MiBOneLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
