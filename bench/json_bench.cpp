// Parse, write and fingerprint a project-sized document with four series
// of 35,040 quarter-hour values; read objects with many keys against arrays
// of as many values.
#include <benchmark/benchmark.h>

#include <string>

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
        // The multiplier scatters the values between 0.125 and 100.127 without random numbers, so
        // each run gets the same document: i = 1 gives 8.044, i = 13 gives 3.069. The largest
        // product, 35039 * 7919, is about 277 million and fits a 32-bit int.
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
    // Built on the first call and kept, so the benchmarks share one document and must leave it
    // unchanged.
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
    // Only the input text counts towards the throughput, once per pass, although each pass also
    // writes a text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndWritePlain)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
    const std::string text = writeJson(document());
    // The parsed value is a temporary, so tearing it down is timed along with the parse.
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

// {"key000000":0.25,…} with n keys, or [0.25,…] with as many values.
std::string manyKeysText(int n, bool asArray) {
    std::string text(1, asArray ? '[' : '{');
    for (int k = 0; k < n; ++k) {
        // The comma goes before each element but the first, which leaves none trailing before the
        // closing bracket.
        if (k > 0) text += ',';
        if (!asArray) {
            std::string key = std::to_string(k);
            // Zero padding gives keys of equal length: k = 42 becomes key000042. The subtraction
            // is unsigned, so the index may have at most six digits; the callers stop at 99999.
            text += "\"key" + std::string(6 - key.size(), '0') + key + "\":";
        }
        // Values repeat every thousand elements: k = 1234 writes 234.25.
        text += std::to_string(k % 1000) + ".25";
    }
    text += asArray ? ']' : '}';
    return text;
}

// A project document whose sections hold 10^6 keys in total: ten sections
// of 100,000 keys beside the usual ones.
std::string manyKeysProjectText(bool asArrays) {
    // The literal leaves the outer object open; the loop adds sections with a leading comma, and
    // the last append closes it.
    std::string text = R"({"kind":"solkit.project","schemaVersion":29,"meta":{"title":"Viele Schlüssel"})";
    // One section text is built and appended ten times. The inner keys therefore repeat between
    // sections but stay unique within each.
    const std::string section = manyKeysText(100'000, asArrays);
    for (int s = 0; s < 10; ++s) text += ",\"section" + std::to_string(s) + "\":" + section;
    text += '}';
    return text;
}

void readText(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(parseJson(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The text is built before readText starts its loop, and the temporary lives until that call
// returns.
void BM_ReadObject100kKeys(benchmark::State& state) { readText(state, manyKeysText(100'000, false)); }
BENCHMARK(BM_ReadObject100kKeys)->Unit(benchmark::kMillisecond);

void BM_ReadArray100kValues(benchmark::State& state) { readText(state, manyKeysText(100'000, true)); }
BENCHMARK(BM_ReadArray100kValues)->Unit(benchmark::kMillisecond);

void BM_ReadProjectMillionKeys(benchmark::State& state) { readText(state, manyKeysProjectText(false)); }
BENCHMARK(BM_ReadProjectMillionKeys)->Unit(benchmark::kMillisecond);

// Holds the same million values as the run with keys, so the gap between the two shows what the
// keys cost, including their extra text.
void BM_ReadProjectMillionArrayValues(benchmark::State& state) { readText(state, manyKeysProjectText(true)); }
BENCHMARK(BM_ReadProjectMillionArrayValues)->Unit(benchmark::kMillisecond);

void BM_WriteObject100kKeys(benchmark::State& state) {
    // Parsing happens ahead of the loop, which leaves only the writing in the measurement.
    const Json v = parseJson(manyKeysText(100'000, false));
    for (auto _ : state) benchmark::DoNotOptimize(writeJson(v));
}
BENCHMARK(BM_WriteObject100kKeys)->Unit(benchmark::kMillisecond);

}  // namespace
