// The export of compared configurations on one thread: eight storage sizes
// of the example project with 30 modules checked strictly, calculated,
// given their data sheets and planning records and written as eight plan
// packages (customer report PDF included) into a new folder; and the
// writing step alone. Data sheets come from no network: the example's
// products name no source.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "asset_file.hpp"
#include "catalog/product_datasheets.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "example_project.hpp"
#include "handover/configuration_packages.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

// A fixed start time in microseconds. It goes into the worker input and from there into the job,
// so neither takes it from the clock.
constexpr std::int64_t kStartedAtMicros = 1773576000000000LL;

// The module count stands in two places and the surface's kwp has to fit it: 30 modules of 0.4 kW
// make 12.0. Change them together. The price review is confirmed last, on the project with its
// final sizes.
Json thirtyModuleProject() {
    Json p = bench::exampleProject();
    p["system"]["surfaces"][0]["modules"] = 30;
    p["system"]["surfaces"][0]["kwp"] = 12.0;
    p["system"]["moduleCount"] = 30;
    p["system"]["inverterKw"] = 10.0;
    confirmPriceReview(p);
    return p;
}

// Read and parsed on the first call and kept until the program ends; callers get a reference to
// the one copy.
const Json& catalog() {
    static const Json value = parseJson(bench::readAssetFile("manufacturer_catalog.json"));
    return value;
}

const ExportFonts& fonts() {
    // Both font files are read on the first call, which comes from write() and so falls into the
    // first timed pass of whichever benchmark runs first.
    static const ExportFonts value{bench::readAssetFile("fonts/NotoSans-Regular.ttf"),
                                   bench::readAssetFile("fonts/NotoSans-Bold.ttf")};
    return value;
}

// Eight sizes, the reference without storage first.
Json configurations() {
    const Json base = thirtyModuleProject();
    Json list = Json::array();
    for (double kwh : {0.0, 4.0, 6.0, 8.0, 10.0, 12.0, 15.0, 20.0}) {
        Json project = base;
        // Size 0 only switches the battery off and leaves usableKwh as the example project has it.
        project["battery"]["enabled"] = kwh > 0;
        if (kwh > 0) project["battery"]["usableKwh"] = kwh;
        project["variant"] = Json{{"groupId", "bench"}, {"name", "Speicher " + numberText(kwh)}};
        // The id is derived from the project, so the battery and the variant block must be set
        // before this line.
        list.push_back(Json{{"id", storageConfigurationId("bench", project)},
                            {"name", project["variant"]["name"]},
                            {"project", project}});
    }
    return list;
}

ConfigurationWorkerInput workerInput(const fs::path& cache) {
    ConfigurationWorkerInput input;
    input.referenceData = bench::referenceData();
    input.catalog = catalog();
    input.startedAtMicros = kStartedAtMicros;
    input.downloader.cacheFolder = cache;
    // Throws where a client would be made, so an attempt to download fails instead of adding
    // network time to the measurement.
    input.downloader.clientFactory = []() -> std::unique_ptr<DatasheetHttpClient> {
        throw std::runtime_error("kein Netz");
    };
    return input;
}

ConfigurationExportJob prepare(const Json& list, const ConfigurationWorkerInput& input) {
    const ProjectDocumentService documents(bench::referenceData(), Json::object());
    const ConfigurationPreparationTask task = standardConfigurationPreparation();
    ConfigurationExportJob job;
    job.catalog = input.catalog;
    job.startedAtMicros = input.startedAtMicros;
    for (const Json& configuration : list) {
        documents.validateProjectDocument(configuration["project"], true, input.catalog);
        job.prepared.push_back(task(input, configuration, [](const std::string&) {}, {}));
    }
    return job;
}

// Writes one package for each name; names[i] and the input for index i belong to the same
// configuration. The caller has to delete the returned folder.
fs::path write(const ConfigurationExportJob& job, const fs::path& chosen) {
    const std::vector<std::string> names = configurationPackageNames(job);
    std::vector<PackageFile> files;
    for (std::size_t i = 0; i < names.size(); ++i) {
        files.push_back({names[i], configurationPackageInput(job, i, Json{{"aerialSource", nullptr},
                                                                          {"meterKinds", Json::object()}})});
    }
    const WrittenPackages written = writePackagesUnderTemporaryNames(
        chosen, configurationFolderName(job), files, fonts(), buildQuotaraPlanPackage, {}, {});
    // Reached only when the packages have been written: if writing throws, none of them gets its
    // final name.
    renameWrittenPackages(written);
    return written.folder;
}

// Folder for one benchmark run, removed with all its content when the object goes out of scope.
// The process id keeps parallel runs apart, but two objects in one process would share the folder,
// so only one may live at a time.
struct Scratch {
    fs::path root = fs::temp_directory_path() / ("vantero-configuration-bench-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(root / "cache"); }
    ~Scratch() { fs::remove_all(root); }
};

void BM_PrepareAndWriteEightSizes(benchmark::State& state) {
    setCalculationThreadLimit(1);
    Scratch scratch;
    const Json list = configurations();
    const ConfigurationWorkerInput input = workerInput(scratch.root / "cache");
    for (auto _ : state) {
        const ConfigurationExportJob job = prepare(list, input);
        const fs::path folder = write(job, scratch.root);
        // Deleting the packages is not part of the export, so the clock stands still. The deletion
        // itself is needed: the next pass writes the same job names and expects a new folder.
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    // The benchmarks of this program share one process, so the limit of one thread set at the
    // start is taken back here.
    setCalculationThreadLimit(0);
}
BENCHMARK(BM_PrepareAndWriteEightSizes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteEightPackages(benchmark::State& state) {
    setCalculationThreadLimit(1);
    Scratch scratch;
    // Prepared once, before the loop: checks and calculations stay out of the measured time.
    const ConfigurationExportJob job = prepare(configurations(), workerInput(scratch.root / "cache"));
    for (auto _ : state) {
        const fs::path folder = write(job, scratch.root);
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    setCalculationThreadLimit(0);
}
BENCHMARK(BM_WriteEightPackages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
