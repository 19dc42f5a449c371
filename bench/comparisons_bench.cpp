// The comparisons: measured operation against the plan (a full leap year
// of quarter hours), the combination comparison's input fingerprint over
// eight variants and a 5,000-article catalog, and the customer page.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "../tests/support/catalog_samples.hpp"
#include "consumption/operation_comparison.hpp"
#include "design/combination_fingerprint.hpp"
#include "design/customer_comparison_html.hpp"
#include "example_project.hpp"

namespace vantero {
namespace {

// 35,136 quarter hours of 2024, every value and both irradiation columns set.
Json operatingYear() {
    // The table must fit the year in the time stamp: with 29 days in February it gives 366 × 96 =
    // 35,136 rows.
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    Json rows = Json::array();
    char stamp[40];
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= kDays[month - 1]; ++day) {
            for (int q = 0; q < 96; ++q) {
                std::snprintf(stamp, sizeof stamp, "2024-%02d-%02dT%02d:%02d", month, day, q / 4, (q % 4) * 15);
                // Both bounds are exclusive, so generation runs from q = 29 (07:15) to q = 75
                // (18:45), 47 quarter hours a day. Such a row has 0.4 for pv, 0.2 for feed, 360
                // for poa and 400 for referencePoa; at night these four are zero and imp alone
                // stays at 0.1.
                const double pv = (q > 28 && q < 76) ? 0.4 : 0.0;
                rows.push_back(Json::object({{"time", stamp}, {"pv", pv}, {"imp", 0.1}, {"feed", pv / 2},
                                             {"poa", pv * 900}, {"referencePoa", pv * 1000}}));
            }
        }
    }
    return Json::object({{"version", 1}, {"source", "Zähler"}, {"minutes", 15}, {"rows", std::move(rows)}});
}

// The plan is hourly with 8,760 values, while the measured leap year covers 8,784 hours in
// quarter-hour steps. The two inputs therefore differ in step and in length.
Json planResult() {
    Json pv = Json::array();
    // Hours 8 to 18 of each day count as daylight, 11 hours at 1.5.
    for (int h = 0; h < 8760; ++h) pv.push_back((h % 24 > 7 && h % 24 < 19) ? 1.5 : 0.0);
    return Json::object({{"year1", {{"sim", {{"pv", pv}}}}}, {"project", {{"battery", {{"enabled", false}}}}}});
}

void BM_CompareOperationWithPlan(benchmark::State& state) {
    // Both inputs are built before the loop, so the time covers the comparison and the release of
    // its result.
    const Json operation = operatingYear();
    const Json result = planResult();
    for (auto _ : state) benchmark::DoNotOptimize(compareOperationWithPlan(operation, result));
}
BENCHMARK(BM_CompareOperationWithPlan)->Unit(benchmark::kMillisecond);

void BM_FingerprintComparisonInputs(benchmark::State& state) {
    std::vector<Json> projects;
    for (int i = 0; i < 8; ++i) {
        Json project = bench::exampleProject();
        std::string title = "Variante ";
        // Adding i to '0' gives one digit, which holds for fewer than ten variants. The ids below
        // are built the same way.
        title.push_back(static_cast<char>('0' + i));
        project["meta"]["title"] = title;
        projects.push_back(std::move(project));
    }
    std::vector<std::string> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(std::string{'v', static_cast<char>('0' + i)});
    std::vector<ComparisonEntry> entries;
    // The entries point into projects, so they are made only after that vector has its final size.
    // A push_back in between could move the elements and leave the earlier pointers dangling.
    for (int i = 0; i < 8; ++i) entries.push_back({ids[static_cast<std::size_t>(i)], &projects[static_cast<std::size_t>(i)]});
    Json products = Json::array();
    const Json kinds[3] = {samples::released(samples::moduleArticle()), samples::released(samples::inverterArticle()),
                             samples::released(samples::batteryArticle())};
    for (int i = 0; i < 5000; ++i) {
        // Copies one of the three samples in turn, giving 1,667 modules, 1,667 inverters and 1,666
        // batteries. The new id keeps the copies of one sample apart.
        Json article = kinds[i % 3];
        article["id"] = "art-" + std::to_string(i);
        products.push_back(std::move(article));
    }
    const Json catalog = Json::object({{"products", std::move(products)}, {"compatibilityRules", Json::array()}});
    const Json job = Json::object({{"version", 1}, {"budget", 0.0}, {"confirmed", true}});
    for (auto _ : state) benchmark::DoNotOptimize(fingerprintComparisonInputs(job, entries, catalog));
}
BENCHMARK(BM_FingerprintComparisonInputs)->Unit(benchmark::kMillisecond);

void BM_BuildCustomerComparisonHtml(benchmark::State& state) {
    // The title holds < and >, the variant names hold & and the reasons hold ', all characters
    // with a meaning in HTML, so the measured texts are not just plain words.
    const Json project = Json::object({{"meta", {{"title", "Haus <Müller>"}, {"projectNo", "P-2026/17"}}}});
    Json rows = Json::array();
    Json suggestions = Json::array();
    const char* goals[3] = {"Höchster Projektkapitalwert", "Niedrigste Investition", "Höchste Eigenversorgung / Erzeugung"};
    for (int i = 0; i < 3; ++i) {
        // The values rise with i: the last row has 11.87 kWp, 10 kWh of storage and an autarky of
        // 0.5, and is the only one with storageAssumption set.
        rows.push_back(Json::object({{"id", std::to_string(i)}, {"name", "Süd & West " + std::to_string(i)},
                                     {"kwp", 9.87 + i}, {"storageKwh", 5.0 * i}, {"invest", 14000.5 + 1000 * i},
                                     {"pv", 9500}, {"autarky", 0.4 + 0.05 * i}, {"npv", 3200}, {"storageAssumption", i == 2}}));
        // The id repeats that of the row from the same pass; it links a goal to its variant.
        suggestions.push_back(Json::object({{"goal", goals[i]}, {"id", std::to_string(i)}, {"reason", "Begründung 'x'"}}));
    }
    const Json result = Json::object({{"rows", rows}, {"suggestions", suggestions},
                                      {"assumptionDifferences", Json::array({"Tarif", "Verbrauch"})},
                                      {"scope", "Suchraum: 8 Varianten, 6 Wechselrichter, 6 Speicher."}});
    // The date is passed as fixed text, so this input is the same on each day the benchmark runs.
    for (auto _ : state) benchmark::DoNotOptimize(buildCustomerComparisonHtml(project, result, "2026-12-17"));
}
BENCHMARK(BM_BuildCustomerComparisonHtml)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantero
