// Parse, write and fingerprint a project-sized document with four series
// of 35,040 quarter-hour values.
#include <benchmark/benchmark.h>

#include "document/json.hpp"

using namespace vantero;

namespace {

Json projectSizedDocument() {
    Json doc = Json::object();
    doc["kind"] = "solkit.project";
    doc["schemaVersion"] = 29;
    doc["meta"] = {{"title", "Einfamilienhaus Müller"}, {"customer", "Familie Müller"}, {"date", "2026-05-04"}};
    for (const char* key : {"loadKwh", "pvKwh", "priceCt", "batteryKwh"}) {
        Json series = Json::array();
        for (int i = 0; i < 35040; ++i) series.push_back(0.001 * ((i * 7919) % 100003) + 0.125);
        doc["series"][key] = std::move(series);
    }
    Json surfaces = Json::array();
    for (int s = 0; s < 20; ++s) {
        surfaces.push_back({{"name", "Fläche " + std::to_string(s)}, {"kwp", 4.2 + s}, {"tilt", 30}, {"azimuth", -15.5}});
    }
    doc["system"]["surfaces"] = std::move(surfaces);
    return doc;
}

const Json& document() {
    static const Json doc = projectSizedDocument();
    return doc;
}

void BM_ParseAndWritePlain(benchmark::State& state) {
    const std::string text = writeJson(document());
    for (auto _ : state) {
        Json v = parseJson(text);
        std::string out = writeJson(v);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndWritePlain)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
    const std::string text = writeJson(document());
    for (auto _ : state) benchmark::DoNotOptimize(parseJson(text));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_WritePlain(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(writeJson(document()));
}
BENCHMARK(BM_WritePlain)->Unit(benchmark::kMillisecond);

void BM_WriteIndented(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(writeJsonIndented(document()));
}
BENCHMARK(BM_WriteIndented)->Unit(benchmark::kMillisecond);

void BM_Fingerprint(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(fingerprint(document()));
}
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMillisecond);

}  // namespace
