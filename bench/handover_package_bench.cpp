// The technical hand-over package at its limits: 50 attachments of 2 MiB
// each (100 MiB, the most a hand-off section admits) of incompressible
// bytes, the four technical PDFs built for real and three more PDF members
// (installation report and the two plan PDFs) as prepared bytes, written,
// reread and checked against the manifest. Reports the process's peak
// resident memory against the attachment payload.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <random>
#include <string>

#include "design/electrician_plan_defaults.hpp"
#include "document/clock.hpp"
#include "exports/export_runner.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handover_package.hpp"
#include "exports/material_comparison.hpp"
#include "exports/open_points.hpp"
#include "exports/report_export.hpp"
#include "handover/handover_positions.hpp"
#include "workspace/files.hpp"

namespace vantero {
namespace {

// 50 × 2 MiB give exactly 100 MiB, so raising either constant goes past the limit of the section.
constexpr int kAttachments = 50;
constexpr std::size_t kAttachmentBytes = 2 * 1024 * 1024;

// The same seed gives the same bytes in each run, since the standard fixes the output of mt19937.
// One byte is taken from each draw.
std::string randomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Linux reports ru_maxrss in KiB, so the division gives MiB. It is the high-water mark of the
// whole process and never falls, so memory used by earlier benchmarks in the same process counts
// as well.
double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Owns the attachment folder: the constructor writes the files and derives the documents from
// them, the destructor deletes the folder. The records hold only paths, so the object must outlive
// each package build, and a copy would delete the folder under the other.
struct Inputs {
    std::filesystem::path folder;
    Json project;
    Json list;
    Json difference;
    Json points;
    Json handoff;
    // These initialisers run before the constructor body, which already needs the catalog for the
    // list and the check for the open points.
    Json catalog = Json::object({{"products", Json::array()}});
    Json check = Json::object({{"issues", Json::array()}, {"errors", 0}, {"warnings", 0}});
    ExportFonts fonts;

    Inputs() {
        folder = std::filesystem::temp_directory_path() / "vantero-handover-bench";
        std::filesystem::create_directories(folder);
        project = parseJson(R"({"meta": {"projectNo": "2025-041", "title": "PV Haus Berg", "customerName": "Familie Berg",
                                "customerStreet": "Lindenweg 3", "customerCity": "Bonn"},
                                "installer": {"name": "Sonnenbau GmbH"}, "roof": {"surfaces": []},
                                "system": {"moduleCount": 20, "modulePowerWp": 430}})");
        Json plan = defaultElectricalDesign();
        plan["enabled"] = true;
        project["electricalDesign"] = plan;
        handoff = defaultHandoffSection();
        for (int i = 0; i < kAttachments; ++i) {
            // Seeds 1 to 50 give each attachment different content. The bytes live for one pass
            // only, so the setup never holds the full 100 MiB in memory.
            const std::string bytes = randomBytes(kAttachmentBytes, static_cast<std::uint32_t>(i + 1));
            const std::filesystem::path file = folder / ("foto-" + std::to_string(i) + ".jpg");
            // File, hash and size all come from the same bytes and have to agree.
            writeTextFile(file, bytes);
            handoff["attachments"].push_back(Json::object(
                {{"id", "anhang" + std::to_string(i)}, {"name", "Foto " + std::to_string(i) + ".jpg"},
                 {"path", file.string()}, {"category", "photo"}, {"sha256", sha256Hex(bytes)},
                 {"addedAt", "2025-03-01T10:00:00.000Z"}, {"size", bytes.size()}, {"notes", ""}}));
        }
        // Copied only after the loop, as attachments added to handoff later would not reach the
        // project. The list is then built from the finished project, and the open points from the
        // list.
        project["handoff"] = handoff;
        list = buildMaterialList(project, catalog, 1741600800000000LL, "p-17");
        difference = compareMaterialLists(std::nullopt, list);
        points = openPointsToJson(assembleOpenPoints(list, check, handoff));
        auto [regular, bold] = loadReportFontFiles();
        fonts = ExportFonts{std::move(regular), std::move(bold)};
    }
    ~Inputs() {
        // The error_code overload reports a failed deletion instead of throwing; an exception
        // leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void BM_HandoverPackage(benchmark::State& state) {
    const Inputs inputs;
    ExportBuilders builders;
    // The three builders below capture this string by reference and return copies, so it must be
    // declared before scoped and live longer. Seed 99 lies outside those of the attachments.
    const std::string prepared = randomBytes(300 * 1024, 99);
    builders.montage = [&](const Json&, const Json&, const Json&, bool, const ExportFonts&) { return prepared; };
    builders.singleLine = [&](const Json&, const std::string&, const std::string&, const ExportFonts&) {
        return prepared;
    };
    builders.electricalDesign = [&](const Json&, const ExportFonts&) { return prepared; };
    // Needs a name: a temporary would be destroyed at the end of this line, before the loop
    // starts.
    const ScopedExportBuilders scoped(builders);
    // Read after the setup, so the difference to peak_rss_mb shows how far the builds raised the
    // peak.
    const double before = peakRssMb();
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string zip = buildHandoverPackageZip(inputs.list, inputs.difference, inputs.points, inputs.handoff,
                                                        inputs.project, inputs.catalog, inputs.check, inputs.fonts);
        size = zip.size();
        benchmark::DoNotOptimize(zip.data());
    }
    const double payloadMb = static_cast<double>(kAttachments * kAttachmentBytes) / (1024.0 * 1024.0);
    state.counters["zip_mb"] = static_cast<double>(size) / (1024.0 * 1024.0);
    state.counters["payload_mb"] = payloadMb;
    state.counters["peak_rss_mb"] = peakRssMb();
    state.counters["rss_before_mb"] = before;
}
BENCHMARK(BM_HandoverPackage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vantero
