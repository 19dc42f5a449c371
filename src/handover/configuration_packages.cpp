/*
 * Writes one plan package per prepared configuration into a new folder, in steps that change
 * threads. On the main thread writeConfigurationPackages checks the job and fixes the names and
 * inputs; the worker builds the packages and writes them under temporary names; back on the main
 * thread the job is checked again and the files are renamed or removed. WrittenPackages carries
 * the folder and two lists with matching indexes between these steps. The worker learns of an
 * ended run through the shared stop flag, as finished is used on the main thread only.
 */
#include "handover/configuration_packages.hpp"

#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "exports/export_worker.hpp"
#include "workspace/export_file_name.hpp"
#include "workspace/text_search.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

constexpr int kFolderAttempts = 100;

// Throws std::out_of_range for an index beyond the prepared list. The reference points into the
// job, so it must not outlive a change of that list.
const Json& preparedAt(const ConfigurationExportJob& job, std::size_t index, const char* key) {
    return jsonAt(job.prepared.at(index), key);
}

// Only a plain name in the folder: the names are cleaned already, this
// keeps a mistake there from writing anywhere else.
void requirePlainFileName(const std::string& name) {
    const std::filesystem::path path(name);
    // A name such as "a/b" fails because its filename part is only "b". The backslash is tested
    // separately, since it is an ordinary character in POSIX paths.
    requireCondition(!name.empty() && name != "." && name != ".." && path.filename() == path &&
                         name.find('/') == std::string::npos && name.find('\\') == std::string::npos,
                     kPackageNotWrittenPrefix + name);
}

std::filesystem::path createNewFolder(const std::filesystem::path& chosen, const std::string& folderName) {
    std::error_code error;
    requireCondition(std::filesystem::is_directory(chosen, error), kExportFolderMissing);
    requirePlainFileName(folderName);
    for (int attempt = 1; attempt <= kFolderAttempts; ++attempt) {
        // The first attempt takes the plain name, so the suffixes run from -2 to -100.
        const std::string name = attempt == 1 ? folderName : folderName + "-" + std::to_string(attempt);
        const std::filesystem::path folder = chosen / name;
        // create_directory is one mkdir: false when the name exists, so an
        // existing folder is never taken over.
        if (std::filesystem::create_directory(folder, error)) return folder;
        // An existing folder gives false without an error, and the next suffix is tried. A real
        // error, such as a missing permission, would not go away with another name.
        if (error) break;
    }
    throw FormatError(kPackageFolderNotCreated);
}

void writeWholeFile(const std::filesystem::path& file, const std::string& bytes, const std::string& name) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    out.close();
    // A failed open, write, flush or close leaves the stream in a failed state, so one test covers
    // them all. It has to follow close, which can itself fail.
    requireCondition(static_cast<bool>(out), kPackageNotWrittenPrefix + name);
}

}  // namespace

std::string configurationFolderName(const ConfigurationExportJob& job) {
    // The empty list is caught here because preparedAt would throw on index 0.
    const Json meta = job.prepared.empty() ? Json() : jsonAt(preparedAt(job, 0, "project"), "meta");
    Json named = Json::object();
    named["meta"] = meta;
    // exportFileName without a variant name; the extension is cut again.
    const std::string name = exportFileName(named, "Vantero-Quotara-Konfigurationen", "x");
    // The two characters cut off are the dot and the "x".
    return name.substr(0, name.size() - 2);
}

std::vector<std::string> configurationPackageNames(const ConfigurationExportJob& job) {
    static const std::string extension = "vtplan.zip";
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < job.prepared.size(); ++i) {
        Json named = Json::object();
        named["meta"] = jsonAt(preparedAt(job, i, "project"), "meta");
        named["variant"] = Json{{"name", preparedAt(job, i, "name")}};
        const std::string base = exportFileName(named, "Vantero-Quotara", extension);
        // Cut by length and not at the last dot, because the extension contains a dot itself: 10
        // characters and the dot before them make 11.
        const std::string stem = base.substr(0, base.size() - extension.size() - 1);
        std::string name = base;
        // If the names come out as A.vtplan.zip and a.vtplan.zip, the second becomes
        // a-2.vtplan.zip; on a file system that ignores case both would be the same file. Names
        // with a suffix are recorded too, so a later configuration whose own name is a-2 moves on
        // as well.
        for (int n = 2; taken.count(lowerCaseUnicode(name)) > 0; ++n) {
            name = stem + "-" + std::to_string(n) + "." + extension;
        }
        taken.insert(lowerCaseUnicode(name));
        names.push_back(std::move(name));
    }
    return names;
}

Json configurationPackageInput(const ConfigurationExportJob& job, std::size_t index, const Json& extras) {
    Json input = Json::object();
    input["project"] = preparedAt(job, index, "project");
    input["result"] = preparedAt(job, index, "result");
    input["catalog"] = job.catalog;
    input["projectId"] = preparedAt(job, index, "id");
    // The start of the job and not the time of writing, so all packages of one job carry the same
    // instant.
    input["generatedAt"] = formatUtcInstant(job.startedAtMicros);
    input["meterKinds"] = jsonAt(extras, "meterKinds").is_object() ? jsonAt(extras, "meterKinds") : Json::object();
    input["aerialSource"] = jsonAt(extras, "aerialSource");
    return input;
}

WrittenPackages writePackagesUnderTemporaryNames(const std::filesystem::path& chosen, const std::string& folderName,
                                                 const std::vector<PackageFile>& files, const ExportFonts& fonts,
                                                 const PlanPackageBuilder& build, const CancelCheck& cancel,
                                                 const std::function<void()>& packageDone) {
    WrittenPackages written;
    // Stands before the try: when no folder could be created, there is nothing to remove.
    written.folder = createNewFolder(chosen, folderName);
    try {
        for (const PackageFile& file : files) {
            checkNotCancelled(cancel);
            requirePlainFileName(file.name);
            const std::string bytes = build(file.input, fonts);
            // Both paths are recorded before the write, so a half-written file is among those
            // removed. They are added in pairs, because renameWrittenPackages matches the two
            // lists by index.
            written.temporaries.push_back(written.folder / ("." + file.name + ".part"));
            written.targets.push_back(written.folder / file.name);
            writeWholeFile(written.temporaries.back(), bytes, file.name);
            if (packageDone) packageDone();
        }
    } catch (...) {
        removeWrittenPackages(written);
        throw;
    }
    return written;
}

void renameWrittenPackages(const WrittenPackages& written) {
    for (std::size_t i = 0; i < written.temporaries.size(); ++i) {
        std::error_code error;
        // The folder is this run's own: no file of that name is there yet.
        std::filesystem::rename(written.temporaries[i], written.targets[i], error);
        // If the second of three renames fails, the first file already has its final name and the
        // other two their temporary ones; the removal therefore goes through both lists.
        if (error) {
            removeWrittenPackages(written);
            throw FormatError(kPackageNotWrittenPrefix + written.targets[i].filename().string());
        }
    }
}

// Tries each file under both names, as the one in use depends on how far the run got. A path that
// does not exist is no error for remove, so a second call after a failed rename does no harm.
void removeWrittenPackages(const WrittenPackages& written) {
    std::error_code ignored;
    for (const std::filesystem::path& path : written.temporaries) std::filesystem::remove(path, ignored);
    for (const std::filesystem::path& path : written.targets) std::filesystem::remove(path, ignored);
    // Not recursive: a file someone else put there keeps the folder.
    std::filesystem::remove(written.folder, ignored);
}

std::shared_ptr<ConfigurationExportRun> writeConfigurationPackages(std::shared_ptr<ConfigurationExportJob> job,
                                                                   std::filesystem::path chosen,
                                                                   const std::vector<Json>& extras, ExportFonts fonts,
                                                                   PackagesWritten done, PlanPackageBuilder build) {
    auto run = std::make_shared<ConfigurationExportRun>();
    run->stop = std::make_shared<std::atomic<bool>>(false);
    // Ends the run on failure or cancellation only; a successful run calls done itself, with the
    // folder.
    run->finish = [weak = std::weak_ptr<ConfigurationExportRun>(run), done](std::exception_ptr error) {
        const auto r = weak.lock();
        if (!r || r->finished) return;
        r->finished = true;
        // The worker reads this flag before each package and throws, which makes it remove its own
        // files.
        r->stop->store(true);
        done({}, error);
    };
    std::vector<PackageFile> files;
    std::string folderName;
    try {
        verifyConfigurationExportUnchanged(*job);
        // The extras are matched to the configurations by position, so the counts must agree.
        requireCondition(extras.size() == job->prepared.size(), kComparisonChangedReopen);
        // Names and inputs are completed here, so the worker does not need to read the job.
        const std::vector<std::string> names = configurationPackageNames(*job);
        for (std::size_t i = 0; i < names.size(); ++i) {
            files.push_back(PackageFile{names[i], configurationPackageInput(*job, i, extras[i])});
        }
        folderName = configurationFolderName(*job);
    } catch (...) {
        run->finish(std::current_exception());
        return run;
    }
    if (!build) build = buildQuotaraPlanPackage;
    JobTask work = [chosen = std::move(chosen), folderName, files = std::move(files), fonts = std::move(fonts),
                    build = std::move(build), stop = run->stop](const Json&, const JobProgress& progress,
                                                                const CancellationToken&) -> std::any {
        // The package builder reports and stops through the export worker's
        // scope; its stop is this run's flag.
        const CancellationToken stopToken(stop);
        const ExportWorkerScope scope(progress, &stopToken);
        return writePackagesUnderTemporaryNames(
            chosen, folderName, files, fonts, build,
            [&stop] {
                if (stop->load()) throw BackgroundJobCancelled();
            },
            [&progress] { progress(Json::object()); });
    };
    // The job is never cancelled from here: its answer must arrive, so that
    // the main thread either names the files or removes them.
    run->job.emplace();
    runBackgroundJob(
        *run->job, job->controller->dispatcher(), std::move(work), Json(),
        [run, job](const Json&) {
            if (run->finished) return;
            try {
                verifyConfigurationExportUnchanged(*job);
            } catch (...) {
                // Ends the run for the caller and sets the stop flag; the files are removed by the
                // worker or when its answer arrives.
                run->finish(std::current_exception());
            }
        },
        [run, job, done](std::any value) {
            const auto written = std::any_cast<WrittenPackages>(std::move(value));
            std::exception_ptr failure;
            try {
                // The run may have ended while the worker was finishing its last package. Throwing
                // here leads into the removal below, and the finish after it then does nothing, so
                // done is not called twice.
                if (run->finished) throw BackgroundJobCancelled();
                verifyConfigurationExportUnchanged(*job);
                renameWrittenPackages(written);
            } catch (...) {
                failure = std::current_exception();
                removeWrittenPackages(written);
            }
            if (failure) {
                run->finish(failure);
                return;
            }
            // Set directly, because finish would hand an empty folder to done.
            run->finished = true;
            done(written.folder, nullptr);
        },
        [run](std::exception_ptr error) { run->finish(error); });
    return run;
}

}  // namespace vantero
