// The survey store and records: one save of a 200 KB survey with
// synchronous=FULL, the completion check of 30 roof sheets against the
// installed questionnaire, and reading a 75 MiB transfer record with the
// peak of memory it allocates.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <string>

#include "site_survey/survey_completion.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_fields.hpp"
#include "site_survey/survey_store.hpp"
#include "site_survey/survey_transfer.hpp"
#include "support/bench_folder.hpp"

using namespace vantero;

// Bytes held through operator new, and their peak since the last reset.
namespace {
// Both counters are constant-initialized, so they are ready for allocations made during static
// initialization, and atomic because any thread may allocate.
std::atomic<std::size_t> gHeld{0};
std::atomic<std::size_t> gPeak{0};

// Counts the block's usable size instead of the requested one, because untrack sees only the
// pointer and must subtract the same amount. A null pointer becomes bad_alloc, as operator new has
// to report failure.
void* track(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    const std::size_t now = gHeld.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = gPeak.load();
    // A failed exchange reloads peak with the current value, so the loop ends once this thread has
    // stored its value or another has stored one at least as high.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void untrack(void* p) {
    if (p == nullptr) return;
    // The size has to be read before the block is freed.
    gHeld.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

// malloc(0) may return null, which track would take for a failure, so an empty request asks for
// one byte.
void* operator new(std::size_t n) { return track(std::malloc(n == 0 ? 1 : n)); }
void* operator new[](std::size_t n) { return track(std::malloc(n == 0 ? 1 : n)); }
void operator delete(void* p) noexcept { untrack(p); }
void operator delete[](void* p) noexcept { untrack(p); }
void operator delete(void* p, std::size_t) noexcept { untrack(p); }
void operator delete[](void* p, std::size_t) noexcept { untrack(p); }

namespace {

Json recorded(std::string value) {
    return Json::object({{"value", std::move(value)}, {"status", "recorded"}, {"source", "measured"}, {"note", ""}});
}

std::string fieldId(const char* prefix, int n) {
    std::string id(prefix);
    id += std::to_string(n);
    return id;
}

void BM_SurveySave200KB(benchmark::State& state) {
    // Declared before the store, so the folder is removed only after the store is destroyed.
    BenchFolder folder;
    SurveyStore store = openSurveyStore(surveyStoreKey("bench"), folder.path());
    Json doc = newSurveyDocument("bench");
    // 40 answers of 5000 characters give 200,000 characters of text; the letter changes with k and
    // wraps after z, so answer 27 is all b.
    for (int k = 0; k < 40; ++k) doc["answers"][fieldId("p01_feld", k)] = recorded(std::string(5000, 'a' + k % 26));
    StoredSurvey stored{doc};
    // Each save starts from the record the previous one returned, so the saves form one chain.
    for (auto _ : state) stored = saveSurvey(store, stored);
    state.counters["documentKB"] = static_cast<double>(writeJson(doc).size()) / 1000.0;
}
BENCHMARK(BM_SurveySave200KB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EvaluateSurvey30RoofSheets(benchmark::State& state) {
    const SurveyTemplate questionnaire = loadSurveyTemplate();
    Json doc = newSurveyDocument(templateVersion(questionnaire));
    const Json& sections = templateSections(questionnaire);
    for (const Json& section : sections) {
        // A repeatable section is answered once per roof, in 30 entries with their own answers;
        // the fields of other sections go straight into the document's answers.
        if (section.value("repeatable", false)) {
            for (int r = 0; r < 30; ++r) {
                Json answers = Json::object();
                for (const SurveyFieldSpec& f : surveySectionFields(questionnaire, section)) answers[f.id] = recorded("12,5");
                doc["roofs"].push_back(Json::object({{"id", fieldId("roof", r)}, {"answers", answers}}));
            }
        } else {
            for (const SurveyFieldSpec& f : surveySectionFields(questionnaire, section)) doc["answers"][f.id] = recorded("1");
        }
    }
    std::size_t issues = 0;
    for (auto _ : state) {
        const auto list = evaluateSurvey(questionnaire, doc);
        issues = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["issues"] = static_cast<double>(issues);
}
BENCHMARK(BM_EvaluateSurvey30RoofSheets)->Unit(benchmark::kMicrosecond);

// Four originals of 18.75 MiB each, 75 MiB together, of random bytes.
const std::string& transferText75MiB() {
    static const std::string text = [] {
        std::mt19937_64 random(7);
        Json doc = newSurveyDocument("bench");
        SurveyFiles files;
        for (int k = 0; k < 4; ++k) {
            // 18.75 * 1048576 = 19660800 bytes, a multiple of 8, so the loop below fills the
            // string to its end.
            std::string bytes(19660800, '\0');
            for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
                const std::uint64_t v = random();
                std::memcpy(&bytes[i], &v, 8);
            }
            // The hash links the media entry to its file, and both it and the size must be taken
            // before the bytes are moved away.
            const std::string hash = sha256Hex(bytes);
            doc["media"].push_back(Json::object({{"id", fieldId("m", k)}, {"sha256", hash}, {"size", bytes.size()},
                                                 {"name", fieldId("foto", k)}, {"mime", "image/jpeg"},
                                                 {"section", "media"}, {"roofId", ""}, {"motif", ""},
                                                 {"caption", ""}, {"addedAt", "2026-03-04T09:00:00.000Z"}}));
            files.emplace(hash, std::move(bytes));
        }
        return writeJson(buildSurveyTransfer(doc, files));
    }();
    return text;
}

void BM_ReadSurveyTransfer75MiB(benchmark::State& state) {
    const std::string& text = transferText75MiB();
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = gHeld.load();
        // Resetting the peak to what is already held leaves the record text and earlier
        // allocations out of the difference taken below.
        gPeak.store(before);
        const SurveyTransferContent read = readSurveyTransfer(text);
        benchmark::DoNotOptimize(read.files.size());
        // The content read is still alive here, so the peak covers the result as well as temporary
        // buffers. The highest of all rounds is kept.
        peak = std::max(peak, gPeak.load() - before);
    }
    state.counters["recordMiB"] = static_cast<double>(text.size()) / 1048576.0;
    state.counters["peakMiB"] = static_cast<double>(peak) / 1048576.0;
    // Bytes allocated at the peak per byte of record: 2.0 would mean that reading needs twice the
    // record's size on top of the text itself.
    state.counters["peakPerRecord"] = static_cast<double>(peak) / static_cast<double>(text.size());
}
BENCHMARK(BM_ReadSurveyTransfer75MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
