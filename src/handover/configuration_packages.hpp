#pragma once
// The files of a configuration export: one plan package (".vtplan.zip")
// per prepared configuration, in a sub-folder created new inside the
// folder the user chose. Each package is written under a temporary name
// and renamed; a failure part-way removes what this run wrote, so the
// user never finds half an export.
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "engine/energy/study_cancel.hpp"
#include "exports/document_builders.hpp"
#include "handover/configuration_export.hpp"

namespace vantero {

inline constexpr const char* kExportFolderMissing = "Exportordner nicht gefunden.";
inline constexpr const char* kPackageFolderNotCreated = "Unterordner für die Quotara-Dateien konnte nicht angelegt werden.";
inline constexpr const char* kPackageNotWrittenPrefix = "Quotara-Datei konnte nicht gespeichert werden: ";

// Input {project, result, catalog, projectId, generatedAt, meterKinds,
// aerialSource} and the two fonts → the bytes of one plan package.
using PlanPackageBuilder = std::function<std::string(const Json& input, const ExportFonts& fonts)>;

// "Vantero-Quotara-Konfigurationen" with the project number and date of
// the first configuration, cleaned like every export file name.
std::string configurationFolderName(const ConfigurationExportJob& job);

// exportFileName(project under the row's name, "Vantero-Quotara",
// "vtplan.zip") per configuration, in job order; a name met before
// (compared without case) gets "-2", "-3", … before the extension.
std::vector<std::string> configurationPackageNames(const ConfigurationExportJob& job);

// The builder's input for the configuration at index with its extras; the
// configuration id stands for the project id, so every package names its
// own planning.
Json configurationPackageInput(const ConfigurationExportJob& job, std::size_t index, const Json& extras);

struct PackageFile {
    std::string name;
    Json input;
};

// What one run wrote: the new folder and, per package, its temporary
// file and the name it gets.
struct WrittenPackages {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> temporaries;
    std::vector<std::filesystem::path> targets;
};

// Creates <chosen>/<folderName> (or <folderName>-2, …; never a folder that
// exists), then builds every package and writes it under a hidden
// temporary name there. cancel runs before each package; packageDone after
// each one. Any failure removes this run's files and the folder, then
// passes on. Worker thread.
WrittenPackages writePackagesUnderTemporaryNames(const std::filesystem::path& chosen, const std::string& folderName,
                                                 const std::vector<PackageFile>& files, const ExportFonts& fonts,
                                                 const PlanPackageBuilder& build, const CancelCheck& cancel,
                                                 const std::function<void()>& packageDone);
// Renames every temporary file to its name; a failure removes them all.
void renameWrittenPackages(const WrittenPackages& written);
// Removes the run's files (temporary or renamed) and then the folder,
// unless something else was put in it.
void removeWrittenPackages(const WrittenPackages& written);

using PackagesWritten = std::function<void(std::filesystem::path folder, std::exception_ptr error)>;

// The packages of the prepared job in a background job; the job is checked
// after every package and once more before the files get their names, and
// the run stops when it no longer holds. The worker's answer always comes
// back, so files of a cancelled run are removed even when the worker had
// finished. done runs once with the new folder or the failure. build: the plan package of the
// export kind "quotara" unless given.
std::shared_ptr<ConfigurationExportRun> writeConfigurationPackages(std::shared_ptr<ConfigurationExportJob> job,
                                                                   std::filesystem::path chosen,
                                                                   const std::vector<Json>& extras, ExportFonts fonts,
                                                                   PackagesWritten done, PlanPackageBuilder build = {});

}  // namespace vantero
