#pragma once
// The project transfer file (.vtproject): one project with its attachment
// files embedded, wrapped with a checksum.
#include <cstddef>
#include <string>
#include <string_view>

#include "document/json.hpp"
#include "document/project_document.hpp"
#include "results/embedded_files.hpp"

namespace vantero {

inline constexpr const char* kProjectTransferKind = "vantero.project-transfer";
inline constexpr const char* kProjectTransferFileName = "Vantero-Projekt.vtproject";
// 192 MiB of UTF-8, for the packed project and for the whole file.
inline constexpr std::size_t kProjectTransferMaxBytes = 201326592;

// A copy of the project carrying files as `embeddedFiles` and every
// hand-over attachment's path as "embedded:<sha256>".
Json packTransferProject(const Json& project, const std::vector<EmbeddedFile>& files,
                         std::size_t maxBytes = kProjectTransferMaxBytes);

// The transfer document {kind, formatVersion, applicationVersion, project,
// projectSha256} of a project whose `embeddedFiles` holds its files. Also
// refuses a document whose saved file text would exceed the limit, so every
// file written can be read again.
Json buildProjectTransfer(const Json& project, std::size_t maxBytes = kProjectTransferMaxBytes);

// The file text as saved: JSON indented by two spaces.
std::string projectTransferText(const Json& transfer, std::size_t maxBytes = kProjectTransferMaxBytes);

// The project object of a transfer file (size, shape, format version and
// checksum checked) or of a plain project file, not yet opened.
Json readProjectTransferEnvelope(std::string_view text, std::size_t maxBytes = kProjectTransferMaxBytes);
// The same for a value already parsed from a file's text (size checked by
// the caller); the whole value passes the import guard before it is read.
Json readProjectTransferEnvelopeValue(Json value);

// The import guard of a file's value: a transfer file's project may nest as
// deep as a plain project file, so its wrapper is not counted.
void checkImportedProjectFile(const Json& value);

// The opened project of a transfer or project file, its files checked and
// packed again.
Json readProjectTransfer(std::string_view text, const ProjectDocumentService& service);

}  // namespace vantero
