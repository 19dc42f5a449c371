// The analysis workspace: the diode study of a long, partly shaded string,
// data sheet extraction over the longest accepted text, and a feedback
// import of 300 comments.
#include <benchmark/benchmark.h>

#include <string>

#include "results/analysis_workspace.hpp"
#include "results/datasheet_values.hpp"
#include "results/diode_study.hpp"
#include "results/feedback_file.hpp"
#include "results/project_dossier.hpp"

namespace vantero {
namespace {

Json shadedString() {
    Json record = defaultDiodeStudy();
    record["source"] = "Hersteller-Fit";
    record["object"] = "String 1";
    record["module"] = Json::parse(R"({"il": 9.5, "io": 1e-10, "rs": 0.3, "rsh": 300.0, "a": 1.6,
                                       "alpha": 0.004, "bypass": 0.5})");
    Json irradiances = Json::array();
    // Each seventh value, from index 0 on, is shaded and takes one of five levels from 150 to 550;
    // the others get 1000. For i = 7 that is 150 + 2 * 100 = 350, for i = 8 it is 1000.
    for (int i = 0; i < 1200; ++i) irradiances.push_back(i % 7 == 0 ? 150.0 + (i % 5) * 100.0 : 1000.0);
    record["irradiances"] = std::move(irradiances);
    return record;
}

void BM_DiodeStudyShadedString(benchmark::State& state) {
    // Built once before the loop, so the timing covers runDiodeStudy alone.
    const Json record = shadedString();
    for (auto _ : state) benchmark::DoNotOptimize(runDiodeStudy(record));
}
BENCHMARK(BM_DiodeStudyShadedString)->Unit(benchmark::kMillisecond);

void BM_ExtractDatasheetValues(benchmark::State& state) {
    // Filler goes in until no more than 40 * 80 = 3,200 bytes are left, then the 80-byte line with
    // values. The 39 value lines therefore stand at the very end, behind about 196,800 bytes
    // without one.
    std::string text;
    const std::string line = "Modul XY-405 Pmax: 405 W Leerlaufspannung 37,4 V Toleranz 0/+5 W Gewicht 21 kg. ";
    while (text.size() + line.size() <= 200000) text += line.size() * 40 < 200000 - text.size() ? "Zeile ohne Wert. " : line;
    // The loop stops at 199,929 bytes, where another value line no longer fits; spaces fill the
    // last 71.
    text.resize(200000, ' ');
    for (auto _ : state) benchmark::DoNotOptimize(extractDatasheetValues(text, "Datenblatt"));
}
BENCHMARK(BM_ExtractDatasheetValues)->Unit(benchmark::kMillisecond);

void BM_ImportFeedbackFile300(benchmark::State& state) {
    const Json project = Json::parse(R"({"schemaVersion": 26, "meta": {"projectNo": "P-1"}, "system": {}})");
    Json dossier = defaultProjectDossier();
    for (int i = 0; i < 150; ++i) {
        Json entry = createDossierEntry(project);
        entry["id"] = std::to_string(i);
        entry["text"] = "Kommentar " + std::to_string(i);
        entry["status"] = "open";
        dossier["comments"].push_back(entry);
    }
    Json file = buildFeedbackFile(project, dossier);
    // These ids, 150 to 299, differ from the ids 0 to 149 given to the dossier's comments above.
    // The entry is copied before push_back, as growing the array may move its elements.
    for (int i = 150; i < 300; ++i) {
        Json entry = file["comments"][0];
        entry["id"] = std::to_string(i);
        file["comments"].push_back(entry);
    }
    for (auto _ : state) benchmark::DoNotOptimize(importFeedbackFile(project, dossier, file));
}
BENCHMARK(BM_ImportFeedbackFile300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
