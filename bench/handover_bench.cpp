// The Quotara hand-over: the planning record of 300 positions against a
// 5,000-article catalog, the technical fingerprint of a 5 MB project and a
// plan package with 19 data sheets as large as the hand-off section allows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/support/result_fixtures.hpp"
#include "catalog/datasheet_policy.hpp"
#include "document/json.hpp"
#include "document/json_fingerprint.hpp"
#include "exports/document_builders.hpp"
#include "exports/report_export.hpp"
#include "handover/handover_positions.hpp"
#include "handover/quotara_plan_package.hpp"
#include "handover/quotara_planning.hpp"
#include "handover/quote_roundtrip.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

// Seconds times 1,000,000, hence microseconds. The instant is fixed instead of read from the
// clock, so each run works on the same input; the LL suffix keeps the product in 64 bits.
constexpr std::int64_t kInstant = 1767225600LL * 1000000;

// "prefix" followed by n (GCC 12 warns wrongly on literal + to_string).
std::string numbered(const char* prefix, long long n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

Json catalogOf(int articles) {
    Json catalog = {{"products", Json::array()}};
    for (int i = 0; i < articles; ++i) {
        // Each article gets its own id and SKU, while pmaxW cycles through 400 to 449: article 123
        // gets 423.
        catalog["products"].push_back({{"id", numbered("art-", i)},
                                       {"sku", numbered("SKU-", i)},
                                       {"name", numbered("Artikel ", i)},
                                       {"manufacturer", "Hersteller"},
                                       {"category", "other"},
                                       {"electrical", {{"pmaxW", 400 + i % 50}, {"vocV", 37.5}}}});
    }
    return catalog;
}

// The rooftop result's project with user rows up to the 300 extra positions
// (eight of them the installation scope) and one bound data sheet per row
// up to 19.
Json projectWithRows(const Json& result, int rows) {
    // Works on a copy, so the project inside the result keeps its original rows and can still be
    // counted by the caller.
    Json project = result["project"];
    project["installer"] = {{"name", "Sonnenbau GmbH"}};
    // Replaces the rows the fixture may bring along, so exactly the requested number of user rows
    // remains.
    project["materialExtras"] = Json::array();
    for (int i = 0; i < rows; ++i) {
        // bindDatasheets finds these rows again by the "row-" prefix of their id; changing it here
        // without changing it there would leave the project without attachments. Odd rows are
        // mounting parts, even ones accessories.
        project["materialExtras"].push_back({{"id", numbered("row-", i)},
                                             {"kind", i % 2 ? "mounting" : "accessory"},
                                             {"manufacturer", "Hersteller"},
                                             {"name", numbered("Teil ", i)},
                                             {"sku", numbered("T-", i)},
                                             {"quantity", 2},
                                             {"unit", "Stück"},
                                             {"notes", ""}});
    }
    return project;
}

// Walks the material list built from the project and, for the first count user rows, writes a file
// of the given size and adds an attachment bound to that row's position. The rows must already be
// in the project, so projectWithRows has to run first. Existing attachments are replaced, and with
// fewer user rows than count there are just fewer sheets.
void bindDatasheets(Json& project, const Json& catalog, int count, const fs::path& folder, std::size_t size) {
    const Json materials = buildMaterialListWithExtras(project, catalog, "p1", kInstant);
    project["handoff"]["attachments"] = Json::array();
    int n = 0;
    for (const Json& item : materials["items"]) {
        if (n == count) break;
        // A starts-with test: rfind from position 0 can only match at the start. Other positions
        // are skipped without using up the count.
        if (item["positionId"].get<std::string>().rfind("row-", 0) != 0) continue;
        // The running number makes the content of each sheet differ, so each gets its own hash and
        // file. The rest is filled with "x" up to size, which must exceed this short header or
        // resize would cut the number off.
        std::string bytes = numbered("%PDF-1.7 ", n) + "\n";
        bytes.resize(size, 'x');
        const std::string sha = sha256Hex(bytes);
        // Named after its content, so a later run finds the same file and skips the writing, and
        // sheets of different sizes can share one folder.
        const fs::path file = folder / sha;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads its path.
        if (!fs::exists(file)) std::ofstream(file, std::ios::binary) << bytes;
        // The product key is derived from the same item and catalog as the position, so both
        // halves of the binding below describe one row.
        const Json product = buildOfferProductPosition(item, catalog);
        project["handoff"]["attachments"].push_back(
            {{"id", numbered("att-", n)},
             {"name", numbered("blatt-", n) + ".pdf"},
             {"path", file.string()},
             {"category", "datasheet"},
             {"sha256", sha},
             {"size", bytes.size()},
             {"addedAt", "2026-01-01T00:00:00Z"},
             {"notes", ""},
             {"productBindings", Json::array({{{"positionId", item["positionId"]}, {"productKey", product["productKey"]}}})}});
        ++n;
    }
}

fs::path benchFolder() {
    const fs::path folder = fs::temp_directory_path() / "vantero-handover-bench";
    fs::create_directories(folder);
    return folder;
}

void BM_QuotaraPlanning300Positions5000Articles(benchmark::State& state) {
    const Json result = testing_support::loadResultFixture("rooftop");
    const Json catalog = catalogOf(5000);
    // Scope positions and wallboxes also count towards the 300, so the user rows only fill what is
    // left: with 8 scope positions and 1 wallbox, 291 rows.
    const int scope = static_cast<int>(buildInstallationScopePositions(result["project"]).size());
    Json project = projectWithRows(result, 300 - scope - static_cast<int>(listPlannedWallboxes(result["project"]).size()));
    bindDatasheets(project, catalog, 19, benchFolder(), 1000);
    // Taken from the last iteration and reported, so the output shows whether the planning really
    // held the intended 300 positions.
    std::size_t positions = 0;
    for (auto _ : state) {
        const Json triple = buildQuotaraPlanning(catalog, kInstant, project, "p1", result);
        positions = triple["materials"]["items"].size();
        benchmark::DoNotOptimize(triple);
    }
    state.counters["positions"] = static_cast<double>(positions);
}
BENCHMARK(BM_QuotaraPlanning300Positions5000Articles)->Unit(benchmark::kMillisecond);

void BM_TechnicalFingerprint5MB(benchmark::State& state) {
    Json project = testing_support::loadResultFixture("rooftop")["project"];
    // Measured series and planner detail are technical input: they count.
    Json series = Json::array();
    for (int s = 0; s < 16; ++s) {
        Json values = Json::array();
        // Repeatable values from 0 to 99.999 without a random generator: s = 0, h = 13 gives
        // 102947 % 100000 = 2947, so 2.947. The largest product sum is about 279 million and fits
        // an int. In all, 16 series of 35,040 values make 560,640 numbers.
        for (int h = 0; h < 35040; ++h) values.push_back(0.001 * ((h * 7919 + s * 104729) % 100000));
        series.push_back(std::move(values));
    }
    project["consumption"]["measuredSeries"] = std::move(series);
    // Serialised once before the loop, only for the size counter, so it does not count towards the
    // measured time.
    const double bytes = static_cast<double>(canonicalJson(project).size());
    for (auto _ : state) benchmark::DoNotOptimize(computeTechnicalFingerprint(project));
    state.counters["projectMB"] = bytes / 1e6;
}
BENCHMARK(BM_TechnicalFingerprint5MB)->Unit(benchmark::kMillisecond);

// The streamed digest alone, for comparison with the technical one.
void BM_FingerprintJson5MB(benchmark::State& state) {
    Json project = testing_support::loadResultFixture("rooftop")["project"];
    Json series = Json::array();
    for (int s = 0; s < 16; ++s) {
        Json values = Json::array();
        // The same formula as in BM_TechnicalFingerprint5MB; the two must stay alike, or their
        // times no longer compare.
        for (int h = 0; h < 35040; ++h) values.push_back(0.001 * ((h * 7919 + s * 104729) % 100000));
        series.push_back(std::move(values));
    }
    project["consumption"]["measuredSeries"] = std::move(series);
    for (auto _ : state) benchmark::DoNotOptimize(fingerprintJson(project));
}
BENCHMARK(BM_FingerprintJson5MB)->Unit(benchmark::kMillisecond);

// 19 sheets of 10 MB would pass the hand-off section's 100 MB limit of all
// attachments together; 19 of 5.5 MB is the largest set it accepts.
constexpr std::size_t kSheetBytes = 5500000;

void BM_PlanPackage19Datasheets(benchmark::State& state) {
    const Json result = testing_support::loadResultFixture("rooftop");
    const Json catalog = {{"products", Json::array()}};
    // As many rows as sheets, so each user row in the material list can take one.
    Json project = projectWithRows(result, 19);
    // 19 × 5,500,000 bytes are 104,500,000, about 99.7 MiB.
    bindDatasheets(project, catalog, 19, benchFolder(), kSheetBytes);
    const auto [regular, bold] = loadReportFontFiles();
    const ExportFonts fonts{regular, bold};
    const Json input = {{"project", project},         {"result", result},
                        {"catalog", catalog},         {"projectId", "p1"},
                        {"generatedAt", "2026-01-01T00:00:00.000Z"}, {"meterKinds", Json::object()},
                        {"aerialSource", nullptr}};
    std::size_t size = 0;
    // Only the size outlives the iteration; the package itself is released before the next one is
    // built.
    for (auto _ : state) size = buildQuotaraPlanPackage(input, fonts).size();
    state.counters["packageMB"] = static_cast<double>(size) / 1e6;
}
// A fixed count of three replaces the library's own choice of iterations, which bounds the run
// time with packages this large.
BENCHMARK(BM_PlanPackage19Datasheets)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vantero
