#pragma once
// Project files leaving and entering the program: the import of a project
// file or a transfer file and the texts the export writes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "document/project_document.hpp"
#include "workspace/project_transfer.hpp"

namespace vantero {

inline constexpr const char* kProjectFileName = "Vantero-Projekt.json";
inline constexpr const char* kProjectImportTypeLabel = "Vantero-Datei";
// The import takes every transfer file the export can write.
inline constexpr std::uintmax_t kProjectImportMaxBytes = kProjectTransferMaxBytes;

// json, txt and vtproject.
const std::vector<std::string>& projectImportExtensions();

// A transfer document, or a project file that carries embedded files.
bool isProjectTransferValue(const Json& value);

// The project document of an imported file's text: read as JSON (nesting
// bounded before anything is built), guarded, then opened as a transfer
// (its attachment files stored in the company folder) or as a project file.
// Fails with the German sentence of the first broken rule.
Json readProjectImportFile(std::string_view text, const ProjectDocumentService& service,
                           const std::filesystem::path& companyFolder);

}  // namespace vantero
