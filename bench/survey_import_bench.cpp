// Adopting the largest survey into a planning project: 40 originals of
// 75 MiB together, checked, tried against every import and project rule,
// stored in the attachment folder and imported; once into an empty folder
// and once with every file already there (verification only). The main
// thread's replacement of the project is not part of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "document/project_document.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_originals.hpp"
#include "site_survey/survey_transfer.hpp"
#include "workspace/reference_data.hpp"
#include "support/bench_folder.hpp"

using namespace vantero;

namespace {

const ProjectDocumentService& documents() {
    static const ProjectDocumentService service(
        loadReferenceData(assetsDirectory()),
        parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"","web":"","street":"","city":"","logo":""})"));
    return service;
}

// 40 distinct photos of 1,966,080 bytes each: 78,643,200 bytes, the limit.
SurveyAdoptionInput largestAdoption(const std::filesystem::path& companyFolder) {
    std::mt19937_64 random(20118);
    Json survey = newSurveyDocument("bench");
    survey["answers"]["p01_projekt"] =
        Json::object({{"value", "Haus Berg"}, {"status", "recorded"}, {"source", "customer"}, {"note", ""}});
    auto files = std::make_shared<SurveyFiles>();
    for (int i = 0; i < 40; ++i) {
        std::string bytes(1966080, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        const std::string hash = sha256Hex(bytes);
        std::string id = "m";  // appended: g++ 12 warns falsely on "m" + to_string
        id += std::to_string(i);
        survey["media"].push_back(Json::object({{"id", id},
                                                {"sha256", hash},
                                                {"size", bytes.size()},
                                                {"name", id + ".jpg"},
                                                {"mime", "image/jpeg"},
                                                {"section", "media"},
                                                {"roofId", ""},
                                                {"motif", ""},
                                                {"caption", "Ansicht"},
                                                {"addedAt", "2026-03-04T09:00:00.000Z"}}));
        files->emplace(hash, std::move(bytes));
    }
    return {documents().createProjectDocument(), std::move(survey), std::move(files), {"p01_projekt"},
            companyFolder, SurveyTemplate{}};
}

// What runs between the review and the replacement: the check before the
// dialog, then trial, copy and import.
void adopt(const SurveyAdoptionInput& input) {
    requireSurveyOriginals(input.survey, *input.files);
    Json project = prepareSurveyAdoption(input, documents());
    benchmark::DoNotOptimize(project);
}

void BM_SurveyAdoptionIntoEmptyFolder(benchmark::State& state) {
    BenchFolder folder;
    const SurveyAdoptionInput input = largestAdoption(folder.path());
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder.path() / "project-attachments");
        state.ResumeTiming();
        adopt(input);
    }
}
BENCHMARK(BM_SurveyAdoptionIntoEmptyFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SurveyAdoptionWithEveryFilePresent(benchmark::State& state) {
    BenchFolder folder;
    const SurveyAdoptionInput input = largestAdoption(folder.path());
    adopt(input);
    for (auto _ : state) adopt(input);
}
BENCHMARK(BM_SurveyAdoptionWithEveryFilePresent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
