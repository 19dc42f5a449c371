// The records every document validation runs: the worst case of embedded
// files (100 MiB in four files, each decoded and hashed once), a full year
// of measured quarter hours, and a survey document near its size limit.
#include <string>

#include <benchmark/benchmark.h>

#include "document/base64.hpp"
#include "document/clock.hpp"
#include "document/json.hpp"
#include "results/analysis_workspace.hpp"
#include "results/embedded_files.hpp"
#include "results/planning_stamp.hpp"
#include "site_survey/survey_document.hpp"

namespace {

using vantero::Json;

Json projectWithEmbeddedFiles() {
    Json project = Json::object({{"handoff", Json::object({{"attachments", Json::array()}})},
                                 {"embeddedFiles", Json::object()}});
    for (int k = 0; k < 4; ++k) {
        // 26214400 bytes are 25 MiB, so four files make the 100 MiB.
        std::string bytes(26214400, '\0');
        // File 0 starts with 0, 131, 6 and file 1 with 7, 138, 13. The shift by k keeps the
        // contents apart; equal contents would share one digest and so one key in embeddedFiles.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + k * 7) & 0xFF);
        const std::string sha = vantero::sha256Hex(bytes);
        const std::string number = std::to_string(k);
        std::string name = "Foto-";
        name.append(number).append(".jpg");
        // Size and digest describe the raw bytes, not the Base64 text. The digest is also the key
        // under which the content is stored below, which links the two entries.
        project["handoff"]["attachments"].push_back(
            Json::object({{"id", number}, {"name", name}, {"size", bytes.size()}, {"sha256", sha}}));
        project["embeddedFiles"][sha] = vantero::encodeBase64(bytes);
    }
    return project;
}

void BM_ValidateEmbeddedFiles100MiB(benchmark::State& state) {
    const Json project = projectWithEmbeddedFiles();
    for (auto _ : state) {
        auto files = vantero::validateEmbeddedFiles(project);
        benchmark::DoNotOptimize(files.data());
    }
    // Throughput counts decoded bytes: 104857600 is 4 × 26214400. The Base64 text that is read is
    // a third longer.
    state.SetBytesProcessed(state.iterations() * 104857600LL);
}
BENCHMARK(BM_ValidateEmbeddedFiles100MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The project is built once outside the loop, so hashing and encoding the files is not part of the
// measured time.
void BM_PlanningStampWithEmbeddedFiles(benchmark::State& state) {
    const Json project = projectWithEmbeddedFiles();
    for (auto _ : state) benchmark::DoNotOptimize(vantero::computePlanningStamp(project));
}
BENCHMARK(BM_PlanningStampWithEmbeddedFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

// The year 2024 has 366 days of 96 quarter hours, which gives 35136 rows.
void BM_ValidateOperatingDataLeapYear(benchmark::State& state) {
    Json rows = Json::array();
    char buf[32];
    std::int64_t day = vantero::daysFromCivil(2024, 1, 1);
    for (int d = 0; d < 366; ++d, ++day) {
        int y = 0;
        unsigned m = 0, dd = 0;
        vantero::civilFromDays(day, y, m, dd);
        for (int q = 0; q < 96; ++q) {
            // Quarter 37 becomes 09:15 and quarter 95 becomes 23:45. The text has 16 characters
            // and fits the buffer with its end mark.
            std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d", y, m, dd, q / 4, q % 4 * 15);
            rows.push_back(Json::object({{"time", buf}, {"pv", 0.5}, {"imp", 0.1}, {"feed", 0.2}, {"poa", 150.0},
                                         {"referencePoa", 148.0}}));
        }
    }
    const Json record = Json::object({{"version", 1}, {"minutes", 15}, {"source", "Zähler Z1"}, {"rows", rows}});
    for (auto _ : state) vantero::validateOperatingData(record);
}
BENCHMARK(BM_ValidateOperatingDataLeapYear)->Unit(benchmark::kMillisecond);

// The answers f0 to f299 hold 5000 characters each, so the values alone come to 1.5 million
// characters.
void BM_ValidateSurveyDocumentNearLimit(benchmark::State& state) {
    Json survey = vantero::newSurveyDocument("2025.1");
    for (int k = 0; k < 300; ++k) {
        std::string key = "f";
        key.append(std::to_string(k));
        survey["answers"][key] = Json::object(
            {{"value", std::string(5000, 'x')}, {"status", "recorded"}, {"source", "measured"}, {"note", ""}});
    }
    for (auto _ : state) vantero::validateSurveyDocument(survey);
}
BENCHMARK(BM_ValidateSurveyDocumentNearLimit)->Unit(benchmark::kMillisecond);

}  // namespace
